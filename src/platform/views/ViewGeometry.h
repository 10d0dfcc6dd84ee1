#pragma once

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>

namespace tess::views {

// Zoom, scroll position and the mapping between viewport pixels ("screen") and
// image pixels of one view. It knows nothing of widgets: the view tells it the
// size of its display area and of a scroll bar, and reads back the viewport that
// is left, the scroll ranges and the mapping.
//
// Image point (0, 0) is the top-left corner of the content (the base layer's
// picture). The content is centred when it is smaller than the viewport, and
// otherwise scrolls. The scroll position is kept exact (fractional) and shown
// rounded, so zooming around a point many times does not drift.
class ViewGeometry
{
public:
    static constexpr double kMinZoom = 0.1; ///< percent
    static constexpr double kMaxZoom = 10000.0;
    static double clampZoom(double percent);

    // The zoom at which `content` shows whole inside `area`, keeping its aspect;
    // content smaller than the area is enlarged. 100 for an empty size.
    static double fitZoom(QSize content, QSize area);
    // The zoom at which the content's width fills the area's width. When its
    // height then overflows, the vertical scroll bar takes its share of the width
    // first, so no horizontal scrolling is left.
    static double fitWidthZoom(QSize content, QSize area, int scrollBarExtent);

    QSize contentSize() const { return m_content; }
    void setContentSize(QSize size);

    // The display area when no scroll bar shows, and the thickness of a bar.
    QSize area() const { return m_area; }
    void setArea(QSize area, int scrollBarExtent);

    double zoom() const { return m_zoom; } ///< percent
    double scale() const { return m_zoom / 100.0; }
    // Changes the zoom so that the image point under `anchor` (viewport pixels)
    // stays there as far as the scroll range allows.
    void setZoom(double percent, QPointF anchor);
    // Zooms around the viewport's centre.
    void setZoom(double percent);

    // The area less the scroll bars that the zoomed content needs.
    QSize viewportSize() const { return m_viewport; }
    bool horizontalBarNeeded() const { return m_hBar; }
    bool verticalBarNeeded() const { return m_vBar; }
    // The zoomed content in whole screen pixels.
    QSize displaySize() const;

    QPoint scrollMaximum() const;
    QPoint scrollPosition() const;
    QPointF exactScrollPosition() const { return m_scroll; }
    void setScrollPosition(QPointF position); ///< clamped to the range

    // Viewport position of image point (0, 0); always whole pixels.
    QPointF origin() const;

    QPointF imageToScreen(QPointF image) const;
    QPointF screenToImage(QPointF screen) const;
    QRectF imageToScreen(const QRectF &image) const;
    QRectF screenToImage(const QRectF &screen) const;
    // Grid lines: the nearest screen line to an image line and back. Both round
    // trips are exact where they can be: image-screen-image from 100 percent up,
    // screen-image-screen up to 100 percent.
    QPoint imageToScreen(QPoint image) const;
    QPoint screenToImage(QPoint screen) const;
    // The image pixel under the centre of a screen pixel.
    QPoint pixelAt(QPoint screen) const;

private:
    QPointF exactOrigin() const;
    QPointF margin() const;
    void relayout();

    QSize m_content{1, 1};
    QSize m_area;
    int m_barExtent = 0;
    double m_zoom = 100.0;
    QPointF m_scroll;
    QSize m_viewport;
    bool m_hBar = false;
    bool m_vBar = false;
};

// Distance from a point to a rectangle; 0 inside it.
double distanceToRect(QPointF point, const QRectF &rect);

} // namespace tess::views
