/*
 * Maps between screen points and the pixels of a layer's bitmap, for the brush cursor and the
 * clone source mark. layerPixelAt goes from screen to image through the view geometry, then
 * subtracts the layer's position and stretches by the bitmap scale. brushOutlineRect runs that
 * mapping back for the two corners of the brush square, and outlineRing turns the resulting
 * rectangle into the thin region that is repainted when the outline moves. The source mark and its
 * caption need no layer, only the screen point.
 */
#include "editor/CursorShapes.h"

#include "platform/imaging/Layer.h"
#include "platform/views/ViewGeometry.h"

#include <cmath>

namespace tess::editor {

namespace {

constexpr double kRingWidth = 2.0; ///< screen pixels each side of the outline
constexpr int kMarkHalf = 5;

// Bitmap pixels per image pixel of a layer, each way.
QPointF bitmapScale(const imaging::Layer &layer)
{
    // A layer with no size gives a scale of 1, so nothing divides by zero.
    if (layer.Width() <= 0 || layer.Height() <= 0)
        return QPointF(1.0, 1.0);
    // Example: a 200 x 100 bitmap on a layer 100 x 100 image pixels in size gives a scale of (2.0,
    // 1.0).
    return QPointF(double(layer.bitmap().width()) / layer.Width(), double(layer.bitmap().height()) / layer.Height());
}

} // namespace

QPoint layerPixelAt(const views::ViewGeometry &geometry, const imaging::Layer &layer, QPoint screen)
{
    const QPoint image = geometry.pixelAt(screen);
    const QPointF scale = bitmapScale(layer);
    // The 0.5 samples the middle of the image pixel, and floor rather than a plain int keeps
    // points left of or above the layer negative: image x 4 on a layer at PosX 5 with scale 1
    // gives floor(-0.5) = -1, where int() alone would give 0 and land inside the layer.
    return QPoint(int(std::floor((image.x() - layer.PosX() + 0.5) * scale.x())),
                  int(std::floor((image.y() - layer.PosY() + 0.5) * scale.y())));
}

QRectF brushOutlineRect(const views::ViewGeometry &geometry, const imaging::Layer &layer, QPoint screen, int radius)
{
    const QPoint centre = layerPixelAt(geometry, layer, screen);
    const QPointF scale = bitmapScale(layer);
    // The reverse of layerPixelAt without the half-pixel offset: the top-left corner of a bitmap
    // pixel, first in image coordinates, then on screen.
    auto toScreen = [&](QPoint bitmap) {
        return geometry.imageToScreen(
            QPointF(layer.PosX() + bitmap.x() / scale.x(), layer.PosY() + bitmap.y() / scale.y()));
    };
    // The corners lie `radius` bitmap pixels before and after the centre, so radius 15 spans 30
    // bitmap pixels, scaled on screen by the zoom and the stretch; radius 0 gives a rectangle of
    // no size.
    return QRectF(toScreen(centre - QPoint(radius, radius)), toScreen(centre + QPoint(radius, radius)));
}

QRegion outlineRing(const QRectF &rect)
{
    // The outer ellipse grows by kRingWidth on each side and toAlignedRect rounds it outward to
    // whole pixels.
    const QRect outer = rect.adjusted(-kRingWidth, -kRingWidth, kRingWidth, kRingWidth).toAlignedRect();
    QRegion ring(outer, QRegion::Ellipse);
    const QRectF innerF = rect.adjusted(kRingWidth, kRingWidth, -kRingWidth, -kRingWidth);
    // At 4 screen pixels wide or high or less, the inner ellipse has no size, so nothing is cut
    // out and the ring is a filled ellipse.
    if (innerF.width() > 0 && innerF.height() > 0)
        ring -= QRegion(innerF.toRect(), QRegion::Ellipse);
    return ring;
}

QRect sourceMarkRect(QPoint screen)
{
    return QRect(screen.x() - kMarkHalf, screen.y() - kMarkHalf, 2 * kMarkHalf, 2 * kMarkHalf);
}

QString sourcePointCaption(QPoint point)
{
    return QStringLiteral("Source Point: %1,%2").arg(point.x()).arg(point.y());
}

} // namespace tess::editor
