/*
 * Parses the fixed 26-byte Photoshop header, refusing any colour mode, depth, channel count or
 * canvas size the reader cannot handle, and writes the same header back. It also steps past or
 * writes the colour mode data that follows the header. parseHeader must run first, because the
 * version and depth it reads decide the size limits and sample format used later; a refusal goes
 * through fail with a readable message.
 */
#include "platform/imaging/psd/PsdSections.h"

namespace tess::imaging::psd {

namespace {

QString colourModeName(uint16_t mode)
{
    switch (mode) {
    case kBitmap: return QStringLiteral("bitmap (1-bit)");
    case kIndexed: return QStringLiteral("indexed colour");
    case kMultichannel: return QStringLiteral("multichannel");
    case kDuotone: return QStringLiteral("duotone");
    case kLab: return QStringLiteral("Lab");
    default: return QStringLiteral("colour mode %1").arg(mode);
    }
}

} // namespace

FileHeader parseHeader(ByteReader &file)
{
    // The header is 26 bytes: 4 signature, 2 version, 6 reserved, 2 channels, 4 height, 4 width, 2
    // depth and 2 mode.
    if (file.remaining() < 26)
        fail(QStringLiteral("The file is too short to be a Photoshop image."));
    if (file.tag() != "8BPS")
        fail(QStringLiteral("The file is not a Photoshop image (no \"8BPS\" signature)."));
    FileHeader header;
    header.version = file.u16();
    // Version 1 is a PSD file and 2 a large document (PSB); nothing else is read.
    if (header.version != 1 && header.version != 2)
        fail(QStringLiteral("Unknown Photoshop file version %1.").arg(header.version));
    file.skip(6, "header"); // reserved
    header.channels = file.u16();
    header.height = file.u32();
    header.width = file.u32();
    header.depth = file.u16();
    header.colourMode = file.u16();

    if (header.colourMode != kRgb && header.colourMode != kGreyscale && header.colourMode != kCmyk)
        fail(QStringLiteral("Photoshop images in %1 are not supported; only RGB, CMYK and greyscale are.")
                 .arg(colourModeName(header.colourMode)));
    if (header.depth != 8 && header.depth != 16)
        fail(QStringLiteral("Photoshop images with %1 bits per channel are not supported; only 8 and 16 are.")
                 .arg(header.depth));
    // Channels beyond the colour ones are extra planes such as alpha, so a count below what the
    // mode needs cannot be decoded.
    if (header.channels < header.colourChannels() || header.channels > kMaxChannels)
        fail(QStringLiteral("The file claims %1 channels.").arg(header.channels));
    // The limit is read from the header, so this check comes after the version is known.
    const uint32_t maxSide = uint32_t(header.maxSide());
    if (header.width < 1 || header.height < 1 || header.width > maxSide || header.height > maxSide)
        fail(QStringLiteral("The canvas size %1 x %2 is outside 1 to %3 pixels.")
                 .arg(header.width).arg(header.height).arg(maxSide));
    return header;
}

void writeHeader(ByteWriter &out, const FileHeader &header)
{
    out.tag("8BPS");
    out.u16(1); // version: PSD; the writer writes no large documents
    out.zeros(6); // reserved
    out.u16(header.channels);
    out.u32(header.height);
    out.u32(header.width);
    out.u16(header.depth);
    out.u16(header.colourMode);
}

// Skipping this leaves the reader at the image resources, which come next; a zero length skips
// nothing.
void skipColourModeData(ByteReader &file)
{
    const uint32_t length = file.u32();
    file.skip(length, "colour mode data");
}

void writeColourModeData(ByteWriter &out)
{
    // Only RGB is written, so the length is zero and no data follows.
    out.u32(0); // RGB has no palette
}

} // namespace tess::imaging::psd
