/*
 * An image view that reports its viewport's enter and leave and each mouse press, move and release
 * as signals, emitted before the base class handles the event, so the window's handlers see each
 * event first. paintEvent draws the window's overlay over the finished picture, and both scrolling
 * and wheel zoom emit viewChanged so the window can follow the zoom and the scroll position.
 */
#include "editor/EditorImageView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

namespace tess::editor {

namespace {

constexpr double kWheelStep = 1.25; ///< zoom factor of one wheel notch

} // namespace

EditorImageView::EditorImageView(QWidget *parent)
    : views::ImageView(parent)
{
}

bool EditorImageView::viewportEvent(QEvent *event)
{
    // viewportEvent sees the viewport's own events, which is where the pointer enters and leaves.
    if (event->type() == QEvent::Enter)
        Q_EMIT mouseEntered();
    else if (event->type() == QEvent::Leave)
        Q_EMIT mouseLeft();
    return views::ImageView::viewportEvent(event);
}

void EditorImageView::paintEvent(QPaintEvent *event)
{
    views::ImageView::paintEvent(event);
    // With no overlay set, only the picture is drawn.
    if (!m_overlay)
        return;
    QPainter painter(viewport());
    m_overlay(painter);
}

void EditorImageView::scrollContentsBy(int dx, int dy)
{
    views::ImageView::scrollContentsBy(dx, dy);
    Q_EMIT viewChanged();
}

void EditorImageView::mousePressEvent(QMouseEvent *event)
{
    Q_EMIT mousePressed(event);
    views::ImageView::mousePressEvent(event);
}

void EditorImageView::mouseMoveEvent(QMouseEvent *event)
{
    Q_EMIT mouseMoved(event);
    views::ImageView::mouseMoveEvent(event);
}

void EditorImageView::mouseReleaseEvent(QMouseEvent *event)
{
    Q_EMIT mouseReleased(event);
    views::ImageView::mouseReleaseEvent(event);
}

void EditorImageView::wheelEvent(QWheelEvent *event)
{
    if (!m_wheelZooms) {
        views::ImageView::wheelEvent(event);
        return;
    }
    // One notch is 120 units of angleDelta; a half notch from a fine wheel gives 0.5 and zooms by
    // 1.25^0.5, about 1.118. A purely horizontal turn gives 0 and changes nothing.
    const double notches = event->angleDelta().y() / 120.0;
    if (notches != 0.0) {
        zoomAt(event->position().toPoint(), zoom() * std::pow(kWheelStep, notches));
        Q_EMIT viewChanged();
    }
    // Accepted in every case, so the wheel neither scrolls the view nor reaches the parent.
    event->accept();
}

} // namespace tess::editor
