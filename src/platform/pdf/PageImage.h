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

// A 24-bit (Format_RGB888) image of `size` to render a page or a part of it
// into, tagged with `dpi`; its pixels are not set. Null when it cannot be had.
QImage newPageImage(const QSize &size, double dpi = kPageDpi);

} // namespace tess::pdf
