#pragma once

#include "platform/imaging/LayeredImage.h"
#include "platform/views/ViewGeometry.h"

#include <QImage>
#include <QPainter>
#include <QRect>
#include <QRegion>

#include <vector>

namespace tess::views {

// A layer drawn turned around its centre, while the mouse turns it.
struct TurnPreview
{
    int layer = -1;
    double degrees = 0.0; ///< counter-clockwise as seen
};

// A layer that a brush stroke is changing: within `changed` (bitmap pixels) it
// is drawn from `pixels`, a picture of its bitmap's size, part by part as the
// scaled copy would show it (which every dab would make stale); everywhere else
// from its bitmap, exactly as when no stroke runs. `pixels` holds nothing
// outside `changed`. Neither is owned.
struct LiveLayer
{
    int layer = -1;
    const QImage *pixels = nullptr;
    const QRegion *changed = nullptr;
};

// Draws the layers of a layered image into a view, only where the view is
// exposed. A layer shown smaller than its bitmap is drawn from a copy scaled
// once per zoom (smoothly, and kept until the zoom or the bitmap changes); the
// copy is made from the nearest of a few halved copies kept alongside, so that
// zooming step by step does not rescale the whole page each time. A layer shown
// at its size or larger is drawn straight from the part of its bitmap that is
// in sight, so a zoomed-in page costs no more than the viewport.
class LayerRenderer
{
public:
    void paint(QPainter &painter, const imaging::LayeredImage &image, const ViewGeometry &geometry,
               const QRect &exposed, const TurnPreview &preview = {}, const LiveLayer &live = {});
    // Forgets the scaled copies (they are rebuilt on demand).
    void clear() { m_cache.clear(); }
    // Layer `index`'s copies, made of the picture with cache key `from`, stand
    // for the picture with key `to`, which looks the same.
    void rekey(size_t index, qint64 from, qint64 to)
    {
        if (index < m_cache.size() && m_cache[index].key == from)
            m_cache[index].key = to;
    }
    // The viewport pixels a part of a layer's bitmap is drawn on: those whose
    // centres lie inside it as `target` (the layer's rectangle on screen) maps
    // it. Parts that share an edge share no pixel and leave none between them.
    static QRect screenPixels(const QRect &part, QSize bitmapSize, const QRectF &target);

    // `source` brought down to `size` as the scaled copies are: halved while the
    // half is still at least as large, then smoothly scaled the rest of the way
    // (32-bit, premultiplied when it has alpha). `halves`, when given, keeps the
    // halved copies and takes those it already holds.
    static QImage shrunk(const QImage &source, QSize size, std::vector<QImage> *halves = nullptr);
    // A layer whose bitmap is shown at `target` is drawn from a scaled copy
    // rather than from its pixels in sight.
    static bool drawnShrunk(QSize bitmapSize, const QRectF &target);

private:
    struct Scaled
    {
        qint64 key = 0;             ///< the bitmap the copies were made from
        std::vector<QImage> halves; ///< the bitmap at 1/2, 1/4, ... made as needed
        QSize size;
        QImage image; ///< the bitmap at the size last shown
    };

    void paintLayer(QPainter &painter, size_t index, const imaging::Layer &layer, const QRectF &target,
                    const QRect &exposed);
    void paintLive(QPainter &painter, size_t index, const imaging::Layer &layer, const QRectF &target,
                   const QRect &exposed, const LiveLayer &live);
    // The bitmap's pixels in sight, scaled on the fly.
    static void paintInSight(QPainter &painter, const QImage &bitmap, const QRectF &target, const QRect &exposed,
                             bool smooth);
    const QImage &scaledCopy(size_t index, const QImage &bitmap, QSize size);

    std::vector<Scaled> m_cache; ///< one slot per layer index
};

} // namespace tess::views
