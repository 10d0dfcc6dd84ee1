/*
 * Turns each dab of a stroke into per-pixel strengths and applies them to the worker's surface in
 * the stroke's mode. paint() clips the brush to the stroke bounds, derives a strength from the
 * pressure and hands deformations to the warper. For other modes it walks the brush row by row and
 * cuts each row into runs that end at tile borders. paintRun then masks the run for selective
 * painting, attaches the session memory, gathers paint for source-based modes and calls the
 * compose functions or the retoucher. m_touched grows with every row reached.
 */
#include "platform/paint/DabPainter.h"

#include "platform/paint/Compose.h"
#include "platform/paint/PaintSurface.h"
#include "platform/paint/Tiles.h"
#include "platform/paint/Warp.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tess::paint {

namespace {

// Pixel `x` of a row of a picture paint is taken from, as ARGB32: 32-bit pixels
// as they are (RGB32 is opaque ARGB32), 24-bit colour made opaque. Sources are
// read in their own format, so that a stroke start converts no picture.
QRgb sourcePixel(const uchar *line, int x, bool wide)
{
    // 32-bit rows are read in place; the 24-bit branch reads three bytes per pixel as red, green
    // and blue in that order.
    if (wide)
        return reinterpret_cast<const QRgb *>(line)[x];
    const uchar *p = line + 3 * x;
    return qRgb(p[0], p[1], p[2]);
}

// Alpha is ignored. With tolerance 20, (100, 50, 0) and (118, 30, 0) match, because the largest
// difference is exactly 20.
bool within(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

} // namespace

DabPainter::DabPainter(const StrokeSetup &setup, PaintSurface &surface, Warper &warper)
    : m_setup(setup)
    , m_surface(surface)
    , m_warper(warper)
    , m_retoucher(setup)
{
    if (setup.brushPicture)
        m_brush.setPicture(*setup.brushPicture, setup.radius);
    else
        m_brush.setRound(setup.radius, setup.feather, setup.gradation, setup.dithering);
    // m_alpha holds one brush row, sized from the brush's bounds at the origin plus two pixels of
    // margin.
    const int widest = m_brush.bounds(QPointF()).width() + 2;
    m_alpha.resize(size_t(widest));
    // One tile wide is enough because no run crosses a tile border.
    m_paint.resize(size_t(kTileSize));
}

int DabPainter::strengthFor(double pressure) const
{
    double factor = 1.0;
    if (m_setup.pressureSensitive) {
        // With PressureVar 800, pressure 0.4 gives 0.5, and 0.8 or more gives 1. Under pmUnlinear
        // with strength 20 the exponent is 2, so 0.5 becomes 0.25, and a strength of 200 then
        // gives 50.
        factor = std::clamp(pressure * 1000.0 / m_setup.pressureVar, 0.0, 1.0);
        if (m_setup.pressureCurve == pmUnlinear)
            factor = std::pow(factor, 1.0 + m_setup.pressureUnlinear / 20.0);
    }
    return int(std::lround(m_setup.strength * factor));
}

void DabPainter::paint(const Dab &dab)
{
    if (m_setup.rotateBrush)
        m_brush.setAngle(dab.angle);
    // A dab wholly outside the stroke bounds changes nothing, not even m_touched.
    const QRect area = m_brush.bounds(dab.centre) & m_setup.bounds;
    if (area.isEmpty())
        return;
    const int strength = strengthFor(dab.pressure);
    if (m_setup.mode == pemDeformations) {
        // Deformations never go through runs; the warper reports what it changed, and that is
        // merged into m_touched.
        m_touched |= m_warper.stamp(m_setup, m_brush, strength, dab.centre, area, m_surface);
        return;
    }
    // The reference is taken once per painter, from the original picture at the first dab's
    // centre. The centre is clamped into the picture, so a dab hanging over the edge still picks a
    // colour.
    if (m_setup.selective && !m_haveReference) {
        const QPoint at = QPoint(int(std::floor(dab.centre.x())), int(std::floor(dab.centre.y())));
        const QPoint inside(std::clamp(at.x(), 0, m_setup.base.width() - 1), std::clamp(at.y(), 0, m_setup.base.height() - 1));
        m_reference = m_surface.originalAt(inside.x(), inside.y());
        m_haveReference = true;
    }
    for (int y = area.top(); y <= area.bottom(); ++y) {
        int x0 = 0, x1 = 0;
        // row() fills m_alpha from x0 up to x1 (exclusive) and returns false when this row has no
        // strength.
        if (!m_brush.row(dab.centre, y, strength, area.left(), area.right() + 1, x0, x1, m_alpha.data()))
            continue;
        m_touched |= QRect(x0, y, x1 - x0, 1);
        // Runs end at tile borders, where the working and session tiles change.
        for (int x = x0; x < x1;) {
            // x | kTileMask is the last column of x's tile, so adding 1 gives the first column of
            // the next tile; next is that column or x1, whichever is smaller.
            const int next = std::min(x1, (x | kTileMask) + 1);
            // m_alpha starts at x0, so a run starting at x reads from offset x - x0.
            paintRun(x, y, next - x, m_alpha.data() + (x - x0));
            x = next;
        }
    }
}

void DabPainter::paintRun(int x, int y, int n, uint8_t *alpha)
{
    // Rejected pixels get strength 0 before the session memory is attached.
    if (m_setup.selective)
        keepSelectedColour(x, y, n, alpha);
    compose::Run run;
    run.n = n;
    run.alpha = alpha;
    if (m_surface.hasSession())
        m_surface.attachSession(x, y, run);
    switch (m_setup.mode) {
    case pemColor:
        run.out = m_surface.workRow(x, y);
        run.colour = m_setup.colour;
        compose::paintRun(m_setup.blend, m_setup.alphaEdit, run);
        return;
    case pemTexture:
    case pemHistory:
    case pemClone:
        // A run with no source at all returns before workRow, so no work tile is allocated or
        // marked dirty for it.
        run.paint = paintFor(x, y, n, alpha);
        if (!run.paint)
            return;
        run.out = m_surface.workRow(x, y);
        compose::paintRun(m_setup.blend, m_setup.alphaEdit, run);
        return;
    case pemEraseLayer:
    case pemRestoreLayer:
        run.out = m_surface.workRow(x, y);
        compose::alphaRun(m_setup.mode == pemRestoreLayer, run);
        return;
    case pemRetouch:
        retouchRun(x, y, n, alpha);
        return;
    case pemDeformations:
    case pemObjectStamp:
        return;
    }
}

// History paints the source's pixels at the same positions; a 32-bit source row is used directly,
// without a copy.
const QRgb *DabPainter::paintFor(int x, int y, int n, uint8_t *alpha)
{
    const QImage &source = m_setup.source;
    const bool wide = source.depth() == 32;
    if (m_setup.mode == pemHistory) {
        const uchar *line = source.constScanLine(y);
        if (wide)
            return reinterpret_cast<const QRgb *>(line) + x;
        for (int i = 0; i < n; ++i)
            m_paint[size_t(i)] = sourcePixel(line, x + i, false);
        return m_paint.data();
    }
    if (m_setup.mode == pemTexture) {
        // The texture tiles from the picture's corner: with width 64, x = 130 starts at column 2
        // and wraps to 0 after 62 pixels.
        const uchar *line = source.constScanLine(y % source.height());
        const int w = source.width();
        int tx = x % w;
        for (int i = 0; i < n; ++i) {
            m_paint[size_t(i)] = sourcePixel(line, tx, wide);
            if (++tx == w)
                tx = 0;
        }
        return m_paint.data();
    }
    if (m_setup.cloneSamePicture)
        return cloneSamePicture(x, y, n, alpha);
    // Another picture: pixels whose source lies outside it are not painted.
    const int sx = x + m_setup.cloneOffset.x();
    const int sy = y + m_setup.cloneOffset.y();
    if (sy < 0 || sy >= source.height() || sx + n <= 0 || sx >= source.width())
        return nullptr;
    const uchar *line = source.constScanLine(sy);
    // A direct pointer is returned only when the whole run lies inside a 32-bit source row.
    if (wide && sx >= 0 && sx + n <= source.width())
        return reinterpret_cast<const QRgb *>(line) + sx;
    for (int i = 0; i < n; ++i) {
        const int at = sx + i;
        if (at < 0 || at >= source.width())
            alpha[i] = 0;
        else
            m_paint[size_t(i)] = sourcePixel(line, at, wide);
    }
    return m_paint.data();
}

const QRgb *DabPainter::cloneSamePicture(int x, int y, int n, uint8_t *alpha)
{
    // The source is the picture as the session first found it, so a stroke never
    // copies its own paint.
    const int sx = x + m_setup.cloneOffset.x();
    const int sy = y + m_setup.cloneOffset.y();
    const QSize size = m_setup.base.size();
    if (sy < 0 || sy >= size.height() || sx + n <= 0 || sx >= size.width())
        return nullptr;
    // originalSpan returns null for a span it cannot give in one piece; the loop then reads each
    // pixel through originalAt.
    if (sx >= 0 && sx + n <= size.width())
        if (const QRgb *span = m_surface.originalSpan(sx, sy, n))
            return span;
    for (int i = 0; i < n; ++i) {
        const int at = sx + i;
        if (at < 0 || at >= size.width())
            alpha[i] = 0;
        else
            m_paint[size_t(i)] = m_surface.originalAt(at, sy);
    }
    return m_paint.data();
}

void DabPainter::retouchRun(int x, int y, int n, const uint8_t *alpha)
{
    compose::Run run;
    run.n = n;
    run.alpha = alpha;
    const bool session = m_surface.hasSession();
    if (session)
        m_surface.attachSession(x, y, run);
    run.out = m_surface.workRow(x, y);
    for (int i = 0; i < n; ++i) {
        const uint32_t a = alpha[i];
        QRgb from;
        // Strength 0 is skipped before takePixel, so the session memory of unpainted pixels is
        // never touched.
        if (a == 0 || !compose::takePixel(run, i, a, from))
            continue;
        QRgb to = m_retoucher.filtered(m_surface, !session, x + i, y);
        // With alpha editing off, the filtered colour keeps the alpha of the pixel it moves away
        // from.
        if (!m_setup.alphaEdit)
            to = (to & 0x00ffffffu) | (from & 0xff000000u);
        run.out[i] = compose::lerpPixel(from, to, a);
    }
}

// The comparison uses the pixel as the session first found it, so paint already laid on does not
// change which pixels pass.
void DabPainter::keepSelectedColour(int x, int y, int n, uint8_t *alpha)
{
    for (int i = 0; i < n; ++i)
        if (alpha[i] && !within(m_surface.originalAt(x + i, y), m_reference, m_setup.selTolerance))
            alpha[i] = 0;
}

} // namespace tess::paint
