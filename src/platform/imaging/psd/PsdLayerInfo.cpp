#include "platform/imaging/psd/PsdChannels.h"
#include "platform/imaging/psd/PsdSections.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace tess::imaging::psd {

namespace {

// Bounds 16, channel count 2, blend signature and key 8, opacity, clipping,
// flags and filler 4, extra data length 4: the least a layer record takes.
constexpr int64_t kMinRecordSize = 34;

// Pascal string padded so that its length byte and text fill a multiple of `pad`.
QString readPascalName(ByteReader &in, int pad)
{
    const uint8_t length = in.u8();
    const uint8_t *text = in.take(length, "layer name");
    const int64_t padding = (pad - (1 + length) % pad) % pad;
    in.skip(std::min(padding, in.remaining()), "layer name");
    return QString::fromLatin1(reinterpret_cast<const char *>(text), length);
}

// "luni": a 32-bit count of UTF-16 code units, then the big-endian units.
QString readUnicodeName(ByteReader block)
{
    const uint32_t count = block.u32();
    if (int64_t(count) * 2 > block.remaining())
        fail(QStringLiteral("A layer's Unicode name runs past its block."));
    QString name;
    name.reserve(qsizetype(count));
    for (uint32_t i = 0; i < count; ++i)
        name.append(QChar(block.u16()));
    while (name.endsWith(QChar(0)))
        name.chop(1);
    return name;
}

// Keys whose blocks hold layer data of their own and so have an 8-byte length
// in a large document (PSB).
bool hasWideLength(const QByteArray &key)
{
    static constexpr const char *kKeys[] = {"LMsk", "Lr16", "Lr32", "Layr", "Mt16", "Mt32", "Mtrn",
                                            "Alph", "FMsk", "lnk2", "lnk3", "lnkE", "FEid", "FXid",
                                            "FELS", "PxSD", "pths", "extd", "extn", "cinf", "artd"};
    for (const char *wide : kKeys)
        if (key == wide)
            return true;
    return false;
}

// Additional layer information: "8BIM" or "8B64", a key, a length and the data.
struct TaggedBlock
{
    QByteArray key;
    ByteReader data;
};

// The next block, or nothing when what follows does not look like one, which
// ends the list. A block claiming more than is left ends it too when `lenient`
// (a damaged block need not cost the layer its name), and fails the load otherwise.
std::optional<TaggedBlock> readTaggedBlock(ByteReader &in, bool large, bool lenient)
{
    if (in.remaining() < 12)
        return std::nullopt;
    const QByteArray signature = in.tag();
    if (signature != "8BIM" && signature != "8B64")
        return std::nullopt;
    TaggedBlock block{in.tag(), {}};
    const bool wide = large && (signature == "8B64" || hasWideLength(block.key));
    if (lenient && wide && in.remaining() < 8)
        return std::nullopt;
    const uint64_t length = in.length(wide);
    if (lenient && length > uint64_t(in.remaining()))
        return std::nullopt;
    block.data = in.block(length, "layer information");
    return block;
}

// The tagged blocks at the end of a record: only the Unicode name and the group
// markers matter here.
void readLayerTaggedBlocks(ByteReader &extra, LayerRecord &record, bool large)
{
    while (const std::optional<TaggedBlock> block = readTaggedBlock(extra, large, true)) {
        ByteReader data = block->data;
        if (block->key == "luni")
            record.name = readUnicodeName(data);
        else if ((block->key == "lsct" || block->key == "lsdk") && data.remaining() >= 4)
            record.sectionType = int(data.u32());
    }
}

// The record's "extra data": layer mask, blending ranges, name, tagged blocks.
void readExtraData(ByteReader extra, LayerRecord &record, bool large)
{
    extra.skip(extra.u32(), "layer mask data");      // mask rectangle, colour, flags
    extra.skip(extra.u32(), "layer blending ranges"); // composite grey and per-channel ranges
    record.name = readPascalName(extra, 4);
    readLayerTaggedBlocks(extra, record, large);
}

LayerRecord readLayerRecord(ByteReader &info, const FileHeader &header)
{
    LayerRecord record;
    record.top = info.i32();
    record.left = info.i32();
    record.bottom = info.i32();
    record.right = info.i32();
    const int64_t width = int64_t(record.right) - record.left;
    const int64_t height = int64_t(record.bottom) - record.top;
    const int maxSide = header.maxSide();
    if (width < 0 || height < 0 || width > maxSide || height > maxSide)
        fail(QStringLiteral("A layer's bounds (%1, %2, %3, %4) are outside 0 to %5 pixels a side.")
                 .arg(record.left).arg(record.top).arg(record.right).arg(record.bottom).arg(maxSide));

    const uint16_t channelCount = info.u16();
    if (channelCount > kMaxChannels)
        fail(QStringLiteral("A layer claims %1 channels.").arg(channelCount));
    record.channels.resize(channelCount);
    for (ChannelRecord &channel : record.channels) {
        channel.id = info.i16();                      // 0.. colour, -1 transparency, -2/-3 masks
        channel.length = info.length(header.large()); // data length, compression code included
    }

    if (info.tag() != "8BIM")          // blend mode signature
        fail(QStringLiteral("A layer record lacks its \"8BIM\" blend signature."));
    info.tag();                        // blend mode key, e.g. "norm"; every layer draws normally here
    record.opacity = info.u8();        // 0 transparent .. 255 opaque
    info.u8();                         // clipping: 0 base, 1 non-base
    record.flags = info.u8();          // bit 1: hidden
    info.u8();                         // filler, zero
    readExtraData(info.sub(info.u32(), "layer extra data"), record, header.large());
    return record;
}

std::vector<LayerRecord> readLayerInfo(ByteReader info, const FileHeader &header)
{
    // A negative count says the composite's first extra channel is its
    // transparency; the layers are the same.
    const int count = std::abs(int(info.i16()));
    if (count * kMinRecordSize > info.remaining())
        fail(QStringLiteral("The file claims %1 layers, more than it has room for.").arg(count));
    std::vector<LayerRecord> records;
    records.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        records.push_back(readLayerRecord(info, header));

    // The channel data follows all records, layer by layer, channel by channel.
    for (LayerRecord &record : records)
        for (ChannelRecord &channel : record.channels)
            channel.data = info.block(channel.length, "layer channel data");
    return records;
}

// Some writers leave the layer info empty and put the layers in a block after
// the global layer mask info instead: "Layr" for 8-bit layers, "Lr16" for 16-bit
// ones (Photoshop's own way for 16-bit files). A block cut short fails the load
// rather than leave the file to its composite, a picture without its slots.
std::vector<LayerRecord> readLayerBlock(ByteReader &section, const FileHeader &header)
{
    if (section.remaining() < 4)
        return {};
    section.skip(section.u32(), "global layer mask info");
    while (const std::optional<TaggedBlock> block = readTaggedBlock(section, header.large(), false)) {
        if (block->key == "Layr" || block->key == "Lr16")
            return readLayerInfo(block->data, header);
        const int64_t length = block->data.size();
        section.skip(std::min<int64_t>((4 - length % 4) % 4, section.remaining()), "layer information");
    }
    return {};
}

} // namespace

LayerSection parseLayerAndMaskInfo(ByteReader &file, const FileHeader &header)
{
    ByteReader section = file.lengthBlock(header.large(), "layer and mask info");
    LayerSection result;
    if (section.remaining() == 0)
        return result;
    ByteReader layerInfo = section.lengthBlock(header.large(), "layer info");
    if (layerInfo.size() > 0)
        result.layers = readLayerInfo(layerInfo, header);
    if (result.layers.empty())
        result.layers = readLayerBlock(section, header);
    return result;
}

namespace {

struct EncodedChannel
{
    int16_t id;
    QByteArray data;
};

std::vector<EncodedChannel> encodeChannels(const LayerToWrite &layer)
{
    const PixelLayout px = pixelLayout(layer.alpha);
    std::vector<EncodedChannel> channels;
    const auto encode = [&](int16_t id, int offset) {
        channels.push_back({id, encodeRleChannel(layer.pixels + offset, layer.bytesPerLine, px.step,
                                                 layer.width, layer.height)});
    };
    if (layer.width == 0 || layer.height == 0) {
        for (int16_t id = 0; id < 3; ++id)
            channels.push_back({id, QByteArray(2, '\0')}); // raw, no pixels
        return channels;
    }
    if (layer.alpha)
        encode(-1, px.alpha);
    encode(0, px.red);
    encode(1, px.green);
    encode(2, px.blue);
    return channels;
}

void writeUnicodeName(ByteWriter &out, const QString &name)
{
    out.tag("8BIM");
    out.tag("luni");
    out.u32(uint32_t(4 + 2 * name.size()));
    out.u32(uint32_t(name.size()));
    for (QChar c : name)
        out.u16(c.unicode());
}

void writeLayerRecord(ByteWriter &out, const LayerToWrite &layer, const std::vector<EncodedChannel> &channels)
{
    out.i32(layer.top);
    out.i32(layer.left);
    out.i32(layer.top + layer.height);  // bottom, exclusive
    out.i32(layer.left + layer.width);  // right, exclusive
    out.u16(uint16_t(channels.size()));
    for (const EncodedChannel &channel : channels) {
        out.i16(channel.id);
        out.u32(uint32_t(channel.data.size()));
    }
    out.tag("8BIM");
    out.tag("norm");
    out.u8(layer.opacity);
    out.u8(0);                          // clipping: base
    out.u8(layer.hidden ? 0x02 : 0x00); // flags
    out.u8(0);                          // filler

    const int64_t extra = out.reserveLength();
    out.u32(0); // no layer mask
    out.u32(0); // no blending ranges
    const QByteArray latin = layer.name.toLatin1().left(255);
    out.u8(uint8_t(latin.size()));
    out.bytes(latin);
    out.zeros((4 - (1 + latin.size()) % 4) % 4);
    writeUnicodeName(out, layer.name);
    out.patchLength(extra);
}

} // namespace

void writeLayerAndMaskInfo(ByteWriter &out, const std::vector<LayerToWrite> &layers)
{
    const int64_t section = out.reserveLength();
    const int64_t info = out.reserveLength();
    if (!layers.empty()) {
        if (layers.size() > 32767)
            fail(QStringLiteral("A Photoshop file holds at most 32767 layers."));
        std::vector<std::vector<EncodedChannel>> channels;
        channels.reserve(layers.size());
        for (const LayerToWrite &layer : layers)
            channels.push_back(encodeChannels(layer));
        out.i16(int16_t(layers.size()));
        for (size_t i = 0; i < layers.size(); ++i)
            writeLayerRecord(out, layers[i], channels[i]);
        for (const auto &layerChannels : channels)
            for (const EncodedChannel &channel : layerChannels)
                out.bytes(channel.data);
        out.patchLength(info, 4);
    } else {
        out.patchLength(info);
    }
    out.u32(0); // global layer mask info: none
    out.patchLength(section);
}

} // namespace tess::imaging::psd
