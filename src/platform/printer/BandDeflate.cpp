#include "platform/printer/BandDeflate.h"

#include "platform/imaging/BandPool.h"

#include <QIODevice>
#include <QScopeGuard>

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <new>

namespace tess::printer {

namespace {

// About this much of the picture per band: enough that a band's fresh start
// (an empty dictionary) costs nothing worth having, few enough per page that
// every core gets several.
constexpr qsizetype kBandBytes = qsizetype(1) << 20;

// The two bytes before a zlib stream: deflate with a 32 KiB window, "fastest"
// level, no preset dictionary; as a big-endian number a multiple of 31.
constexpr uchar kZlibHeader[2] = {0x78, 0x01};

struct Band
{
    int first = 0;
    int end = 0;
    bool last = false;
    std::vector<uchar> out;
    uLong adler = 1; ///< Adler-32 of the band's own bytes
    bool done = false;
};

// Runs deflate until it has taken all its input and, for a flush, put out
// everything; grows the output as it fills.
bool pump(z_stream &z, int flush, std::vector<uchar> &out)
{
    for (;;) {
        const int result = deflate(&z, flush);
        if (result == Z_STREAM_ERROR)
            return false;
        const bool taken = z.avail_in == 0;
        if (flush == Z_FINISH ? result == Z_STREAM_END : taken && (flush == Z_NO_FLUSH || z.avail_out > 0))
            return true;
        if (z.avail_out == 0) {
            const size_t used = out.size();
            out.resize(used * 2);
            z.next_out = out.data() + used;
            z.avail_out = uInt(out.size() - used);
        }
    }
}

// One band as raw deflate data that either ends the stream (the last band) or
// stops at a byte boundary after a full flush, so that the next band's data
// can follow it directly.
void compressBand(Band &band, qsizetype rowBytes, const RowBytes &row) noexcept
{
    try {
        std::vector<uchar> scratch(static_cast<size_t>(rowBytes));
        z_stream z{};
        // A negative window size: raw deflate, without a zlib header or checksum of its own.
        if (deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            return;
        const auto end = qScopeGuard([&] { deflateEnd(&z); });
        band.out.resize(size_t(deflateBound(&z, uLong(rowBytes) * uLong(band.end - band.first))) + 16);
        z.next_out = band.out.data();
        z.avail_out = uInt(band.out.size());
        for (int y = band.first; y < band.end; ++y) {
            const uchar *bytes = row(y, scratch.data());
            band.adler = adler32_z(band.adler, bytes, size_t(rowBytes));
            z.next_in = const_cast<Bytef *>(bytes);
            z.avail_in = uInt(rowBytes);
            const int flush = y + 1 < band.end ? Z_NO_FLUSH : band.last ? Z_FINISH : Z_FULL_FLUSH;
            if (!pump(z, flush, band.out))
                return;
        }
        band.out.resize(z.total_out);
        band.done = true;
    } catch (const std::bad_alloc &) {
    }
}

} // namespace

std::optional<BandDeflate> BandDeflate::compress(int rows, qsizetype rowBytes, const RowBytes &row)
{
    if (rows < 1 || rowBytes < 1 || rowBytes > qsizetype(std::numeric_limits<uInt>::max()))
        return std::nullopt;
    const int rowsPerBand = int(std::clamp<qsizetype>(kBandBytes / rowBytes, 1, rows));
    const int count = (rows + rowsPerBand - 1) / rowsPerBand;
    std::vector<Band> bands;
    try {
        bands.resize(size_t(count));
    } catch (const std::bad_alloc &) {
        return std::nullopt;
    }
    for (int i = 0; i < count; ++i) {
        bands[size_t(i)].first = i * rowsPerBand;
        bands[size_t(i)].end = std::min(rows, (i + 1) * rowsPerBand);
        bands[size_t(i)].last = i + 1 == count;
    }
    imaging::BandPool::instance().run(count, [&](int i) { compressBand(bands[size_t(i)], rowBytes, row); });

    BandDeflate stream;
    stream.m_bands.reserve(bands.size());
    uLong adler = 1;
    for (Band &band : bands) {
        if (!band.done)
            return std::nullopt;
        adler = adler32_combine(adler, band.adler, z_off_t(rowBytes) * (band.end - band.first));
        stream.m_bands.push_back(std::move(band.out));
    }
    stream.m_adler = uint32_t(adler);
    return stream;
}

qint64 BandDeflate::size() const
{
    qint64 size = sizeof kZlibHeader + 4;
    for (const std::vector<uchar> &band : m_bands)
        size += qint64(band.size());
    return size;
}

bool BandDeflate::writeTo(QIODevice &device) const
{
    const auto put = [&](const uchar *data, qint64 length) {
        return device.write(reinterpret_cast<const char *>(data), length) == length;
    };
    if (!put(kZlibHeader, sizeof kZlibHeader))
        return false;
    for (const std::vector<uchar> &band : m_bands)
        if (!put(band.data(), qint64(band.size())))
            return false;
    const uchar checksum[4] = {uchar(m_adler >> 24), uchar(m_adler >> 16), uchar(m_adler >> 8), uchar(m_adler)};
    return put(checksum, 4);
}

} // namespace tess::printer
