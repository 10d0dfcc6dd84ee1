#include "platform/views/LayerRenderer.h"

#include "platform/views/Halving.h"

#include <algorithm>
#include <cmath>

namespace tess::views {

QImage LayerRenderer::halved(const QImage &bitmap)
{
    return halvedBitmap(bitmap);
}

void LayerRenderer::paint(QPainter &painter, const imaging::LayeredImage &image, const ViewGeometry &geometry,
                          const QRect &exposed, const TurnPreview &preview, const LiveLayer &live)
{
    const std::vector<imaging::Layer> &layers = image.layers();
    if (m_cache.size() > layers.size())
        m_cache.resize(layers.size());
    painter.save();
    for (size_t i = 0; i < layers.size(); ++i) {
        const imaging::Layer &layer = layers[i];
        if (!layer.visible || layer.bitmap().isNull() || layer.opacity <= 0)
            continue;
        const QRectF target = geometry.imageToScreen(QRectF(layer.rect()));
        painter.setOpacity(std::min(layer.opacity, 255) / 255.0);
        if (int(i) == preview.layer && preview.degrees != 0.0) {
            painter.save();
            painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
            painter.translate(target.center());
            painter.rotate(-preview.degrees);
            painter.drawImage(QRectF(QPointF(-target.width() / 2.0, -target.height() / 2.0), target.size()),
                              layer.bitmap());
            painter.restore();
        } else if (!target.intersects(QRectF(exposed))) {
            continue;
        } else if (int(i) == live.layer && live.pixels && live.pixels->size() == layer.bitmap().size()) {
            // Shrunk, it is smoothed on the fly: coarser than the scaled copies,
            // but only for the moment the stroke runs.
            const bool shrunk = target.width() < layer.bitmap().width() || target.height() < layer.bitmap().height();
            paintInSight(painter, *live.pixels, target, exposed, shrunk);
        } else {
            paintLayer(painter, i, layer, target, exposed);
        }
    }
    painter.restore();
}

void LayerRenderer::paintLayer(QPainter &painter, size_t index, const imaging::Layer &layer, const QRectF &target,
                               const QRect &exposed)
{
    const QImage &bitmap = layer.bitmap();
    const double sx = target.width() / bitmap.width();
    const double sy = target.height() / bitmap.height();

    const QSize size(std::max(1, int(std::lround(target.width()))), std::max(1, int(std::lround(target.height()))));
    // A copy is kept only when it is no larger than the bitmap: a layer squeezed
    // one way and stretched the other must not grow a huge copy at a high zoom.
    if ((sx < 1.0 || sy < 1.0) && qint64(size.width()) * size.height() <= qint64(bitmap.width()) * bitmap.height()) {
        const QPoint at(int(std::lround(target.x())), int(std::lround(target.y())));
        const QRect visible = exposed & QRect(at, size);
        if (visible.isEmpty())
            return;
        painter.drawImage(visible.topLeft(), scaledCopy(index, bitmap, size), visible.translated(-at));
        return;
    }

    paintInSight(painter, bitmap, target, exposed, false);
}

void LayerRenderer::paintInSight(QPainter &painter, const QImage &bitmap, const QRectF &target, const QRect &exposed,
                                 bool smooth)
{
    const double sx = target.width() / bitmap.width();
    const double sy = target.height() / bitmap.height();
    // Only the bitmap pixels in sight, widened to whole pixels. Zoomed in they are
    // drawn blocky: the operator wants to see the pixels as they are.
    const QRectF visible = target & QRectF(exposed);
    const int x0 = std::clamp(int(std::floor((visible.left() - target.left()) / sx)), 0, bitmap.width());
    const int x1 = std::clamp(int(std::ceil((visible.right() - target.left()) / sx)), 0, bitmap.width());
    const int y0 = std::clamp(int(std::floor((visible.top() - target.top()) / sy)), 0, bitmap.height());
    const int y1 = std::clamp(int(std::ceil((visible.bottom() - target.top()) / sy)), 0, bitmap.height());
    if (x1 <= x0 || y1 <= y0)
        return;
    const QRect source(x0, y0, x1 - x0, y1 - y0);
    const QRectF dest(target.left() + x0 * sx, target.top() + y0 * sy, source.width() * sx, source.height() * sy);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    painter.drawImage(dest, bitmap, QRectF(source));
}

const QImage &LayerRenderer::scaledCopy(size_t index, const QImage &bitmap, QSize size)
{
    if (m_cache.size() <= index)
        m_cache.resize(index + 1);
    Scaled &slot = m_cache[index];
    if (slot.key != bitmap.cacheKey()) {
        slot = Scaled();
        slot.key = bitmap.cacheKey();
    }
    if (slot.size == size && !slot.image.isNull())
        return slot.image;

    // Start from the smallest halved copy that is still at least as large as
    // wanted: smooth scaling then reads at most four pixels per pixel shown.
    const QImage *source = &bitmap;
    for (size_t level = 0;; ++level) {
        const QSize half((source->width() + 1) / 2, (source->height() + 1) / 2);
        if (half.width() < size.width() || half.height() < size.height() || half == source->size())
            break;
        if (slot.halves.size() <= level)
            slot.halves.push_back(halved(*source));
        source = &slot.halves[level];
    }
    // The two formats the raster engine blits fastest, premultiplied so that
    // smooth scaling treats alpha right.
    const QImage::Format fast = source->hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    slot.image = source->convertToFormat(fast).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    slot.size = size;
    return slot.image;
}

} // namespace tess::views
