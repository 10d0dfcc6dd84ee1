#include "platform/effects/ApplyEffect.h"

#include "platform/effects/Effects.h"
#include "platform/imaging/LayeredImage.h"

#include <cmath>
#include <cstring>

namespace tess::effects {

namespace {

using imaging::Layer;
using imaging::LayeredImage;

// Takes the bitmap out of the layer, so that the caller holds the only
// reference and can change it in place without a deep copy.
QImage takeBitmap(Layer &layer)
{
    QImage bitmap = layer.bitmap();
    layer.replaceBitmapKeepingDisplay(QImage());
    return bitmap;
}

// Copies `from` of `src` to `at` in `dst`, clipped to `dst`; both share a format.
void copyPixels(QImage &dst, QPoint at, const QImage &src, QRect from)
{
    const QRect clipped = from.intersected(src.rect());
    at += clipped.topLeft() - from.topLeft();
    from = clipped;
    const QRect target = QRect(at, from.size()).intersected(dst.rect());
    if (target.isEmpty())
        return;
    from = QRect(from.topLeft() + (target.topLeft() - at), target.size());
    const int bpp = dst.depth() / 8;
    for (int row = 0; row < target.height(); ++row)
        std::memcpy(dst.scanLine(target.top() + row) + target.left() * bpp,
                    src.constScanLine(from.top() + row) + from.left() * bpp, size_t(target.width()) * size_t(bpp));
}

QColor fillFor(const QImage &bitmap, const QColor &background)
{
    if (bitmap.hasAlphaChannel() || !background.isValid())
        return background.isValid() ? background : QColor(Qt::transparent);
    QColor opaque = background;
    opaque.setAlpha(255);
    return opaque;
}

// A turn of the region's content inside its own rectangle: the turned picture
// is centred on the region and clipped to it; what it leaves uncovered takes
// the background colour. False, with the bitmap untouched, when the turn
// could not be made.
bool rotateRegion(QImage &bitmap, const QRect &region, const EffectParams &params)
{
    const QImage turned = renderEffect(bitmap.copy(region), params);
    QImage piece(region.size(), bitmap.format());
    if (turned.isNull() || piece.isNull())
        return false;
    piece.fill(fillFor(bitmap, params.background));
    const QPoint offset((turned.width() - region.width()) / 2, (turned.height() - region.height()) / 2);
    copyPixels(piece, QPoint(0, 0), turned, QRect(offset, region.size()));
    copyPixels(bitmap, region.topLeft(), piece, piece.rect());
    return true;
}

bool applyCrop(LayeredImage &image, const EffectParams &params)
{
    Layer &layer = image.currentLayer();
    const QRect whole = layer.bitmap().rect();
    const QRect picture = image.hasSelection() ? image.selection().intersected(whole) : whole;
    const QRect target = params.crop.isNull()
        ? picture
        : params.crop.normalized().translated(picture.topLeft()).intersected(picture);
    if (target.isEmpty() || target == whole)
        return false;
    QImage piece = layer.bitmap().copy(target);
    if (piece.isNull())
        return false;
    layer.setBitmap(std::move(piece));
    image.deselect();
    return true;
}

} // namespace

bool EffectParams::isIdentity() const
{
    switch (page) {
    case peContrast:
        return contrast == 0 && brightness == 0;
    case peRotate:
        return !flipHorizontal && !flipVertical && std::remainder(angle, 360.0) == 0.0;
    case peCrop:
        return crop.isNull();
    }
    return true;
}

QImage renderEffect(const QImage &picture, const EffectParams &params)
{
    switch (params.page) {
    case peContrast:
        return brightnessContrast(picture, params.brightness, params.contrast);
    case peRotate: {
        const QImage mirrored = flipped(picture, params.flipHorizontal, params.flipVertical);
        return rotated(mirrored, params.angle, fillFor(mirrored, params.background));
    }
    case peCrop:
        return params.crop.isNull() ? imaging::toLayerFormat(picture) : cropped(picture, params.crop);
    }
    return picture;
}

QRect effectArea(const LayeredImage &image)
{
    if (image.isEmpty())
        return QRect();
    const QRect whole = image.currentLayer().bitmap().rect();
    return image.hasSelection() ? image.selection().intersected(whole) : whole;
}

bool applyEffect(LayeredImage &image, const EffectParams &params)
{
    if (effectArea(image).isEmpty())
        return false;
    imaging::UpdateLock lock(image);
    if (params.page == peCrop) {
        if (!applyCrop(image, params))
            return false;
        image.notifyChanged();
        return true;
    }
    if (params.isIdentity())
        return false;

    Layer &layer = image.currentLayer();
    const QRect region = image.hasSelection() ? image.selection().intersected(layer.bitmap().rect()) : QRect();
    if (params.page == peContrast || !region.isEmpty()) {
        QImage bitmap = takeBitmap(layer);
        const QRect area = region.isEmpty() ? bitmap.rect() : region;
        bool done = true;
        if (params.page == peContrast)
            adjustBrightnessContrast(bitmap, area, params.brightness, params.contrast);
        else
            done = rotateRegion(bitmap, area, params);
        layer.replaceBitmapKeepingDisplay(std::move(bitmap));
        if (!done)
            return false;
    } else {
        const QImage result = renderEffect(layer.bitmap(), params);
        if (result.isNull())
            return false;
        // A picture that keeps its size keeps its display size too (a flip or a
        // half turn of a stretched layer stays stretched).
        if (result.size() == layer.bitmap().size())
            layer.replaceBitmapKeepingDisplay(result);
        else
            layer.setBitmap(result);
    }
    image.notifyChanged();
    return true;
}

} // namespace tess::effects
