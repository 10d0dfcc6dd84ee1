#include "platform/views/Halving.h"

#include "platform/imaging/BandPool.h"

#include <algorithm>

namespace tess::views {

namespace {

// Rows of the halved copy one band makes: a copy this low is made on the
// calling thread alone; a taller one, a page's or a 300-ppi card face's,
// spreads over the pool.
constexpr int kBandRows = 128;

// Where a band writes: the halved copy's pixels, taken before the bands start
// (a band asking the image for them would touch it on several threads).
struct Halves
{
    uchar *bits;
    qsizetype stride;
    int width;

    QRgb *row(int y) const { return reinterpret_cast<QRgb *>(bits + qsizetype(y) * stride); }
};

// Averages each 2 x 2 block of 32-bit pixels into one, for the rows [y0, y1)
// of `out`.
void halve32(const QImage &src, const Halves &out, int y0, int y1)
{
    const int w = src.width();
    const int h = src.height();
    for (int y = y0; y < y1; ++y) {
        const auto *a = reinterpret_cast<const QRgb *>(src.constScanLine(2 * y));
        const auto *b = reinterpret_cast<const QRgb *>(src.constScanLine(std::min(2 * y + 1, h - 1)));
        QRgb *o = out.row(y);
        for (int x = 0; x < out.width; ++x) {
            const int x0 = 2 * x;
            const int x1 = std::min(x0 + 1, w - 1);
            // Per channel, two channels at a time: 0x00ff00ff masks keep the sums apart.
            const quint64 rb = quint64(a[x0] & 0xff00ff) + (a[x1] & 0xff00ff) + (b[x0] & 0xff00ff) + (b[x1] & 0xff00ff);
            const quint64 ag = quint64((a[x0] >> 8) & 0xff00ff) + ((a[x1] >> 8) & 0xff00ff) + ((b[x0] >> 8) & 0xff00ff) +
                               ((b[x1] >> 8) & 0xff00ff);
            o[x] = QRgb((((rb + 0x20002) >> 2) & 0xff00ff) | ((((ag + 0x20002) >> 2) & 0xff00ff) << 8));
        }
    }
}

// The same straight from 24-bit RGB.
void halve888(const QImage &src, const Halves &out, int y0, int y1)
{
    const int w = src.width();
    const int h = src.height();
    for (int y = y0; y < y1; ++y) {
        const uchar *a = src.constScanLine(2 * y);
        const uchar *b = src.constScanLine(std::min(2 * y + 1, h - 1));
        QRgb *o = out.row(y);
        for (int x = 0; x < out.width; ++x) {
            const int p0 = 6 * x;
            const int p1 = 3 * std::min(2 * x + 1, w - 1);
            int rgb[3];
            for (int c = 0; c < 3; ++c)
                rgb[c] = (a[p0 + c] + a[p1 + c] + b[p0 + c] + b[p1 + c] + 2) >> 2;
            o[x] = qRgb(rgb[0], rgb[1], rgb[2]);
        }
    }
}

} // namespace

QImage halvedBitmap(const QImage &bitmap)
{
    const bool packed = bitmap.format() == QImage::Format_RGB888;
    const bool wide = bitmap.format() == QImage::Format_RGB32 || bitmap.format() == QImage::Format_ARGB32_Premultiplied;
    const QImage src = packed || wide ? bitmap
                                      : bitmap.convertToFormat(bitmap.hasAlphaChannel()
                                                                   ? QImage::Format_ARGB32_Premultiplied
                                                                   : QImage::Format_RGB32);
    QImage out((src.width() + 1) / 2, (src.height() + 1) / 2, packed ? QImage::Format_RGB32 : src.format());
    if (out.isNull() || src.isNull())
        return QImage();
    const Halves halves{out.bits(), out.bytesPerLine(), out.width()};
    const auto halve = packed ? halve888 : halve32;
    const int rows = out.height();
    const int bands = (rows + kBandRows - 1) / kBandRows;
    const auto band = [&](int i) { halve(src, halves, i * kBandRows, std::min((i + 1) * kBandRows, rows)); };
    if (bands == 1)
        band(0);
    else
        imaging::BandPool::instance().run(bands, band);
    return out;
}

} // namespace tess::views
