#pragma once

// Rows of a JPEG picture decoded straight into place, the samples exactly
// those MuPDF's own DCT filter gives: the same library (the system's
// libjpeg-turbo, which MuPDF is linked with) set up the same way. Unlike that
// filter, rows above the wanted ones are only read past, not decoded, and no
// picture of the whole is made. Plain C values only: the library reports
// errors with longjmp.

#include <cstddef>

namespace tess::pdf {
class RenderStop;
}

namespace tess::pdf::jpeg {

// A picture's JPEG bytes and its stream's /ColorTransform (-1 when the stream
// gives none), which decides, as in MuPDF, whether three components are
// YCbCr or RGB.
struct Source
{
    const unsigned char *data;
    std::size_t size;
    int colorTransform;
};

// Whether `source` is a picture of `width` x `height` pixels that decodes to
// RGB in a single scan, so that rows decode apart while reading only the ones
// above (a progressive picture holds every coefficient of the whole at once,
// for each decode). False when its header cannot be read.
bool decodesInRows(const Source &source, int width, int height);

// Where decoded pixels go: the picture's rows from `top` on, `rows` of them,
// and of each row the pixels from `left` on, `width` of them, land in 24-bit
// rows `stride` bytes apart from `pixels` on.
struct Rows
{
    int top;
    int rows;
    int left;
    int width;
    unsigned char *pixels;
    std::ptrdiff_t stride;
};

// Decodes `rows` of a picture that decodesInRows() accepted. False when the
// library fails on its data (what was written by then is left), or `stop`
// stopped it, which is looked at between rows.
bool decodeRows(const Source &source, const Rows &rows, const RenderStop *stop);

} // namespace tess::pdf::jpeg
