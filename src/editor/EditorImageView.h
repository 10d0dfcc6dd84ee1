#pragma once

#include "platform/views/ImageView.h"

#include <functional>

class QMouseEvent;

namespace tess::editor {

// An image view of the editor window: it reports its mouse, its zoom and
// scrolling to the window's handlers, and lets the window draw over the picture
// (the brush cursor, the clone source mark) after every repaint.
class EditorImageView : public views::ImageView
{
    Q_OBJECT
public:
    explicit EditorImageView(QWidget *parent = nullptr);

    // The plain mouse wheel zooms around the pointer (no Ctrl needed).
    void setWheelZooms(bool on) { m_wheelZooms = on; }
    // Drawn over the picture after each repaint, clipped to what was repainted.
    void setOverlay(std::function<void(QPainter &)> overlay) { m_overlay = std::move(overlay); }

Q_SIGNALS:
    // The window's handlers run before the view's own interaction.
    void mousePressed(QMouseEvent *event);
    void mouseMoved(QMouseEvent *event);
    void mouseReleased(QMouseEvent *event);
    void mouseEntered();
    void mouseLeft();
    // The zoom or the scroll position changed.
    void viewChanged();

protected:
    bool viewportEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    bool m_wheelZooms = false;
    std::function<void(QPainter &)> m_overlay;
};

} // namespace tess::editor
