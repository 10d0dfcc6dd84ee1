#include "platform/views/LayerRenderer.h"

#include "platform/views/Halving.h"

#include <algorithm>
#include <cmath>

namespace tess::views {

namespace {

constexpr int kAlignment = 64; ///< bitmap pixels; halving at most six times averages the same blocks

// The bitmap rectangle drawn on `screen`, widened to whole multiples of
// kAlignment and cut to the bitmap.
QRect bitmapUnder(const QRect &screen, QSize bitmapSize, const QRectF &target)
{
    const double sx = target.width() / bitmapSize.width();
    const double sy = target.height() / bitmapSize.height();
    const auto down = [](double v) { return int(std::floor(v / kAlignment)) * kAlignment; };
    const auto up = [](double v) { return int(std::ceil(v / kAlignment)) * kAlignment; };
    const QRect wide(QPoint(down((screen.left() - target.left()) / sx), down((screen.top() - target.top()) / sy)),
                     QPoint(up((screen.right() + 1 - target.left()) / sx) - 1,
                            up((screen.bottom() + 1 - target.top()) / sy) - 1));
    return wide & QRect(QPoint(0, 0), bitmapSize);
}

// The size of a layer's scaled copy, for the layer shown at `target`.
QSize copySize(const QRectF &target)
{
    return QSize(std::max(1, int(std::lround(target.width()))), std::max(1, int(std::lround(target.height()))));
}

} // namespace

QImage LayerRenderer::shrunk(const QImage &source, QSize size, std::vector<QImage> *halves)
{
    // Start from the smallest halved copy that is still at least as large as
    // wanted: smooth scaling then reads at most four pixels per pixel shown.
    const QImage *from = &source;
    QImage made;
    for (size_t level = 0;; ++level) {
        const QSize half((from->width() + 1) / 2, (from->height() + 1) / 2);
        if (half.width() < size.width() || half.height() < size.height() || half == from->size())
            break;
        if (!halves) {
            made = halvedBitmap(*from);
            from = &made;
            continue;
        }
        if (halves->size() <= level)
            halves->push_back(halvedBitmap(*from));
        from = &(*halves)[level];
    }
    // The two formats the raster engine blits fastest, premultiplied so that
    // smooth scaling treats alpha right.
    const QImage::Format fast = from->hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    return from->convertToFormat(fast).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

bool LayerRenderer::drawnShrunk(QSize bitmapSize, const QRectF &target)
{
    const QSize size = copySize(target);
    // Only copies no larger than the bitmap are made: a layer squeezed one way
    // and stretched the other must not grow a huge copy at a high zoom.
    return (target.width() < bitmapSize.width() || target.height() < bitmapSize.height()) &&
           qint64(size.width()) * size.height() <= qint64(bitmapSize.width()) * bitmapSize.height();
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
        } else if (int(i) == live.layer && live.pixels && live.changed && !live.changed->isEmpty() &&
                   live.pixels->size() == layer.bitmap().size()) {
            paintLive(painter, i, layer, target, exposed, live);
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
    if (drawnShrunk(bitmap.size(), target)) {
        const QSize size = copySize(target);
        const QPoint at(int(std::lround(target.x())), int(std::lround(target.y())));
        const QRect visible = exposed & QRect(at, size);
        if (visible.isEmpty())
            return;
        painter.drawImage(visible.topLeft(), scaledCopy(index, bitmap, size), visible.translated(-at));
        return;
    }

    paintInSight(painter, bitmap, target, exposed, false);
}

QRect LayerRenderer::screenPixels(const QRect &part, QSize bitmapSize, const QRectF &target)
{
    const double sx = target.width() / bitmapSize.width();
    const double sy = target.height() / bitmapSize.height();
    const auto first = [](double edge) { return int(std::ceil(edge - 0.5)); };
    const int left = first(target.left() + part.left() * sx);
    const int top = first(target.top() + part.top() * sy);
    const int right = first(target.left() + (part.right() + 1) * sx);
    const int bottom = first(target.top() + (part.bottom() + 1) * sy);
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

void LayerRenderer::paintLive(QPainter &painter, size_t index, const imaging::Layer &layer, const QRectF &target,
                              const QRect &exposed, const LiveLayer &live)
{
    const QSize size = layer.bitmap().size();
    struct Part
    {
        QRect source; ///< bitmap pixels
        QRect whole;  ///< the viewport pixels all of it is drawn on
        QRect shown;  ///< those in sight
    };
    std::vector<Part> parts;
    QRegion changedOnScreen;
    const QRect inSight = bitmapUnder(exposed, size, target);
    for (const QRect &changed : *live.changed) {
        const QRect source = changed & inSight;
        if (source.isEmpty())
            continue;
        const QRect whole = screenPixels(source, size, target);
        const QRect shown = whole & exposed;
        if (shown.isEmpty())
            continue;
        parts.push_back({source, whole, shown});
        changedOnScreen += shown;
    }
    if (parts.empty()) {
        paintLayer(painter, index, layer, target, exposed);
        return;
    }
    // The layer's own picture, as always, wherever the stroke has changed nothing.
    painter.save();
    painter.setClipRegion(QRegion(exposed) - changedOnScreen, Qt::IntersectClip);
    paintLayer(painter, index, layer, target, exposed);
    painter.restore();
    // Each changed part fills exactly its own whole pixels, from nothing beyond
    // it, and looks as the layer will once it holds the stroke: shrunk, it is
    // averaged as the scaled copies are (a line a pixel wide shows as faint
    // while painted as after), not sampled; it may sit up to a pixel off until
    // the stroke ends.
    const bool averaged = drawnShrunk(size, target);
    painter.save();
    for (const Part &part : parts) {
        painter.setClipRect(part.shown);
        if (averaged)
            painter.drawImage(part.whole.topLeft(), shrunk(live.pixels->copy(part.source), part.whole.size()));
        else
            painter.drawImage(QRectF(part.whole), *live.pixels, QRectF(part.source));
    }
    painter.restore();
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
    slot.image = shrunk(bitmap, size, &slot.halves);
    slot.size = size;
    return slot.image;
}

} // namespace tess::views
