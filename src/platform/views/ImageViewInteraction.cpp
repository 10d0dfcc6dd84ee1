/*
 * Turns mouse and wheel input on the image view into gestures: a press picks one gesture, moves
 * drive it, and the release finishes it, with m_gesture, m_press, m_button and m_dragged shared
 * across the three handlers. Layer moves and resizes change the current layer's rectangle live and
 * emit layerEdited on release only if it ended changed. A rotation is only previewed while
 * dragging and is applied once on release. Hover cursors and the current layer's frame and grips
 * are also handled here.
 */
#include "platform/views/ImageView.h"
#include "platform/views/LayerRotation.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <cmath>

namespace tess::views {

namespace {

// Each notch multiplies the zoom by this; two notches up give 1.25 squared, about 1.56 times the
// zoom.
constexpr double kZoomStep = 1.25; ///< one wheel notch
constexpr double kLeastTurn = 0.01; ///< degrees; less counts as no turn at all

} // namespace

void ImageView::setMouseInteractions(MouseInteractions interactions)
{
    m_mouse = interactions;
}

void ImageView::setLayerInteractions(LayerInteractions interactions)
{
    // Equal flags return early, so no repaint is queued.
    if (interactions == m_layerMouse)
        return;
    m_layerMouse = interactions;
    viewport()->update();
}

void ImageView::setLayerOptions(LayerOptions options)
{
    if (options == m_layerOptions)
        return;
    m_layerOptions = options;
    viewport()->update();
}

void ImageView::setToolCursor(Qt::CursorShape shape)
{
    m_toolCursor = shape;
    viewport()->setCursor(shape);
}

bool ImageView::showsLayerGrips() const
{
    const imaging::Layer &layer = m_image->currentLayer();
    // Grips appear only when some layer interaction is on and the current layer is unlocked,
    // visible and has pixels.
    return m_layerMouse && !layer.locked && layer.visible && !layer.bitmap().isNull();
}

bool ImageView::canTurnLayers() const
{
    // The rotate grip needs both the mouse flag and the auto-fix option.
    return (m_layerMouse & mlRotateLayers) && (m_layerOptions & loAutoFixRotation);
}

BoxHandles ImageView::layerGrips(const QRectF &screenRect) const
{
    return BoxHandles(screenRect, canTurnLayers(), QRectF(viewport()->rect()));
}

QRectF ImageView::layerScreenRect(int index) const
{
    return m_geometry.imageToScreen(QRectF(m_image->layer(index).rect()));
}

void ImageView::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    // A second button pressed mid-gesture is ignored, and its release fails the m_button check, so
    // it cannot end the running gesture either.
    if (m_gesture != Gesture::None)
        return;
    m_press = pos;
    m_button = event->button();
    m_dragged = false;
    // The right button only ever zooms out, on release, and does nothing when zoom is off.
    if (event->button() == Qt::RightButton) {
        if (m_mouse & miZoom)
            m_gesture = Gesture::ZoomOut;
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    // Priority: objects first, then layer grips or the layer under the cursor, then selection,
    // scrolling and click zoom; beginLayerGesture sets m_gesture itself when it returns true.
    if (objectPress(pos, event->modifiers()))
        m_gesture = Gesture::Object;
    else if (beginLayerGesture(pos))
        return;
    else if (m_mouse & miSelect)
        m_gesture = Gesture::Select;
    else if (m_mouse & miScroll) {
        m_gesture = Gesture::Scroll;
        // Moves scroll relative to this start, so the content tracks the cursor without drift.
        m_startScroll = m_geometry.exactScrollPosition();
        if (m_toolCursor == cursors::kScroll)
            viewport()->setCursor(cursors::kScrolling);
    } else if (m_mouse & miZoom) {
        m_gesture = Gesture::ZoomClick;
    }
}

void ImageView::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (m_gesture == Gesture::None) {
        updateHoverCursor(pos);
        return;
    }
    // Once past the drag distance the press counts as a drag for the rest of the gesture.
    if (!m_dragged && (pos - m_press).manhattanLength() >= QApplication::startDragDistance())
        m_dragged = true;
    switch (m_gesture) {
    case Gesture::Object: objectDrag(pos); break;
    case Gesture::Select: selectScreenRect(m_press, pos); break;
    // Content follows the cursor: from scroll (100, 50), dragging by (30, -10) scrolls to (70,
    // 60).
    case Gesture::Scroll: scrollTo(m_startScroll - QPointF(pos - m_press)); break;
    case Gesture::MoveLayer:
    case Gesture::ResizeLayer:
    case Gesture::RotateLayer: dragLayer(pos); break;
    default: break;
    }
}

void ImageView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != m_button)
        return;
    const QPoint pos = event->position().toPoint();
    // Shift turns a click zoom into a zoom out.
    const bool zoomOutClick = event->modifiers() & Qt::ShiftModifier;
    switch (m_gesture) {
    case Gesture::Object: objectRelease(pos); break;
    case Gesture::Select: selectScreenRect(m_press, pos); break;
    case Gesture::Scroll:
        viewport()->setCursor(m_toolCursor);
        // A scroll press that never became a drag acts as a zoom click.
        if (!m_dragged && (m_mouse & miZoom))
            zoomStep(pos, !zoomOutClick);
        break;
    case Gesture::ZoomClick: zoomStep(pos, !zoomOutClick); break;
    case Gesture::ZoomOut: zoomStep(pos, false); break;
    case Gesture::MoveLayer:
    case Gesture::ResizeLayer:
    case Gesture::RotateLayer: finishLayerGesture(); break;
    case Gesture::None: break;
    }
    // Reset after every release, so the next press can start a gesture.
    m_gesture = Gesture::None;
    m_button = Qt::NoButton;
    // Emitted for any left release inside the viewport, drags included.
    if (event->button() == Qt::LeftButton && viewport()->rect().contains(pos))
        Q_EMIT clicked();
}

void ImageView::wheelEvent(QWheelEvent *event)
{
    if ((event->modifiers() & Qt::ControlModifier) && (m_mouse & miZoom)) {
        // 120 units make one notch: a delta of -120 divides the zoom by 1.25, and finer wheels
        // give fractional notches.
        const double notches = event->angleDelta().y() / 120.0;
        if (notches != 0.0)
            zoomAt(event->position().toPoint(), zoom() * std::pow(kZoomStep, notches));
        event->accept();
        return;
    }
    // Without Ctrl, or with zoom off, the wheel scrolls as usual.
    QAbstractScrollArea::wheelEvent(event);
}

void ImageView::scrollTo(QPointF position)
{
    // Moves what is already on screen and paints only the strip that comes into sight.
    const QPointF before = m_geometry.origin();
    m_geometry.setScrollPosition(position);
    syncScrollBars();
    scrollViewport(m_geometry.origin() - before);
}

bool ImageView::beginLayerGesture(QPoint screen)
{
    if (!m_layerMouse)
        return false;
    imaging::LayeredImage &img = *m_image;
    if (showsLayerGrips()) {
        const QRectF rect = layerScreenRect(img.currentLayerIndex());
        const Handle grip = layerGrips(rect).hitTest(QPointF(screen));
        if (grip == Handle::Rotate) {
            m_gesture = Gesture::RotateLayer;
            m_turnCentre = rect.center();
            m_turnDegrees = 0.0;
            return true;
        }
        // Without mlResizeLayers an edge or corner grip is not taken here; the press falls through
        // to the layer under the cursor.
        if (grip != Handle::None && (m_layerMouse & mlResizeLayers)) {
            m_gesture = Gesture::ResizeLayer;
            m_grip = grip;
            m_startRect = img.currentLayer().rect();
            return true;
        }
    }
    const int hit = layerAt(screen);
    if (hit < 0)
        return false;
    // One layer at a time is picked, as a newly added layer is.
    for (int i = 0; i < img.layerCount(); ++i)
        img.layer(i).selected = i == hit;
    img.setCurrentLayer(hit);
    // A locked layer is never moved.
    if ((m_layerMouse & mlMoveLayers) && !img.layer(hit).locked) {
        m_gesture = Gesture::MoveLayer;
        m_startRect = img.layer(hit).rect();
        return true;
    }
    // A locked layer only becomes current; the press goes on to the general interactions.
    return false;
}

void ImageView::dragLayer(QPoint screen)
{
    imaging::LayeredImage &img = *m_image;
    imaging::Layer &layer = img.currentLayer();
    if (m_gesture == Gesture::RotateLayer) {
        const QRectF before = turnBounds();
        // The angle is measured from the press point each time, not added up from move to move.
        m_turnDegrees = sweptAngle(m_turnCentre, QPointF(m_press), QPointF(screen));
        // The union repaints where the preview was as well as where it now is.
        repaintScreenRect(before | turnBounds());
        return;
    }
    const double scale = m_geometry.scale();
    // Screen distance becomes image pixels: at scale 2 a 7-pixel move is 3.5, rounded to 4.
    // Working from m_startRect keeps rounding from adding up.
    const QPoint delta(int(std::lround((screen.x() - m_press.x()) / scale)),
                       int(std::lround((screen.y() - m_press.y()) / scale)));
    const QRect wanted = m_gesture == Gesture::MoveLayer ? m_startRect.translated(delta)
                                                         : BoxHandles::resized(m_startRect, m_grip, delta);
    // An unchanged rectangle sends no change notification.
    if (wanted == layer.rect())
        return;
    layer.setPosX(wanted.x());
    layer.setPosY(wanted.y());
    if (m_gesture == Gesture::ResizeLayer) {
        layer.setWidth(wanted.width());
        layer.setHeight(wanted.height());
    }
    img.notifyChanged();
}

QRectF ImageView::turnBounds() const
{
    // Whatever the angle, the turned layer stays inside the circle through its corners.
    const QRectF rect = layerScreenRect(m_image->currentLayerIndex());
    // A 30 by 40 rect gives hypot 50, so radius 25 plus 2, that is 27.
    const double radius = std::hypot(rect.width(), rect.height()) / 2.0 + 2.0;
    const QPointF c = rect.center();
    return QRectF(c.x() - radius, c.y() - radius, 2 * radius, 2 * radius) |
           layerGrips(rect).boundingRect();
}

void ImageView::finishLayerGesture()
{
    imaging::LayeredImage &img = *m_image;
    const int index = img.currentLayerIndex();
    if (m_gesture == Gesture::RotateLayer) {
        // Kept before m_turnDegrees is cleared below.
        const double degrees = m_turnDegrees;
        repaintScreenRect(turnBounds());
        // Clearing the gesture first lets paintLayerGrips draw the grips again on the repaint.
        m_gesture = Gesture::None;
        m_turnDegrees = 0.0;
        // A turn under kLeastTurn changes nothing and emits no layerEdited.
        if (std::abs(degrees) < kLeastTurn)
            return;
        fixLayerRotation(img.currentLayer(), degrees, m_layerOptions & loAutoFixBorders);
        img.notifyChanged();
    } else if (img.currentLayer().rect() == m_startRect) {
        return;
    }
    Q_EMIT layerEdited(index);
}

void ImageView::updateHoverCursor(QPoint screen)
{
    Qt::CursorShape shape = m_toolCursor;
    // An object's cursor wins over any layer grip.
    if (const std::optional<Qt::CursorShape> objectShape = objectCursor(screen)) {
        shape = *objectShape;
    } else if (showsLayerGrips()) {
        const Handle grip =
            layerGrips(layerScreenRect(m_image->currentLayerIndex())).hitTest(QPointF(screen));
        // Grips that the press would not act on keep the tool cursor.
        if (grip == Handle::Rotate || (grip != Handle::None && (m_layerMouse & mlResizeLayers)))
            shape = BoxHandles::cursor(grip);
    }
    // The cursor is set only when it differs.
    if (viewport()->cursor().shape() != shape)
        viewport()->setCursor(shape);
}

void ImageView::paintLayerGrips(QPainter &painter) const
{
    // During a rotation the frame would not turn with the preview, so nothing is drawn.
    if (!showsLayerGrips() || m_gesture == Gesture::RotateLayer)
        return;
    const QRectF rect = layerScreenRect(m_image->currentLayerIndex());
    const BoxHandles grips = layerGrips(rect);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, 0));
    // A solid white line with black dashes over it shows on any background; width 0 is a cosmetic
    // one-pixel pen, and the half-pixel inset keeps it on pixel centres inside the rect.
    painter.drawRect(rect.adjusted(0.5, 0.5, -0.5, -0.5));
    painter.setPen(QPen(Qt::black, 0, Qt::DashLine));
    painter.drawRect(rect.adjusted(0.5, 0.5, -0.5, -0.5));
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(Qt::white);
    if (m_layerMouse & mlResizeLayers)
        for (Handle grip : grips.handles())
            if (grip != Handle::Rotate)
                painter.drawRect(grips.handleRect(grip));
    if (canTurnLayers()) {
        // Only the round rotate grip and its stem are antialiased; the square grips stay crisp.
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.drawLine(grips.rotateStemBase(), grips.centre(Handle::Rotate));
        painter.drawEllipse(grips.handleRect(Handle::Rotate));
    }
    painter.restore();
}

} // namespace tess::views
