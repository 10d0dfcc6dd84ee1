#pragma once

#include "platform/paint/PaintParams.h"

#include <QRgb>

#include <cstdint>

// The pixel arithmetic of a stroke, on straight (non-premultiplied) 32-bit
// ARGB pixels, one run of pixels at a time.
//
// A painted pixel moves toward the paint by its strength a (0..255): colour as
// premultiplied values and alpha both go the straight way from the picture's
// pixel to the paint's, the paint's colour first blended with the picture by
// the blend mode (W3C: (1 - alpha_b) s + alpha_b B(b, s), so a transparent
// picture takes the paint as it is). For opaque paint that is exactly W3C
// source-over with alpha a; a clone source's own transparency is copied as a
// pixel's would be. With alpha editing off the alpha stays and the colour moves
// by a times the paint's alpha. Every division by 255 rounds to nearest.
namespace tess::paint::compose {

inline uint32_t div255(uint32_t v)
{
    v += 128;
    return (v + (v >> 8)) >> 8;
}

// One run of pixels of a dab, all in the same row.
struct Run
{
    int n = 0;
    const uint8_t *alpha = nullptr; ///< the dab's strength per pixel
    // Session memory: each pixel's highest strength so far in the session.
    // nullptr when paint builds up (no session).
    uint8_t *coverage = nullptr;
    // The pixels as the session first found them, read instead of `out` while
    // there is a session.
    const QRgb *original = nullptr;
    // Instead of both above, for a session spanning strokes over a tile the
    // session found wholly opaque: each pixel as first found, its alpha (255 by
    // then) replaced by its highest strength so far. One word a pixel instead
    // of five bytes keeps such a session to one copy of the tiles it touched.
    QRgb *packed = nullptr;
    QRgb *out = nullptr;
    const QRgb *paint = nullptr; ///< the paint per pixel; nullptr: `colour` for all
    QRgb colour = 0;
};

// Where a run's pixels keep the session's memory, if anywhere.
enum class Memory { None, Split, Packed };

inline Memory memoryOf(const Run &run)
{
    return run.packed ? Memory::Packed : run.coverage ? Memory::Split : Memory::None;
}

// Whether pixel i of the run takes strength a: within a session only a strength
// above the highest so far does, and is then remembered. `from` is the pixel the
// paint moves away from: as the session first found it, else as it is.
template<Memory M>
inline bool takePixel(const Run &run, int i, uint32_t a, QRgb &from)
{
    if constexpr (M == Memory::None) {
        from = run.out[i];
    } else if constexpr (M == Memory::Split) {
        if (a <= run.coverage[i])
            return false;
        run.coverage[i] = uint8_t(a);
        from = run.original[i];
    } else {
        const QRgb word = run.packed[i];
        if (a <= word >> 24)
            return false;
        run.packed[i] = (word & 0x00ffffffu) | (a << 24);
        from = word | 0xff000000u;
    }
    return true;
}

inline bool takePixel(const Run &run, int i, uint32_t a, QRgb &from)
{
    switch (memoryOf(run)) {
    case Memory::None: return takePixel<Memory::None>(run, i, a, from);
    case Memory::Split: return takePixel<Memory::Split>(run, i, a, from);
    case Memory::Packed: return takePixel<Memory::Packed>(run, i, a, from);
    }
    return false;
}

// Paint modes that lay paint on: colour, texture, clone, history.
void paintRun(Blend blend, bool alphaEdit, const Run &run);
// Erase (alpha times 1 - a) or restore (alpha toward 255 by a); colours stay.
void alphaRun(bool restore, const Run &run);
// A pixel moved toward `target` by strength a, straight RGBA (retouch, warp).
QRgb lerpPixel(QRgb from, QRgb target, uint32_t a);

} // namespace tess::paint::compose
