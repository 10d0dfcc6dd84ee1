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

// Outlines drawn over a view's picture while a stroke runs: the brush under the
// pointer, and the clone source's position. A child of the view's viewport that
// lets the mouse through; the outlines invert what lies under them.
class StrokeMarks : public QWidget
{
public:
    explicit StrokeMarks(views::ImageView *view);
    // An outline through `screenRect` (viewport pixels); an empty one hides it.
    void showBrush(const QRectF &screenRect);
    void showSource(const QRectF &screenRect);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void move(QRectF &mark, const QRectF &to);

    QRectF m_brush;
    QRectF m_source;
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
    QPointer<StrokeMarks> m_marks;
    QPointer<StrokeMarks> m_sourceMarks;
    QPointF m_viewportPoint;
    qreal m_pressure = 1.0;
    QTimer m_scrollTimer;
};

} // namespace tess::paint
