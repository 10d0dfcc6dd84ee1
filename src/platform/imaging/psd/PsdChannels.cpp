#include "platform/imaging/psd/PsdChannels.h"
#include "platform/imaging/psd/PsdSections.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace tess::imaging::psd {

namespace {

// Deflate never packs more than 1032 bytes into one; a ZIP channel claiming
// more pixels than that ratio allows is a lie about its size.
constexpr int64_t kZipBestRatio = 1032;
// zlib's header and checksum come on top of the packed data.
constexpr int64_t kZipOverhead = 6;
// A PackBits packet yields at most 128 bytes from 2.
constexpr int kRlePacketSpan = 128;

int64_t minRleRowLength(int width)
{
    return 2 * ((int64_t(width) + kRlePacketSpan - 1) / kRlePacketSpan);
}

} // namespace

struct RowDecoder::Zip
{
    z_stream stream{};
    bool predicted = false;
    ~Zip() { inflateEnd(&stream); }
};

RowDecoder::RowDecoder(uint16_t compression, ByteReader payload, int width, int64_t rows, int64_t tableRows)
    : m_compression(compression)
    , m_width(width)
{
    const int64_t bytes = int64_t(width) * rows;
    switch (compression) {
    case kRaw:
        m_data = payload.sub(bytes, "raw channel data");
        break;
    case kRle: {
        m_rowLengths = payload.sub(2 * std::max(rows, tableRows), "RLE row lengths");
        ByteReader lengths = m_rowLengths;
        int64_t total = 0;
        const int64_t least = minRleRowLength(width);
        for (int64_t r = 0; r < rows; ++r) {
            const uint16_t length = lengths.u16();
            if (length < least)
                fail(QStringLiteral("An RLE row is too short to hold %1 pixels.").arg(width));
            total += length;
        }
        m_data = payload.sub(total, "RLE channel data");
        break;
    }
    case kZip:
    case kZipPredicted: {
        if (bytes > kZipBestRatio * std::max<int64_t>(0, payload.remaining() - kZipOverhead))
            fail(QStringLiteral("A ZIP channel is too small for the pixels it claims."));
        m_zip = std::make_unique<Zip>();
        m_zip->predicted = compression == kZipPredicted;
        if (inflateInit(&m_zip->stream) != Z_OK)
            fail(QStringLiteral("zlib could not start."));
        m_zip->stream.next_in = const_cast<Bytef *>(payload.data() + payload.pos());
        m_zip->stream.avail_in = uInt(payload.remaining());
        break;
    }
    default:
        fail(QStringLiteral("Unknown channel compression %1.").arg(compression));
    }
}

RowDecoder::~RowDecoder() = default;
RowDecoder::RowDecoder(RowDecoder &&) noexcept = default;
RowDecoder &RowDecoder::operator=(RowDecoder &&) noexcept = default;

void RowDecoder::next(uint8_t *row)
{
    switch (m_compression) {
    case kRaw:
        std::memcpy(row, m_data.take(m_width, "raw channel data"), size_t(m_width));
        break;
    case kRle:
        nextRle(row);
        break;
    default:
        nextZip(row);
        break;
    }
}

void RowDecoder::nextRle(uint8_t *row)
{
    ByteReader in = m_data.sub(m_rowLengths.u16(), "RLE channel data");
    int x = 0;
    while (x < m_width) {
        if (in.atEnd())
            fail(QStringLiteral("An RLE row ends before its last pixel."));
        const int header = int8_t(in.u8());
        if (header == -128)
            continue; // no-op packet
        const int count = header >= 0 ? header + 1 : 1 - header;
        if (count > m_width - x)
            fail(QStringLiteral("An RLE row runs past its last pixel."));
        if (header >= 0)
            std::memcpy(row + x, in.take(count, "RLE row"), size_t(count));
        else
            std::memset(row + x, in.u8(), size_t(count));
        x += count;
    }
    // Bytes left in the row's length after its last pixel are padding.
}

void RowDecoder::nextZip(uint8_t *row)
{
    z_stream &z = m_zip->stream;
    z.next_out = row;
    z.avail_out = uInt(m_width);
    while (z.avail_out > 0) {
        const int result = inflate(&z, Z_NO_FLUSH);
        if (result == Z_STREAM_END && z.avail_out > 0)
            fail(QStringLiteral("A ZIP channel ends before its last pixel."));
        if (result == Z_BUF_ERROR && z.avail_in == 0)
            fail(QStringLiteral("A ZIP channel ends before its last pixel."));
        if (result != Z_OK && result != Z_STREAM_END)
            fail(QStringLiteral("A ZIP channel is damaged (%1).").arg(QString::fromLatin1(z.msg ? z.msg : "zlib error")));
    }
    if (m_zip->predicted) {
        for (int x = 1; x < m_width; ++x)
            row[x] = uint8_t(row[x] + row[x - 1]);
    }
}

void RowDecoder::decodeInto(int height, const PlaneTarget *targets, int targetCount)
{
    m_row.resize(size_t(m_width));
    for (int y = 0; y < height; ++y) {
        next(m_row.data());
        for (int t = 0; t < targetCount; ++t) {
            const PlaneTarget &target = targets[t];
            uint8_t *dst = target.first + y * target.bytesPerLine;
            if (target.step == 1) {
                std::memcpy(dst, m_row.data(), size_t(m_width));
                continue;
            }
            for (int x = 0; x < m_width; ++x, dst += target.step)
                *dst = m_row[size_t(x)];
        }
    }
}

RowDecoder layerChannelDecoder(ByteReader data, int width, int height)
{
    const uint16_t compression = data.u16();
    return RowDecoder(compression, ByteReader(data.data() + data.pos(), data.remaining()), width, height);
}

int encodeRleRow(const uint8_t *src, int step, int width, QByteArray &out)
{
    const qsizetype before = out.size();
    const auto at = [&](int i) { return src[int64_t(i) * step]; };
    int i = 0;
    while (i < width) {
        int run = 1;
        while (i + run < width && run < kRlePacketSpan && at(i + run) == at(i))
            ++run;
        if (run >= 2) {
            out.append(char(int8_t(1 - run)));
            out.append(char(at(i)));
            i += run;
            continue;
        }
        const int start = i++;
        while (i < width && i - start < kRlePacketSpan && !(i + 1 < width && at(i) == at(i + 1)))
            ++i;
        out.append(char(i - start - 1));
        for (int k = start; k < i; ++k)
            out.append(char(at(k)));
    }
    return int(out.size() - before);
}

QByteArray encodeRleChannel(const uint8_t *first, int64_t bytesPerLine, int step, int width, int height)
{
    QByteArray packets;
    QByteArray out;
    ByteWriter w(out);
    w.u16(kRle);
    for (int y = 0; y < height; ++y)
        w.u16(uint16_t(encodeRleRow(first + y * bytesPerLine, step, width, packets)));
    out.append(packets);
    return out;
}

} // namespace tess::imaging::psd
