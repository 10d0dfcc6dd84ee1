/*
 * Connects a paint engine to one image view on the window thread. Event filters on the view's
 * viewport and on its window turn mouse moves and presses into engine pointer positions in the
 * target layer's bitmap pixels and keep the pen pressure for the next mouse event. They also stop
 * a running stroke when the view hides or loses the mouse grab, or when the window is deactivated
 * or hidden. While a stroke runs, each pointer update redraws the brush outline (and, in clone
 * mode, the source outline) and may start a timer that scrolls the view near its edges.
 * strokeStarting gives the view the engine's live bitmap and region, and strokeEnding takes them
 * back and hides the outlines.
 */
#include "platform/paint/ViewLink.h"

#include "platform/paint/PaintEngine.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTabletEvent>

#include <algorithm>
#include <cmath>

namespace tess::paint {

namespace {

constexpr int kScrollEdge = 16;    ///< viewport pixels from the edge where scrolling starts
constexpr int kScrollStep = 12;    ///< pixels per tick right at the edge
// With a step of 1 to 13 pixels per tick, the scroll at the very edge runs at about 650 viewport
// pixels a second.
constexpr int kScrollTickMs = 20;

// The centre of the viewport pixel an event's position names.
QPointF pixelCentre(QPointF position)
{
    // Every sub-pixel position inside one viewport pixel gives the same point: (10.2, 3.9) becomes
    // (10.5, 3.5).
    return QPointF(std::floor(position.x()) + 0.5, std::floor(position.y()) + 0.5);
}

} // namespace

StrokeMark::StrokeMark(views::ImageView *view, bool cross)
    : QWidget(view->viewport())
    , m_cross(cross)
{
    // Presses and moves pass through to the viewport underneath, whose events the link's filter
    // watches.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // No background is filled, so only the pen's pixels change what the view shows.
    setAttribute(Qt::WA_NoSystemBackground);
    hide();
}

void StrokeMark::showAt(const QRectF &screenRect)
{
    // Repeated calls with the same rectangle cost nothing, for example pointer updates that leave
    // the outline where it is.
    if (screenRect == m_outline)
        return;
    m_outline = screenRect;
    if (m_outline.isEmpty()) {
        hide();
        return;
    }
    // The 2-pixel margin on each side keeps the ellipse's border pixels, which lie on the
    // rectangle's own edges, inside the widget.
    setGeometry(m_outline.toAlignedRect().adjusted(-2, -2, 2, 2));
    if (!isVisible()) {
        show();
        // Raised once when it first shows, above its sibling widgets on the viewport.
        raise();
    }
    update();
}

void StrokeMark::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // m_outline is in viewport coordinates, and the translation maps them into this widget's own.
    painter.translate(-QPointF(pos()));
    // Difference with a white pen inverts what lies under the outline, so it shows on light and
    // dark pictures alike.
    painter.setCompositionMode(QPainter::CompositionMode_Difference);
    // Width 0 is a cosmetic pen: one pixel wide.
    painter.setPen(QPen(Qt::white, 0));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(m_outline);
    if (m_cross) {
        const QPointF c = m_outline.center();
        // The cross arms reach 4 pixels to each side of the centre.
        painter.drawLine(c - QPointF(4, 0), c + QPointF(4, 0));
        painter.drawLine(c - QPointF(0, 4), c + QPointF(0, 4));
    }
}

ViewLink::ViewLink(PaintEngine &engine, views::ImageView *view)
    : m_engine(engine)
    , m_view(view)
    , m_window(view->window())
{
    // The viewport gives the pointer, pen and grab events, and the window gives deactivation and
    // hiding.
    view->viewport()->installEventFilter(this);
    m_window->installEventFilter(this);
    // The brush mark is made here once; the clone-source mark is made by showOutlines when it is
    // first needed.
    m_brushMark = new StrokeMark(view, false);
    m_scrollTimer.setInterval(kScrollTickMs);
    connect(&m_scrollTimer, &QTimer::timeout, this, &ViewLink::autoScroll);
    connect(&engine, &BrushEngine::painted, this, &ViewLink::painted);
}

ViewLink::~ViewLink()
{
    if (m_view) {
        // Index -1 with null pointers detaches the engine's live bitmap, so the view no longer
        // reads it once the link is gone.
        m_view->setLiveLayer(-1, nullptr, nullptr);
        m_view->viewport()->removeEventFilter(this);
    }
    if (m_window)
        m_window->removeEventFilter(this);
    // A mark already destroyed with its parent viewport reads as null through its QPointer, and
    // deleting null does nothing.
    delete m_brushMark;
    delete m_sourceMark;
}

QPointF ViewLink::toBitmap(QPointF viewportPoint) const
{
    // Without a view, or with a target index past the layer count, the point comes back unchanged.
    if (!m_view || m_engine.targetLayer() >= m_view->image().layerCount())
        return viewportPoint;
    const imaging::Layer &layer = m_view->image().layer(m_engine.targetLayer());
    const QPointF image = m_view->screenToImage(viewportPoint);
    // Bitmap size over layer size; a layer of zero width or height falls back to a scale of 1
    // instead of dividing by zero.
    const double sx = layer.Width() > 0 ? double(layer.bitmap().width()) / layer.Width() : 1.0;
    const double sy = layer.Height() > 0 ? double(layer.bitmap().height()) / layer.Height() : 1.0;
    // Example: a layer at PosX 100 and 200 wide with a 400-pixel bitmap maps image x 150 to bitmap
    // x (150 - 100) * 2 = 100.
    return QPointF((image.x() - layer.PosX()) * sx, (image.y() - layer.PosY()) * sy);
}

bool ViewLink::eventFilter(QObject *watched, QEvent *event)
{
    // Read once, so each decision below uses the engine's state as the event arrived.
    const bool running = m_engine.IsRunning();
    if (m_view && watched == m_view->viewport()) {
        switch (event->type()) {
        case QEvent::MouseMove: {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            // Moves with no button still update the engine's pointer, so the hover position stays
            // current.
            pointerAt(pixelCentre(mouse->position()));
            // The release happened where the view could not see it.
            if (running && mouse->buttons() == Qt::NoButton)
                m_engine.StopPainting();
            break;
        }
        case QEvent::MouseButtonPress:
            pointerAt(pixelCentre(static_cast<QMouseEvent *>(event)->position()));
            break;
        case QEvent::TabletPress:
        case QEvent::TabletMove:
            // The pen's pressure goes with the mouse events the system makes of it.
            m_pressure = static_cast<QTabletEvent *>(event)->pressure();
            break;
        case QEvent::TabletRelease:
            // Mouse events after the pen lifts go back to full pressure instead of keeping the
            // pen's last value.
            m_pressure = 1.0;
            break;
        // Once the viewport is hidden or loses its grab it will not see the release, so a running
        // stroke is ended here.
        case QEvent::Hide:
        case QEvent::UngrabMouse:
            if (running)
                m_engine.StopPainting();
            break;
        default:
            break;
        }
    } else if (watched == m_window && running &&
               (event->type() == QEvent::WindowDeactivate || event->type() == QEvent::Hide)) {
        m_engine.StopPainting();
    }
    // Events are only observed: they always go on to the viewport and window.
    return false;
}

void ViewLink::pointerAt(QPointF viewportPoint)
{
    // Kept so that autoScroll can replay the same point after the picture moves.
    m_viewportPoint = viewportPoint;
    // Pen pressure counts only when the tablet option is on; otherwise every move has full
    // pressure.
    m_engine.movePointer(toBitmap(viewportPoint), m_engine.Params_Tablet.Tablet ? m_pressure : 1.0);
    // Outlines and scrolling belong to a running stroke; hovering only moves the engine's pointer.
    if (!m_engine.IsRunning())
        return;
    showOutlines();
    // autoScroll stops the timer itself once there is nothing to scroll, so a later move in the
    // edge band starts it again.
    if (m_engine.Params_Paint.EnableAutoScroll && !m_scrollTimer.isActive())
        m_scrollTimer.start();
}

void ViewLink::autoScroll()
{
    if (!m_view || !m_engine.IsRunning()) {
        m_scrollTimer.stop();
        return;
    }
    const QSize size = m_view->viewport()->size();
    // Negative within the band at the low edge, positive within the band at the high edge, and at
    // least 1 anywhere inside the band. Example for an 800-pixel width: at 795 the step is int(12
    // * (795 - 784) / 16) + 1 = 9; at 0 it is -13. Points beyond the viewport give larger steps.
    auto step = [](double at, int extent) {
        if (at < kScrollEdge)
            return -int(kScrollStep * (kScrollEdge - at) / kScrollEdge) - 1;
        if (at > extent - kScrollEdge)
            return int(kScrollStep * (at - (extent - kScrollEdge)) / kScrollEdge) + 1;
        return 0;
    };
    const QPoint shift(step(m_viewportPoint.x(), size.width()), step(m_viewportPoint.y(), size.height()));
    // The pointer has left the edge band, so the timer stops.
    if (shift.isNull()) {
        m_scrollTimer.stop();
        return;
    }
    const QPoint before = m_view->scrollPosition();
    const QPoint most = m_view->viewGeometry().scrollMaximum();
    // Each axis is held within 0 to the view's scroll maximum.
    const QPoint to(std::clamp(before.x() + shift.x(), 0, most.x()), std::clamp(before.y() + shift.y(), 0, most.y()));
    // At the end of the scroll range there is nothing to move, and repainting
    // the whole view each tick would only keep the window thread from the stroke.
    if (to == before) {
        m_scrollTimer.stop();
        return;
    }
    m_view->setScrollPosition(to);
    // The picture moved under the resting pointer: that is a move of the stroke.
    if (m_view->scrollPosition() != before)
        pointerAt(m_viewportPoint);
}

void ViewLink::painted(const QRect &rect)
{
    // The rectangle is handed on only for the engine's target layer.
    if (m_view)
        m_view->updateLayerPart(m_engine.targetLayer(), rect);
}

QRectF ViewLink::brushScreenRect(views::ImageView *view, int index, QPointF bitmapPoint) const
{
    // An empty rectangle for a bad layer index or a null bitmap makes showAt hide the mark.
    if (index < 0 || index >= view->image().layerCount())
        return QRectF();
    const imaging::Layer &layer = view->image().layer(index);
    if (layer.bitmap().isNull())
        return QRectF();
    // The inverse of toBitmap's scale: image units per bitmap pixel.
    const double sx = double(layer.Width()) / layer.bitmap().width();
    const double sy = double(layer.Height()) / layer.bitmap().height();
    // The radius is at least half a pixel, so a zero radius still gives a one-pixel outline.
    const double r = std::max(0.5, double(m_engine.Params_Paint.Radius));
    // Example: bitmap x 100 with sx 0.5 on a layer at PosX 100 gives image x 150, and a radius of
    // 10 spans 5 image units to each side.
    const QPointF centre(layer.PosX() + bitmapPoint.x() * sx, layer.PosY() + bitmapPoint.y() * sy);
    return view->imageToScreen(QRectF(centre - QPointF(r * sx, r * sy), centre + QPointF(r * sx, r * sy)));
}

views::ImageView *ViewLink::sourceView() const
{
    QObject *source = m_engine.Params_Cloning.SrcImageEn;
    if (auto *view = qobject_cast<views::ImageView *>(source))
        return view;
    // The source may be a view or this view's own image; any other source gives no outline.
    return m_view && source == &m_view->image() ? m_view.data() : nullptr;
}

void ViewLink::showOutlines()
{
    if (!m_view)
        return;
    // The engine's pointer, already in bitmap pixels.
    const QPointF at = m_engine.pointer();
    if (m_engine.Params_Paint.ShowBrushShape)
        m_brushMark->showAt(brushScreenRect(m_view, m_engine.targetLayer(), at));
    views::ImageView *source = sourceView();
    if (m_engine.Params_Paint.Mode != pemClone || !m_engine.Params_Cloning.ShowBrush || !source)
        return;
    // A mark is a child of one viewport, so it is made again when the source view changes.
    if (!m_sourceMark || m_sourceMark->parentWidget() != source->viewport()) {
        delete m_sourceMark;
        m_sourceMark = new StrokeMark(source, true);
    }
    const QPoint offset = m_engine.cloneOffset();
    // The source outline is placed at the pointer plus the clone offset, on the source image's
    // current layer rather than on the engine's target layer.
    m_sourceMark->showAt(brushScreenRect(source, source->image().currentLayerIndex(), at + QPointF(offset)));
}

void ViewLink::strokeStarting()
{
    if (!m_view)
        return;
    // During the stroke the view draws the target layer from the engine's live bitmap within its
    // live region.
    m_view->setLiveLayer(m_engine.targetLayer(), &m_engine.liveBitmap(), &m_engine.liveRegion());
    // Shown at once, before any move of the pointer.
    showOutlines();
}

void ViewLink::strokeEnding()
{
    m_scrollTimer.stop();
    if (m_view)
        m_view->setLiveLayer(-1, nullptr, nullptr);
    // The empty rectangle hides each mark, and the source mark is skipped if it was never made.
    for (StrokeMark *mark : {m_brushMark.data(), m_sourceMark.data()})
        if (mark)
            mark->showAt(QRectF());
}

} // namespace tess::paint
