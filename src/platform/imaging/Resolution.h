#pragma once

#include <QImage>

#include <cmath>

// Resolutions as pictures carry them: QImage keeps whole dots per metre, the
// program counts dots per inch.
namespace tess::imaging {

inline constexpr double kMetresPerInch = 0.0254;

// `dpi` in whole dots per metre, to the nearest.
inline int dotsPerMetre(double dpi)
{
    return int(std::lround(dpi / kMetresPerInch));
}

inline double dpiOfDotsPerMetre(int dotsPerMetre)
{
    return dotsPerMetre * kMetresPerInch;
}

// Tags `image` with `dpi` across and down.
inline void setImageDpi(QImage &image, double dpi)
{
    const int dots = dotsPerMetre(dpi);
    image.setDotsPerMeterX(dots);
    image.setDotsPerMeterY(dots);
}

} // namespace tess::imaging
