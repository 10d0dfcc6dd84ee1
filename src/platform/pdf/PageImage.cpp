#include "platform/pdf/PageImage.h"

#include <algorithm>
#include <cmath>

namespace tess::pdf {

namespace {

constexpr double kPointsPerInch = 72.0;
constexpr double kMetersPerInch = 0.0254;

// Far beyond any page a renderer could allocate; keeps absurd page boxes from
// overflowing an int.
constexpr double kMaxSide = 1'000'000.0;

int pixelsFor(double points, double dpi)
{
    const double pixels = points * dpi / kPointsPerInch;
    if (!(pixels >= 1.0)) // also NaN
        return 1;
    return int(std::lround(std::min(pixels, kMaxSide)));
}

void tagResolution(QImage &image, double dpi)
{
    const int dotsPerMeter = int(std::lround(dpi / kMetersPerInch));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
}

} // namespace

QSize pageImageSize(const QSizeF &points, double dpi)
{
    return QSize(pixelsFor(points.width(), dpi), pixelsFor(points.height(), dpi));
}

QImage newPageImage(const QSize &size, double dpi)
{
    if (size.isEmpty())
        return QImage();
    QImage image(size, QImage::Format_RGB888);
    if (!image.isNull())
        tagResolution(image, dpi);
    return image;
}

} // namespace tess::pdf
