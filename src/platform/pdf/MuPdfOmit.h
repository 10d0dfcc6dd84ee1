#pragma once

// A device between a display list and the device it draws on that leaves out
// the drawings of parts of the page drawn apart. Plain C values only, as in
// MuPdf.h: the library's errors jump through these calls.
//
// A drawing's reach is the whole device pixels it may touch, as far as the
// clips it is under let it, with the pixels beyond its edges that antialiasing,
// hinting and the rasterizer's snapping may still colour.

#include <mupdf/fitz.h>

#include <span>

namespace tess::pdf::mupdf {

// Passes everything on to `target` but the drawings (fills, strokes, text,
// shadings, pictures) whose reach lies inside one of `omitted`, in device
// pixels: those pixels are drawn apart and laid over what `target` draws, so
// drawing them here too would be the same work twice. Every pixel outside the
// rectangles comes out as without this device. Clips, groups, masks and tiles
// always pass, and whatever a tile repeats is never left out. Closing it
// closes `target`; it is dropped before `target`, which it does not own.
fz_device *newOmittingDevice(fz_context *ctx, fz_device *target, std::span<const fz_irect> omitted);

} // namespace tess::pdf::mupdf
