/*
 * Implements the warp brush: a displacement field that lasts for the whole session, kept in tiles,
 * and stamps that change the field and resample the picture through it. beginStroke must come
 * before any stamp: it resets the field when a new session starts or when the base size changes.
 * stamp works in two passes. First it computes the new shift of every pixel the brush covers from
 * the old field alone, into m_next, and marks those pixels in m_weight. Then it writes those
 * shifts into the tiles and resamples each covered pixel from the surface's original pixels, which
 * keepOriginal preserves.
 */
#include "platform/paint/Warp.h"

#include "platform/paint/PaintSurface.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tess::paint {

namespace {

// The picture at a fractional point, bilinearly on premultiplied colour; points
// outside take the nearest edge pixel.
QRgb sample(const PaintSurface &surface, QSize size, double x, double y)
{
    // The -0.5 turns pixel-centre coordinates into pixel indices, and the clamp makes points
    // outside take the edge pixels. Example: x 10.75 becomes 10.25, so x0 is 10 and fx is 0.25.
    x = std::clamp(x - 0.5, 0.0, size.width() - 1.0);
    y = std::clamp(y - 0.5, 0.0, size.height() - 1.0);
    const int x0 = int(x);
    const int y0 = int(y);
    // The last column or row pairs with itself.
    const int x1 = std::min(x0 + 1, size.width() - 1);
    const int y1 = std::min(y0 + 1, size.height() - 1);
    const double fx = x - x0;
    const double fy = y - y0;
    const QRgb p[4] = {surface.originalAt(x0, y0), surface.originalAt(x1, y0), surface.originalAt(x0, y1),
                       surface.originalAt(x1, y1)};
    const double w[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
    double r = 0, g = 0, b = 0, a = 0;
    for (int i = 0; i < 4; ++i) {
        // Each channel is weighted by its pixel's alpha and later divided by the summed alpha, so
        // fully transparent neighbours add no colour. The result's alpha is the bilinear mix of
        // the four alphas, because the four weights sum to 1.
        const double pa = qAlpha(p[i]) * w[i];
        r += qRed(p[i]) * pa;
        g += qGreen(p[i]) * pa;
        b += qBlue(p[i]) * pa;
        a += pa;
    }
    // All four neighbours are fully transparent.
    if (a <= 0.0)
        return 0;
    return qRgba(int(r / a + 0.5), int(g / a + 0.5), int(b / a + 0.5), int(a + 0.5));
}

} // namespace

void Warper::beginStroke(const StrokeSetup &setup, bool newSession)
{
    // A base of another size also starts a new field, since tile positions depend on the size.
    if (newSession || setup.base.size() != m_size) {
        m_size = setup.base.size();
        m_field.reset(m_size);
    }
}

Warper::Shift Warper::at(int x, int y) const
{
    // Pixels outside the picture have no shift.
    if (x < 0 || y < 0 || x >= m_size.width() || y >= m_size.height())
        return {};
    const Shift *tile = m_field.find(x >> kTileShift, y >> kTileShift);
    // A tile that no stamp has written reads as zero shift everywhere.
    return tile ? tile[offsetInTile(x, y)] : Shift{};
}

Warper::Shift Warper::fieldAt(double x, double y) const
{
    // floor, not truncation, so negative coordinates round down. Example: x -0.5 gives x0 -1 and
    // fx 0.5, and at(-1, y) reads as zero.
    const int x0 = int(std::floor(x));
    const int y0 = int(std::floor(y));
    const float fx = float(x - x0);
    const float fy = float(y - y0);
    const Shift a = at(x0, y0), b = at(x0 + 1, y0), c = at(x0, y0 + 1), d = at(x0 + 1, y0 + 1);
    return {(a.x * (1 - fx) + b.x * fx) * (1 - fy) + (c.x * (1 - fx) + d.x * fx) * fy,
            (a.y * (1 - fx) + b.y * fx) * (1 - fy) + (c.y * (1 - fx) + d.y * fx) * fy};
}

QRect Warper::stamp(const StrokeSetup &setup, const BrushShape &brush, int strength, QPointF centre, QRect area,
                    PaintSurface &surface)
{
    QRect reached;
    if (area.isEmpty())
        return reached;
    // Example: an Amount of 50 gives k = 0.5.
    const double k = setup.warpAmount / 100.0;
    // A turn of ±5k degrees in radians, negative for clockwise. At an Amount of 100 it is about
    // ±0.087.
    const double turn = (setup.warp == dk_WhirlCW ? -5.0 : 5.0) * k * std::numbers::pi / 180.0;
    const int w = area.width();
    m_alpha.resize(size_t(w));
    // Refilled on every stamp, so a zero weight marks a pixel this stamp did not reach.
    m_next.assign(size_t(w) * size_t(area.height()), Shift{});
    m_weight.assign(size_t(w) * size_t(area.height()), 0);

    // The new field over the stamp, read wholly from the old one.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        int x0 = 0, x1 = 0;
        // brush.row returns the covered span x0..x1 of this row and fills m_alpha from x0 on.
        if (!brush.row(centre, y, strength, area.left(), area.right() + 1, x0, x1, m_alpha.data()))
            continue;
        reached |= QRect(x0, y, x1 - x0, 1);
        for (int x = x0; x < x1; ++x) {
            const double wt = m_alpha[size_t(x - x0)] / 255.0;
            // The offset from the centre is measured at the pixel's centre.
            const double px = x + 0.5 - centre.x();
            const double py = y + 0.5 - centre.y();
            double dx = 0.0, dy = 0.0;
            if (setup.warp == dk_Pinch || setup.warp == dk_Bulge) {
                // Example of a pinch with k 1 and full weight, 10 pixels right of the centre: dx =
                // 0.1 * 10 = 1, so the pixel shows the picture 1 pixel further out.
                const double f = (setup.warp == dk_Pinch ? 0.1 : -0.1) * k * wt;
                dx = f * px;
                dy = f * py;
            } else {
                const double c = std::cos(turn * wt);
                const double s = std::sin(turn * wt);
                dx = c * px - s * py - px;
                dy = s * px + c * py - py;
            }
            // The old field is read at the moved point, so the new shift is D(p + d) + d. If the
            // field were written in this pass, later pixels of the same stamp would read shifts
            // that are already new.
            const Shift old = fieldAt(x + dx, y + dy);
            const size_t i = size_t(y - area.top()) * size_t(w) + size_t(x - area.left());
            m_next[i] = {float(old.x + dx), float(old.y + dy)};
            // Only whether the weight is zero is used later.
            m_weight[i] = m_alpha[size_t(x - x0)];
        }
    }
    // Then the field is written and the pixels are sampled through it.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const size_t i = size_t(y - area.top()) * size_t(w) + size_t(x - area.left());
            // A zero weight means the pixel lies outside the brush's spans, or has zero coverage
            // within them.
            if (!m_weight[i])
                continue;
            bool fresh = false;
            Shift *tile = m_field.obtain(x >> kTileShift, y >> kTileShift, fresh);
            // A new tile starts with every pixel unshifted, so its pixels outside the brush show
            // the picture unchanged.
            if (fresh)
                std::fill(tile, tile + kTileSize * kTileSize, Shift{});
            tile[offsetInTile(x, y)] = m_next[i];
            // A session spanning strokes must keep this tile as it found it first.
            surface.keepOriginal(x, y);
            *surface.workRow(x, y) = sample(surface, m_size, x + 0.5 + m_next[i].x, y + 0.5 + m_next[i].y);
        }
    }
    // The union of the covered row spans, which can be smaller than `area`.
    return reached;
}

} // namespace tess::paint
