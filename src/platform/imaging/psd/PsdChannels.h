#pragma once

// Channel pixel data: decoding raw, PackBits (RLE) and ZIP rows of 8- or 16-bit
// samples into 8-bit planes, and encoding PackBits. A channel is decoded one row
// at a time, so a damaged or hostile channel never makes us allocate more than
// one row beyond the bitmap it fills.

#include "platform/imaging/psd/PsdBytes.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tess::imaging::psd {

// How a file stores its channel rows.
struct SampleFormat
{
    int bytes = 1;          ///< per sample: 1, or 2 for 16-bit channels (big-endian)
    int rowLengthBytes = 2; ///< per RLE row length: 2, or 4 in a large document (PSB)
};

// Where one decoded plane goes: sample x of row y lands at
// first + y * bytesPerLine + x * step.
struct PlaneTarget
{
    uint8_t *first = nullptr;
    int64_t bytesPerLine = 0;
    int step = 1;
    bool multiply = false; ///< scale what is there by sample / 255 (rounded) instead of storing the sample
};

// Hands out `rows` rows of `width` samples each, stored with `compression` in
// `payload` (the data after the 2-byte compression code), as 8-bit samples:
// 16-bit ones are scaled to 8 bits with rounding. The constructor checks that the
// payload could hold that many samples at all (raw: every byte present; RLE: a
// sane row-length table that fits; ZIP: within deflate's best ratio) and raises
// PsdError when it cannot. An RLE composite lists the row lengths of all its
// planes first: `tableRows` counts them when only the first `rows` rows are wanted.
class RowDecoder
{
public:
    RowDecoder(uint16_t compression, ByteReader payload, SampleFormat format, int width, int64_t rows,
               int64_t tableRows = -1);
    ~RowDecoder();
    RowDecoder(RowDecoder &&) noexcept;
    RowDecoder &operator=(RowDecoder &&) noexcept;

    // Writes the next row's `width` 8-bit samples to `row`.
    void next(uint8_t *row);
    // Decodes `height` rows into each of the targets.
    void decodeInto(int height, const PlaneTarget *targets, int targetCount);

private:
    struct Zip;
    // Each writes the row's bytes as stored (after the compression is undone).
    void nextRle(uint8_t *stored);
    void nextZip(uint8_t *stored);
    void undoPrediction(uint8_t *stored) const;

    uint16_t m_compression;
    SampleFormat m_format;
    int m_width;
    int64_t m_rowBytes;      ///< bytes of a stored row
    ByteReader m_data;       ///< raw bytes, RLE packets, or nothing for ZIP
    ByteReader m_rowLengths; ///< RLE: one length per row
    std::unique_ptr<Zip> m_zip;
    std::vector<uint8_t> m_stored; ///< a stored row of 16-bit samples, before they are scaled
    std::vector<uint8_t> m_row;
};

// A layer channel's data as stored in the file: the compression code first.
RowDecoder layerChannelDecoder(ByteReader data, SampleFormat format, int width, int height);

// Appends the PackBits encoding of `width` bytes taken every `step` bytes from
// `src` to `out`; returns the number of bytes appended.
int encodeRleRow(const uint8_t *src, int step, int width, QByteArray &out);

// One RLE-compressed channel (compression code, row lengths, packets) of a
// bitmap plane, as a layer's channel data is stored.
QByteArray encodeRleChannel(const uint8_t *first, int64_t bytesPerLine, int step, int width, int height);

} // namespace tess::imaging::psd
