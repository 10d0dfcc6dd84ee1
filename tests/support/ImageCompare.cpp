/*
 * Pixel-level comparisons for tests, returning an empty string on success or a description of the
 * first failing pixel, found by scanning rows top to bottom and left to right.
 */
#include "ImageCompare.h"

#include <algorithm>
#include <cstdlib>

QString compareImages(const QImage &actual, const QImage &expected, int tolerance, AlphaCompare alpha)
{
    // Premultiplying zeroes the colour of fully transparent pixels, so two such pixels compare
    // equal whatever colour they store.
    const QImage::Format format =
        alpha == AlphaCompare::Premultiplied ? QImage::Format_ARGB32_Premultiplied : QImage::Format_ARGB32;
    const QString kind = alpha == AlphaCompare::Premultiplied ? QStringLiteral("premultiplied pixel")
                                                               : QStringLiteral("pixel");
    // Sizes are checked before any scan line is read, because both images are walked with the same
    // bounds.
    if (actual.size() != expected.size())
        return QStringLiteral("size %1x%2, expected %3x%4")
            .arg(actual.width()).arg(actual.height()).arg(expected.width()).arg(expected.height());
    const QImage a = actual.convertToFormat(format);
    const QImage e = expected.convertToFormat(format);
    for (int y = 0; y < a.height(); ++y) {
        const QRgb *pa = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const QRgb *pe = reinterpret_cast<const QRgb *>(e.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            // d is the largest channel difference: red off by 3 and alpha off by 1 gives 3, which
            // fails a tolerance of 2.
            const int d = std::max({std::abs(qRed(pa[x]) - qRed(pe[x])), std::abs(qGreen(pa[x]) - qGreen(pe[x])),
                                    std::abs(qBlue(pa[x]) - qBlue(pe[x])), std::abs(qAlpha(pa[x]) - qAlpha(pe[x]))});
            if (d > tolerance)
                return QStringLiteral("%1 (%2,%3) is #%4, expected #%5")
                    .arg(kind)
                    .arg(x).arg(y).arg(pa[x], 8, 16, QLatin1Char('0')).arg(pe[x], 8, 16, QLatin1Char('0'));
        }
    }
    return QString();
}

QString changedOnlyIn(const QImage &after, const QImage &before, const QRect &region)
{
    if (after.size() != before.size())
        return QStringLiteral("size %1x%2, was %3x%4")
            .arg(after.width()).arg(after.height()).arg(before.width()).arg(before.height());
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x) {
            const bool same = after.pixel(x, y) == before.pixel(x, y);
            // A pixel fails when it is unchanged inside the region or changed outside it; with an
            // empty region, any change fails.
            if (same == region.contains(x, y))
                return QStringLiteral("pixel %1,%2 %3").arg(x).arg(y).arg(same ? "unchanged" : "changed");
        }
    return QString();
}
