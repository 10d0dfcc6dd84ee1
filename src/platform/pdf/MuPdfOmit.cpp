/*
 * Two MuPDF devices built on one measure of a drawing's reach. The omitting device sits in front
 * of a target device and passes each call on to it. It drops only fills, strokes, text, shadings
 * and pictures whose reach fits inside one of its own copied rectangles. The reach probe passes
 * nothing on and hands the reach of each drawing, group and mask to a callback. Reach is the
 * library's bounds of the drawing widened by kReach, cut to the current scissor widened by
 * kClipReach, and infinite anywhere under a tile, all read from the device's container stack.
 */
#include "platform/pdf/MuPdfOmit.h"

#include <cstring>

namespace tess::pdf::mupdf {

namespace {

// Device pixels around a drawing's bounds that it may still touch: hinted
// glyphs, hairlines drawn a pixel wide and pictures fitted to the pixel grid
// reach past the bounds the library works out.
constexpr float kReach = 2.0f;
// And around a clip's bounds: the rasterizer snaps a clip's edge to its
// subsamples, which can put a sliver of coverage into the pixel beyond.
constexpr float kClipReach = 1.0f;

// Scans the whole stack, not just its top: a drawing is repeated by a tile even when clips or
// groups are pushed inside that tile.
bool inTile(const fz_device *dev)
{
    for (int i = 0; i < dev->container_len; ++i) {
        if (dev->container[i].type == fz_device_container_stack_is_tile)
            return true;
    }
    return false;
}

// The whole device pixels a drawing within `bounds` may touch, as far as the
// clips it is under let it (the device's own container stack knows them).
// What a tile repeats may touch anything.
fz_irect reach(fz_context *ctx, fz_device *dev, fz_rect bounds)
{
    // A tile draws its content once per repetition, at offsets the bounds do not show, so no
    // finite rectangle holds it. The infinite answer keeps leftOut from omitting it and tells the
    // probe's caller that it reaches everywhere.
    if (inTile(dev))
        return fz_infinite_irect;
    const fz_rect clip = fz_device_current_scissor(ctx, dev);
    // Example: bounds (10.3, 20, 50, 30.6) widen to (8.3, 18, 52, 32.6). A scissor of (0, 0, 40,
    // 40) widens to (-1, -1, 41, 41) and cuts them to (8.3, 18, 41, 32.6), which rounds outwards
    // to (8, 18, 41, 33).
    bounds = fz_expand_rect(bounds, kReach);
    if (!fz_is_infinite_rect(clip))
        bounds = fz_intersect_rect(bounds, fz_expand_rect(clip, kClipReach));
    // Infinite bounds, such as an unbounded shading, come back as fz_infinite_irect itself, so
    // callers can test them with fz_is_infinite_irect.
    return fz_is_infinite_rect(bounds) ? fz_infinite_irect : fz_round_rect(bounds);
}

// super must stay the first member: the library hands the device around as a pointer to super, and
// omitting() casts that pointer back to the whole struct. target is not owned. omitted holds count
// rectangles that this device owns.
struct Omitting
{
    fz_device super;
    fz_device *target;
    int count;
    fz_irect *omitted;
};

Omitting *omitting(fz_device *dev)
{
    return reinterpret_cast<Omitting *>(dev);
}

fz_device *target(fz_device *dev)
{
    return omitting(dev)->target;
}

// Edges count as inside: a reach that ends exactly on an omitted rectangle's edge is still
// contained.
bool contains(const fz_irect &outer, const fz_irect &inner)
{
    return outer.x0 <= inner.x0 && outer.y0 <= inner.y0 && inner.x1 <= outer.x1 && inner.y1 <= outer.y1;
}

// Whether a drawing within `bounds` changes no pixel outside the omitted
// rectangles.
bool leftOut(fz_context *ctx, fz_device *dev, fz_rect bounds)
{
    // An empty reach is passed on, not omitted. An infinite reach fits no rectangle, so it is
    // always drawn.
    const fz_irect pixels = reach(ctx, dev, bounds);
    if (fz_is_empty_irect(pixels) || fz_is_infinite_irect(pixels))
        return false;
    const Omitting *self = omitting(dev);
    // Each rectangle is tried alone: a reach that straddles two adjacent omitted rectangles, and
    // lies inside neither, is drawn.
    for (int i = 0; i < self->count; ++i) {
        if (contains(self->omitted[i], pixels))
            return true;
    }
    return false;
}

// A picture is painted over the unit square mapped through its matrix, so this is its area on the
// device whatever its size in pixels.
fz_rect pictureBounds(fz_matrix ctm)
{
    return fz_transform_rect(fz_unit_rect, ctm);
}

void fillPath(fz_context *ctx, fz_device *dev, const fz_path *path, int evenOdd, fz_matrix ctm, fz_colorspace *cs,
              const float *color, float alpha, fz_color_params params)
{
    // Bounds without a stroke state cover the filled area only.
    if (!leftOut(ctx, dev, fz_bound_path(ctx, path, nullptr, ctm)))
        fz_fill_path(ctx, target(dev), path, evenOdd, ctm, cs, color, alpha, params);
}

void strokePath(fz_context *ctx, fz_device *dev, const fz_path *path, const fz_stroke_state *stroke, fz_matrix ctm,
                fz_colorspace *cs, const float *color, float alpha, fz_color_params params)
{
    // With the stroke state, the bounds grow by the line width, joins and caps.
    if (!leftOut(ctx, dev, fz_bound_path(ctx, path, stroke, ctm)))
        fz_stroke_path(ctx, target(dev), path, stroke, ctm, cs, color, alpha, params);
}

void fillText(fz_context *ctx, fz_device *dev, const fz_text *text, fz_matrix ctm, fz_colorspace *cs,
              const float *color, float alpha, fz_color_params params)
{
    if (!leftOut(ctx, dev, fz_bound_text(ctx, text, nullptr, ctm)))
        fz_fill_text(ctx, target(dev), text, ctm, cs, color, alpha, params);
}

void strokeText(fz_context *ctx, fz_device *dev, const fz_text *text, const fz_stroke_state *stroke, fz_matrix ctm,
                fz_colorspace *cs, const float *color, float alpha, fz_color_params params)
{
    if (!leftOut(ctx, dev, fz_bound_text(ctx, text, stroke, ctm)))
        fz_stroke_text(ctx, target(dev), text, stroke, ctm, cs, color, alpha, params);
}

void fillShade(fz_context *ctx, fz_device *dev, fz_shade *shade, fz_matrix ctm, float alpha, fz_color_params params)
{
    if (!leftOut(ctx, dev, fz_bound_shade(ctx, shade, ctm)))
        fz_fill_shade(ctx, target(dev), shade, ctm, alpha, params);
}

void fillImage(fz_context *ctx, fz_device *dev, fz_image *image, fz_matrix ctm, float alpha, fz_color_params params)
{
    if (!leftOut(ctx, dev, pictureBounds(ctm)))
        fz_fill_image(ctx, target(dev), image, ctm, alpha, params);
}

void fillImageMask(fz_context *ctx, fz_device *dev, fz_image *image, fz_matrix ctm, fz_colorspace *cs,
                   const float *color, float alpha, fz_color_params params)
{
    if (!leftOut(ctx, dev, pictureBounds(ctm)))
        fz_fill_image_mask(ctx, target(dev), image, ctm, cs, color, alpha, params);
}

// Clips always pass, so that the target's clip stack matches what later drawings that are not
// omitted are drawn under.
void clipPath(fz_context *ctx, fz_device *dev, const fz_path *path, int evenOdd, fz_matrix ctm, fz_rect scissor)
{
    fz_clip_path(ctx, target(dev), path, evenOdd, ctm, scissor);
}

void clipStrokePath(fz_context *ctx, fz_device *dev, const fz_path *path, const fz_stroke_state *stroke, fz_matrix ctm,
                    fz_rect scissor)
{
    fz_clip_stroke_path(ctx, target(dev), path, stroke, ctm, scissor);
}

void clipText(fz_context *ctx, fz_device *dev, const fz_text *text, fz_matrix ctm, fz_rect scissor)
{
    fz_clip_text(ctx, target(dev), text, ctm, scissor);
}

void clipStrokeText(fz_context *ctx, fz_device *dev, const fz_text *text, const fz_stroke_state *stroke, fz_matrix ctm,
                    fz_rect scissor)
{
    fz_clip_stroke_text(ctx, target(dev), text, stroke, ctm, scissor);
}

void ignoreText(fz_context *ctx, fz_device *dev, const fz_text *text, fz_matrix ctm)
{
    fz_ignore_text(ctx, target(dev), text, ctm);
}

void clipImageMask(fz_context *ctx, fz_device *dev, fz_image *image, fz_matrix ctm, fz_rect scissor)
{
    fz_clip_image_mask(ctx, target(dev), image, ctm, scissor);
}

// Every push reached the target, so every pop must reach it too, or the target's stack falls out
// of balance.
void popClip(fz_context *ctx, fz_device *dev)
{
    fz_pop_clip(ctx, target(dev));
}

void beginMask(fz_context *ctx, fz_device *dev, fz_rect area, int luminosity, fz_colorspace *cs, const float *bc,
               fz_color_params params)
{
    fz_begin_mask(ctx, target(dev), area, luminosity, cs, bc, params);
}

void endMask(fz_context *ctx, fz_device *dev)
{
    fz_end_mask(ctx, target(dev));
}

void beginGroup(fz_context *ctx, fz_device *dev, fz_rect area, fz_colorspace *cs, int isolated, int knockout,
                int blendmode, float alpha)
{
    fz_begin_group(ctx, target(dev), area, cs, isolated, knockout, blendmode, alpha);
}

void endGroup(fz_context *ctx, fz_device *dev)
{
    fz_end_group(ctx, target(dev));
}

// The target's answer goes back to the list runner, which then runs or skips the tile's content as
// the target asks.
int beginTile(fz_context *ctx, fz_device *dev, fz_rect area, fz_rect view, float xstep, float ystep, fz_matrix ctm,
              int id)
{
    return fz_begin_tile_id(ctx, target(dev), area, view, xstep, ystep, ctm, id);
}

void endTile(fz_context *ctx, fz_device *dev)
{
    fz_end_tile(ctx, target(dev));
}

void renderFlags(fz_context *ctx, fz_device *dev, int set, int clear)
{
    fz_render_flags(ctx, target(dev), set, clear);
}

void setDefaultColorspaces(fz_context *ctx, fz_device *dev, fz_default_colorspaces *spaces)
{
    fz_set_default_colorspaces(ctx, target(dev), spaces);
}

void beginLayer(fz_context *ctx, fz_device *dev, const char *name)
{
    fz_begin_layer(ctx, target(dev), name);
}

void endLayer(fz_context *ctx, fz_device *dev)
{
    fz_end_layer(ctx, target(dev));
}

void closeDevice(fz_context *ctx, fz_device *dev)
{
    fz_close_device(ctx, target(dev));
}

// Frees only the copied rectangles. The target is left to its owner, and fz_drop_device frees the
// struct itself after this call.
void dropDevice(fz_context *ctx, fz_device *dev)
{
    fz_free(ctx, omitting(dev)->omitted);
}

} // namespace

fz_device *newOmittingDevice(fz_context *ctx, fz_device *target, std::span<const fz_irect> omitted)
{
    auto *self = fz_new_derived_device(ctx, Omitting);
    self->super.close_device = closeDevice;
    self->super.drop_device = dropDevice;
    self->super.fill_path = fillPath;
    self->super.stroke_path = strokePath;
    self->super.clip_path = clipPath;
    self->super.clip_stroke_path = clipStrokePath;
    self->super.fill_text = fillText;
    self->super.stroke_text = strokeText;
    self->super.clip_text = clipText;
    self->super.clip_stroke_text = clipStrokeText;
    self->super.ignore_text = ignoreText;
    self->super.fill_shade = fillShade;
    self->super.fill_image = fillImage;
    self->super.fill_image_mask = fillImageMask;
    self->super.clip_image_mask = clipImageMask;
    self->super.pop_clip = popClip;
    self->super.begin_mask = beginMask;
    self->super.end_mask = endMask;
    self->super.begin_group = beginGroup;
    self->super.end_group = endGroup;
    self->super.begin_tile = beginTile;
    self->super.end_tile = endTile;
    self->super.render_flags = renderFlags;
    self->super.set_default_colorspaces = setDefaultColorspaces;
    self->super.begin_layer = beginLayer;
    self->super.end_layer = endLayer;
    // Set before the allocation below: if fz_malloc throws, dropDevice sees a null array, and
    // fz_free does nothing with a null pointer.
    self->target = target;
    self->count = 0;
    self->omitted = nullptr;
    // With no rectangles, count stays 0, leftOut omits nothing, and the device forwards every call
    // unchanged.
    if (!omitted.empty()) {
        // Freed by dropDevice, also when the allocation throws and the
        // library drops the device half made.
        fz_try(ctx)
            self->omitted = static_cast<fz_irect *>(fz_malloc(ctx, omitted.size_bytes()));
        fz_catch(ctx)
        {
            fz_drop_device(ctx, &self->super);
            fz_rethrow(ctx);
        }
        // Copied after the try, so the caller's span need not outlive the device. Example: three
        // rectangles of four ints each take 48 bytes.
        std::memcpy(self->omitted, omitted.data(), omitted.size_bytes());
        self->count = int(omitted.size());
    }
    return &self->super;
}

namespace {

// Notes the reach of every drawing, group and mask it is run with.
struct ReachProbe
{
    // super first, for the cast in noteReach. note and user are stored as given and are used only
    // from the drawing callbacks.
    fz_device super;
    void (*note)(void *user, fz_irect reach);
    void *user;
};

void noteReach(fz_context *ctx, fz_device *dev, fz_rect bounds)
{
    const auto *self = reinterpret_cast<const ReachProbe *>(dev);
    // An empty reach, a drawing clipped to nothing, is not reported. An infinite one is reported
    // as it is.
    const fz_irect pixels = reach(ctx, dev, bounds);
    if (!fz_is_empty_irect(pixels))
        self->note(self->user, pixels);
}

// The fill's colour, alpha and rule change what it paints but not where, so only the path and the
// matrix are read.
void probeFillPath(fz_context *ctx, fz_device *dev, const fz_path *path, int, fz_matrix ctm, fz_colorspace *,
                   const float *, float, fz_color_params)
{
    noteReach(ctx, dev, fz_bound_path(ctx, path, nullptr, ctm));
}

void probeStrokePath(fz_context *ctx, fz_device *dev, const fz_path *path, const fz_stroke_state *stroke,
                     fz_matrix ctm, fz_colorspace *, const float *, float, fz_color_params)
{
    noteReach(ctx, dev, fz_bound_path(ctx, path, stroke, ctm));
}

void probeFillText(fz_context *ctx, fz_device *dev, const fz_text *text, fz_matrix ctm, fz_colorspace *,
                   const float *, float, fz_color_params)
{
    noteReach(ctx, dev, fz_bound_text(ctx, text, nullptr, ctm));
}

void probeStrokeText(fz_context *ctx, fz_device *dev, const fz_text *text, const fz_stroke_state *stroke,
                     fz_matrix ctm, fz_colorspace *, const float *, float, fz_color_params)
{
    noteReach(ctx, dev, fz_bound_text(ctx, text, stroke, ctm));
}

void probeFillShade(fz_context *ctx, fz_device *dev, fz_shade *shade, fz_matrix ctm, float, fz_color_params)
{
    noteReach(ctx, dev, fz_bound_shade(ctx, shade, ctm));
}

void probeFillImage(fz_context *ctx, fz_device *dev, fz_image *, fz_matrix ctm, float, fz_color_params)
{
    noteReach(ctx, dev, pictureBounds(ctm));
}

void probeFillImageMask(fz_context *ctx, fz_device *dev, fz_image *, fz_matrix ctm, fz_colorspace *, const float *,
                        float, fz_color_params)
{
    noteReach(ctx, dev, pictureBounds(ctm));
}

// A group or a mask is composed over its whole area.
void probeBeginMask(fz_context *ctx, fz_device *dev, fz_rect area, int, fz_colorspace *, const float *,
                    fz_color_params)
{
    noteReach(ctx, dev, area);
}

// The blend mode, knockout and alpha are ignored: the group is composed over its whole area
// whatever they are.
void probeBeginGroup(fz_context *ctx, fz_device *dev, fz_rect area, fz_colorspace *, int, int, int, float)
{
    noteReach(ctx, dev, area);
}

} // namespace

// The probe holds no allocation of its own, so it needs no drop callback.
fz_device *newReachProbe(fz_context *ctx, void (*note)(void *user, fz_irect reach), void *user)
{
    // Callbacks left unset are null and the library skips null ones. Clips, pops and tiles
    // therefore do nothing on this device, and it never calls note for them.
    auto *self = fz_new_derived_device(ctx, ReachProbe);
    self->super.fill_path = probeFillPath;
    self->super.stroke_path = probeStrokePath;
    self->super.fill_text = probeFillText;
    self->super.stroke_text = probeStrokeText;
    self->super.fill_shade = probeFillShade;
    self->super.fill_image = probeFillImage;
    self->super.fill_image_mask = probeFillImageMask;
    self->super.begin_mask = probeBeginMask;
    self->super.begin_group = probeBeginGroup;
    self->note = note;
    self->user = user;
    return &self->super;
}

} // namespace tess::pdf::mupdf
