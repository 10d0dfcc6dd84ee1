/*
 * Holds a stroke's pixels in tiles: the start picture (m_base) with an ARGB32 copy converted tile
 * by tile on demand, and a work grid whose tiles are copied from the base on first write. Session
 * memory lives beside them: per-pixel strength tiles and, for sessions lasting until a manual
 * reset, tiles of the pixels as first found, packed for opaque tiles. beginStroke must come before
 * any read. workRow records dirty tiles, takeChanges hands them out as pieces and clears the list,
 * result() builds the final picture, and endStroke drops the work and the base but keeps the
 * session tiles.
 */
#include "platform/paint/PaintSurface.h"

#include <algorithm>
#include <cstring>

namespace tess::paint {

void PaintSurface::beginStroke(const StrokeSetup &setup)
{
    // m_size still holds the previous stroke's size here.
    const bool sizeChanged = setup.base.size() != m_size;
    m_base = setup.base;
    m_size = m_base.size();
    if (m_base.format() == QImage::Format_ARGB32) {
        m_baseArgb = m_base;
        m_baseConverted.clear();
    } else {
        // Allocated, not filled: only the tiles the stroke reads are converted.
        m_baseArgb = QImage(m_size, QImage::Format_ARGB32);
        // One flag per tile; the shift rounds the column and row counts up, so partial edge tiles
        // count.
        m_baseConverted.assign(size_t((m_size.width() + kTileMask) >> kTileShift) *
                                   size_t((m_size.height() + kTileMask) >> kTileShift),
                               0);
    }
    const bool session = setup.buildUp != sm_IgnoreSessionMemory;
    const bool keep = setup.buildUp == sm_KeepSessionMemory_UntilManualReset;
    // Session memory survives between strokes only when no new session is flagged, the size and
    // the keep mode are unchanged, and build-up uses memory.
    if (setup.newSession || !session || sizeChanged || keep != m_keepOriginals) {
        // Without kept originals this grid is empty, and originals are then read from the base,
        // which is the stroke's start picture.
        m_originals.reset(keep ? m_size : QSize());
        m_packed.assign(size_t(m_originals.columns()) * size_t(m_originals.rows()), 0);
        m_coverage.reset(session ? m_size : QSize());
    }
    m_session = session;
    m_keepOriginals = keep;
    // The work tiles start empty for every stroke.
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
    m_baseArgb = QImage();
    m_baseConverted.clear();
}

// Converts the tiles of one tile row from firstColumn to lastColumn, each one at most once; bits()
// is fetched only when some tile still needs conversion.
void PaintSurface::convertBase(int firstColumn, int lastColumn, int row) const
{
    const int columns = (m_size.width() + kTileMask) >> kTileShift;
    uchar *bits = nullptr;
    for (int tx = firstColumn; tx <= lastColumn; ++tx) {
        uint8_t &done = m_baseConverted[size_t(row) * size_t(columns) + size_t(tx)];
        if (done)
            continue;
        done = 1;
        if (!bits)
            bits = m_baseArgb.bits();
        const QRect part = TileGrid<QRgb>::tileRect(tx, row) & QRect(QPoint(0, 0), m_size);
        const qsizetype stride = m_baseArgb.bytesPerLine();
        // RGB888 is converted directly, byte by byte; any other format goes through a QImage copy
        // of the tile's rectangle.
        if (m_base.format() == QImage::Format_RGB888) {
            for (int y = part.top(); y <= part.bottom(); ++y) {
                const uchar *from = m_base.constScanLine(y) + 3 * part.left();
                auto *to = reinterpret_cast<QRgb *>(bits + y * stride) + part.left();
                for (int i = 0; i < part.width(); ++i, from += 3)
                    to[i] = qRgb(from[0], from[1], from[2]);
            }
        } else {
            const QImage converted = m_base.copy(part).convertToFormat(QImage::Format_ARGB32);
            for (int y = 0; y < part.height(); ++y)
                std::memcpy(reinterpret_cast<QRgb *>(bits + (part.top() + y) * stride) + part.left(),
                            converted.constScanLine(y), size_t(part.width()) * sizeof(QRgb));
        }
    }
}

void PaintSurface::copyFromBase(QRgb *tile, int tx, int ty) const
{
    // Edge tiles are clipped to the picture, so only the part of the tile inside it is copied.
    const QRect part = TileGrid<QRgb>::tileRect(tx, ty) & QRect(QPoint(0, 0), m_size);
    for (int y = part.top(); y <= part.bottom(); ++y)
        std::memcpy(tile + offsetInTile(part.left(), y), baseSpan(part.left(), y, part.width()),
                    size_t(part.width()) * sizeof(QRgb));
}

QRgb *PaintSurface::workRow(int x, int y)
{
    const int tx = x >> kTileShift;
    const int ty = y >> kTileShift;
    bool fresh = false;
    QRgb *tile = m_work.obtain(tx, ty, fresh);
    // A new work tile is filled from the base so that its unpainted pixels keep the picture.
    if (fresh)
        copyFromBase(tile, tx, ty);
    const size_t index = m_work.tileIndex(tx, ty);
    // The flag keeps each tile listed in m_dirty only once until takeChanges clears it.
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
        // A packed tile carries strengths in its own alpha bytes, so the run gets only the packed
        // pointer and no coverage.
        if (isPacked(tx, ty)) {
            run.packed = tile + offsetInTile(x, y);
            return;
        }
        run.original = tile + offsetInTile(x, y);
    } else {
        // A run ends at its tile's border.
        run.original = baseSpan(x, y, 1);
    }
    bool fresh = false;
    uint8_t *coverage = m_coverage.obtain(tx, ty, fresh);
    // A new coverage tile starts at 0, so any strength above 0 takes its pixel.
    if (fresh)
        std::memset(coverage, 0, size_t(kTileSize) * kTileSize);
    run.coverage = coverage + offsetInTile(x, y);
}

void PaintSurface::keepOriginal(int x, int y)
{
    // Only sessions lasting until a manual reset keep original tiles; obtaining one copies it from
    // the base.
    if (m_keepOriginals)
        originalTile(x, y);
}

QRgb *PaintSurface::originalTile(int x, int y)
{
    const int tx = x >> kTileShift;
    const int ty = y >> kTileShift;
    bool fresh = false;
    QRgb *tile = m_originals.obtain(tx, ty, fresh);
    // A tile already kept is returned unchanged, so later strokes of the session never overwrite
    // its originals.
    if (!fresh)
        return tile;
    copyFromBase(tile, tx, ty);
    // A tile whose strengths are already kept apart stays so.
    if (m_coverage.find(tx, ty))
        return tile;
    const QRect part = TileGrid<QRgb>::tileRect(tx, ty) & QRect(QPoint(0, 0), m_size);
    // The AND of every pixel has alpha 255 only if every alpha is 255; a single pixel at alpha
    // 0xfe keeps the tile unpacked.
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
    // From here on, readers of this tile restore alpha 255 and read the alpha bytes as strengths.
    m_packed[m_originals.tileIndex(tx, ty)] = 1;
    return tile;
}

const QRgb *PaintSurface::originalSpan(int x, int y, int n) const
{
    if (!m_keepOriginals)
        return baseSpan(x, y, n);
    const int tx = x >> kTileShift;
    const int ty = y >> kTileShift;
    // A span that crosses a tile border cannot be given as one pointer.
    if (tx != ((x + n - 1) >> kTileShift))
        return nullptr;
    if (const QRgb *tile = m_originals.find(tx, ty))
        return isPacked(tx, ty) ? nullptr : tile + offsetInTile(x, y);
    return baseSpan(x, y, n);
}

QRgb PaintSurface::originalAt(int x, int y) const
{
    const int tx = x >> kTileShift;
    const int ty = y >> kTileShift;
    if (m_keepOriginals)
        if (const QRgb *tile = m_originals.find(tx, ty))
            return isPacked(tx, ty) ? tile[offsetInTile(x, y)] | 0xff000000u : tile[offsetInTile(x, y)];
    return *baseSpan(x, y, 1);
}

QRgb PaintSurface::currentAt(int x, int y) const
{
    // A pixel on an unpainted tile is still the base's.
    if (const QRgb *tile = m_work.find(x >> kTileShift, y >> kTileShift))
        return tile[offsetInTile(x, y)];
    return *baseSpan(x, y, 1);
}

QImage PaintSurface::convertAll()
{
    // Converts the whole base at once, makes it the base and drops the per-tile flags, so later
    // reads need no conversion.
    if (!m_baseConverted.empty()) {
        m_baseArgb = m_base.convertToFormat(QImage::Format_ARGB32);
        m_base = m_baseArgb;
        m_baseConverted.clear();
    }
    return m_baseArgb;
}

QImage PaintSurface::result() const
{
    // With nothing painted and an ARGB32 base, the base is returned as it is.
    if (m_work.allocatedTiles() == 0 && m_baseConverted.empty())
        return m_base;
    // A converted base is converted again as a whole, and then every work tile is pasted over it.
    QImage out = m_baseConverted.empty() ? m_base.copy() : m_base.convertToFormat(QImage::Format_ARGB32);
    uchar *const bits = out.bits();
    const qsizetype stride = out.bytesPerLine();
    const QRect picture(QPoint(0, 0), m_size);
    for (int ty = 0; ty < m_work.rows(); ++ty)
        for (int tx = 0; tx < m_work.columns(); ++tx) {
            const QRgb *tile = m_work.find(tx, ty);
            if (!tile)
                continue;
            const QRect part = TileGrid<QRgb>::tileRect(tx, ty) & picture;
            for (int y = part.top(); y <= part.bottom(); ++y)
                std::memcpy(reinterpret_cast<QRgb *>(bits + y * stride) + part.left(),
                            tile + offsetInTile(part.left(), y), size_t(part.width()) * sizeof(QRgb));
        }
    return out;
}

std::vector<Piece> PaintSurface::takeChanges()
{
    std::vector<Piece> pieces;
    pieces.reserve(m_dirty.size());
    const QRect picture(QPoint(0, 0), m_size);
    for (int index : m_dirty) {
        m_dirtyFlags[size_t(index)] = 0;
        // Dirty indices are row-major over the work grid.
        const int tx = index % m_work.columns();
        const int ty = index / m_work.columns();
        const QRgb *tile = m_work.find(tx, ty);
        Piece piece;
        piece.rect = TileGrid<QRgb>::tileRect(tx, ty) & picture;
        piece.pixels.resize(size_t(piece.rect.width()) * size_t(piece.rect.height()));
        // Tile rows lie kTileSize pixels apart, and the piece starts at the tile's top-left
        // corner, so row r starts at tile + r * kTileSize.
        for (int r = 0; r < piece.rect.height(); ++r)
            std::memcpy(&piece.pixels[size_t(r * piece.rect.width())], tile + r * kTileSize,
                        size_t(piece.rect.width()) * sizeof(QRgb));
        pieces.push_back(std::move(piece));
    }
    m_dirty.clear();
    return pieces;
}

} // namespace tess::paint
