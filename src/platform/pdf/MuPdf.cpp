/*
 * Wraps MuPDF to open a PDF held in memory and to read and draw its first page. Each context made
 * by newContext allocates against one shared byte budget. A block keeps its size in a 16-byte
 * header, so that frees and reallocs return the exact amount to an atomic counter, and a mutex
 * array serves the library's locks so that clones can render on other threads. Every call catches
 * the library's exceptions and answers with a plain value. Drawing runs the page on the given
 * context or replays a recorded display list on a clone, optionally through an omitting device,
 * and the probes replay the recording through their own devices. Contexts must be released with
 * dropContext, which frees the shared block after the context.
 */
#include "platform/pdf/MuPdf.h"

#include "platform/pdf/MuPdfOmit.h"

#include <mupdf/pdf.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace tess::pdf::mupdf {

namespace {

// What a context and its clones share: the memory they may still allocate
// and the locks that let threads render with clones at the same time.
struct Shared
{
    // Bytes that the context and all its clones may still allocate.
    std::atomic<std::size_t> left;
    // One mutex for each of the library's lock indices.
    std::mutex locks[FZ_LOCK_MAX];
};

// Each block carries its size in front, 16 bytes so that blocks stay aligned
// as malloc's are.
constexpr std::size_t kHeader = 16;

unsigned char *blockStart(void *p)
{
    return static_cast<unsigned char *>(p) - kHeader;
}

std::size_t blockSize(const unsigned char *start)
{
    std::size_t size;
    // memcpy reads the size without relying on the header's alignment or type.
    std::memcpy(&size, start, sizeof size);
    return size;
}

bool take(Shared *shared, std::size_t size)
{
    // On failure compare_exchange_weak reloads `left`, so the loop retries until it subtracts the
    // size or finds too little left. The counter never goes below zero: with 100 left, a request
    // for 150 fails.
    std::size_t left = shared->left.load(std::memory_order_relaxed);
    do {
        if (size > left)
            return false;
    } while (!shared->left.compare_exchange_weak(left, left - size, std::memory_order_relaxed));
    return true;
}

void giveBack(Shared *shared, std::size_t size)
{
    shared->left.fetch_add(size, std::memory_order_relaxed);
}

void *budgetMalloc(void *user, std::size_t size)
{
    auto *shared = static_cast<Shared *>(user);
    // The budget is charged before malloc and refunded if malloc fails. Only the requested size is
    // charged, not the header.
    if (!take(shared, size))
        return nullptr;
    auto *start = static_cast<unsigned char *>(std::malloc(size + kHeader));
    if (!start) {
        giveBack(shared, size);
        return nullptr;
    }
    std::memcpy(start, &size, sizeof size);
    return start + kHeader;
}

void budgetFree(void *user, void *p)
{
    // Freeing null does nothing.
    if (!p)
        return;
    unsigned char *start = blockStart(p);
    giveBack(static_cast<Shared *>(user), blockSize(start));
    std::free(start);
}

void *budgetRealloc(void *user, void *p, std::size_t size)
{
    if (!p)
        return budgetMalloc(user, size);
    auto *shared = static_cast<Shared *>(user);
    unsigned char *start = blockStart(p);
    const std::size_t old = blockSize(start);
    // Only growth is charged up front, and a shrink is refunded only after the realloc succeeds.
    // Example: old 100 to new 160 takes 60, and old 100 to new 40 gives back 60.
    if (size > old && !take(shared, size - old))
        return nullptr;
    auto *moved = static_cast<unsigned char *>(std::realloc(start, size + kHeader));
    // A failed realloc leaves the old block and its header in place, so only the growth charged
    // for it is refunded.
    if (!moved) {
        if (size > old)
            giveBack(shared, size - old);
        return nullptr;
    }
    std::memcpy(moved, &size, sizeof size);
    if (size < old)
        giveBack(shared, old - size);
    return moved + kHeader;
}

void lock(void *user, int which)
{
    static_cast<Shared *>(user)->locks[which].lock();
}

void unlock(void *user, int which)
{
    static_cast<Shared *>(user)->locks[which].unlock();
}

// Drops the library's warning and error messages.
void quiet(void *, const char *)
{
}

} // namespace

fz_context *newContext(std::size_t budgetBytes)
{
    // Passed to the allocator and the locks as their user pointer, and lives as long as the
    // context.
    auto *shared = new Shared;
    shared->left = budgetBytes;
    const fz_alloc_context alloc{shared, budgetMalloc, budgetRealloc, budgetFree};
    const fz_locks_context locks{shared, lock, unlock};
    fz_context *ctx = fz_new_context(&alloc, &locks, FZ_STORE_DEFAULT);
    // Without a context nothing else refers to the shared block.
    if (!ctx) {
        delete shared;
        return nullptr;
    }
    fz_set_warning_callback(ctx, quiet, nullptr);
    fz_set_error_callback(ctx, quiet, nullptr);
    return ctx;
}

void dropContext(fz_context *ctx)
{
    if (!ctx)
        return;
    // Read back from the context's allocator before the drop, and deleted only afterwards because
    // dropping the context still frees memory through it.
    auto *shared = static_cast<Shared *>(ctx->alloc.user);
    fz_drop_context(ctx);
    delete shared;
}

fz_document *openPdf(fz_context *ctx, const unsigned char *data, std::size_t size)
{
    // fz_var keeps these values valid across the library's longjmp out of fz_try.
    fz_buffer *buffer = nullptr;
    fz_stream *stream = nullptr;
    pdf_document *doc = nullptr;
    fz_var(buffer);
    fz_var(stream);
    fz_var(doc);
    fz_try(ctx)
    {
        // The buffer refers to the caller's bytes without copying them, so they must stay valid
        // while the document is open.
        buffer = fz_new_buffer_from_shared_data(ctx, data, size);
        stream = fz_open_buffer(ctx, buffer);
        doc = pdf_open_document_with_stream(ctx, stream);
    }
    fz_always(ctx)
    {
        // Releases only this function's references to the stream and buffer, whether or not the
        // open succeeded.
        fz_drop_stream(ctx, stream);
        fz_drop_buffer(ctx, buffer);
    }
    fz_catch(ctx)
    {
        // Any failure to open gives null.
        return nullptr;
    }
    // The generic document inside the PDF one.
    return &doc->super;
}

void dropDocument(fz_context *ctx, fz_document *doc)
{
    fz_drop_document(ctx, doc);
}

namespace {

// One library call that answers a number, `failed` when it throws. The call
// holds nothing that needs destroying, so the library's jump may leave it.
template<typename Call>
int guarded(fz_context *ctx, int failed, Call call)
{
    int answer = failed;
    fz_var(answer);
    fz_try(ctx)
        answer = call();
    fz_catch(ctx)
        answer = failed;
    return answer;
}

void storeRect(const fz_rect &r, float out[4])
{
    out[0] = r.x0;
    out[1] = r.y0;
    out[2] = r.x1;
    out[3] = r.y1;
}

// An error after which what was drawn or read before it is not kept: no
// memory, or the caller's stop.
bool endsTheWork(int error)
{
    return error == FZ_ERROR_MEMORY || error == FZ_ERROR_ABORT;
}

} // namespace

bool needsPassword(fz_context *ctx, fz_document *doc)
{
    // A check that throws counts as needing a password.
    return guarded(ctx, 1, [=] { return fz_needs_password(ctx, doc); }) != 0;
}

bool unlock(fz_context *ctx, fz_document *doc, const char *password)
{
    // A check that throws counts as not unlocked.
    return guarded(ctx, 0, [=] { return fz_authenticate_password(ctx, doc, password); }) != 0;
}

int pageCount(fz_context *ctx, fz_document *doc)
{
    return guarded(ctx, 0, [=] { return fz_count_pages(ctx, doc); });
}

bool wasRepaired(fz_context *ctx, fz_document *doc)
{
    // A check that throws counts as repaired.
    return guarded(ctx, 1, [=] { return pdf_was_repaired(ctx, pdf_document_from_fz_document(ctx, doc)); }) != 0;
}

bool page1Bounds(fz_context *ctx, fz_document *doc, float bounds[4])
{
    fz_page *page = nullptr;
    int read = 0;
    fz_var(page);
    fz_var(read);
    fz_try(ctx)
    {
        page = fz_load_page(ctx, doc, 0);
        storeRect(fz_bound_page(ctx, page), bounds);
        read = 1;
    }
    fz_always(ctx)
        fz_drop_page(ctx, page);
    fz_catch(ctx)
        read = 0;
    return read != 0;
}

bool page1Size(fz_context *ctx, fz_document *doc, float size[2])
{
    int read = 0;
    fz_var(read);
    fz_try(ctx)
    {
        pdf_obj *page = pdf_lookup_page_obj(ctx, pdf_document_from_fz_document(ctx, doc), 0);
        // MediaBox is looked up on the page or an ancestor; an empty one falls back to 612 x 792
        // points.
        fz_rect area = pdf_to_rect(ctx, pdf_dict_get_inheritable(ctx, page, PDF_NAME(MediaBox)));
        if (fz_is_empty_rect(area))
            area = fz_make_rect(0, 0, 612, 792);
        const fz_rect crop = pdf_to_rect(ctx, pdf_dict_get_inheritable(ctx, page, PDF_NAME(CropBox)));
        if (!fz_is_empty_rect(crop))
            area = fz_intersect_rect(area, crop);
        const float w = fz_max(area.x1 - area.x0, 0.0f);
        const float h = fz_max(area.y1 - area.y0, 0.0f);
        // Snapped to a quarter turn as the library turns the page.
        const int degrees = pdf_to_int(ctx, pdf_dict_get_inheritable(ctx, page, PDF_NAME(Rotate))) % 360;
        // Rounded to the nearest quarter turn: -90 gives (270 + 45) / 90 = 3 quarters and 100
        // gives 1, both sideways, so width and height swap.
        const int quarters = ((degrees + 360) % 360 + 45) / 90;
        const bool sideways = quarters % 2 == 1;
        size[0] = sideways ? h : w;
        size[1] = sideways ? w : h;
        read = 1;
    }
    fz_catch(ctx)
        read = 0;
    return read != 0;
}

fz_display_list *recordPage1(fz_context *ctx, fz_document *doc, fz_cookie *cookie)
{
    fz_page *page = nullptr;
    fz_display_list *list = nullptr;
    fz_device *device = nullptr;
    fz_var(page);
    fz_var(list);
    fz_var(device);
    fz_try(ctx)
    {
        page = fz_load_page(ctx, doc, 0);
        // The recording covers the page's bounds.
        list = fz_new_display_list(ctx, fz_bound_page(ctx, page));
        device = fz_new_list_device(ctx, list);
        // The cookie lets the caller stop the run.
        fz_run_page(ctx, page, device, fz_identity, cookie);
        fz_close_device(ctx, device);
    }
    fz_always(ctx)
    {
        fz_drop_device(ctx, device);
        fz_drop_page(ctx, page);
    }
    fz_catch(ctx)
    {
        // As a render does: what was read before a break is kept.
        if (endsTheWork(fz_caught(ctx))) {
            fz_drop_display_list(ctx, list);
            return nullptr;
        }
    }
    // Null when the failure came before the list was made.
    return list;
}

void dropList(fz_context *ctx, fz_display_list *list)
{
    fz_drop_display_list(ctx, list);
}

void forgetDecoded(fz_context *ctx)
{
    // Drops the context's cached objects, such as decoded pictures.
    fz_empty_store(ctx);
}

// Device pixels are counted from the page area's top-left corner.
fz_matrix deviceMatrix(const Target &target)
{
    // Example: with bounds starting at (0, 0) and a scale of 2, page point (10, 20) lands on
    // device pixel (20, 40).
    return fz_concat(fz_translate(-target.bounds[0], -target.bounds[1]), fz_scale(target.scale, target.scale));
}

fz_rect deviceArea(const Target &target)
{
    // The target's pixel rectangle in device space.
    return fz_make_rect(target.x, target.y, target.x + target.w, target.y + target.h);
}

namespace {

// `work` with a clone of `ctx` for the calling thread; false when no clone can be had.
template<typename Work>
bool onClone(fz_context *ctx, Work work)
{
    // The clone shares the allocator and locks, so its allocations count against the same budget.
    fz_context *clone = fz_clone_context(ctx);
    if (!clone)
        return false;
    const bool done = work(clone);
    fz_drop_context(clone);
    return done;
}

// Draws page 1 of `doc`, or `list` when there is one, into the pixels given,
// leaving out what lies wholly inside `omitted`.
bool draw(fz_context *ctx, fz_document *doc, fz_display_list *list, const Target &target,
          std::span<const fz_irect> omitted, fz_cookie *cookie)
{
    fz_page *page = nullptr;
    fz_pixmap *pixmap = nullptr;
    fz_device *device = nullptr;
    fz_device *omitting = nullptr;
    int drawing = 0;
    int rendered = 0;
    fz_var(page);
    fz_var(pixmap);
    fz_var(device);
    fz_var(omitting);
    fz_var(drawing);
    fz_var(rendered);
    fz_try(ctx)
    {
        // Wraps the caller's samples as RGB pixels with no alpha, `stride` bytes per row.
        pixmap = fz_new_pixmap_with_data(ctx, fz_device_rgb(ctx), target.w, target.h, nullptr, 0,
                                         int(target.stride), target.samples);
        // Placing the pixmap at the target's origin lets whole-page device coordinates land in the
        // right pixels.
        pixmap->x = target.x;
        pixmap->y = target.y;
        // The page starts white.
        fz_clear_pixmap_with_value(ctx, pixmap, 255);
        const fz_matrix ctm = deviceMatrix(target);
        // The device gets no transform of its own; the page matrix is passed to the run.
        device = fz_new_draw_device(ctx, fz_identity, pixmap);
        if (!omitted.empty())
            omitting = newOmittingDevice(ctx, device, omitted);
        fz_device *first = omitting ? omitting : device;
        // Set only once everything is made, so a failure while setting up counts as no render even
        // when it is not a memory error or a stop.
        drawing = 1;
        if (list) {
            // The replay is limited to the target's area.
            fz_run_display_list(ctx, list, first, ctm, deviceArea(target), cookie);
        } else {
            page = fz_load_page(ctx, doc, 0);
            fz_run_page(ctx, page, first, ctm, cookie);
        }
        // The outer device is closed first, then the draw device it feeds.
        fz_close_device(ctx, first);
        fz_close_device(ctx, device);
        rendered = 1;
    }
    fz_always(ctx)
    {
        fz_drop_device(ctx, omitting);
        fz_drop_device(ctx, device);
        fz_drop_pixmap(ctx, pixmap);
        fz_drop_page(ctx, page);
    }
    fz_catch(ctx)
    {
        // A page that breaks off keeps what was drawn before the break, as
        // every reader shows it; no memory or a stop is a failure.
        rendered = drawing && !endsTheWork(fz_caught(ctx));
    }
    return rendered != 0;
}

// Finds the picture that covers the largest part of `area`.
struct PictureProbe
{
    // Must stay the first member, so the device pointer the library passes back can be cast to the
    // probe.
    fz_device super;
    fz_rect area;
    float largest;
    fz_rect picture;
};

void probePicture(fz_context *, fz_device *device, fz_image *, fz_matrix ctm, float, fz_color_params)
{
    auto *probe = reinterpret_cast<PictureProbe *>(device);
    // The unit square through the image's matrix is the picture's bounds in device space.
    const fz_rect picture = fz_transform_rect(fz_unit_rect, ctm);
    const fz_rect covered = fz_intersect_rect(picture, probe->area);
    // Area of the part inside the target; an empty overlap counts as 0.
    const float size = fz_is_empty_rect(covered) ? 0 : (covered.x1 - covered.x0) * (covered.y1 - covered.y0);
    // Strictly larger, so among equal areas the first picture met is kept.
    if (size > probe->largest) {
        probe->largest = size;
        probe->picture = picture;
    }
}

bool probePictures(fz_context *ctx, fz_display_list *list, const Target &target, float picture[4])
{
    PictureProbe *probe = nullptr;
    int found = 0;
    fz_var(probe);
    fz_var(found);
    fz_try(ctx)
    {
        probe = fz_new_derived_device(ctx, PictureProbe);
        // Only image fills are examined.
        probe->super.fill_image = probePicture;
        probe->area = deviceArea(target);
        probe->largest = 0;
        fz_run_display_list(ctx, list, &probe->super, deviceMatrix(target), probe->area, nullptr);
        fz_close_device(ctx, &probe->super);
        // Found only when some picture overlaps the target's area.
        found = probe->largest > 0;
        storeRect(probe->picture, picture);
    }
    // The probe is null when making it threw.
    fz_always(ctx)
        fz_drop_device(ctx, probe ? &probe->super : nullptr);
    fz_catch(ctx)
        found = 0;
    return found != 0;
}

bool probeReach(fz_context *ctx, fz_display_list *list, const Target &target, void (*note)(void *, fz_irect),
                void *user)
{
    fz_device *probe = nullptr;
    int run = 0;
    fz_var(probe);
    fz_var(run);
    fz_try(ctx)
    {
        probe = newReachProbe(ctx, note, user);
        fz_run_display_list(ctx, list, probe, deviceMatrix(target), deviceArea(target), nullptr);
        fz_close_device(ctx, probe);
        run = 1;
    }
    fz_always(ctx)
        fz_drop_device(ctx, probe);
    fz_catch(ctx)
        run = 0;
    return run != 0;
}

} // namespace

bool drawingReach(fz_context *ctx, fz_display_list *list, const Target &target, void (*note)(void *, fz_irect),
                  void *user)
{
    // Runs on a clone, so it can run on the caller's thread alongside other work.
    return onClone(ctx, [&](fz_context *clone) { return probeReach(clone, list, target, note, user); });
}

bool largestPicture(fz_context *ctx, fz_display_list *list, const Target &target, float picture[4])
{
    return onClone(ctx, [&](fz_context *clone) { return probePictures(clone, list, target, picture); });
}

bool renderPage1(fz_context *ctx, fz_document *doc, const Target &target, fz_cookie *cookie)
{
    // Runs the page on the given context itself, with nothing omitted.
    return draw(ctx, doc, nullptr, target, {}, cookie);
}

bool renderRecording(fz_context *ctx, fz_display_list *list, const Target &target, std::span<const fz_irect> omitted,
                     fz_cookie *cookie)
{
    // Replays the recording on a clone for the calling thread.
    return onClone(ctx, [&](fz_context *clone) { return draw(clone, nullptr, list, target, omitted, cookie); });
}

} // namespace tess::pdf::mupdf
