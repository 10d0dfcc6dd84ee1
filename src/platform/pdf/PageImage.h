#pragma once

#include <QImage>
#include <QSize>
#include <QSizeF>

namespace tess::pdf {

// Rendering resolution of page images; crop rectangles and presets are pixel
// positions at this resolution.
inline constexpr double kPageDpi = 300.0;

// The pixel size of a page area of `points` (1/72 inch) at `dpi`: each side
// rounded to the nearest pixel, never below one pixel.
QSize pageImageSize(const QSizeF &points, double dpi = kPageDpi);

// Turns a rendered 32-bit page into the page image: opaque 24-bit
// (Format_RGB888), exactly `size` pixels, tagged with `dpi`. A renderer that
// rounded a side differently is corrected against the top-left corner: an
// extra row or column is cut off, a missing one is filled with white.
QImage toPageImage(QImage rendered, const QSize &size, double dpi = kPageDpi);

} // namespace tess::pdf
