#pragma once

#include <QFont>
#include <QImage>
#include <QString>

namespace tess::imaging {
class LayeredImage;
}

namespace tess::textlayer {

enum class TextOrientation {
    Horizontal,
    Vertical, ///< turned a quarter counter-clockwise: reads from bottom to top
};

// The face every text layer is drawn in: Tahoma 14 pt bold, sized for 96 dpi.
QFont textLayerFont();

// One line of text in pure red on a transparent background, cut to the text's
// extent (its advance width by the font's line height).
QImage renderTextLayer(const QString &text);

// The text-layer rule, shared by the windows that write onto a card face (the
// mobile number, the colour-copy stamp). Puts one line of red text onto a card
// view as a layer of its own at the face's top-right corner: the topmost layer (an earlier text, or a pasted region) goes
// first when there is more than the face, the vertical form is turned for good,
// and the layer lands at left = face width - w - 25, top = h + 5.
void applyTextLayerRule(imaging::LayeredImage &card, const QString &text, TextOrientation orientation);

// Puts layer `index` where the rule puts a text of its size on `card`'s face as
// it is now: left = face width - w - 25, top = h + 5. A text must follow its
// face when a tool changes the face's size, or it ends up beside the card.
void placeTextLayer(imaging::LayeredImage &card, int index);

} // namespace tess::textlayer
