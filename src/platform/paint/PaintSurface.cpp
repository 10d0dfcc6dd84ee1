#include "platform/paint/PaintSurface.h"

#include <algorithm>
#include <cstring>

namespace tess::paint {

void PaintSurface::beginStroke(const StrokeSetup &setup)
{
    const bool sizeChanged = setup.base.size() != m_size;
    m_base = setup.base;
    m_size = m_base.size();
    const bool session = setup.buildUp != sm_IgnoreSessionMemory;
    const bool keep = setup.buildUp == sm_KeepSessionMemory_UntilManualReset;
    if (setup.newSession || !session || sizeChanged || keep != m_keepOriginals) {
        m_originals.reset(keep ? m_size : QSize());
        m_packed.assign(size_t(m_originals.columns()) * size_t(m_originals.rows()), 0);
        m_coverage.reset(session ? m_size : QSize());
    }
    m_session = session;
    m_keepOriginals = keep;
    m_work.reset(m_size);
    m_dirtyFlags.assign(size_t(m_work.columns()) * size_t(m_work.rows()), 0);
    m_dirty.clear();
}

void PaintSurface::endStroke()
{
    m_work.clear();
    m_dirtyFlags.clear();
    m_dirty.clear();
    // Between strokes the session keeps its own tiles; the start picture goes.
    m_base = QImage();
}

void PaintSurface::copyFromBase(QRgb *tile, int tx, int ty) const
{
    const QRect part = TileGrid<QRgb>::tileRect(tx, ty) & QRect(QPoint(0, 0), m_size);
    for (int y = part.top(); y <= part.bottom(); ++y)
        std::memcpy(tile + offsetInTile(part.left(), y), baseRow(part.left(), y), size_t(part.width()) * sizeof(QRgb));
}

QRgb *PaintSurface::workRow(int x, int y)
{
    const int tx = x >> kTileShift;
    const int ty = y >> kTileShift;
    bool fresh = false;
    QRgb *tile = m_work.obtain(tx, ty, fresh);
    if (fresh)
        copyFromBase(tile, tx, ty);
    const size_t index = m_work.tileIndex(tx, ty);
    if (!m_dirtyFlags[index]) {
        m_dirtyFlags[index] = 1;
        m_dirty.push_back(int(index));
    }
    return tile + offsetInTile(x, y);
}

void PaintSurface::attachSession(int x, int y, compose::Run &run)
{
    const int tx = x >> kTileShift;
    const int ty = y >> kTileShift;
    if (m_keepOriginals) {
        QRgb *tile = originalTile(x, y);
        if (isPacked(tx, ty)) {
            run.packed = tile + offsetInTile(x, y);
            return;
        }
        run.original = tile + offsetInTile(x, y);
    } else {
        run.original = baseRow(x, y);
    }
    bool fresh = false;
    uint8_t *coverage = m_coverage.obtain(tx, ty, fresh);
    if (fresh)
        std::memset(coverage, 0, size_t(kTileSize) * kTileSize);
    run.coverage = coverage + offsetInTile(x, y);
}

void PaintSurface::keepOriginal(int x, int y)
{
    if (m_keepOriginals)
        originalTile(x, y);
}

QRgb *PaintSurface::originalTile(int x, int y)
{
    const int tx = x >> kTileShift;
    const int ty = y >> kTileShift;
    bool fresh = false;
    QRgb *tile = m_originals.obtain(tx, ty, fresh);
    if (!fresh)
        return tile;
    copyFromBase(tile, tx, ty);
    // A tile whose strengths are already kept apart stays so.
    if (m_coverage.find(tx, ty))
        return tile;
    const QRect part = TileGrid<QRgb>::tileRect(tx, ty) & QRect(QPoint(0, 0), m_size);
    uint32_t all = 0xffffffffu;
    for (int y = part.top(); y <= part.bottom(); ++y) {
        const QRgb *row = tile + offsetInTile(part.left(), y);
        for (int i = 0; i < part.width(); ++i)
            all &= row[i];
    }
    if (all >> 24 != 0xffu)
        return tile;
    // No strength yet: every alpha byte becomes 0.
    for (int y = part.top(); y <= part.bottom(); ++y) {
        QRgb *row = tile + offsetInTile(part.left(), y);
        for (int i = 0; i < part.width(); ++i)
            row[i] &= 0x00ffffffu;
    }
    m_packed[m_originals.tileIndex(tx, ty)] = 1;
    return tile;
}

const QRgb *PaintSurface::originalSpan(int x, int y, int n) const
{
    if (!m_keepOriginals)
        return baseRow(x, y);
    const int tx = x >> kTileShift;
    const int ty = y >> kTileShift;
    if (tx != ((x + n - 1) >> kTileShift))
        return nullptr;
    if (const QRgb *tile = m_originals.find(tx, ty))
        return isPacked(tx, ty) ? nullptr : tile + offsetInTile(x, y);
    return baseRow(x, y);
}

QRgb PaintSurface::originalAt(int x, int y) const
{
    const int tx = x >> kTileShift;
    const int ty = y >> kTileShift;
    if (m_keepOriginals)
        if (const QRgb *tile = m_originals.find(tx, ty))
            return isPacked(tx, ty) ? tile[offsetInTile(x, y)] | 0xff000000u : tile[offsetInTile(x, y)];
    return *baseRow(x, y);
}

QRgb PaintSurface::currentAt(int x, int y) const
{
    if (const QRgb *tile = m_work.find(x >> kTileShift, y >> kTileShift))
        return tile[offsetInTile(x, y)];
    return *baseRow(x, y);
}

std::vector<Piece> PaintSurface::takeChanges()
{
    std::vector<Piece> pieces;
    pieces.reserve(m_dirty.size());
    const QRect picture(QPoint(0, 0), m_size);
    for (int index : m_dirty) {
        m_dirtyFlags[size_t(index)] = 0;
        const int tx = index % m_work.columns();
        const int ty = index / m_work.columns();
        const QRgb *tile = m_work.find(tx, ty);
        Piece piece;
        piece.rect = TileGrid<QRgb>::tileRect(tx, ty) & picture;
        piece.pixels.resize(size_t(piece.rect.width()) * size_t(piece.rect.height()));
        for (int r = 0; r < piece.rect.height(); ++r)
            std::memcpy(&piece.pixels[size_t(r * piece.rect.width())], tile + r * kTileSize,
                        size_t(piece.rect.width()) * sizeof(QRgb));
        pieces.push_back(std::move(piece));
    }
    m_dirty.clear();
    return pieces;
}

} // namespace tess::paint
