/*
 * Keeps rectangular objects in image pixels over an ImageView, paints them and lets the mouse
 * pick, move and resize them. Handles are indices into m_objects, valid until removeAllObjects
 * clears it. Every geometry change goes through changeRect, which repaints the union of the old
 * and new paintBounds; select repaints the old and new selection, since grips widen the bounds.
 * objectPress records the grip hit, or none, with the starting rectangle; objectDrag applies the
 * press-to-cursor offset, in image pixels, to that start, and objectRelease applies the last
 * position and ends the drag.
 */
#include "platform/views/VectorView.h"

#include <QPainter>

#include <cmath>

namespace tess::views {

namespace {

constexpr QRect kNewObjectRect(0, 0, 100, 100);

} // namespace

VectorView::VectorView(QWidget *parent)
    : ImageView(parent)
{
}

int VectorView::addObject()
{
    // The new object takes a copy of the current new-object style, so later style changes leave it
    // alone.
    m_objects.push_back({kNewObjectRect, m_newStyle});
    const int handle = objectCount() - 1;
    // Only the new object's area is repainted.
    repaintScreenRect(paintBounds(handle));
    return handle;
}

void VectorView::removeAllObjects()
{
    if (m_objects.empty())
        return;
    m_objects.clear();
    // Every handle is now invalid, so the selection goes too, and the whole viewport is repainted.
    m_selected = -1;
    viewport()->update();
}

std::optional<QRect> VectorView::objectRect(int handle) const
{
    if (!hasObject(handle))
        return std::nullopt;
    return m_objects[size_t(handle)].rect;
}

std::optional<ObjectStyle> VectorView::objectStyle(int handle) const
{
    if (!hasObject(handle))
        return std::nullopt;
    return m_objects[size_t(handle)].style;
}

bool VectorView::setObjectLeft(int handle, int left)
{
    if (!hasObject(handle))
        return false;
    QRect r = m_objects[size_t(handle)].rect;
    // moveLeft keeps the width, while setWidth below keeps the left edge; either way changeRect
    // does the repaint.
    r.moveLeft(left);
    return changeRect(handle, r);
}

bool VectorView::setObjectTop(int handle, int top)
{
    if (!hasObject(handle))
        return false;
    QRect r = m_objects[size_t(handle)].rect;
    r.moveTop(top);
    return changeRect(handle, r);
}

bool VectorView::setObjectWidth(int handle, int width)
{
    if (!hasObject(handle))
        return false;
    QRect r = m_objects[size_t(handle)].rect;
    // A width of 0 here becomes 1 in changeRect.
    r.setWidth(width);
    return changeRect(handle, r);
}

bool VectorView::setObjectHeight(int handle, int height)
{
    if (!hasObject(handle))
        return false;
    QRect r = m_objects[size_t(handle)].rect;
    r.setHeight(height);
    return changeRect(handle, r);
}

bool VectorView::setObjectRect(int handle, const QRect &rect)
{
    // changeRect does not check the handle itself, so the short-circuit keeps unknown handles away
    // from it.
    return hasObject(handle) && changeRect(handle, rect);
}

bool VectorView::changeRect(int handle, const QRect &rect)
{
    // Sizes below one pixel (a crop memory holding 0 or a negative width) become
    // one pixel rather than a box turned inside out.
    const QRect sane(rect.x(), rect.y(), std::max(1, rect.width()), std::max(1, rect.height()));
    VectorObject &object = m_objects[size_t(handle)];
    // An unchanged rectangle repaints nothing but still reports success.
    if (object.rect != sane) {
        // The old bounds are taken before the change, so the area the object leaves is repainted
        // as well.
        const QRectF before = paintBounds(handle);
        object.rect = sane;
        repaintScreenRect(before | paintBounds(handle));
    }
    return true;
}

void VectorView::setObjectInteractions(ObjectInteractions interactions)
{
    m_objectMouse = interactions;
    // With selection turned off the selection is dropped, so no grips stay on screen.
    if (!(interactions & oiSelectObjects))
        select(-1);
}

void VectorView::select(int handle)
{
    if (handle == m_selected)
        return;
    const int was = m_selected;
    m_selected = handle;
    // hasObject(-1) is false, so deselecting repaints only the old object.
    if (hasObject(was))
        repaintScreenRect(paintBounds(was));
    if (hasObject(handle))
        repaintScreenRect(paintBounds(handle));
}

QRectF VectorView::objectScreenRect(int handle) const
{
    return imageToScreen(QRectF(m_objects[size_t(handle)].rect));
}

QRectF VectorView::paintBounds(int handle) const
{
    const QRectF rect = objectScreenRect(handle);
    const double pen = m_objects[size_t(handle)].style.outlineWidth;
    // The bounds grow by the full outline width on every side, enough for a pen centred on the
    // edge.
    QRectF bounds = rect.adjusted(-pen, -pen, pen, pen);
    if (handle == m_selected)
        bounds |= BoxHandles(rect).boundingRect();
    return bounds;
}

int VectorView::objectAt(QPoint screen) const
{
    int best = -1;
    double bestDistance = 0.0;
    // Objects are scanned from the last, which is painted on top, and a later equal distance does
    // not win, so of two boxes both containing the point, handle 1 beats handle 0.
    for (int handle = objectCount() - 1; handle >= 0; --handle) {
        const double d = distanceToRect(QPointF(screen), objectScreenRect(handle));
        if (d <= m_maxDistance && (best < 0 || d < bestDistance)) {
            best = handle;
            bestDistance = d;
        }
    }
    return best;
}

bool VectorView::objectPress(QPoint screen, Qt::KeyboardModifiers)
{
    if (!(m_objectMouse & oiSelectObjects))
        return false;
    // Grips of the current selection are tested before any object, so a grip over another object
    // still resizes the selected one.
    if (hasObject(m_selected)) {
        const Handle grip = BoxHandles(objectScreenRect(m_selected)).hitTest(QPointF(screen));
        if (grip != Handle::None) {
            m_grip = grip;
            m_startRect = m_objects[size_t(m_selected)].rect;
            Q_EMIT objectClicked(m_selected);
            return true;
        }
    }
    const int hit = objectAt(screen);
    // A miss clears the selection and returns false, so the press is not taken here.
    select(hit);
    if (hit < 0)
        return false;
    m_grip = Handle::None;
    m_startRect = m_objects[size_t(hit)].rect;
    Q_EMIT objectClicked(hit);
    return true;
}

void VectorView::objectDrag(QPoint screen)
{
    if (!hasObject(m_selected))
        return;
    const double scale = viewGeometry().scale();
    const QPoint press = pressPosition();
    // Screen motion is divided by the scale to get image pixels: at 200 percent a 15-pixel move is
    // lround(7.5) = 8.
    const QPoint delta(int(std::lround((screen.x() - press.x()) / scale)),
                       int(std::lround((screen.y() - press.y()) / scale)));
    // Each drag step starts from the rectangle at press time, so rounding does not pile up over
    // many moves.
    changeRect(m_selected,
               m_grip == Handle::None ? m_startRect.translated(delta) : BoxHandles::resized(m_startRect, m_grip, delta));
}

void VectorView::objectRelease(QPoint screen)
{
    // The release position is applied like a last drag before the grip is cleared.
    objectDrag(screen);
    m_grip = Handle::None;
}

std::optional<Qt::CursorShape> VectorView::objectCursor(QPoint screen) const
{
    if (!(m_objectMouse & oiSelectObjects))
        return std::nullopt;
    if (hasObject(m_selected)) {
        const Handle grip = BoxHandles(objectScreenRect(m_selected)).hitTest(QPointF(screen));
        if (grip != Handle::None)
            return BoxHandles::cursor(grip);
    }
    if (objectAt(screen) >= 0)
        return cursors::kMove;
    return std::nullopt;
}

void VectorView::paintObjects(QPainter &painter, const QRect &exposed)
{
    if (m_objects.empty())
        return;
    // Painter state is saved and restored so the caller's pen, brush and hints are untouched.
    painter.save();
    // The hatch is anchored to the image, so it scrolls with it and a partly
    // repainted box shows no seam.
    painter.setBrushOrigin(viewGeometry().origin());
    for (int handle = 0; handle < objectCount(); ++handle) {
        if (!paintBounds(handle).intersects(QRectF(exposed)))
            continue;
        const ObjectStyle &style = m_objects[size_t(handle)].style;
        const QRectF rect = objectScreenRect(handle);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QBrush(style.fillColor, style.fillStyle));
        painter.drawRect(rect);
        if (style.outlineWidth > 0) {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(style.outlineColor, style.outlineWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
            painter.drawRect(rect);
        }
        if (handle == m_selected && (m_objectMouse & oiSelectObjects)) {
            const BoxHandles grips(rect);
            // A pen width of 0 is a cosmetic one-pixel pen whatever the painter's transform.
            painter.setPen(QPen(Qt::black, 0));
            painter.setBrush(Qt::white);
            for (Handle grip : grips.handles())
                painter.drawRect(grips.handleRect(grip));
        }
    }
    painter.restore();
}

} // namespace tess::views
