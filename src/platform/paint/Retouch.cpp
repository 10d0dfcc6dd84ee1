/*
 * Computes the filtered value of one pixel for a retouch stroke, reading either the session's
 * first-found picture or the current one through PaintSurface. The constructor turns the amount
 * into a step for lighten and darken and a 256-entry curve for dodge and burn, so filtered only
 * looks these up per pixel. Blur and sharpen both go through blurred, which reads a 3 x 3
 * neighbourhood.
 */
#include "platform/paint/Retouch.h"

#include "platform/paint/PaintSurface.h"

#include <algorithm>
#include <cmath>

namespace tess::paint {

namespace {

inline int clampByte(double v)
{
    // Rounds first, then clamps, so 255.6 gives 255 and -0.4 gives 0.
    return std::clamp(int(std::lround(v)), 0, 255);
}

} // namespace

Retoucher::Retoucher(const StrokeSetup &setup)
    : m_kind(setup.retouch)
    , m_k(setup.retouchAmount / 100.0)
    , m_step(int(std::lround(64.0 * setup.retouchAmount / 100.0)))
    , m_custom(setup.retouchCustom)
    , m_size(setup.base.size())
{
    // Dodge uses an exponent below 1, which lifts mid-tones, and burn uses one above 1. With
    // Amount 100 (k = 1), dodge maps 128 to 255 (128/255)^0.5 ≈ 181 and burn maps it to 255
    // (128/255)^2 ≈ 64.
    const double gamma = m_kind == rk_dodge ? 1.0 / (1.0 + m_k) : 1.0 + m_k;
    for (int v = 0; v < 256; ++v)
        m_curve[size_t(v)] = uint8_t(clampByte(255.0 * std::pow(v / 255.0, gamma)));
}

QRgb Retoucher::blurred(const PaintSurface &surface, bool current, int x, int y) const
{
    static constexpr int kWeights[3] = {1, 2, 1};
    uint32_t sum[4] = {0, 0, 0, 0};
    for (int j = -1; j <= 1; ++j) {
        // Edge pixels are repeated, so at y = 0 the row above is read from y = 0 again.
        const int yy = std::clamp(y + j, 0, m_size.height() - 1);
        for (int i = -1; i <= 1; ++i) {
            const int xx = std::clamp(x + i, 0, m_size.width() - 1);
            const QRgb p = current ? surface.currentAt(xx, yy) : surface.originalAt(xx, yy);
            // Row and column weights 1-2-1 multiply to a total of 16, and each colour is also
            // weighted by its alpha, so transparent neighbours add no colour.
            const uint32_t w = uint32_t(kWeights[i + 1] * kWeights[j + 1]);
            const uint32_t a = uint32_t(qAlpha(p)) * w;
            sum[0] += uint32_t(qRed(p)) * a;
            sum[1] += uint32_t(qGreen(p)) * a;
            sum[2] += uint32_t(qBlue(p)) * a;
            sum[3] += a;
        }
    }
    // When all nine weighted alphas are zero, this returns transparent black and avoids dividing
    // by zero.
    if (sum[3] == 0)
        return 0;
    auto channel = [&](uint32_t s) { return int((s + sum[3] / 2) / sum[3]); };
    // Dividing by the alpha sum undoes the premultiplication with rounding. Alpha is the weighted
    // mean, so nine opaque pixels give (4080 + 8) / 16 = 255.
    return qRgba(channel(sum[0]), channel(sum[1]), channel(sum[2]), int((sum[3] + 8) / 16));
}

QRgb Retoucher::filtered(const PaintSurface &surface, bool current, int x, int y) const
{
    const QRgb p = current ? surface.currentAt(x, y) : surface.originalAt(x, y);
    const int r = qRed(p), g = qGreen(p), b = qBlue(p), a = qAlpha(p);
    switch (m_kind) {
    case rk_blur: {
        const QRgb blur = blurred(surface, current, x, y);
        // Blur keeps the pixel's own alpha, not the blurred one.
        return qRgba(qRed(blur), qGreen(blur), qBlue(blur), a);
    }
    case rk_Sharpen: {
        const QRgb blur = blurred(surface, current, x, y);
        // With k = 0.5, red 200 and a blurred red of 180, the result is 200 + 0.5 * 20 = 210.
        return qRgba(clampByte(r + m_k * (r - qRed(blur))), clampByte(g + m_k * (g - qGreen(blur))),
                     clampByte(b + m_k * (b - qBlue(blur))), a);
    }
    case rk_dodge:
    case rk_burn:
        return qRgba(m_curve[size_t(r)], m_curve[size_t(g)], m_curve[size_t(b)], a);
    case rk_Lighten:
    case rk_Darken: {
        const int d = m_kind == rk_Lighten ? m_step : -m_step;
        return qRgba(std::clamp(r + d, 0, 255), std::clamp(g + d, 0, 255), std::clamp(b + d, 0, 255), a);
    }
    case rk_Saturate:
    case rk_Desaturate: {
        const double l = 0.30 * r + 0.59 * g + 0.11 * b;
        const double f = m_kind == rk_Saturate ? 1.0 + m_k / 2.0 : 1.0 - m_k / 2.0;
        return qRgba(clampByte(l + (r - l) * f), clampByte(l + (g - l) * f), clampByte(l + (b - l) * f), a);
    }
    case rk_Custom: {
        const Bgra out = m_custom(Bgra{quint8(b), quint8(g), quint8(r), quint8(a)});
        return qRgba(out.r, out.g, out.b, out.a);
    }
    }
    // A kind outside the cases leaves the pixel as it was read.
    return p;
}

} // namespace tess::paint
