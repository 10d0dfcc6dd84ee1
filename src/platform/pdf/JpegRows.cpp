#include "platform/pdf/JpegRows.h"

#include "platform/pdf/PdfDocument.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

#ifndef LIBJPEG_TURBO_VERSION_NUMBER
#error "Rows are read past with libjpeg-turbo's jpeg_skip_scanlines"
#endif

namespace tess::pdf::jpeg {

namespace {

// Everything a decode holds, none of it with a destructor: the library's
// errors jump back over the frames in between.
struct Decoder
{
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    std::jmp_buf failed;
};

[[noreturn]] void fail(j_common_ptr info)
{
    std::longjmp(static_cast<Decoder *>(info->client_data)->failed, 1);
}

// Warnings about damaged data change nothing decoded; nobody reads them.
void quiet(j_common_ptr)
{
}

bool isStrayWhitespace(unsigned char c)
{
    return c == '\n' || c == '\r' || c == ' ';
}

// Prepares `d` for jpeg_create_decompress: its errors jump to d.failed.
void prepare(Decoder &d)
{
    d.info.err = jpeg_std_error(&d.errors);
    d.errors.error_exit = fail;
    d.errors.output_message = quiet;
    d.info.client_data = &d;
}

// Reads the header of `source` and sets the decode up as MuPDF's DCT filter
// does, with no scaling. Called between setjmp and the end of the decode.
void readHeader(Decoder &d, const Source &source)
{
    // MuPDF passes over stray whitespace in front of the picture.
    std::size_t start = 0;
    while (start < source.size && isStrayWhitespace(source.data[start]))
        ++start;
    jpeg_mem_src(&d.info, source.data + start, static_cast<unsigned long>(source.size - start));
    jpeg_read_header(&d.info, TRUE);

    int transform = source.colorTransform;
    if (transform == -1)
        transform = d.info.num_components == 3 ? 1 : 0;
    if (d.info.saw_Adobe_marker)
        transform = d.info.Adobe_transform;
    if (d.info.num_components == 3)
        d.info.jpeg_color_space = transform ? JCS_YCbCr : JCS_RGB;
    else if (d.info.num_components == 4)
        d.info.jpeg_color_space = transform ? JCS_YCCK : JCS_CMYK;
    d.info.scale_num = 8;
    d.info.scale_denom = 8;
}

// Rows read past at a time, between looks at the stop: a whole number of
// the tallest iMCU rows (32), so that each stretch after the first starts on
// one; it takes about a millisecond.
constexpr JDIMENSION kRowsPastAtOnce = 128;

bool stopped(const RenderStop *stop)
{
    return stop && stop->stopped();
}

// Reads past the first `rows` rows; false when stopped first.
bool readPast(jpeg_decompress_struct &info, JDIMENSION rows, const RenderStop *stop)
{
    while (rows > 0) {
        const JDIMENSION stretch = std::min(rows, kRowsPastAtOnce);
        if (stopped(stop) || jpeg_skip_scanlines(&info, stretch) != stretch)
            return false;
        rows -= stretch;
    }
    return true;
}

bool isRgb(const jpeg_decompress_struct &info, int width, int height)
{
    return info.out_color_space == JCS_RGB && info.output_components == 3 && info.data_precision == 8
        && info.output_width == JDIMENSION(width) && info.output_height == JDIMENSION(height);
}

// `work` on a decoder of `source` whose header has been read; false when it
// says so or the library fails on the data. The work's frame holds nothing
// with a destructor, so that the library's jump may leave it.
template<typename Work>
bool guarded(const Source &source, Work work)
{
    Decoder d;
    prepare(d);
    if (setjmp(d.failed)) {
        jpeg_destroy_decompress(&d.info);
        return false;
    }
    jpeg_create_decompress(&d.info);
    readHeader(d, source);
    const bool done = work(d.info);
    jpeg_destroy_decompress(&d.info);
    return done;
}

} // namespace

bool decodesInRows(const Source &source, int width, int height)
{
    if (!source.data || source.size == 0 || width <= 0 || height <= 0)
        return false;
    return guarded(source, [width, height](jpeg_decompress_struct &info) {
        jpeg_calc_output_dimensions(&info);
        return !jpeg_has_multiple_scans(&info) && isRgb(info, width, height);
    });
}

bool decodeRows(const Source &source, const Rows &rows, const RenderStop *stop)
{
    if (rows.top < 0 || rows.rows <= 0 || rows.left < 0 || rows.width <= 0)
        return false;
    return guarded(source, [&rows, stop](jpeg_decompress_struct &info) {
        jpeg_start_decompress(&info);
        const JDIMENSION width = info.output_width;
        const bool fits = info.out_color_space == JCS_RGB && info.output_components == 3
            && JDIMENSION(rows.left) + JDIMENSION(rows.width) <= width
            && JDIMENSION(rows.top) + JDIMENSION(rows.rows) <= info.output_height;
        if (!fits || !readPast(info, JDIMENSION(rows.top), stop))
            return false;
        // Freed with the decoder, also when an error jumps out.
        JSAMPARRAY line = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE, width * 3, 1);
        const std::size_t offset = std::size_t(rows.left) * 3;
        const std::size_t bytes = std::size_t(rows.width) * 3;
        for (int row = 0; row < rows.rows; ++row) {
            if (stopped(stop) || jpeg_read_scanlines(&info, line, 1) != 1)
                return false;
            std::memcpy(rows.pixels + std::ptrdiff_t(row) * rows.stride, line[0] + offset, bytes);
        }
        return true;
    });
}

} // namespace tess::pdf::jpeg
