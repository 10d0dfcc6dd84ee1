#include "platform/printer/NativePlacement.h"

#include <algorithm>
#include <cmath>

namespace tess::printer {

namespace {

// Far beyond any sheet at any resolution, yet small enough that a rectangle built
// from such values cannot overflow an int.
constexpr double kDotLimit = 1 << 28;

int truncatedDots(double dots)
{
    if (!std::isfinite(dots))
        return 0;
    // Margins are written in decimal inches (0.29) that binary floating point holds
    // only approximately; a product a hair below a whole dot is that dot, not the
    // one before it.
    const double nearest = std::round(dots);
    if (std::abs(dots - nearest) < 1e-6)
        dots = nearest;
    return int(std::clamp(std::trunc(dots), -kDotLimit, kDotLimit));
}

// Multiplying before dividing keeps exact cases exact (100 px at 300 ppi on a
// 300 dpi printer is 100 dots, not 99.999...).
int extentDots(int pixels, double ppi, double dpi)
{
    if (!(ppi > 1.0))
        return pixels;
    return truncatedDots(double(pixels) * dpi / ppi);
}

} // namespace

QRect nativePlacement(QSize pixels, Resolution imagePpi, Resolution printerDpi, const PrintMargins &margins)
{
    return QRect(truncatedDots(margins.left * printerDpi.x), truncatedDots(margins.top * printerDpi.y),
                 extentDots(pixels.width(), imagePpi.x, printerDpi.x),
                 extentDots(pixels.height(), imagePpi.y, printerDpi.y));
}

} // namespace tess::printer
