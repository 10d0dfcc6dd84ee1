#pragma once

#include <QPoint>
#include <QRectF>
#include <QRegion>
#include <QString>

namespace tess::imaging {
class Layer;
}
namespace tess::views {
class ViewGeometry;
}

namespace tess::editor {

// -12345 in both coordinates means "none" for the clone source point and for
// the brush cursor's last position.
constexpr int kNoPoint = -12345;
constexpr QPoint kNoPosition(kNoPoint, kNoPoint);

// The pixel of the current layer's bitmap under a screen point: the layer's
// position and display stretch taken into account.
QPoint layerPixelAt(const views::ViewGeometry &geometry, const imaging::Layer &layer, QPoint screen);

// The rectangle the brush outline is drawn through: the brush's square of
// radius `radius` around the bitmap pixel under `screen`, mapped back to the
// screen, so that it follows the zoom and the layer's stretch.
QRectF brushOutlineRect(const views::ViewGeometry &geometry, const imaging::Layer &layer, QPoint screen,
                        int radius);

// The screen area an ellipse outline through `rect` covers, as a thin ring, so
// that moving the outline repaints only its old and new ring.
QRegion outlineRing(const QRectF &rect);

// The screen pixels the clone source mark's outline runs along: a square of
// 10 x 10 around the source point's screen pixel, whatever the zoom.
QRect sourceMarkRect(QPoint screen);

// "Source Point: x,y".
QString sourcePointCaption(QPoint point);

} // namespace tess::editor
