#pragma once

#include "platform/views/ImageView.h"

#include <QObject>
#include <QPointer>
#include <QPointF>
#include <QTimer>
#include <QWidget>

#include <optional>

namespace tess::paint {

class PaintEngine;

// An outline drawn over a view's picture while a stroke runs: the brush under
// the pointer, or the clone source's position (with a cross at its centre). A
// child of the view's viewport just large enough for the outline, which lets
// the mouse through and inverts what lies under its pen: showing or moving it
// repaints only where it was and where it goes, never the whole picture.
class StrokeMark : public QWidget
{
public:
    StrokeMark(views::ImageView *view, bool cross);
    // The outline through `screenRect` (viewport pixels); an empty one hides it.
    void showAt(const QRectF &screenRect);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRectF m_outline;
    bool m_cross = false;
};

// What ties a PaintEngine to the view it paints on (window thread): the
// pointer and pen pressure from the view's events, the stroke shown live in the
// touched rectangles, scrolling near the edge, the outlines, and the end of a
// stroke when the view loses the mouse.
class ViewLink : public QObject
{
public:
    ViewLink(PaintEngine &engine, views::ImageView *view);
    ~ViewLink() override;

    views::ImageView *view() const { return m_view; }
    // The target layer's bitmap pixels under a viewport point.
    QPointF toBitmap(QPointF viewportPoint) const;

    void strokeStarting();
    void strokeEnding();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void pointerAt(QPointF viewportPoint);
    void painted(const QRect &rect);
    void autoScroll();
    void showOutlines();
    QRectF brushScreenRect(views::ImageView *view, int layer, QPointF bitmapPoint) const;
    views::ImageView *sourceView() const;

    PaintEngine &m_engine;
    QPointer<views::ImageView> m_view;
    QPointer<QWidget> m_window;
    QPointer<StrokeMark> m_brushMark;
    QPointer<StrokeMark> m_sourceMark;
    QPointF m_viewportPoint;
    qreal m_pressure = 1.0;
    QTimer m_scrollTimer;
};

} // namespace tess::paint
