// Finds a page that is one picture drawn pixel for pixel (MuPdf.h). What such
// a picture must be follows from how MuPDF's draw device paints an image: one
// in the device's colour space needs no conversion; one whose matrix, fitted
// to the pixel grid, is its own size at whole pixels is neither scaled nor
// smoothed, and each device pixel takes the picture pixel under its centre.
#include "platform/pdf/MuPdf.h"

#include "platform/pdf/JpegRows.h"

#include <cmath>

namespace tess::pdf::mupdf {

namespace {

// Notes the one picture a page draws; anything else that reaches the pixels
// (a drawing, a clip, a group, a mask, a tile, a change of render flags or of
// the default RGB) spoils it. Invisible text, as a scan's recognised words,
// and layer marks draw nothing and pass.
struct PictureProbe
{
    fz_device super;
    fz_image *image; ///< the picture, the recording's own
    fz_matrix ctm;
    float alpha;
    int spoiled;
};

PictureProbe *probe(fz_device *dev)
{
    return reinterpret_cast<PictureProbe *>(dev);
}

template<typename... Args>
void spoil(fz_context *, fz_device *dev, Args...)
{
    probe(dev)->spoiled = 1;
}

int spoilTile(fz_context *, fz_device *dev, fz_rect, fz_rect, float, float, fz_matrix, int)
{
    probe(dev)->spoiled = 1;
    return 0;
}

void notePicture(fz_context *, fz_device *dev, fz_image *image, fz_matrix ctm, float alpha, fz_color_params)
{
    PictureProbe *self = probe(dev);
    if (self->image)
        self->spoiled = 1;
    self->image = image;
    self->ctm = ctm;
    self->alpha = alpha;
}

void noteDefaults(fz_context *ctx, fz_device *dev, fz_default_colorspaces *spaces)
{
    // An output intent in its place would convert the picture's colours.
    if (fz_default_rgb(ctx, spaces) != fz_device_rgb(ctx))
        probe(dev)->spoiled = 1;
}

fz_device *newPictureProbe(fz_context *ctx)
{
    PictureProbe *self = fz_new_derived_device(ctx, PictureProbe);
    fz_device &dev = self->super;
    dev.fill_path = spoil;
    dev.stroke_path = spoil;
    dev.clip_path = spoil;
    dev.clip_stroke_path = spoil;
    dev.fill_text = spoil;
    dev.stroke_text = spoil;
    dev.clip_text = spoil;
    dev.clip_stroke_text = spoil;
    dev.fill_shade = spoil;
    dev.fill_image = notePicture;
    dev.fill_image_mask = spoil;
    dev.clip_image_mask = spoil;
    dev.pop_clip = spoil;
    dev.begin_mask = spoil;
    dev.end_mask = spoil;
    dev.begin_group = spoil;
    dev.end_group = spoil;
    dev.begin_tile = spoilTile;
    dev.end_tile = spoil;
    dev.render_flags = spoil;
    dev.set_default_colorspaces = noteDefaults;
    self->image = nullptr;
    self->alpha = 0;
    self->spoiled = 0;
    return &dev;
}

// A picture MuPDF decodes as it is stored, into the device's own RGB, with no
// mask, colour key or decode array to apply after.
fz_compressed_buffer *plainJpeg(fz_context *ctx, fz_image *image)
{
    fz_compressed_buffer *compressed = fz_compressed_image_buffer(ctx, image);
    const bool plain = compressed && compressed->params.type == FZ_IMAGE_JPEG && compressed->buffer
        && image->colorspace == fz_device_rgb(ctx) && image->n == 3 && image->bpc == 8 && !image->imagemask
        && !image->use_colorkey && !image->use_decode && !image->invert_cmyk_jpeg && !image->decoded
        && !image->scalable && !image->mask && image->orientation == 0 && image->w > 0 && image->h > 0;
    return plain ? compressed : nullptr;
}

// MuPDF writes the picture's height into a frame header that gives none or
// more than the image's, in the picture's bytes, before it decodes: pictures
// it would so change are left to it. Its own walk over the markers.
bool heightAsStored(const unsigned char *data, std::size_t size, int height)
{
    for (std::size_t at = 2; at + 9 < size && data[at] == 0xff; at += ((data[at + 2] << 8) | data[at + 3]) + 2) {
        const unsigned char marker = data[at + 1];
        if (marker < 0xc0 || (0xc3 < marker && marker < 0xc9) || 0xcb < marker)
            continue;
        const int stored = (data[at + 5] << 8) | data[at + 6];
        if (stored == 0 || stored > height)
            return false;
    }
    return true;
}

// The painter steps through a picture in fixed point with 14 bits of
// fraction, from a start worked out in floats: a step off by its last bit, or
// a start off by float rounding, stays under half a pixel over this many
// pixels from this far off the page's corner, so that every device pixel
// takes exactly the picture pixel it lies on.
constexpr int kLargestSide = 7680;
constexpr float kFarthest = 16384;

// Where the picture's top-left pixel lands, when its matrix as the draw
// device fits it to the grid maps each picture pixel onto one device pixel.
bool landsPixelForPixel(const fz_image *image, fz_matrix ctm, int *x, int *y)
{
    const fz_matrix m = fz_gridfit_matrix(0, ctm);
    if (image->w > kLargestSide || image->h > kLargestSide)
        return false;
    if (m.b != 0 || m.c != 0 || m.a != float(image->w) || m.d != float(image->h))
        return false;
    if (!(std::fabs(m.e) <= kFarthest && std::fabs(m.f) <= kFarthest) || m.e != std::floor(m.e)
        || m.f != std::floor(m.f))
        return false;
    *x = int(m.e);
    *y = int(m.f);
    return true;
}

bool describe(fz_context *ctx, fz_image *image, fz_matrix ctm, float alpha, PagePicture *picture)
{
    fz_compressed_buffer *compressed = plainJpeg(ctx, image);
    int x = 0;
    int y = 0;
    if (alpha != 1.0f || !compressed || !landsPixelForPixel(image, ctm, &x, &y))
        return false;
    const fz_buffer *bytes = compressed->buffer;
    const jpeg::Source source{bytes->data, bytes->len, compressed->params.u.jpeg.color_transform};
    if (!heightAsStored(bytes->data, bytes->len, image->h) || !jpeg::decodesInRows(source, image->w, image->h))
        return false;
    *picture = PagePicture{fz_keep_image(ctx, image), bytes->data, bytes->len, source.colorTransform,
                           x, y, image->w, image->h};
    return true;
}

} // namespace

bool findPagePicture(fz_context *ctx, fz_display_list *list, const Target &target, PagePicture *picture)
{
    fz_device *probing = nullptr;
    fz_image *image = nullptr;
    fz_matrix ctm = fz_identity;
    float alpha = 0;
    fz_var(probing);
    fz_var(image);
    fz_var(ctm);
    fz_var(alpha);
    fz_try(ctx)
    {
        probing = newPictureProbe(ctx);
        fz_run_display_list(ctx, list, probing, deviceMatrix(target), deviceArea(target), nullptr);
        fz_close_device(ctx, probing);
        const PictureProbe *self = probe(probing);
        if (!self->spoiled) {
            image = self->image;
            ctm = self->ctm;
            alpha = self->alpha;
        }
    }
    fz_always(ctx)
        fz_drop_device(ctx, probing);
    fz_catch(ctx)
        image = nullptr;
    // The picture stays the recording's while this looks at it.
    return image && describe(ctx, image, ctm, alpha, picture);
}

void dropPagePicture(fz_context *ctx, PagePicture *picture)
{
    fz_drop_image(ctx, picture->image);
    picture->image = nullptr;
}

} // namespace tess::pdf::mupdf
