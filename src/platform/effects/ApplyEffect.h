#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

namespace tess::imaging {
class LayeredImage;
}

namespace tess::effects {

// The page the effect dialog opens on; each page is one effect.
enum EffectPage {
    peContrast, ///< "Contrast": brightness and contrast
    peRotate,   ///< "Rotate": any angle, horizontal and vertical flips
    peCrop,     ///< "Crop": keep one rectangle of the picture
};

// The settings of one effect, as the dialog's controls hold them. Only the
// fields of `page` count.
struct EffectParams
{
    EffectPage page = peContrast;

    int contrast = 0;   ///< [-100, 100], 0 unchanged
    int brightness = 0; ///< [-100, 100], 0 unchanged

    double angle = 0.0; ///< degrees in [-180, 180], positive counter-clockwise as seen
    bool flipHorizontal = false;
    bool flipVertical = false;
    QColor background = Qt::white; ///< corners a turn uncovers; may be transparent on alpha layers

    // In pixels of the picture the dialog shows: the current layer's bitmap, or
    // the selected region of it. A null rectangle keeps the whole picture.
    QRect crop;

    // Settings that leave every picture as it is.
    bool isIdentity() const;
};

// The page's effect on a whole picture, canvas changes included: what the
// dialog's result preview shows. Flips come before the turn, so the angle
// always turns the picture as it looks after flipping.
QImage renderEffect(const QImage &picture, const EffectParams &params);

// The part of the current layer's bitmap an effect works on: the selected
// region, or the whole bitmap when nothing is selected. Empty when there is
// nothing to work on: an empty layer, or a selection that lies wholly beside
// the layer's bitmap (it was drawn while another layer was current).
QRect effectArea(const imaging::LayeredImage &image);

// Applies the effect to the current layer of `image` and announces the change
// once. With a selection, only the selected region changes: contrast works on
// its pixels in place, a turn is made within the region's own rectangle
// (clipped to it), and a crop keeps the part of the region inside `crop`.
// Without one, the layer's bitmap is replaced by the result, whose size may
// differ; the layer keeps its position, and when the size changed its display
// size follows the new bitmap. Returns whether the layer changed: false for an
// empty layer, settings that change nothing, or a crop rectangle that misses
// the picture.
bool applyEffect(imaging::LayeredImage &image, const EffectParams &params);

} // namespace tess::effects
