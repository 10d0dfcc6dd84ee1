#include "platform/effects/Effects.h"

#include "platform/imaging/Layer.h"
#include "platform/imaging/LayeredImage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace tess::effects {

namespace {

using imaging::toLayerFormat;

// Angles this close to a multiple of 90 degrees are taken as that multiple, so
// that a value typed as 90 turns exactly and gains no blurred, filled edge.
constexpr double kQuarterTolerance = 1e-9;

ToneTable identityTable()
{
    ToneTable table{};
    for (int i = 0; i < 256; ++i)
        table[size_t(i)] = std::uint8_t(i);
    return table;
}

// Bilinear turn of an N-byte-per-pixel bitmap into the (already sized) `out`.
// Every byte is interpolated alike, so 4-byte pixels must be premultiplied.
// Sample points that fall outside the source blend with `fill`, which gives the
// turned edges a smooth border instead of a jagged one.
template<int N>
void rotateBilinear(const QImage &src, QImage &out, double cosA, double sinA, const uchar *fill)
{
    const int w = src.width();
    const int h = src.height();
    const double srcCx = w / 2.0;
    const double srcCy = h / 2.0;
    const double outCx = out.width() / 2.0;
    const double outCy = out.height() / 2.0;
    const qsizetype stride = src.bytesPerLine();
    const uchar *bits = src.constBits();

    auto pixel = [&](int x, int y) -> const uchar * {
        if (x < 0 || y < 0 || x >= w || y >= h)
            return fill;
        return bits + y * stride + x * N;
    };

    for (int y = 0; y < out.height(); ++y) {
        uchar *dst = out.scanLine(y);
        // Source position (in pixel-index space) of the centre of out pixel (0, y),
        // found by turning back about the two centres.
        const double dx0 = 0.5 - outCx;
        const double dy = y + 0.5 - outCy;
        const double u0 = srcCx - 0.5 + cosA * dx0 - sinA * dy;
        const double v0 = srcCy - 0.5 + sinA * dx0 + cosA * dy;
        for (int x = 0; x < out.width(); ++x, dst += N) {
            const double u = u0 + cosA * x;
            const double v = v0 + sinA * x;
            if (u <= -1.0 || v <= -1.0 || u >= w || v >= h) {
                std::memcpy(dst, fill, N);
                continue;
            }
            const double fu = std::floor(u);
            const double fv = std::floor(v);
            const int x0 = int(fu);
            const int y0 = int(fv);
            const int wx = int((u - fu) * 256.0 + 0.5);
            const int wy = int((v - fv) * 256.0 + 0.5);
            const uchar *p00;
            const uchar *p10;
            const uchar *p01;
            const uchar *p11;
            if (x0 >= 0 && y0 >= 0 && x0 + 1 < w && y0 + 1 < h) {
                p00 = bits + y0 * stride + x0 * N;
                p10 = p00 + N;
                p01 = p00 + stride;
                p11 = p01 + N;
            } else {
                p00 = pixel(x0, y0);
                p10 = pixel(x0 + 1, y0);
                p01 = pixel(x0, y0 + 1);
                p11 = pixel(x0 + 1, y0 + 1);
            }
            const int w00 = (256 - wx) * (256 - wy);
            const int w10 = wx * (256 - wy);
            const int w01 = (256 - wx) * wy;
            const int w11 = wx * wy;
            for (int k = 0; k < N; ++k)
                dst[k] = uchar((p00[k] * w00 + p10[k] * w10 + p01[k] * w01 + p11[k] * w11 + 32768) >> 16);
        }
    }
}

} // namespace

ToneTable brightnessContrastTable(int brightness, int contrast)
{
    brightness = std::clamp(brightness, kAdjustMin, kAdjustMax);
    contrast = std::clamp(contrast, kAdjustMin, kAdjustMax);
    if (brightness == 0 && contrast == 0)
        return identityTable();
    const double b = brightness / 100.0;
    // At +100 the tangent is enormous but finite, which makes a clean threshold.
    const double slope = std::tan((contrast / 100.0 + 1.0) * std::numbers::pi / 4.0);
    ToneTable table{};
    for (int i = 0; i < 256; ++i) {
        double v = i / 255.0;
        v = b < 0 ? v * (1.0 + b) : v + (1.0 - v) * b;
        if (contrast != 0)
            v = (v - 0.5) * slope + 0.5;
        v = std::clamp(v, 0.0, 1.0);
        table[size_t(i)] = std::uint8_t(std::lround(v * 255.0));
    }
    return table;
}

void applyToneTable(QImage &image, const QRect &area, const ToneTable &table)
{
    if (image.isNull())
        return;
    const QImage::Format wanted = image.hasAlphaChannel() ? imaging::kAlphaFormat : imaging::kOpaqueFormat;
    if (image.format() != wanted)
        image.convertTo(wanted);
    const QRect r = area.intersected(image.rect());
    if (r.isEmpty())
        return;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        if (wanted == imaging::kOpaqueFormat) {
            uchar *p = image.scanLine(y) + r.left() * 3;
            uchar *const end = p + r.width() * 3;
            for (; p != end; ++p)
                *p = table[*p];
        } else {
            auto *p = reinterpret_cast<QRgb *>(image.scanLine(y)) + r.left();
            QRgb *const end = p + r.width();
            for (; p != end; ++p) {
                const QRgb c = *p;
                *p = qRgba(table[size_t(qRed(c))], table[size_t(qGreen(c))], table[size_t(qBlue(c))], qAlpha(c));
            }
        }
    }
}

void adjustBrightnessContrast(QImage &image, const QRect &area, int brightness, int contrast)
{
    if (brightness == 0 && contrast == 0)
        return;
    applyToneTable(image, area, brightnessContrastTable(brightness, contrast));
}

QImage brightnessContrast(const QImage &image, int brightness, int contrast)
{
    QImage result = toLayerFormat(image);
    adjustBrightnessContrast(result, result.rect(), brightness, contrast);
    return result;
}

QSize rotatedSize(QSize size, double degrees)
{
    if (!std::isfinite(degrees))
        return size;
    degrees = std::remainder(degrees, 360.0);
    const double quarters = degrees / 90.0;
    if (std::abs(quarters - std::round(quarters)) < kQuarterTolerance)
        return (std::lround(quarters) % 2 == 0) ? size : size.transposed();
    const double rad = degrees * std::numbers::pi / 180.0;
    const double c = std::abs(std::cos(rad));
    const double s = std::abs(std::sin(rad));
    // The small allowance keeps a size that is whole up to rounding noise from
    // gaining a column of pure background.
    const int w = int(std::ceil(size.width() * c + size.height() * s - 1e-6));
    const int h = int(std::ceil(size.width() * s + size.height() * c - 1e-6));
    return QSize(std::max(w, 1), std::max(h, 1));
}

QImage rotated(const QImage &image, double degrees, const QColor &background)
{
    const QImage src = toLayerFormat(image);
    if (src.isNull() || !std::isfinite(degrees))
        return src;
    degrees = std::remainder(degrees, 360.0);
    const double quarters = degrees / 90.0;
    if (std::abs(quarters - std::round(quarters)) < kQuarterTolerance)
        return imaging::rotatedQuarterTurns(src, int(std::lround(quarters)));

    const double rad = degrees * std::numbers::pi / 180.0;
    const double c = std::cos(rad);
    const double s = std::sin(rad);
    const QSize size = rotatedSize(src.size(), degrees);

    // A canvas too large to allocate gives a null image rather than a crash.
    if (src.format() == imaging::kOpaqueFormat) {
        QImage out(size, imaging::kOpaqueFormat);
        if (out.isNull())
            return out;
        const uchar fill[3] = {uchar(background.red()), uchar(background.green()), uchar(background.blue())};
        rotateBilinear<3>(src, out, c, s, fill);
        out.setDotsPerMeterX(src.dotsPerMeterX());
        out.setDotsPerMeterY(src.dotsPerMeterY());
        return out;
    }
    // Straight alpha would bleed the colour of clear pixels into the edges, so the
    // turn runs on premultiplied pixels.
    const QImage pre = src.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    if (pre.isNull() || out.isNull())
        return QImage();
    const QRgb fillPixel = qPremultiply(background.rgba());
    uchar fill[4];
    std::memcpy(fill, &fillPixel, sizeof fill);
    rotateBilinear<4>(pre, out, c, s, fill);
    out.convertTo(imaging::kAlphaFormat);
    out.setDotsPerMeterX(src.dotsPerMeterX());
    out.setDotsPerMeterY(src.dotsPerMeterY());
    return out;
}

QImage flipped(const QImage &image, bool horizontal, bool vertical)
{
    const QImage src = toLayerFormat(image);
    if (src.isNull() || (!horizontal && !vertical))
        return src;
    return src.mirrored(horizontal, vertical);
}

QImage cropped(const QImage &image, const QRect &rect)
{
    const QRect r = rect.normalized().intersected(image.rect());
    if (image.isNull() || r.isEmpty())
        return QImage();
    return toLayerFormat(image).copy(r);
}

} // namespace tess::effects
