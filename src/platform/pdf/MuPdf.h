#pragma once

// The few MuPDF calls the PDF layer makes, each behind a function that answers
// plainly instead of throwing. MuPDF reports errors with longjmp, which must not
// cross a C++ frame that has objects to destroy: the calls live in MuPdf.cpp,
// among plain C values only.

#include <mupdf/fitz.h>

#include <cstddef>
#include <span>

namespace tess::pdf::mupdf {

// A context of its own for one document object, with a memory budget (an
// allocation beyond it fails like an exhausted heap), locks so that other
// threads can render with clones of it, and its complaints about damaged
// files silenced: the operator cannot act on them.
fz_context *newContext(std::size_t budgetBytes);
void dropContext(fz_context *ctx);

// A PDF document over `size` bytes at `data`, which must outlive it; null when
// it is no PDF or cannot be repaired.
fz_document *openPdf(fz_context *ctx, const unsigned char *data, std::size_t size);
void dropDocument(fz_context *ctx, fz_document *doc);

// Whether the document is locked, and an attempt to unlock it with a user or
// an owner password.
bool needsPassword(fz_context *ctx, fz_document *doc);
bool unlock(fz_context *ctx, fz_document *doc, const char *password);
int pageCount(fz_context *ctx, fz_document *doc);
// Whether the file's cross-reference table had to be rebuilt from its objects.
bool wasRepaired(fz_context *ctx, fz_document *doc);

// Page 1's area as the library lays it out, in points, the page rotation
// applied: false when it cannot be read. The library stretches a page box
// smaller than a point to a whole point.
bool page1Bounds(fz_context *ctx, fz_document *doc, float bounds[4]);
// Page 1's width and height in points as its boxes give them: the crop box
// clipped to the media box (US Letter when there is none), sides swapped by a
// rotation of 90 or 270 degrees.
bool page1Size(fz_context *ctx, fz_document *doc, float size[2]);

// Where a render goes: 24-bit RGB `samples`, rows `stride` bytes apart,
// holding the device pixels from (x, y) on, w x h of them, at `scale` pixels
// per point counted from the top-left corner of the page area `bounds`.
struct Target
{
    const float *bounds;
    float scale;
    int x, y, w, h;
    unsigned char *samples;
    std::ptrdiff_t stride;
};

// Page points to the target's device pixels, and the target's pixels in
// device pixels.
fz_matrix deviceMatrix(const Target &target);
fz_rect deviceArea(const Target &target);

// Renders page 1 into `target`, white first. False when the render failed;
// a damaged content stream still renders what it can. A render that `cookie`
// stopped ends early: the caller, who stopped it, knows.
bool renderPage1(fz_context *ctx, fz_document *doc, const Target &target, fz_cookie *cookie);

// Page 1 read once into a recording that threads can render at the same time,
// each with a clone of `ctx`; null when it cannot be read or was stopped.
fz_display_list *recordPage1(fz_context *ctx, fz_document *doc, fz_cookie *cookie);
void dropList(fz_context *ctx, fz_display_list *list);
// Lets go of the pictures the context's renders decoded and kept for the next
// render, and whatever else its store holds that nothing uses.
void forgetDecoded(fz_context *ctx);
// The device rectangle of the picture of the recording that covers the
// largest part of the target's pixels; false when none covers any. On any
// thread, as renderRecording.
bool largestPicture(fz_context *ctx, fz_display_list *list, const Target &target, float picture[4]);
// As renderPage1, from the recording, on any thread: `ctx` is the context the
// recording was made with, which is cloned for the calling thread. Drawings
// whose reach lies inside `omitted` (device pixels drawn apart) are left out.
bool renderRecording(fz_context *ctx, fz_display_list *list, const Target &target, std::span<const fz_irect> omitted,
                     fz_cookie *cookie);
// Calls `note` with the reach of every drawing of the recording within the
// target's area, the device pixels it may touch (MuPdfOmit.h); false when the
// recording cannot be run. On any thread, as renderRecording.
bool drawingReach(fz_context *ctx, fz_display_list *list, const Target &target, void (*note)(void *user, fz_irect reach),
                  void *user);

// A page that is nothing but one JPEG picture landing pixel for pixel on the
// page image, as a page scanned at its resolution: the draw device paints such
// a picture as a plain copy of its decoded pixels, so that those pixels,
// decoded straight into place (JpegRows.h), are the page as MuPDF draws it.
struct PagePicture
{
    fz_image *image;               ///< kept: it holds the bytes
    const unsigned char *data;     ///< the picture's JPEG bytes
    std::size_t size;
    int colorTransform;            ///< the stream's /ColorTransform, -1 when none
    int x, y;                      ///< the device pixel its top-left pixel lands on
    int w, h;                      ///< its pixels, one device pixel each
};

// Fills `picture` when `list`, run at the target's scale, draws nothing but
// such a picture: opaque, unclipped, in the device's own RGB, not scaled,
// turned or placed between pixels, stored as a baseline JPEG that MuPDF
// decodes unchanged. False otherwise. On the thread the recording was made on.
bool findPagePicture(fz_context *ctx, fz_display_list *list, const Target &target, PagePicture *picture);
void dropPagePicture(fz_context *ctx, PagePicture *picture);

} // namespace tess::pdf::mupdf
