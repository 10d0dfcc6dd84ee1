#pragma once

// The five sections of a Photoshop file, in file order, each parsed (and written)
// by a piece of its own:
//   1. file header              PsdHeader.cpp
//   2. colour mode data         PsdHeader.cpp
//   3. image resources          PsdResources.cpp
//   4. layer and mask info      PsdLayerInfo.cpp (records first, pixels later)
//   5. image data (composite)   PsdImageData.cpp
// Channel compression (raw, PackBits RLE, ZIP), sample depths and where each
// colour channel goes in a bitmap live in PsdChannels.cpp.

#include "platform/imaging/psd/PsdBytes.h"
#include "platform/imaging/psd/PsdChannels.h"

#include <QImage>
#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <vector>

namespace tess::imaging::psd {

// Photoshop's own limits for a canvas side: 30000 in a PSD (version 1), 300000 in
// a large document (PSB, version 2); a layer's side is held to the same.
inline constexpr int kMaxSide = 30000;
inline constexpr int kMaxSideLarge = 300000;
// Photoshop allows at most 56 channels in a document or a layer.
inline constexpr int kMaxChannels = 56;

// Colour modes named in the header; greyscale, RGB and CMYK are read.
enum ColourMode : uint16_t {
    kBitmap = 0,
    kGreyscale = 1,
    kIndexed = 2,
    kRgb = 3,
    kCmyk = 4,
    kMultichannel = 7,
    kDuotone = 8,
    kLab = 9,
};

// Channel compression codes (the first two bytes of every channel's data).
enum Compression : uint16_t {
    kRaw = 0,          ///< rows of samples as they are
    kRle = 1,          ///< PackBits per row of bytes, after a table of row lengths
    kZip = 2,          ///< one zlib stream of all rows
    kZipPredicted = 3, ///< zlib stream of rows stored as differences from the sample to the left
};

// Byte offsets of the colour and alpha samples within one pixel of a layer
// bitmap: Format_RGB888 stores R, G, B; Format_ARGB32 is a native 32-bit word.
struct PixelLayout
{
    int step;  ///< bytes per pixel
    int red;
    int green;
    int blue;
    int alpha; ///< -1 without alpha
};

constexpr PixelLayout pixelLayout(bool alpha)
{
    if (!alpha)
        return {3, 0, 1, 2, -1};
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    return {4, 2, 1, 0, 3};
#else
    return {4, 1, 2, 3, 0};
#endif
}

// 1. File header: 26 bytes at offset 0.
struct FileHeader
{
    //  4 bytes signature "8BPS"
    uint16_t version = 1;    ///< 1 PSD; 2 the large-document format (PSB), with wider section,
                             ///< channel and RLE row lengths
    //  6 bytes reserved, zero
    uint16_t channels = 0;   ///< channels of the composite image, extra alpha included (1-56)
    uint32_t height = 0;     ///< canvas rows (1-30000; PSB 1-300000)
    uint32_t width = 0;      ///< canvas columns (1-30000; PSB 1-300000)
    uint16_t depth = 0;      ///< bits per channel: 1, 8, 16 or 32; 8 and 16 are read
    uint16_t colourMode = 0; ///< a ColourMode; kGreyscale, kRgb and kCmyk are read

    bool large() const { return version == 2; }
    int maxSide() const { return large() ? kMaxSideLarge : kMaxSide; }
    // Colour channels of a pixel: 1 for greyscale, 3 for RGB, 4 for CMYK.
    int colourChannels() const { return colourMode == kGreyscale ? 1 : colourMode == kCmyk ? 4 : 3; }
    SampleFormat sampleFormat() const { return {depth / 8, large() ? 4 : 2}; }
};

FileHeader parseHeader(ByteReader &file);
void writeHeader(ByteWriter &out, const FileHeader &header);

// Where colour channel `channel` (0 up to colourChannels()) of a file goes in a
// bitmap of `layout`, written to `targets`; returns how many there are.
// Greyscale fills red, green and blue; RGB one each. CMYK is converted without a
// profile: its channels store the ink inverted (255 no ink), so cyan, magenta and
// yellow give red, green and blue as stored, and black then scales all three.
// Channels must be decoded in order, black after the others.
int colourTargets(const FileHeader &header, int channel, uint8_t *bits, int64_t bytesPerLine,
                  const PixelLayout &layout, PlaneTarget targets[3]);

// 2. Colour mode data: a length and a palette or duotone table. Greyscale, RGB
// and CMYK have none; whatever is there is skipped.
void skipColourModeData(ByteReader &file);
void writeColourModeData(ByteWriter &out);

// 3. Image resources: a length and "8BIM" blocks. Only the resolution is used.
struct Resolution
{
    double x = 0.0; ///< pixels per inch; 0 when the file stores none
    double y = 0.0;
};

Resolution parseImageResources(ByteReader &file);
void writeImageResources(ByteWriter &out, double dpiX, double dpiY);

// 4. Layer and mask info. A channel's pixels stay where they are in the file
// until the layer is decoded. Layers of 16-bit files may instead sit in an "Lr16"
// block after the global layer mask info, as Photoshop writes them.
struct ChannelRecord
{
    int16_t id = 0;    ///< 0.. colour channels, -1 transparency, -2 user mask, -3 real user mask
    uint64_t length = 0; ///< bytes of its data, the 2-byte compression code included (8 bytes in a PSB)
    ByteReader data;   ///< that data, located once all records are read
};

struct LayerRecord
{
    int32_t top = 0;    ///< bounds in canvas pixels; bottom and right are exclusive
    int32_t left = 0;
    int32_t bottom = 0;
    int32_t right = 0;
    std::vector<ChannelRecord> channels;
    uint8_t opacity = 255; ///< [0, 255] mapped to [0%, 100%]
    uint8_t flags = 0;     ///< bit 0 transparency protected, bit 1 hidden, bit 3: bit 4 is meaningful, bit 4 pixels irrelevant
    QString name;          ///< the Unicode name ("luni") when present, else the Pascal name
    int sectionType = 0;   ///< "lsct"/"lsdk": 0 ordinary, 1 open group, 2 closed group, 3 group end

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool hidden() const { return (flags & 0x02) != 0; }
    bool isGroupMarker() const { return sectionType >= 1 && sectionType <= 3; }
};

struct LayerSection
{
    std::vector<LayerRecord> layers; ///< bottom-up, as stored
};

LayerSection parseLayerAndMaskInfo(ByteReader &file, const FileHeader &header);

// Layer records written by writePsd: pixels already in layer format.
struct LayerToWrite
{
    int32_t top = 0;
    int32_t left = 0;
    const uint8_t *pixels = nullptr; ///< first byte of the bitmap (Format_RGB888 or Format_ARGB32)
    int64_t bytesPerLine = 0;
    int width = 0;
    int height = 0;
    bool alpha = false;              ///< Format_ARGB32 with a transparency channel to write
    uint8_t opacity = 255;
    bool hidden = false;
    QString name;
};

void writeLayerAndMaskInfo(ByteWriter &out, const std::vector<LayerToWrite> &layers);

// 5. Image data: the composite of the whole canvas, one plane per header channel.
struct ImageData
{
    bool present = false;        ///< some writers stop before it
    uint16_t compression = kRaw; ///< one code for all planes
    ByteReader payload;          ///< everything after the compression code
};

ImageData parseImageData(ByteReader &file);
// The composite's colour planes as an opaque Format_RGB888 bitmap.
QImage decodeComposite(const ImageData &data, const FileHeader &header);
// Writes an opaque Format_RGB888 canvas as three RLE planes.
void writeImageData(ByteWriter &out, const QImage &composite);

} // namespace tess::imaging::psd
