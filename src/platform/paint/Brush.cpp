/*
 * Computes per-row alpha coverage for a brush stamp, either a round brush with an optional
 * feathered edge or a picture mask. setRound precomputes a coverage table indexed by squared
 * distance and a dither bias block; setPicture builds a square mask that setAngle resamples into
 * m_turned. Callers take bounds for the stamp's box and then call row for each of its rows. A
 * non-empty m_mask marks a picture brush, and setRound clears it.
 */
#include "platform/paint/Brush.h"

#include "platform/paint/Compose.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tess::paint {

namespace {

// White noise, 0..65535, by position in a 64 x 64 block: a fixed pattern keeps
// the result of a pixel independent of when and how often it is painted.
const std::array<uint16_t, 64 * 64> &noiseBlock()
{
    // A xorshift generator with a fixed seed fills the block once; the top 16 bits of each state
    // become one value.
    static const std::array<uint16_t, 64 * 64> block = [] {
        std::array<uint16_t, 64 * 64> b{};
        uint32_t state = 0x9e3779b9u;
        for (uint16_t &v : b) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            v = uint16_t(state >> 16);
        }
        return b;
    }();
    return block;
}

} // namespace

BrushShape::BrushShape()
{
    setRound(0, 0, 50, 0);
}

double BrushShape::coverage(double d) const
{
    // Below one pixel of feather the edge is a plain antialiased step: with radius 3, d = 2.5
    // gives 1, d = 3 gives 0.5 and d = 3.5 gives 0.
    if (m_fade < 1.0)
        return std::clamp(m_radius + 0.5 - d, 0.0, 1.0);
    if (d <= m_inner)
        return 1.0;
    if (d >= m_outer)
        return 0.0;
    const double t = (d - m_inner) / m_fade;
    // Gradation blends a linear ramp with smoothstep: at t = 0.25, gradation 0 gives coverage 0.75
    // and gradation 1 gives 0.84375.
    const double g = (1.0 - m_gradation) * t + m_gradation * t * t * (3.0 - 2.0 * t);
    return 1.0 - g;
}

void BrushShape::setRound(int radius, int feather, int gradation, int dithering)
{
    m_mask.clear();
    m_turned.clear();
    m_maskSide = 0;
    m_radius = std::max(0, radius);
    // Feather is the fraction of the radius that fades: radius 10 and feather 30 give fade 3, so
    // full cover to distance 7 and none beyond 10.
    m_fade = m_radius * std::clamp(feather, 0, 100) / 100.0;
    m_gradation = std::clamp(gradation, 0, 100) / 100.0;
    if (m_fade < 1.0) {
        m_inner = std::max(0.0, m_radius - 0.5);
        m_outer = m_radius + 0.5;
    } else {
        m_inner = m_radius - m_fade;
        m_outer = m_radius;
    }
    const double in2 = m_inner * m_inner;
    const double span = m_outer * m_outer - in2;
    m_tableScale = span > 0.0 ? kTableSize / span : 0.0;
    // Entries are spaced evenly in squared distance from inner to outer, so a pixel finds its
    // entry from dx² + dy² without a square root; full coverage is stored as 65536.
    for (int i = 0; i <= kTableSize; ++i) {
        const double d = std::sqrt(in2 + span * i / kTableSize);
        m_table[size_t(i)] = uint32_t(std::lround(coverage(d) * 65536.0));
    }
    const int amount = std::clamp(dithering, 0, 100);
    const auto &noise = noiseBlock();
    for (size_t i = 0; i < m_bias.size(); ++i)
        m_bias[i] = uint16_t(32768 + (int(noise[i]) - 32768) * amount / 100);
}

void BrushShape::setPicture(const QImage &picture, int radius)
{
    m_radius = std::max(0, radius);
    m_maskSide = std::max(1, 2 * m_radius);
    const QImage scaled = picture.convertToFormat(QImage::Format_ARGB32)
                              .scaled(m_maskSide, m_maskSide, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    m_mask.assign(size_t(m_maskSide) * size_t(m_maskSide), 0);
    for (int y = 0; y < m_maskSide; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(scaled.constScanLine(y));
        for (int x = 0; x < m_maskSide; ++x)
            m_mask[size_t(y * m_maskSide + x)] = uint8_t(compose::div255(uint32_t(255 - qGray(line[x])) * uint32_t(qAlpha(line[x]))));
    }
    m_turned = m_mask;
    m_angle = 0.0;
}

void BrushShape::setAngle(double radians)
{
    // Only a turn of 0.01 radians or more from the last angle applied resamples; each resampling
    // starts from m_mask, so repeated turns do not blur.
    if (m_mask.empty() || std::abs(radians - m_angle) < 0.01)
        return;
    m_angle = radians;
    // Each turned pixel samples the picture at the point turned back, bilinearly.
    const double c = std::cos(-radians);
    const double s = std::sin(-radians);
    const double mid = m_maskSide / 2.0;
    const int n = m_maskSide;
    auto at = [&](int x, int y) -> double {
        return (x < 0 || y < 0 || x >= n || y >= n) ? 0.0 : m_mask[size_t(y * n + x)];
    };
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            const double px = x + 0.5 - mid;
            const double py = y + 0.5 - mid;
            // The half-pixel offsets move between indices and pixel centres so the rotation is
            // about the mask's centre; samples outside the mask read as 0.
            const double sx = c * px - s * py + mid - 0.5;
            const double sy = s * px + c * py + mid - 0.5;
            const int ix = int(std::floor(sx));
            const int iy = int(std::floor(sy));
            const double fx = sx - ix;
            const double fy = sy - iy;
            const double v = (at(ix, iy) * (1 - fx) + at(ix + 1, iy) * fx) * (1 - fy) +
                             (at(ix, iy + 1) * (1 - fx) + at(ix + 1, iy + 1) * fx) * fy;
            m_turned[size_t(y * n + x)] = uint8_t(std::lround(v));
        }
    }
}

QRect BrushShape::bounds(QPointF centre) const
{
    if (!m_mask.empty()) {
        // Adding 0.5 before floor rounds the corner: centre x 10.3 with side 6 gives left 7,
        // columns 7 to 12.
        const int left = int(std::floor(centre.x() - m_maskSide / 2.0 + 0.5));
        const int top = int(std::floor(centre.y() - m_maskSide / 2.0 + 0.5));
        return QRect(left, top, m_maskSide, m_maskSide);
    }
    if (m_radius == 0)
        return QRect(int(std::floor(centre.x())), int(std::floor(centre.y())), 1, 1);
    const int left = int(std::floor(centre.x() - m_outer));
    const int top = int(std::floor(centre.y() - m_outer));
    const int right = int(std::ceil(centre.x() + m_outer));
    const int bottom = int(std::ceil(centre.y() + m_outer));
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

bool BrushShape::row(QPointF centre, int y, int strength, int clipLeft, int clipRight, int &x0, int &x1,
                     uint8_t *alpha) const
{
    if (!m_mask.empty())
        return pictureRow(centre, y, strength, clipLeft, clipRight, x0, x1, alpha);
    const double cx = centre.x();
    if (m_radius == 0) {
        x0 = int(std::floor(cx));
        x1 = x0 + 1;
        if (y != int(std::floor(centre.y())) || x0 < clipLeft || x0 >= clipRight)
            return false;
        alpha[0] = uint8_t(strength);
        return true;
    }
    const double dy = y + 0.5 - centre.y();
    const double dy2 = dy * dy;
    const double out2 = m_outer * m_outer;
    if (dy2 >= out2)
        return false;
    // Pixels whose centres lie strictly within the outer circle.
    const double half = std::sqrt(out2 - dy2);
    // x0 is the first pixel whose centre lies past cx - half, and x1 ends past the last: cx 10 and
    // half 3 give pixels 7 to 12.
    x0 = std::max(clipLeft, int(std::floor(cx - half - 0.5)) + 1);
    x1 = std::min(clipRight, int(std::ceil(cx + half - 0.5)));
    if (x1 <= x0)
        return false;
    roundRow(dy2, cx, y, strength, x0, x1, alpha);
    return true;
}

void BrushShape::roundRow(double dy2, double cx, int y, int strength, int x0, int x1, uint8_t *alpha) const
{
    // The inner span, where the brush covers fully, is one fill; only the rims
    // on either side read the coverage table.
    int innerFrom = x1;
    int innerTo = x1;
    const double in2 = m_inner * m_inner;
    // With no inner circle on this row, innerFrom and innerTo stay at x1, so the first rim call
    // covers the whole span.
    if (m_inner > 0.0 && dy2 <= in2) {
        const double hi = std::sqrt(in2 - dy2);
        innerFrom = std::clamp(int(std::ceil(cx - hi - 0.5)), x0, x1);
        innerTo = std::clamp(int(std::floor(cx + hi - 0.5)) + 1, innerFrom, x1);
    }
    // Bias is picked by row and column modulo 64, so a pixel gets the same bias on every stamp.
    const uint16_t *bias = &m_bias[size_t(y & 63) * 64];
    const uint32_t s = uint32_t(strength);
    const float scale = float(m_tableScale);
    const float dy2In = float(dy2 - in2);
    // In two passes: the table indices first, in float arithmetic the compiler
    // vectorises, then the table lookups.
    auto rim = [&](int from, int to) {
        constexpr int kChunk = 256;
        int index[kChunk];
        for (int x = from; x < to; x += kChunk) {
            const int n = std::min(kChunk, to - x);
            const float dx0 = float(x + 0.5 - cx);
            for (int i = 0; i < n; ++i) {
                const float dx = dx0 + float(i);
                // Indices are rounded and then clamped, since float error or rim pixels just
                // inside the inner circle can fall outside the table.
                index[i] = int((dx * dx + dy2In) * scale + 0.5f);
            }
            for (int i = 0; i < n; ++i) {
                const uint32_t c = m_table[size_t(std::clamp(index[i], 0, kTableSize))];
                alpha[x + i - x0] = uint8_t((c * s + bias[(x + i) & 63]) >> 16);
            }
        }
    };
    rim(x0, innerFrom);
    if (innerTo > innerFrom)
        std::memset(alpha + (innerFrom - x0), strength, size_t(innerTo - innerFrom));
    rim(innerTo, x1);
}

bool BrushShape::pictureRow(QPointF centre, int y, int strength, int clipLeft, int clipRight, int &x0, int &x1,
                            uint8_t *alpha) const
{
    const QRect box = bounds(centre);
    if (y < box.top() || y > box.bottom())
        return false;
    x0 = std::max(clipLeft, box.left());
    x1 = std::min(clipRight, box.right() + 1);
    if (x1 <= x0)
        return false;
    // Reads m_turned, so the angle last set applies; alpha is indexed from x0 and QRect's
    // inclusive right needs the +1 above.
    const uint8_t *line = &m_turned[size_t((y - box.top()) * m_maskSide)];
    for (int x = x0; x < x1; ++x)
        alpha[x - x0] = uint8_t(compose::div255(uint32_t(line[x - box.left()]) * uint32_t(strength)));
    return true;
}

} // namespace tess::paint
