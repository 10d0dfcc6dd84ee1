#pragma once

// Channel pixel data: decoding raw, PackBits (RLE) and ZIP rows, and encoding
// PackBits. A channel is decoded one row at a time, so a damaged or hostile
// channel never makes us allocate more than one row beyond the bitmap it fills.

#include "platform/imaging/psd/PsdBytes.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tess::imaging::psd {

// Where one decoded plane goes: byte x of row y lands at
// first + y * bytesPerLine + x * step.
struct PlaneTarget
{
    uint8_t *first = nullptr;
    int64_t bytesPerLine = 0;
    int step = 1;
};

// Hands out the rows of `rows` planes rows of `width` bytes each, stored with
// `compression` in `payload` (the data after the 2-byte compression code). The
// constructor checks that the payload could hold that many pixels at all (raw:
// every byte present; RLE: a sane row-length table that fits; ZIP: within
// deflate's best ratio) and raises PsdError when it cannot. An RLE composite
// lists the row lengths of all its planes first: `tableRows` counts them when
// only the first `rows` rows are wanted.
class RowDecoder
{
public:
    RowDecoder(uint16_t compression, ByteReader payload, int width, int64_t rows, int64_t tableRows = -1);
    ~RowDecoder();
    RowDecoder(RowDecoder &&) noexcept;
    RowDecoder &operator=(RowDecoder &&) noexcept;

    // Writes the next row's `width` bytes to `row`.
    void next(uint8_t *row);
    // Decodes `height` rows into each of the targets.
    void decodeInto(int height, const PlaneTarget *targets, int targetCount);

private:
    struct Zip;
    void nextRle(uint8_t *row);
    void nextZip(uint8_t *row);

    uint16_t m_compression;
    int m_width;
    ByteReader m_data;      ///< raw bytes, RLE packets, or nothing for ZIP
    ByteReader m_rowLengths; ///< RLE: one 16-bit length per row
    std::unique_ptr<Zip> m_zip;
    std::vector<uint8_t> m_row;
};

// A layer channel's data as stored in the file: the compression code first.
RowDecoder layerChannelDecoder(ByteReader data, int width, int height);

// Appends the PackBits encoding of `width` bytes taken every `step` bytes from
// `src` to `out`; returns the number of bytes appended.
int encodeRleRow(const uint8_t *src, int step, int width, QByteArray &out);

// One RLE-compressed channel (compression code, row lengths, packets) of a
// bitmap plane, as a layer's channel data is stored.
QByteArray encodeRleChannel(const uint8_t *first, int64_t bytesPerLine, int step, int width, int height);

} // namespace tess::imaging::psd
