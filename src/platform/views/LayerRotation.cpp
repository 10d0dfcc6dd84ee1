/*
 * Turns layer bitmaps by any angle and trims the transparent borders the turn leaves.
 * rotatedOnGrownCanvas sends each output pixel back through the inverse turn into the source and
 * reads it with sampleBicubic, which weights a 4 x 4 block by cubicWeights and counts pixels
 * outside the source as transparent; whole quarter turns go to the exact imaging routine instead.
 * fixLayerRotation brings the picture to the layer's display size, turns it and re-centres the
 * layer on its old centre. fixLayerBorders then crops to visibleBounds and shifts the layer so the
 * content stays put, and sweptAngle gives the signed angle between two points around a centre.
 */
#include "platform/views/LayerRotation.h"

#include "platform/imaging/LayeredImage.h"
#include "platform/imaging/Resample.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace tess::views {

namespace {

// Catmull-Rom weights for the four taps around a sample point `t` past the
// second tap.
std::array<double, 4> cubicWeights(double t)
{
    // The four weights always sum to 1, so flat areas stay flat; t = 0 gives {0, 1, 0, 0}, the
    // second tap exactly, and t = 0.5 gives {-0.0625, 0.5625, 0.5625, -0.0625}, whose negative
    // outer taps cause the overshoot clamped below.
    const double t2 = t * t;
    const double t3 = t2 * t;
    return {-0.5 * t3 + t2 - 0.5 * t, 1.5 * t3 - 2.5 * t2 + 1.0, -1.5 * t3 + 2.0 * t2 + 0.5 * t, 0.5 * t3 - 0.5 * t2};
}

// Bicubic sample of a premultiplied image at (fx, fy) in pixel-centre
// coordinates; everything outside the image counts as fully transparent, which
// gives the turned picture soft, clean edges.
QRgb sampleBicubic(const QImage &src, double fx, double fy)
{
    // The taps run from ix - 1 to ix + 2 with t the fractional part; fx = 2.3 gives taps 1 to 4
    // and t = 0.3.
    const int ix = int(std::floor(fx));
    const int iy = int(std::floor(fy));
    const std::array<double, 4> wx = cubicWeights(fx - ix);
    const std::array<double, 4> wy = cubicWeights(fy - iy);
    double a = 0.0, r = 0.0, g = 0.0, b = 0.0;
    for (int j = 0; j < 4; ++j) {
        const int y = iy - 1 + j;
        // A skipped row or column simply adds nothing, and the weights are not renormalised, so
        // edge pixels blend towards transparent.
        if (y < 0 || y >= src.height())
            continue;
        // The scan line is read as 32-bit pixels, which holds because the caller converts the
        // source to premultiplied ARGB32 first.
        const auto *line = reinterpret_cast<const QRgb *>(src.constScanLine(y));
        double la = 0.0, lr = 0.0, lg = 0.0, lb = 0.0;
        for (int i = 0; i < 4; ++i) {
            const int x = ix - 1 + i;
            if (x < 0 || x >= src.width())
                continue;
            const QRgb p = line[x];
            // Each row is weighted horizontally first and the row sums are then weighted
            // vertically, as the bicubic kernel is separable.
            la += wx[size_t(i)] * qAlpha(p);
            lr += wx[size_t(i)] * qRed(p);
            lg += wx[size_t(i)] * qGreen(p);
            lb += wx[size_t(i)] * qBlue(p);
        }
        a += wy[size_t(j)] * la;
        r += wy[size_t(j)] * lr;
        g += wy[size_t(j)] * lg;
        b += wy[size_t(j)] * lb;
    }
    // The cubic overshoots at hard edges; premultiplied colour may not exceed alpha.
    const int alpha = std::clamp(int(std::lround(a)), 0, 255);
    auto channel = [alpha](double v) { return std::clamp(int(std::lround(v)), 0, alpha); };
    return qRgba(channel(r), channel(g), channel(b), alpha);
}

} // namespace

QImage rotatedOnGrownCanvas(const QImage &bitmap, double degrees)
{
    // A null image or a non-finite angle comes back unchanged.
    if (bitmap.isNull() || !std::isfinite(degrees))
        return bitmap;
    const double turns = degrees / 90.0;
    const double nearest = std::round(turns);
    // Angles within 1e-9 of a quarter turn use the exact path; fmod keeps the sign, so 450 degrees
    // passes 1 and -90 passes -1.
    if (std::abs(turns - nearest) < 1e-9)
        return imaging::rotatedQuarterTurns(bitmap, int(std::fmod(nearest, 4.0)));

    const double radians = degrees * std::numbers::pi / 180.0;
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    const int w = bitmap.width();
    const int h = bitmap.height();
    // The canvas is the bounding box of the turned rectangle: 100 x 50 at 30 degrees gives
    // ceil(86.6 + 25) = 112 by ceil(50 + 43.3) = 94; the 1e-6 stops float noise from adding a
    // pixel to an exact size.
    const int outW = std::max(1, int(std::ceil(w * std::abs(c) + h * std::abs(s) - 1e-6)));
    const int outH = std::max(1, int(std::ceil(w * std::abs(s) + h * std::abs(c) - 1e-6)));

    // Premultiplied pixels are interpolated so fully transparent neighbours add no colour.
    const QImage src = bitmap.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage out(outW, outH, QImage::Format_ARGB32_Premultiplied);
    out.setDotsPerMeterX(bitmap.dotsPerMeterX());
    out.setDotsPerMeterY(bitmap.dotsPerMeterY());
    const double cx = w / 2.0;
    const double cy = h / 2.0;
    const double ocx = outW / 2.0;
    const double ocy = outH / 2.0;
    for (int y = 0; y < outH; ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        const double dy = y + 0.5 - ocy;
        for (int x = 0; x < outW; ++x) {
            // Each output pixel looks back through the inverse turn (y grows downwards).
            const double dx = x + 0.5 - ocx;
            const double sx = cx + dx * c - dy * s;
            const double sy = cy + dx * s + dy * c;
            // Beyond two pixels outside the source every tap of the bicubic block falls outside
            // it, so writing transparent directly gives the same result without sampling.
            if (sx < -2.0 || sy < -2.0 || sx > w + 2.0 || sy > h + 2.0)
                line[x] = 0;
            else
                line[x] = sampleBicubic(src, sx - 0.5, sy - 0.5);
        }
    }
    return out.convertToFormat(imaging::kAlphaFormat);
}

QRect visibleBounds(const QImage &bitmap)
{
    if (bitmap.isNull())
        return QRect();
    if (!bitmap.hasAlphaChannel())
        return bitmap.rect();
    // Both 32-bit ARGB formats keep alpha in the same bits, so only other formats need converting
    // for the alpha test.
    const QImage image = bitmap.format() == QImage::Format_ARGB32 || bitmap.format() == QImage::Format_ARGB32_Premultiplied
                             ? bitmap
                             : bitmap.convertToFormat(QImage::Format_ARGB32);
    const int w = image.width();
    const int h = image.height();
    auto rowShows = [&](int y, int from, int to) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = from; x < to; ++x)
            if (qAlpha(line[x]) != 0)
                return true;
        return false;
    };
    int top = 0;
    while (top < h && !rowShows(top, 0, w))
        ++top;
    if (top == h)
        return QRect();
    // bottom stops at top at the latest, since row top is known to show.
    int bottom = h - 1;
    while (bottom > top && !rowShows(bottom, 0, w))
        --bottom;
    // left starts at w and right at -1, and each row scans only the columns beyond the best found
    // so far, so later rows get cheaper; because row top shows, both end inside the image.
    int left = w;
    int right = -1;
    for (int y = top; y <= bottom; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < left; ++x)
            if (qAlpha(line[x]) != 0) {
                left = x;
                break;
            }
        for (int x = w - 1; x > right; --x)
            if (qAlpha(line[x]) != 0) {
                right = x;
                break;
            }
    }
    // The two-corner constructor is inclusive: a single shown pixel at (3, 5) gives QRect(3, 5, 1,
    // 1).
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

void fixLayerRotation(imaging::Layer &layer, double degrees, bool trimBorders)
{
    if (layer.bitmap().isNull() || !std::isfinite(degrees))
        return;
    QImage picture = layer.bitmap();
    // The turn works on the picture as displayed, so a stretched bitmap is resampled to the
    // layer's width and height first.
    if (picture.width() != layer.Width() || picture.height() != layer.Height())
        picture = imaging::resample(picture, layer.Width(), layer.Height());
    // The centre is taken before the new bitmap is set, so it is the layer's old centre.
    const QPointF centre = QRectF(layer.rect()).center();
    const QImage turned = rotatedOnGrownCanvas(picture, degrees);
    layer.setBitmap(turned);
    // Centre (150, 100) with a 112 x 94 result puts the layer at (94, 53).
    layer.setPosX(int(std::lround(centre.x() - turned.width() / 2.0)));
    layer.setPosY(int(std::lround(centre.y() - turned.height() / 2.0)));
    if (trimBorders)
        fixLayerBorders(layer);
}

void fixLayerBorders(imaging::Layer &layer)
{
    const QImage &bitmap = layer.bitmap();
    const QRect shown = visibleBounds(bitmap);
    // Nothing shows, or the bitmap is already tight: nothing to cut.
    if (shown.isEmpty() || shown == bitmap.rect())
        return;
    // The ratios take bitmap pixels to display pixels: a 200-pixel bitmap shown 100 wide gives
    // 0.5, so a cut of 40 bitmap pixels moves the layer 20.
    const double sx = double(layer.Width()) / bitmap.width();
    const double sy = double(layer.Height()) / bitmap.height();
    // Read before the bitmap is replaced.
    const bool stretched = layer.hasDisplaySize();
    const int newX = layer.PosX() + int(std::lround(shown.x() * sx));
    const int newY = layer.PosY() + int(std::lround(shown.y() * sy));
    const int newW = std::max(1, int(std::lround(shown.width() * sx)));
    const int newH = std::max(1, int(std::lround(shown.height() * sy)));
    layer.replaceBitmapKeepingDisplay(bitmap.copy(shown));
    layer.setPosX(newX);
    layer.setPosY(newY);
    // Width and height are set only for a layer that had a display size.
    if (stretched) {
        layer.setWidth(newW);
        layer.setHeight(newH);
    }
}

double sweptAngle(QPointF centre, QPointF from, QPointF to)
{
    const QPointF a = from - centre;
    const QPointF b = to - centre;
    // An angle around the centre is undefined for a point on it, so 0 is returned.
    if (a.isNull() || b.isNull())
        return 0.0;
    // atan2 grows clockwise as seen when y points down, hence the sign.
    double degrees = -(std::atan2(b.y(), b.x()) - std::atan2(a.y(), a.x())) * 180.0 / std::numbers::pi;
    // Brings the result into (-180, 180]: from 170 to -170 in atan2 terms gives -(-340) = 340,
    // which becomes -20.
    while (degrees > 180.0)
        degrees -= 360.0;
    while (degrees <= -180.0)
        degrees += 360.0;
    return degrees;
}

} // namespace tess::views
