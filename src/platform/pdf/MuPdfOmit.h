#pragma once

// Devices that know which pixels each drawing of a page may touch: one between
// a display list and the device it draws on that leaves out the drawings of
// parts of the page drawn apart, and one that reports where the drawings reach,
// so that the page can be cut into parts that no drawing crosses. Plain C
// values only, as in MuPdf.h: the library's errors jump through these calls.
//
// A drawing's reach is the whole device pixels it may touch, as far as the
// clips it is under let it, with the pixels beyond its edges that antialiasing,
// hinting and the rasterizer's snapping may still colour. A drawing drawn alone
// inside an area that holds its reach comes out there as on the whole page.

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

// Calls `note` with the reach of every drawing it is run with, and with the
// area of every group and mask they are composed in (composing touches all of
// it); anything a tile repeats reaches everywhere (fz_infinite_irect). `note`
// must not throw: the library calls it.
fz_device *newReachProbe(fz_context *ctx, void (*note)(void *user, fz_irect reach), void *user);

} // namespace tess::pdf::mupdf
