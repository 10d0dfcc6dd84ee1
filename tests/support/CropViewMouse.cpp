/*
 * Mouse helpers for tests: synthetic left-button events sent synchronously, and the mapping from
 * full-picture coordinates to where a fitted crop view draws them.
 */
#include "CropViewMouse.h"

#include "platform/effects/PreviewPane.h"

#include <QApplication>
#include <QMouseEvent>

#include <algorithm>

namespace {

void sendMouse(QWidget *widget, QEvent::Type type, QPointF pos)
{
    // Press and release report the left button; a move reports none, but the left button is held
    // during it, and nothing is held after release.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

} // namespace

QPointF cropViewPoint(const tess::effects::CropView &view, QSize full, QPointF picturePoint)
{
    const QSizeF shown = view.image().size();
    // Example: a 400x300 view showing an 800x400 image gives scale 0.5 and origin 0,50; with a
    // 1600-wide full picture, point 800,400 lands at 200,150.
    const double scale = std::min(view.width() / shown.width(), view.height() / shown.height());
    const QPointF origin((view.width() - shown.width() * scale) / 2, (view.height() - shown.height() * scale) / 2);
    return origin + picturePoint * (shown.width() * scale / full.width());
}

void dragWithMouse(QWidget *widget, QPointF from, QPointF to)
{
    sendMouse(widget, QEvent::MouseButtonPress, from);
    sendMouse(widget, QEvent::MouseMove, (from + to) / 2);
    sendMouse(widget, QEvent::MouseMove, to);
    sendMouse(widget, QEvent::MouseButtonRelease, to);
}
