/*
 * Decodes PSD channel data (raw, PackBits RLE, or zlib with or without delta prediction) row by
 * row into 8-bit samples, and scatters each row into interleaved pixel planes; it also encodes
 * 8-bit channels as RLE. A RowDecoder checks when it is built that the payload can hold the
 * claimed rows. After that, next() must be called once per row, in order, because the row lengths,
 * the data cursor and the inflate stream are all consumed in sequence. Wider samples pass through
 * a scratch row and are narrowed. colourTargets picks the planes a channel writes, and decodeInto
 * fills them.
 */
#include "platform/imaging/psd/PsdChannels.h"
#include "platform/imaging/psd/PsdSections.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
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

// This is the fewest bytes a row can pack to: one 2-byte repeat packet per 128 bytes, rounded up;
// for example, 300 bytes need 3 packets, which is 6 bytes.
int64_t minRleRowLength(int64_t rowBytes)
{
    return 2 * ((rowBytes + kRlePacketSpan - 1) / kRlePacketSpan);
}

uint16_t be16(const uint8_t *p)
{
    return uint16_t((p[0] << 8) | p[1]);
}

// Photoshop's 16-bit range is 0 to 65535, as ours is 0 to 255: v * 255 / 65535
// rounded to the nearest, which is (v + 128) / 257.
uint8_t narrow(uint16_t v)
{
    // For example, 65535 gives 65663 / 257 = 255, and 0 gives 0.
    return uint8_t((uint32_t(v) + 128) / 257);
}

// dst * v / 255, rounded to the nearest.
uint8_t scaled(uint8_t dst, uint8_t v)
{
    // For example, dst 200 and v 128 give (25600 + 127) / 255 = 100.
    return uint8_t((unsigned(dst) * v + 127) / 255);
}

} // namespace

struct RowDecoder::Zip
{
    z_stream stream{};
    bool predicted = false;
    ~Zip() { inflateEnd(&stream); }
};

RowDecoder::RowDecoder(uint16_t compression, ByteReader payload, SampleFormat format, int width, int64_t rows,
                       int64_t tableRows)
    : m_compression(compression)
    , m_format(format)
    , m_width(width)
    , m_rowBytes(int64_t(width) * format.bytes)
{
    // This is the exact stored size of all rows for raw data, and the decoded size that the ZIP
    // bound is checked against.
    const int64_t bytes = m_rowBytes * rows;
    switch (compression) {
    case kRaw:
        m_data = payload.sub(bytes, "raw channel data");
        break;
    case kRle: {
        // The table covers max(rows, tableRows) entries, so a longer table is skipped whole, but
        // only the first `rows` entries are checked and summed.
        m_rowLengths = payload.sub(format.rowLengthBytes * std::max(rows, tableRows), "RLE row lengths");
        ByteReader lengths = m_rowLengths;
        int64_t total = 0;
        const int64_t least = minRleRowLength(m_rowBytes);
        for (int64_t r = 0; r < rows; ++r) {
            const uint32_t length = format.rowLengthBytes == 4 ? lengths.u32() : lengths.u16();
            // A row shorter than this could not expand to m_rowBytes, so it is rejected before any
            // pixel data is read.
            if (length < least)
                fail(QStringLiteral("An RLE row is too short to hold %1 pixels.").arg(width));
            total += length;
        }
        m_data = payload.sub(total, "RLE channel data");
        break;
    }
    case kZip:
    case kZipPredicted: {
        // For example, 1,032,000 decoded bytes need at least 1000 + 6 payload bytes; the max with
        // 0 keeps a payload under 6 bytes from making the bound negative.
        if (bytes > kZipBestRatio * std::max<int64_t>(0, payload.remaining() - kZipOverhead))
            fail(QStringLiteral("A ZIP channel is too small for the pixels it claims."));
        m_zip = std::make_unique<Zip>();
        m_zip->predicted = compression == kZipPredicted;
        if (inflateInit(&m_zip->stream) != Z_OK)
            fail(QStringLiteral("zlib could not start."));
        m_zip->stream.next_in = const_cast<Bytef *>(payload.data() + payload.pos());
        // zlib counts its input in uInt, so the input is capped at UINT_MAX; inflate reads
        // straight from the file's bytes.
        m_zip->stream.avail_in = uInt(std::min<int64_t>(payload.remaining(), UINT_MAX));
        break;
    }
    default:
        fail(QStringLiteral("Unknown channel compression %1.").arg(compression));
    }
    // Samples wider than one byte are decoded into m_stored first and then narrowed into the
    // caller's row.
    if (format.bytes != 1)
        m_stored.resize(size_t(m_rowBytes));
}

RowDecoder::~RowDecoder() = default;
RowDecoder::RowDecoder(RowDecoder &&) noexcept = default;
RowDecoder &RowDecoder::operator=(RowDecoder &&) noexcept = default;

void RowDecoder::next(uint8_t *row)
{
    // 8-bit rows are decoded straight into `row`; 16-bit ones are scaled into it.
    uint8_t *stored = m_format.bytes == 1 ? row : m_stored.data();
    switch (m_compression) {
    case kRaw:
        std::memcpy(stored, m_data.take(m_rowBytes, "raw channel data"), size_t(m_rowBytes));
        break;
    case kRle:
        nextRle(stored);
        break;
    default:
        nextZip(stored);
        // Prediction is undone on the stored samples before narrowing, because the deltas are kept
        // at the stored width.
        if (m_zip->predicted)
            undoPrediction(stored);
        break;
    }
    if (m_format.bytes == 2) {
        for (int x = 0; x < m_width; ++x)
            row[x] = narrow(be16(stored + 2 * x));
    }
}

void RowDecoder::nextRle(uint8_t *stored)
{
    const uint32_t length = m_format.rowLengthBytes == 4 ? m_rowLengths.u32() : m_rowLengths.u16();
    // Each row gets its own sub-reader, so decoding cannot read into the next row's bytes, and
    // m_data moves past the row's full length even when padding remains.
    ByteReader in = m_data.sub(length, "RLE channel data");
    int64_t x = 0;
    while (x < m_rowBytes) {
        if (in.atEnd())
            fail(QStringLiteral("An RLE row ends before its last pixel."));
        // With header n, if n ≥ 0 then n+1 literal bytes are copied; if n < 0 then the next byte
        // is repeated 1−n times, so -3 repeats one byte 4 times.
        const int header = int8_t(in.u8());
        if (header == -128)
            continue; // no-op packet
        const int count = header >= 0 ? header + 1 : 1 - header;
        if (count > m_rowBytes - x)
            fail(QStringLiteral("An RLE row runs past its last pixel."));
        if (header >= 0)
            std::memcpy(stored + x, in.take(count, "RLE row"), size_t(count));
        else
            std::memset(stored + x, in.u8(), size_t(count));
        x += count;
    }
    // Bytes left in the row's length after its last pixel are padding.
}

void RowDecoder::nextZip(uint8_t *stored)
{
    z_stream &z = m_zip->stream;
    z.next_out = stored;
    z.avail_out = uInt(m_rowBytes);
    // Inflate may give less than a row per call; the stream carries on into the next row across
    // calls.
    while (z.avail_out > 0) {
        const int result = inflate(&z, Z_NO_FLUSH);
        if (result == Z_STREAM_END && z.avail_out > 0)
            fail(QStringLiteral("A ZIP channel ends before its last pixel."));
        // No input is left while the row is still unfilled, so the stream was cut short.
        if (result == Z_BUF_ERROR && z.avail_in == 0)
            fail(QStringLiteral("A ZIP channel ends before its last pixel."));
        if (result != Z_OK && result != Z_STREAM_END)
            fail(QStringLiteral("A ZIP channel is damaged (%1).").arg(QString::fromLatin1(z.msg ? z.msg : "zlib error")));
    }
}

// Each sample was stored as its difference from the one to its left: 8-bit
// samples as bytes, 16-bit ones as big-endian words, both modulo their range.
void RowDecoder::undoPrediction(uint8_t *stored) const
{
    if (m_format.bytes == 1) {
        for (int x = 1; x < m_width; ++x)
            stored[x] = uint8_t(stored[x] + stored[x - 1]);
        return;
    }
    for (int x = 1; x < m_width; ++x) {
        uint8_t *p = stored + 2 * x;
        const uint16_t v = uint16_t(be16(p) + be16(p - 2));
        p[0] = uint8_t(v >> 8);
        p[1] = uint8_t(v);
    }
}

void RowDecoder::decodeInto(int height, const PlaneTarget *targets, int targetCount)
{
    // m_row holds one narrowed row, and every target reads from it.
    m_row.resize(size_t(m_width));
    for (int y = 0; y < height; ++y) {
        next(m_row.data());
        for (int t = 0; t < targetCount; ++t) {
            const PlaneTarget &target = targets[t];
            // bytesPerLine moves between destination rows and step moves between pixels, so one
            // decoded row can land in an interleaved plane.
            uint8_t *dst = target.first + y * target.bytesPerLine;
            // A multiplying target scales the value already in place instead of replacing it.
            if (target.multiply) {
                for (int x = 0; x < m_width; ++x, dst += target.step)
                    *dst = scaled(*dst, m_row[size_t(x)]);
            } else if (target.step == 1) {
                std::memcpy(dst, m_row.data(), size_t(m_width));
            } else {
                for (int x = 0; x < m_width; ++x, dst += target.step)
                    *dst = m_row[size_t(x)];
            }
        }
    }
}

RowDecoder layerChannelDecoder(ByteReader data, SampleFormat format, int width, int height)
{
    const uint16_t compression = data.u16();
    // The payload window starts after the 2-byte compression field.
    return RowDecoder(compression, ByteReader(data.data() + data.pos(), data.remaining()), format, width, height);
}

int colourTargets(const FileHeader &header, int channel, uint8_t *bits, int64_t bytesPerLine,
                  const PixelLayout &layout, PlaneTarget targets[3])
{
    const int colours[3] = {layout.red, layout.green, layout.blue};
    const auto to = [&](int offset, bool multiply) {
        return PlaneTarget{bits + offset, bytesPerLine, layout.step, multiply};
    };
    // Greyscale copies its one channel into all three colours, and CMYK channel 3 multiplies all
    // three; any other channel writes only colours[channel].
    if (header.colourMode == kGreyscale || (header.colourMode == kCmyk && channel == 3)) {
        const bool black = header.colourMode == kCmyk;
        for (int c = 0; c < 3; ++c)
            targets[c] = to(colours[c], black);
        return 3;
    }
    targets[0] = to(colours[channel], false);
    return 1;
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
        // A run of 2 to 128 equal bytes becomes a repeat packet with header 1−run; for example,
        // four equal bytes give header -3 and then the byte.
        if (run >= 2) {
            out.append(char(int8_t(1 - run)));
            out.append(char(at(i)));
            i += run;
            continue;
        }
        const int start = i++;
        // A literal packet stops before a pair of equal bytes, so that the pair can start a run,
        // or stops at 128 bytes.
        while (i < width && i - start < kRlePacketSpan && !(i + 1 < width && at(i) == at(i + 1)))
            ++i;
        out.append(char(i - start - 1));
        for (int k = start; k < i; ++k)
            out.append(char(at(k)));
    }
    // Returns the count of bytes appended, which the caller writes as the row's length.
    return int(out.size() - before);
}

QByteArray encodeRleChannel(const uint8_t *first, int64_t bytesPerLine, int step, int width, int height)
{
    // Packets are gathered separately because every row's 2-byte length must come before all the
    // packet data.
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
