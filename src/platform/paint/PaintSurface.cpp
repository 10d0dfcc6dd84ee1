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

uint8_t *PaintSurface::coverageRow(int x, int y)
{
    bool fresh = false;
    uint8_t *tile = m_coverage.obtain(x >> kTileShift, y >> kTileShift, fresh);
    if (fresh)
        std::memset(tile, 0, size_t(kTileSize) * kTileSize);
    return tile + offsetInTile(x, y);
}

const QRgb *PaintSurface::originalRow(int x, int y)
{
    if (!m_keepOriginals)
        return baseRow(x, y);
    const int tx = x >> kTileShift;
    const int ty = y >> kTileShift;
    bool fresh = false;
    QRgb *tile = m_originals.obtain(tx, ty, fresh);
    if (fresh)
        copyFromBase(tile, tx, ty);
    return tile + offsetInTile(x, y);
}

const QRgb *PaintSurface::originalSpan(int x, int y, int n) const
{
    if (!m_keepOriginals)
        return baseRow(x, y);
    if ((x >> kTileShift) != ((x + n - 1) >> kTileShift))
        return nullptr;
    if (const QRgb *tile = m_originals.find(x >> kTileShift, y >> kTileShift))
        return tile + offsetInTile(x, y);
    return baseRow(x, y);
}

QRgb PaintSurface::originalAt(int x, int y) const
{
    if (m_keepOriginals)
        if (const QRgb *tile = m_originals.find(x >> kTileShift, y >> kTileShift))
            return tile[offsetInTile(x, y)];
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
