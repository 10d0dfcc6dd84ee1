/*
 * Lays out the grips of one screen rectangle, finds which grip a point lands on, and has two
 * static helpers that turn a grip drag into a new image rectangle and a grip into a cursor. The
 * box and the room are normalized once in the constructor, so every later query can take left <=
 * right and top <= bottom for granted. The turn grip's place is worked out only in rotateCentre(),
 * which centre(), hitTest(), boundingRect() and rotateStemBase() all go through.
 */
#include "platform/views/BoxHandles.h"

#include <algorithm>
#include <cmath>

namespace tess::views {

BoxHandles::BoxHandles(const QRectF &screenRect, bool withRotate, const QRectF &room)
    : m_rect(screenRect.normalized())
    , m_withRotate(withRotate)
    , m_room(room.normalized())
{
}

QPointF BoxHandles::rotateCentre() const
{
    const double x = m_rect.center().x();
    const double above = m_rect.top() - kRotateDistance;
    // With no room given, or a box wholly outside it, the turn grip simply stands kRotateDistance
    // above the top edge.
    if (m_room.isEmpty() || !m_room.intersects(m_rect))
        return QPointF(x, above);
    const double below = m_rect.bottom() + kRotateDistance;
    double y = above;
    // When the grip's catch area would poke above the room, it goes below the box if it fits
    // there. Otherwise it is clamped inside the room. Example: room top 0 and box top 10 give
    // above = -14, and -20 < 0, so below is used when bottom + 30 <= room bottom.
    if (above - kGrabRadius < m_room.top())
        y = below + kGrabRadius <= m_room.bottom()
                ? below
                : std::clamp(above, m_room.top() + kGrabRadius, std::max(m_room.top(), m_room.bottom() - kGrabRadius));
    // Sideways the grip keeps a grab radius inside the room's left and right edges, following the
    // box's centre otherwise.
    return QPointF(std::clamp(x, m_room.left() + kGrabRadius, std::max(m_room.left(), m_room.right() - kGrabRadius)), y);
}

QPointF BoxHandles::rotateStemBase() const
{
    // A grip below the box's centre has been flipped under it, so the stem starts from the bottom
    // edge instead of the top.
    return rotateCentre().y() > m_rect.center().y() ? centre(Handle::Bottom) : centre(Handle::Top);
}

std::vector<Handle> BoxHandles::handles() const
{
    // Corners first: on a box too small to keep the grips apart they take the hit.
    std::vector<Handle> all = {Handle::TopLeft, Handle::TopRight, Handle::BottomRight, Handle::BottomLeft,
                               Handle::Top,     Handle::Right,    Handle::Bottom,      Handle::Left};
    // Rotate goes first, so hitTest() prefers it to any corner or edge it overlaps.
    if (m_withRotate)
        all.insert(all.begin(), Handle::Rotate);
    return all;
}

QPointF BoxHandles::centre(Handle handle) const
{
    const QRectF &r = m_rect;
    switch (handle) {
    case Handle::TopLeft: return r.topLeft();
    case Handle::Top: return QPointF(r.center().x(), r.top());
    case Handle::TopRight: return r.topRight();
    case Handle::Right: return QPointF(r.right(), r.center().y());
    case Handle::BottomRight: return r.bottomRight();
    case Handle::Bottom: return QPointF(r.center().x(), r.bottom());
    case Handle::BottomLeft: return r.bottomLeft();
    case Handle::Left: return QPointF(r.left(), r.center().y());
    case Handle::Rotate: return rotateCentre();
    case Handle::None: break;
    }
    return r.center();
}

QRectF BoxHandles::handleRect(Handle handle) const
{
    const QPointF c = centre(handle);
    return QRectF(c.x() - kSize / 2.0, c.y() - kSize / 2.0, kSize, kSize);
}

Handle BoxHandles::hitTest(QPointF point) const
{
    for (Handle handle : handles()) {
        const QPointF d = point - centre(handle);
        // The catch area is a square, not a circle: 13 x 13 screen pixels around each centre. The
        // first grip in handles() order that matches wins.
        if (std::max(std::abs(d.x()), std::abs(d.y())) <= kGrabRadius)
            return handle;
    }
    return Handle::None;
}

QRectF BoxHandles::boundingRect() const
{
    // Each side grows by 13 pixels, enough for a grip's half side plus its catch radius.
    const double grow = kGrabRadius + kSize;
    QRectF bounds = m_rect.adjusted(-grow, -grow, grow, grow);
    if (m_withRotate) {
        const QPointF grip = rotateCentre();
        bounds |= QRectF(grip.x() - grow, grip.y() - grow, 2 * grow, 2 * grow);
    }
    return bounds;
}

QRect BoxHandles::resized(const QRect &start, Handle handle, QPoint delta)
{
    // Edges as exclusive coordinates: right = left + width.
    int left = start.left();
    int top = start.top();
    int right = start.left() + start.width();
    int bottom = start.top() + start.height();
    const bool moveLeft = handle == Handle::TopLeft || handle == Handle::Left || handle == Handle::BottomLeft;
    const bool moveRight = handle == Handle::TopRight || handle == Handle::Right || handle == Handle::BottomRight;
    const bool moveTop = handle == Handle::TopLeft || handle == Handle::Top || handle == Handle::TopRight;
    const bool moveBottom = handle == Handle::BottomLeft || handle == Handle::Bottom || handle == Handle::BottomRight;
    // Each moved edge stops one pixel short of the opposite one. Example: start (10,10 20x20),
    // BottomRight, delta (-30,5) gives right = max(0, 11) = 11 and bottom = 35, so the result is 1
    // x 25.
    if (moveLeft)
        left = std::min(left + delta.x(), right - 1);
    if (moveRight)
        right = std::max(right + delta.x(), left + 1);
    if (moveTop)
        top = std::min(top + delta.y(), bottom - 1);
    if (moveBottom)
        bottom = std::max(bottom + delta.y(), top + 1);
    return QRect(left, top, right - left, bottom - top);
}

Qt::CursorShape BoxHandles::cursor(Handle handle)
{
    // Corners on the same diagonal share a cursor: TopLeft and BottomRight use the backslash
    // diagonal, TopRight and BottomLeft the slash one.
    switch (handle) {
    case Handle::TopLeft:
    case Handle::BottomRight: return Qt::SizeFDiagCursor;
    case Handle::TopRight:
    case Handle::BottomLeft: return Qt::SizeBDiagCursor;
    case Handle::Top:
    case Handle::Bottom: return Qt::SizeVerCursor;
    case Handle::Left:
    case Handle::Right: return Qt::SizeHorCursor;
    case Handle::Rotate: return Qt::PointingHandCursor;
    case Handle::None: break;
    }
    return Qt::ArrowCursor;
}

} // namespace tess::views
