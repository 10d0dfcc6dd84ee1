#pragma once

#include "platform/paint/Compose.h"
#include "platform/paint/StrokeSetup.h"
#include "platform/paint/Tiles.h"

#include <QImage>
#include <QRect>

#include <cstdint>
#include <vector>

namespace tess::paint {

// A rectangle of stroke pixels handed from the worker to the window thread.
struct Piece
{
    QRect rect;
    std::vector<QRgb> pixels; ///< rect.width() per row
};

// The pixels the worker paints on (worker thread only):
// - the stroke's working tiles, each copied from the stroke's start picture
//   when the stroke first touches it (the start picture is read as ARGB32,
//   converted tile by tile when the layer holds 24-bit colour);
// - the paint session's memory, kept across strokes while the session lasts:
//   each pixel's highest strength so far, and, when a session spans strokes,
//   each tile as the session first found it. Within one stroke the start
//   picture itself is that, so a session of one stroke copies nothing. A tile
//   kept across strokes that the session found wholly opaque holds each
//   pixel's strength in its alpha byte (compose::Run::packed).
// All tiles are allocated when first touched.
class PaintSurface
{
public:
    // A stroke on `setup.base`; the session's memory goes when it starts a new one.
    void beginStroke(const StrokeSetup &setup);
    // Frees the working tiles (the result has been handed over).
    void endStroke();
    bool hasSession() const { return m_session; }

    // Pixel (x, y) onward within its tile, for writing; marks the tile changed.
    QRgb *workRow(int x, int y);
    // Points `run` at the session's memory of (x, y) onward within its tile.
    void attachSession(int x, int y, compose::Run &run);
    // Makes a session spanning strokes keep the tile of (x, y) as it is now,
    // for modes that read the first-found picture without a strength.
    void keepOriginal(int x, int y);
    // `n` pixels from (x, y) on as the session first found them, in one piece
    // when they lie so; nullptr when they are spread over several tiles or
    // their tile holds strengths in place of alpha.
    const QRgb *originalSpan(int x, int y, int n) const;
    // One pixel as the session first found it (the stroke's start picture
    // without a session), and as it is now.
    QRgb originalAt(int x, int y) const;
    QRgb currentAt(int x, int y) const;

    bool hasChanges() const { return !m_dirty.empty(); }
    // Copies of the tiles changed since the last call.
    std::vector<Piece> takeChanges();
    // The whole start picture as ARGB32, converted now if it is not so yet.
    QImage convertAll();
    // The stroke's picture, ARGB32: the start picture with every tile the
    // stroke changed; the start picture itself, shared, when it is ARGB32 and
    // the stroke changed none.
    QImage result() const;

    // Bytes the session's memory holds now.
    size_t sessionBytes() const { return m_originals.allocatedBytes() + m_coverage.allocatedBytes(); }
    size_t workBytes() const { return m_work.allocatedBytes(); }

private:
    // `n` pixels of the start picture from (x, y) on, in one row, as ARGB32.
    const QRgb *baseSpan(int x, int y, int n) const
    {
        if (!m_baseConverted.empty())
            convertBase(x >> kTileShift, (x + n - 1) >> kTileShift, y >> kTileShift);
        return reinterpret_cast<const QRgb *>(m_baseArgb.constScanLine(y)) + x;
    }
    // A start picture of another format than ARGB32 is converted a tile at a
    // time, as the stroke first reads it: a stroke start converts nothing.
    void convertBase(int firstColumn, int lastColumn, int row) const;
    void copyFromBase(QRgb *tile, int tx, int ty) const;
    // The session's tile of (x, y) as first found, kept from now on.
    QRgb *originalTile(int x, int y);
    bool isPacked(int tx, int ty) const { return !m_packed.empty() && m_packed[m_originals.tileIndex(tx, ty)]; }

    QImage m_base;                                 ///< the start picture, in the layer's format
    mutable QImage m_baseArgb;                     ///< it as ARGB32 (shared with it when it is so)
    mutable std::vector<uint8_t> m_baseConverted; ///< per tile of m_baseArgb; empty when it is m_base
    QSize m_size;
    bool m_session = false;
    bool m_keepOriginals = false; ///< the session spans strokes
    TileGrid<QRgb> m_work;
    TileGrid<QRgb> m_originals;
    TileGrid<uint8_t> m_coverage;
    std::vector<uint8_t> m_packed; ///< per tile of m_originals: strengths in the alpha bytes
    std::vector<uint8_t> m_dirtyFlags;
    std::vector<int> m_dirty;
};

} // namespace tess::paint
