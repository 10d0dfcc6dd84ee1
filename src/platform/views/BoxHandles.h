#pragma once

#include <QPointF>
#include <QRect>
#include <QRectF>

#include <Qt>

#include <vector>

namespace tess::views {

// The grips drawn on a selected box or layer: four corners, four edge centres and,
// for layers that may turn, a round grip above the top edge.
enum class Handle {
    None,
    TopLeft,
    Top,
    TopRight,
    Right,
    BottomRight,
    Bottom,
    BottomLeft,
    Left,
    Rotate,
};

// Where the grips of a rectangle lie on screen and which one a point hits.
class BoxHandles
{
public:
    static constexpr int kSize = 7;            ///< side of a square grip, screen pixels
    static constexpr int kGrabRadius = 6;      ///< how far from a grip's centre it still catches
    static constexpr int kRotateDistance = 24; ///< rotation grip above the top edge

    // `room` (screen pixels; none by default) is where the mouse can reach: the
    // turn grip goes below the box when there is no room for it above, and is
    // kept inside when there is room on neither side.
    explicit BoxHandles(const QRectF &screenRect, bool withRotate = false, const QRectF &room = QRectF());

    std::vector<Handle> handles() const;
    QPointF centre(Handle handle) const;
    QRectF handleRect(Handle handle) const;
    // Where the line to the turn grip starts: the middle of the edge it stands by.
    QPointF rotateStemBase() const;
    // The grip under `point`: corners win over edges where they overlap on a small box.
    Handle hitTest(QPointF point) const;
    // Everything the grips and the box outline cover, for repainting.
    QRectF boundingRect() const;

    // `start` (image pixels) with the grip dragged by `delta` image pixels. The
    // opposite edges stay put and no side gets shorter than one pixel.
    static QRect resized(const QRect &start, Handle handle, QPoint delta);
    static Qt::CursorShape cursor(Handle handle);

private:
    QPointF rotateCentre() const;

    QRectF m_rect;
    bool m_withRotate;
    QRectF m_room;
};

} // namespace tess::views
