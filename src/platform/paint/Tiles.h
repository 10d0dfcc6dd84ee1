#pragma once

#include <QRect>
#include <QSize>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace tess::paint {

constexpr int kTileShift = 6;
constexpr int kTileSize = 1 << kTileShift; ///< pixels along a tile's side
constexpr int kTileMask = kTileSize - 1;

// Where pixel (x, y) of the picture lies in its tile.
constexpr int offsetInTile(int x, int y)
{
    return (y & kTileMask) * kTileSize + (x & kTileMask);
}

// A picture's area cut into square tiles, each allocated the first time it is
// asked for: a stroke pays only for the tiles it touches. Rows of a tile are
// kTileSize values apart; tiles on the right and bottom edges are full-sized too.
template<typename T>
class TileGrid
{
public:
    TileGrid() = default;
    explicit TileGrid(QSize size) { reset(size); }

    void reset(QSize size)
    {
        m_columns = (size.width() + kTileMask) >> kTileShift;
        m_rows = (size.height() + kTileMask) >> kTileShift;
        m_tiles.clear();
        m_tiles.resize(size_t(m_columns) * size_t(m_rows));
        m_count = 0;
    }
    void clear() { reset(QSize()); }

    int columns() const { return m_columns; }
    int rows() const { return m_rows; }
    size_t allocatedTiles() const { return m_count; }
    size_t allocatedBytes() const { return m_count * sizeof(T) * kTileSize * kTileSize; }

    // The tile holding pixel column tx, row ty of tiles; nullptr until allocated.
    // Tiles numbered row by row, for whoever keeps something per tile.
    size_t tileIndex(int tx, int ty) const { return size_t(ty) * size_t(m_columns) + size_t(tx); }
    T *find(int tx, int ty) const { return m_tiles[tileIndex(tx, ty)].get(); }
    // The tile, allocated (uninitialised) when missing; `fresh` tells which.
    T *obtain(int tx, int ty, bool &fresh)
    {
        std::unique_ptr<T[]> &slot = m_tiles[tileIndex(tx, ty)];
        fresh = !slot;
        if (fresh) {
            slot.reset(new T[size_t(kTileSize) * kTileSize]);
            ++m_count;
        }
        return slot.get();
    }

    static QRect tileRect(int tx, int ty) { return QRect(tx << kTileShift, ty << kTileShift, kTileSize, kTileSize); }

private:
    int m_columns = 0;
    int m_rows = 0;
    size_t m_count = 0;
    std::vector<std::unique_ptr<T[]>> m_tiles;
};

} // namespace tess::paint
