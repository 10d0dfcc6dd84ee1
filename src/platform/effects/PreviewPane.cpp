/*
 * Shows a picture scaled to fit the widget and centred, and on top of that lets the user edit a
 * crop rectangle with the mouse. CropView maps between widget points and full-size picture pixels
 * through imageRect(), so the rectangle stays in full-size pixels even when the shown image is
 * smaller. A left press records the grip under the pointer, the anchor point and the starting
 * rectangle. Each later move rebuilds the rectangle from those three with dragged() and emits
 * cropRectChanged. Release applies the last position and ends the drag. setPicture() must come
 * first, because until then m_full is empty and presses are ignored.
 */
#include "platform/effects/PreviewPane.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>

namespace tess::effects {

namespace {

// Side length, in screen pixels, of the square handles painted at the corners and edge middles.
constexpr double kHandleSize = 7.0;
// How far from a handle, in screen pixels, a press still grabs it.
constexpr double kGripReach = 6.0;

} // namespace

PreviewPane::PreviewPane(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void PreviewPane::setImage(const QImage &image)
{
    m_image = image;
    update();
}

QRectF PreviewPane::imageRect() const
{
    if (m_image.isNull() || width() <= 0 || height() <= 0)
        return QRectF();
    // The smaller ratio makes the whole picture fit: a 400x100 picture in a 200x200 widget scales
    // by 0.5 to 200x50, which centring places 75 pixels from the top.
    const double scale = std::min(double(width()) / m_image.width(), double(height()) / m_image.height());
    QRectF r(0, 0, m_image.width() * scale, m_image.height() * scale);
    r.moveCenter(QRectF(rect()).center());
    return r;
}

void PreviewPane::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The widget is filled first, so the bands around the fitted picture take the palette's Mid
    // colour.
    painter.fillRect(rect(), palette().color(QPalette::Mid));
    if (m_image.isNull())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(imageRect(), m_image);
}

CropView::CropView(QWidget *parent)
    : PreviewPane(parent)
{
    setMouseTracking(true);
}

void CropView::setPicture(const QImage &preview, QSize fullSize)
{
    m_full = fullSize;
    // A new picture resets the crop to the whole picture without emitting cropRectChanged.
    m_crop = QRect(QPoint(0, 0), fullSize);
    setImage(preview);
}

void CropView::setCropRect(const QRect &rect)
{
    const QRect whole(QPoint(0, 0), m_full);
    QRect clipped = rect.normalized().intersected(whole);
    if (clipped.isEmpty())
        clipped = whole;
    // Setting the current rectangle again emits nothing, so a caller that writes back the
    // rectangle it just received starts no signal loop.
    if (clipped == m_crop)
        return;
    m_crop = clipped;
    update();
    Q_EMIT cropRectChanged(m_crop);
}

QPoint CropView::toPicture(QPointF widgetPos) const
{
    const QRectF r = imageRect();
    if (r.isEmpty())
        return QPoint();
    // Results are clamped to [0, width] and [0, height] inclusive because they serve as rectangle
    // edges, not pixel indices. For example, a 1000-pixel-wide picture shown 200 pixels wide maps
    // a point 50 pixels inside to x = 250.
    const double x = (widgetPos.x() - r.left()) * m_full.width() / r.width();
    const double y = (widgetPos.y() - r.top()) * m_full.height() / r.height();
    return QPoint(std::clamp(int(std::lround(x)), 0, m_full.width()),
                  std::clamp(int(std::lround(y)), 0, m_full.height()));
}

QRectF CropView::toWidget(const QRect &rect) const
{
    const QRectF r = imageRect();
    if (r.isEmpty() || m_full.isEmpty())
        return QRectF();
    const double sx = r.width() / m_full.width();
    const double sy = r.height() / m_full.height();
    return QRectF(r.left() + rect.x() * sx, r.top() + rect.y() * sy, rect.width() * sx, rect.height() * sy);
}

int CropView::gripAt(QPointF pos) const
{
    const QRectF r = toWidget(m_crop);
    if (r.isEmpty())
        return GripDraw;
    const double midX = r.center().x();
    const double midY = r.center().y();
    // Corners before edge middles, so that a small rectangle still resizes both ways.
    const std::array<std::pair<QPointF, int>, 8> handles = {{
        {r.topLeft(), GripLeft | GripTop},
        {r.topRight(), GripRight | GripTop},
        {r.bottomLeft(), GripLeft | GripBottom},
        {r.bottomRight(), GripRight | GripBottom},
        {QPointF(midX, r.top()), GripTop},
        {QPointF(midX, r.bottom()), GripBottom},
        {QPointF(r.left(), midY), GripLeft},
        {QPointF(r.right(), midY), GripRight},
    }};
    // The test is a square reach on each axis, and the first matching handle in the list wins.
    for (const auto &[point, grip] : handles) {
        if (std::abs(pos.x() - point.x()) <= kGripReach && std::abs(pos.y() - point.y()) <= kGripReach)
            return grip;
    }
    return r.contains(pos) ? GripMove : GripDraw;
}

QRect CropView::dragged(QPoint at) const
{
    // A new rectangle spans the anchor and the pointer in any direction; its size is the plain
    // difference, so the far edge is exclusive.
    if (m_grip == GripDraw) {
        return QRect(QPoint(std::min(m_anchor.x(), at.x()), std::min(m_anchor.y(), at.y())),
                     QSize(std::abs(at.x() - m_anchor.x()), std::abs(at.y() - m_anchor.y())));
    }
    const QRect &s = m_startRect;
    if (m_grip == GripMove) {
        // The offset is clamped so the rectangle stays on the picture. With left 100 and width 300
        // on a 1000-wide picture, dx stays within [-100, 600].
        const int dx = std::clamp(at.x() - m_anchor.x(), -s.left(), m_full.width() - s.left() - s.width());
        const int dy = std::clamp(at.y() - m_anchor.y(), -s.top(), m_full.height() - s.top() - s.height());
        return s.translated(dx, dy);
    }
    // Only the flagged edges follow the pointer. min and abs let an edge be dragged past its
    // opposite edge, and the rectangle flips instead of turning negative.
    int left = s.left();
    int top = s.top();
    int right = left + s.width();
    int bottom = top + s.height();
    if (m_grip & GripLeft)
        left = at.x();
    if (m_grip & GripRight)
        right = at.x();
    if (m_grip & GripTop)
        top = at.y();
    if (m_grip & GripBottom)
        bottom = at.y();
    return QRect(QPoint(std::min(left, right), std::min(top, bottom)),
                 QSize(std::abs(right - left), std::abs(bottom - top)));
}

void CropView::updateCursor(int grip)
{
    switch (grip) {
    case GripLeft | GripTop:
    case GripRight | GripBottom:
        setCursor(Qt::SizeFDiagCursor);
        break;
    case GripRight | GripTop:
    case GripLeft | GripBottom:
        setCursor(Qt::SizeBDiagCursor);
        break;
    case GripLeft:
    case GripRight:
        setCursor(Qt::SizeHorCursor);
        break;
    case GripTop:
    case GripBottom:
        setCursor(Qt::SizeVerCursor);
        break;
    case GripMove:
        setCursor(Qt::SizeAllCursor);
        break;
    // NoGrip and GripDraw both get the crosshair cursor.
    default:
        setCursor(Qt::CrossCursor);
        break;
    }
}

void CropView::mousePressEvent(QMouseEvent *event)
{
    // Other buttons, or a press before a picture is set, leave m_grip at NoGrip, so moves only
    // update the cursor.
    if (event->button() != Qt::LeftButton || m_full.isEmpty())
        return;
    m_grip = gripAt(event->position());
    m_anchor = toPicture(event->position());
    m_startRect = m_crop;
}

void CropView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_grip == NoGrip) {
        updateCursor(gripAt(event->position()));
        return;
    }
    const QRect rect = dragged(toPicture(event->position()));
    // A click without a drag, or a drag that collapses one side to zero, keeps the previous crop.
    if (rect.isEmpty() || rect == m_crop)
        return;
    m_crop = rect;
    update();
    Q_EMIT cropRectChanged(m_crop);
}

void CropView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || m_grip == NoGrip)
        return;
    // Release goes through the move handling so that its own position counts, and then clears the
    // grip.
    mouseMoveEvent(event);
    m_grip = NoGrip;
}

void CropView::paintEvent(QPaintEvent *event)
{
    PreviewPane::paintEvent(event);
    const QRectF picture = imageRect();
    const QRectF crop = toWidget(m_crop);
    if (picture.isEmpty() || crop.isEmpty())
        return;
    QPainter painter(this);
    // With the default odd-even fill rule, the two rectangles leave the crop unfilled, so only the
    // area outside the crop is dimmed.
    QPainterPath outside;
    outside.addRect(picture);
    outside.addRect(crop);
    painter.fillPath(outside, QColor(0, 0, 0, 110));
    painter.setPen(QPen(Qt::white, 1.0, Qt::DashLine));
    painter.drawRect(crop);
    painter.setPen(QPen(Qt::black, 1.0));
    painter.setBrush(Qt::white);
    const double half = kHandleSize / 2.0;
    for (const QPointF &p : {crop.topLeft(), crop.topRight(), crop.bottomLeft(), crop.bottomRight(),
                             QPointF(crop.center().x(), crop.top()), QPointF(crop.center().x(), crop.bottom()),
                             QPointF(crop.left(), crop.center().y()), QPointF(crop.right(), crop.center().y())})
        painter.drawRect(QRectF(p.x() - half, p.y() - half, kHandleSize, kHandleSize));
}

} // namespace tess::effects
