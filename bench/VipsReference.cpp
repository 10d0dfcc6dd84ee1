// libvips first: GLib's headers name struct members "signals", which Qt's headers define away.
#include <vips/vips.h>

#include "VipsReference.h"

#include <cmath>
#include <memory>

namespace benchresample {

namespace {

// libvips' thread count as it stood just after a successful start; setThreads(0) restores it, and
// it stays 0 if libvips never started.
int g_defaultThreads = 0;

struct Unref
{
    void operator()(VipsImage *image) const { g_object_unref(image); }
};
using ImagePtr = std::unique_ptr<VipsImage, Unref>;

// Reads the accumulated error text and then clears the buffer, so the next failure's message is
// not mixed with this one.
QString takeVipsError()
{
    const QString text = QString::fromUtf8(vips_error_buffer()).trimmed();
    vips_error_clear();
    return text;
}

// Replaces `image` by what `operation` makes of it; false when it fails.
template<typename Operation>
bool apply(ImagePtr &image, Operation operation)
{
    // On failure the pointer keeps its previous image, which the caller's unique_ptr still frees.
    VipsImage *result = nullptr;
    if (operation(image.get(), &result) != 0)
        return false;
    image.reset(result);
    return true;
}

// vips_resize takes the target size as the source's times a scale, cut to whole
// pixels: the smallest scale that comes out at `target` itself.
double scaleTo(int source, int target)
{
    // target / source can round down, so source * scale lands just below a whole number and int()
    // cuts off a pixel, e.g. 1.9999999 gives 1; nextafter then raises the scale by the least step
    // until the product reaches target. source must not be 0.
    double scale = double(target) / source;
    while (int(source * scale) < target)
        scale = std::nextafter(scale, 2.0);
    return scale;
}

} // namespace

Vips::Vips(const char *programName)
    : m_started(VIPS_INIT(programName) == 0)
{
    if (!m_started)
        return;
    vips_cache_set_max(0);
    // Taken before any setThreads call, so that 0 can bring back this value later.
    g_defaultThreads = vips_concurrency_get();
}

Vips::~Vips()
{
    if (m_started)
        vips_shutdown();
}

bool Vips::isValid(QString &error) const
{
    // `error` is left untouched when libvips started.
    if (!m_started)
        error = takeVipsError();
    return m_started;
}

void Vips::setThreads(int threads)
{
    vips_concurrency_set(threads > 0 ? threads : g_defaultThreads);
}

int Vips::threads()
{
    return vips_concurrency_get();
}

QImage vipsResize(const QImage &source, QSize size, QString &error, Alpha alphaMode)
{
    const bool alpha = source.format() == QImage::Format_ARGB32;
    const int bands = alpha ? 4 : 3;
    // libvips reads the buffer as packed rows of width * bands bytes, so a padded stride would
    // shear the picture.
    if ((!alpha && source.format() != QImage::Format_RGB888) || source.bytesPerLine() != source.width() * bands) {
        error = QStringLiteral("the source is not RGB888 or ARGB32 without padding");
        return QImage();
    }
    ImagePtr image(vips_image_new_from_memory(source.constBits(), size_t(source.sizeInBytes()), source.width(),
                                              source.height(), bands, VIPS_FORMAT_UCHAR));
    const double hscale = scaleTo(source.width(), size.width());
    const double vscale = scaleTo(source.height(), size.height());
    const auto resize = [&](VipsImage *in, VipsImage **out) {
        return vips_resize(in, out, hscale, "vscale", vscale, "kernel", VIPS_KERNEL_LANCZOS3, nullptr);
    };
    // A null wrap leaves done false, and the && chains below then run no operation.
    bool done = image != nullptr;
    if (alpha && alphaMode == Alpha::Premultiplied) {
        // The first step that fails stops the chain. vips_cast_uchar brings the result back to 8
        // bits, so the bytes match the source format.
        done = done && apply(image, [](VipsImage *in, VipsImage **out) { return vips_premultiply(in, out, nullptr); })
            && apply(image, resize)
            && apply(image, [](VipsImage *in, VipsImage **out) { return vips_unpremultiply(in, out, nullptr); })
            && apply(image, [](VipsImage *in, VipsImage **out) { return vips_cast_uchar(in, out, nullptr); });
    } else {
        done = done && apply(image, resize);
    }
    if (!done) {
        error = takeVipsError();
        return QImage();
    }
    // Guards against libvips rounding the output size differently from scaleTo.
    if (QSize(vips_image_get_width(image.get()), vips_image_get_height(image.get())) != size) {
        error = QStringLiteral("libvips made another size");
        return QImage();
    }
    // libvips computes nothing until asked for pixels: here every one of them.
    size_t bytes = 0;
    void *pixels = vips_image_write_to_memory(image.get(), &bytes);
    if (!pixels) {
        error = takeVipsError();
        return QImage();
    }
    // g_free with `pixels` as its argument releases the libvips buffer once the QImage no longer
    // needs it.
    return QImage(static_cast<uchar *>(pixels), size.width(), size.height(), size.width() * bands, source.format(),
                  g_free, pixels);
}

} // namespace benchresample
