/*
 * Computes zoom, scroll bars, viewport and the image-to-screen mapping of one view from its
 * content size, display area with bar thickness, and zoom. Each setter ends in relayout, which
 * decides which bars the zoomed content needs, derives the viewport left over and clamps the
 * scroll position into the new range. The scroll position is stored fractional and rounded only
 * when read; origin combines it with a whole-pixel centring margin, and every mapping goes through
 * origin.
 */
#include "platform/views/ViewGeometry.h"

#include <algorithm>
#include <cmath>

namespace tess::views {

namespace {

// Floating-point slack: a zoomed extent a hair above a whole number of pixels
// must not make a scroll bar appear.
constexpr double kSlack = 1e-6;

int screenExtent(int contentPixels, double scale)
{
    // 100 pixels at a third gives ceil(33.33) = 34, while 300 pixels at a third lands a hair above
    // 100 and stays 100.
    return int(std::ceil(contentPixels * scale - kSlack));
}

} // namespace

double ViewGeometry::clampZoom(double percent)
{
    if (!std::isfinite(percent))
        return 100.0;
    return std::clamp(percent, kMinZoom, kMaxZoom);
}

double ViewGeometry::fitZoom(QSize content, QSize area)
{
    // An empty size would divide by zero, so it falls back to 100 percent.
    if (content.isEmpty() || area.isEmpty())
        return 100.0;
    const double sx = double(area.width()) / content.width();
    const double sy = double(area.height()) / content.height();
    // The smaller ratio makes both sides fit: 800 x 600 in 400 x 400 gives 50 percent.
    return clampZoom(std::min(sx, sy) * 100.0);
}

double ViewGeometry::fitWidthZoom(QSize content, QSize area, int scrollBarExtent)
{
    if (content.isEmpty() || area.isEmpty())
        return 100.0;
    double scale = double(area.width()) / content.width();
    // 1000 x 2000 in 500 x 600 with a 15-pixel bar: at 0.5 the height of 1000 overflows, so the
    // scale becomes 485 / 1000, 48.5 percent.
    if (screenExtent(content.height(), scale) > area.height() && area.width() > scrollBarExtent)
        scale = double(area.width() - scrollBarExtent) / content.width();
    return clampZoom(scale * 100.0);
}

void ViewGeometry::setContentSize(QSize size)
{
    // The content is kept at least 1 x 1.
    m_content = size.expandedTo(QSize(1, 1));
    relayout();
}

void ViewGeometry::setArea(QSize area, int scrollBarExtent)
{
    m_area = area.expandedTo(QSize(0, 0));
    m_barExtent = std::max(0, scrollBarExtent);
    relayout();
}

void ViewGeometry::setZoom(double percent, QPointF anchor)
{
    // The anchor is taken from the exact origin rather than the rounded one that
    // is shown: the rounding error is carried over, not piled up step by step.
    const QPointF anchorImage = (anchor - exactOrigin()) / scale();
    m_zoom = clampZoom(percent);
    relayout();
    const QPointF m = margin();
    // Solving anchor = margin - scroll + imagePoint * scale for scroll; the clamp in
    // setScrollPosition may keep the point from staying exactly.
    setScrollPosition(m + anchorImage * scale() - anchor);
}

void ViewGeometry::setZoom(double percent)
{
    setZoom(percent, QPointF(m_viewport.width() / 2.0, m_viewport.height() / 2.0));
}

QSize ViewGeometry::displaySize() const
{
    return QSize(screenExtent(m_content.width(), scale()), screenExtent(m_content.height(), scale()));
}

QPoint ViewGeometry::scrollMaximum() const
{
    const QSize display = displaySize();
    return QPoint(std::max(0, display.width() - m_viewport.width()),
                  std::max(0, display.height() - m_viewport.height()));
}

QPoint ViewGeometry::scrollPosition() const
{
    return QPoint(int(std::lround(m_scroll.x())), int(std::lround(m_scroll.y())));
}

void ViewGeometry::setScrollPosition(QPointF position)
{
    const QPoint max = scrollMaximum();
    // Non-finite coordinates fall back to 0 before clamping.
    const double x = std::isfinite(position.x()) ? position.x() : 0.0;
    const double y = std::isfinite(position.y()) ? position.y() : 0.0;
    m_scroll = QPointF(std::clamp(x, 0.0, double(max.x())), std::clamp(y, 0.0, double(max.y())));
}

QPointF ViewGeometry::margin() const
{
    // Whole pixels, so that the picture is not drawn between pixels.
    auto centred = [](int viewport, int content, double scale) {
        // A 300-pixel picture in a 500-pixel viewport gets a margin of 100; one larger than the
        // viewport gets 0 and scrolls instead.
        return std::max(0.0, std::round((viewport - content * scale) / 2.0));
    };
    return QPointF(centred(m_viewport.width(), m_content.width(), scale()),
                   centred(m_viewport.height(), m_content.height(), scale()));
}

QPointF ViewGeometry::origin() const
{
    // The rounded scroll keeps the origin on whole pixels.
    return margin() - QPointF(scrollPosition());
}

QPointF ViewGeometry::exactOrigin() const
{
    return margin() - m_scroll;
}

QPointF ViewGeometry::imageToScreen(QPointF image) const
{
    return origin() + image * scale();
}

QPointF ViewGeometry::screenToImage(QPointF screen) const
{
    return (screen - origin()) / scale();
}

QRectF ViewGeometry::imageToScreen(const QRectF &image) const
{
    return QRectF(imageToScreen(image.topLeft()), image.size() * scale());
}

QRectF ViewGeometry::screenToImage(const QRectF &screen) const
{
    return QRectF(screenToImage(screen.topLeft()), screen.size() / scale());
}

QPoint ViewGeometry::imageToScreen(QPoint image) const
{
    const QPointF s = imageToScreen(QPointF(image));
    return QPoint(int(std::lround(s.x())), int(std::lround(s.y())));
}

QPoint ViewGeometry::screenToImage(QPoint screen) const
{
    const QPointF i = screenToImage(QPointF(screen));
    return QPoint(int(std::lround(i.x())), int(std::lround(i.y())));
}

QPoint ViewGeometry::pixelAt(QPoint screen) const
{
    // The half pixel moves to the screen pixel's centre and floor picks the image pixel holding
    // it: at scale 2 with origin 0, screen 3 maps to 1.75, pixel 1.
    const QPointF i = screenToImage(QPointF(screen) + QPointF(0.5, 0.5));
    return QPoint(int(std::floor(i.x())), int(std::floor(i.y())));
}

void ViewGeometry::relayout()
{
    // A bar that one direction needs narrows the other, which may then need its
    // own bar as well; two passes settle it.
    const QSize display = displaySize();
    int w = m_area.width();
    int h = m_area.height();
    // First guess with no bars: area 500 x 500, bar 15, display 510 x 495 needs only the
    // horizontal bar; the first pass narrows the height to 485, so the vertical bar is needed too,
    // and the viewport ends 485 x 485.
    m_hBar = display.width() > w;
    m_vBar = display.height() > h;
    for (int pass = 0; pass < 2; ++pass) {
        w = m_area.width() - (m_vBar ? m_barExtent : 0);
        h = m_area.height() - (m_hBar ? m_barExtent : 0);
        m_hBar = display.width() > w;
        m_vBar = display.height() > h;
    }
    w = m_area.width() - (m_vBar ? m_barExtent : 0);
    h = m_area.height() - (m_hBar ? m_barExtent : 0);
    m_viewport = QSize(std::max(0, w), std::max(0, h));
    // The new viewport changes the scroll range, so the position is clamped again.
    setScrollPosition(m_scroll);
}

double distanceToRect(QPointF point, const QRectF &rect)
{
    // normalized lets a rectangle with negative size measure like its positive one.
    const QRectF r = rect.normalized();
    const double dx = std::max({r.left() - point.x(), 0.0, point.x() - r.right()});
    const double dy = std::max({r.top() - point.y(), 0.0, point.y() - r.bottom()});
    // dx and dy are 0 inside the rectangle's span on that axis; point (0, 0) against a rectangle
    // at (3, 4) is 5.
    return std::hypot(dx, dy);
}

} // namespace tess::views
