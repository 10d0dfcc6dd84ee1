#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// libvips 8.14, the yardstick of the resampler: vips_resize with its Lanczos-3
// kernel, in this process, over the caller's pixels.
namespace benchresample {

// libvips for the life of the object, its cache of operations off so that every
// resize computes afresh.
class Vips
{
public:
    explicit Vips(const char *programName);
    ~Vips();
    Vips(const Vips &) = delete;
    Vips &operator=(const Vips &) = delete;

    // False, with the reason in `error`, when libvips did not start.
    bool isValid(QString &error) const;

    // How many threads a resize may use; 0 gives back libvips' own default
    // (as many as the machine has cores, unless VIPS_CONCURRENCY says otherwise).
    static void setThreads(int threads);
    static int threads();

private:
    bool m_started = false;
};

// How 32-bit pixels are filtered: premultiplied by alpha, as our resampler and
// libvips' own thumbnailer do (in floating point, libvips' way to premultiply),
// or straight, the bytes as they are, which lets colour bleed out of transparent
// pixels but is what vips_resize alone does.
enum class Alpha { Premultiplied, Straight };

// `source` (24-bit RGB888 or 32-bit ARGB32, rows without padding) resized to
// exactly `size` by vips_resize, every pixel computed before it returns, in the
// source's format. A null image, with the reason in `error`, on failure.
QImage vipsResize(const QImage &source, QSize size, QString &error, Alpha alpha = Alpha::Premultiplied);

} // namespace benchresample
