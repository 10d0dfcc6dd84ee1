#include "platform/pdf/PageImage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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

QImage toPageImage(QImage rendered, const QSize &size, double dpi)
{
    if (rendered.isNull() || size.isEmpty())
        return QImage();

    QImage page;
    if (rendered.size() == size) {
        // The usual case: one conversion pass (Qt's converter is vectorised and
        // spreads large images over the thread pool), no further copy.
        page = rendered.convertToFormat(QImage::Format_RGB888);
    } else {
        const int w = std::min(size.width(), rendered.width());
        const int h = std::min(size.height(), rendered.height());
        // A view of the overlapping part, converted in one pass like the usual case.
        const QImage overlap(rendered.constBits(), w, h, rendered.bytesPerLine(), rendered.format());
        const QImage converted = overlap.convertToFormat(QImage::Format_RGB888);
        page = QImage(size, QImage::Format_RGB888);
        if (page.isNull())
            return QImage();
        page.fill(Qt::white);
        const size_t rowBytes = size_t(w) * 3;
        for (int y = 0; y < h; ++y)
            std::memcpy(page.scanLine(y), converted.constScanLine(y), rowBytes);
    }
    if (page.isNull())
        return QImage();
    tagResolution(page, dpi);
    return page;
}

} // namespace tess::pdf
