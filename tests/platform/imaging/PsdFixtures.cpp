/*
 * Builds PSD-layout test files byte by byte, with every number written big-endian by the put
 * helpers and every section framed by lengthBlock, whose length field is 4 bytes or, when wide, 8.
 * build lays out the header, an empty colour mode block, the resources, the layer section and then
 * the caller's composite bytes, all from a FileSpec. layerRecord and layerInfoBody write the
 * records of the layer section. raw, rle, rlePackets, zip and zip16 make channel data, each
 * starting with its 2-byte compression code. plainLayer, plainLayerPixels and asymmetric supply
 * pictures whose expected pixels the tests can rebuild.
 */
#include "PsdFixtures.h"

#include "platform/imaging/Layer.h"

#include <QFile>

#include <zlib.h>

namespace psdfixtures {

// High byte first: put16(0x1234) appends 0x12 then 0x34; put32 and put64 are built from two halves
// in the same order.
void put16(QByteArray &b, quint16 v) { b.append(char(v >> 8)).append(char(v)); }
void put32(QByteArray &b, quint32 v) { put16(b, quint16(v >> 16)); put16(b, quint16(v)); }
void put64(QByteArray &b, quint64 v) { put32(b, quint32(v >> 32)); put32(b, quint32(v)); }

// The length counts only the body's bytes; an empty body gives just a zero length.
QByteArray lengthBlock(const QByteArray &body, bool wide)
{
    QByteArray b;
    if (wide)
        put64(b, quint64(body.size()));
    else
        put32(b, quint32(body.size()));
    return b + body;
}

namespace {

// Writes the bounds as top, left, bottom, right, then each channel's id and byte length, 8 bytes
// long in a large file and 4 otherwise.
QByteArray layerRecord(const LayerSpec &l, bool large)
{
    QByteArray b;
    put32(b, quint32(l.top));
    put32(b, quint32(l.left));
    put32(b, quint32(l.bottom));
    put32(b, quint32(l.right));
    put16(b, quint16(l.channels.size()));
    for (const auto &c : l.channels) {
        put16(b, quint16(c.first));
        if (large)
            put64(b, quint64(c.second.size()));
        else
            put32(b, quint32(c.second.size()));
    }
    b += l.blendSignature + "norm";
    b.append(char(255)).append('\0').append(char(l.flags)).append('\0');
    QByteArray extra(8, '\0'); // no mask, no blending ranges
    // The name is a length byte and its bytes, padded with zeros to a multiple of 4: with the 8
    // zero bytes, a two-letter name gives 11 bytes, padded to 12.
    extra.append(char(l.name.size())).append(l.name);
    while (extra.size() % 4)
        extra.append('\0');
    extra += l.taggedBlocks;
    return b + lengthBlock(extra); // the extra data's length is 4 bytes in either format
}

// layerCount, when set, replaces the real count, so a file can claim a count its records do not
// match; all records come first, then every layer's channel data in the same order.
QByteArray layerInfoBody(const FileSpec &s)
{
    QByteArray info;
    put16(info, quint16(s.layerCount.value_or(qint16(s.layers.size()))));
    for (const LayerSpec &l : s.layers)
        info += layerRecord(l, s.large());
    for (const LayerSpec &l : s.layers)
        for (const auto &c : l.channels)
            info += c.second;
    return info;
}

} // namespace

// Header: signature, version, 6 zero bytes, channels, height, width, depth and mode;
// layerSectionEnd receives the offset where the composite bytes begin.
QByteArray build(const FileSpec &s, int *layerSectionEnd)
{
    QByteArray b = s.signature;
    put16(b, s.version);
    b.append(6, '\0');
    put16(b, s.channels);
    put32(b, s.height);
    put32(b, s.width);
    put16(b, s.depth);
    put16(b, s.mode);
    b += lengthBlock({});            // colour mode data
    b += lengthBlock(s.resources);
    const bool wide = s.large();
    QByteArray section;
    // With a block key the layer info goes in a tagged block after an empty layer info, which
    // zeroCountBeforeBlock gives 4 zero bytes; the block's length is 8 bytes only for Lr16 and
    // Layr in a large file.
    if (!s.layerBlockKey.isEmpty()) {
        section = lengthBlock(s.zeroCountBeforeBlock ? QByteArray(4, '\0') : QByteArray(), wide); // no layers here
        section += QByteArray(4, '\0');              // global layer mask info
        const bool wideBlock = wide && (s.layerBlockKey == "Lr16" || s.layerBlockKey == "Layr");
        section += tagged(s.layerBlockKey, layerInfoBody(s), "8BIM", wideBlock);
    } else {
        // With no layers and no claimed count the layer info is a bare zero length.
        section = s.layers.isEmpty() && !s.layerCount ? lengthBlock({}, wide) : lengthBlock(layerInfoBody(s), wide);
        section += QByteArray(4, '\0'); // global layer mask info
    }
    b += lengthBlock(section, wide);
    if (layerSectionEnd)
        *layerSectionEnd = int(b.size());
    return b + s.composite;
}

// Compression code 0 as two zero bytes, then the pixels as given.
QByteArray raw(const QByteArray &pixels) { return QByteArray(2, '\0') + pixels; }

// Rows are cut into literal runs of at most 128 bytes, each led by its size minus one: a 300-byte
// row becomes runs of 128, 128 and 44 led by 127, 127 and 43, 303 bytes in all.
QByteArray rle(const QList<QByteArray> &rows, bool wide)
{
    QList<QByteArray> packed;
    for (const QByteArray &row : rows) {
        QByteArray p;
        for (int i = 0; i < row.size(); i += 128) {
            const QByteArray chunk = row.mid(i, 128);
            p.append(char(chunk.size() - 1)).append(chunk);
        }
        packed.append(p);
    }
    return rlePackets(packed, wide);
}

// Code 1, then every row's packed length, 4 bytes each when wide and 2 otherwise, then the rows
// themselves.
QByteArray rlePackets(const QList<QByteArray> &packedRows, bool wide)
{
    QByteArray b;
    put16(b, 1);
    for (const QByteArray &row : packedRows) {
        if (wide)
            put32(b, quint32(row.size()));
        else
            put16(b, quint16(row.size()));
    }
    for (const QByteArray &row : packedRows)
        b += row;
    return b;
}

namespace {

QByteArray deflated(const QByteArray &bytes, quint16 code)
{
    // compressBound sizes the buffer for the worst case; after compress2 at level 9 it is cut to
    // the bytes actually written and led by the 2-byte code.
    QByteArray packed(int(compressBound(uLong(bytes.size()))), '\0');
    uLongf size = uLongf(packed.size());
    compress2(reinterpret_cast<Bytef *>(packed.data()), &size, reinterpret_cast<const Bytef *>(bytes.constData()),
              uLong(bytes.size()), 9);
    packed.truncate(int(size));
    QByteArray b;
    put16(b, code);
    return b + packed;
}

} // namespace

QByteArray zip(QByteArray pixels, int width, bool predicted)
{
    // Runs from the end so each left neighbour is still original when subtracted; the first byte
    // of a row, where i % width is 0, stays as it is: 10, 12, 15 becomes 10, 2, 3.
    if (predicted)
        for (int i = pixels.size() - 1; i >= 0; --i)
            if (i % width)
                pixels[i] = char(quint8(pixels[i]) - quint8(pixels[i - 1]));
    return deflated(pixels, predicted ? 3 : 2);
}

QByteArray bigEndian16(const QList<quint16> &samples)
{
    QByteArray b;
    for (quint16 v : samples)
        put16(b, v);
    return b;
}

QByteArray zip16(const QList<quint16> &samples, int width, bool predicted)
{
    QList<quint16> stored = samples;
    // Differences are taken from the untouched samples, so the order does not matter; they wrap
    // modulo 65536, so 5 followed by 3 stores 65534.
    if (predicted)
        for (qsizetype i = stored.size() - 1; i >= 0; --i)
            if (i % width)
                stored[i] = quint16(samples[i] - samples[i - 1]);
    return deflated(bigEndian16(stored), predicted ? 3 : 2);
}

// Signature, then key, then the data behind its length field.
QByteArray tagged(const QByteArray &key, const QByteArray &data, const QByteArray &signature, bool wide)
{
    return signature + key + lengthBlock(data, wide);
}

// Three channels with ids 0 to 2, six bytes each for a 3 x 2 picture, byte i of channel c being 10
// + 30c + i, handed to code for compression.
LayerSpec plainLayer(std::function<QByteArray(const QByteArray &)> code)
{
    LayerSpec l;
    for (qint16 c = 0; c < 3; ++c) {
        QByteArray plane;
        for (int i = 0; i < 6; ++i)
            plane.append(char(10 + 30 * c + i));
        l.channels.append({c, code(plane)});
    }
    return l;
}

// The pixels plainLayer describes: pixel i at (i % 3, i / 3) is (10 + i, 40 + i, 70 + i), so (1,
// 1) is (14, 44, 74).
QImage plainLayerPixels()
{
    QImage image(3, 2, tess::imaging::kOpaqueFormat);
    for (int i = 0; i < 6; ++i)
        image.setPixel(i % 3, i / 3, qRgb(10 + i, 40 + i, 70 + i));
    return image;
}

// The data holds fixedX, unit and 1 twice; it is wrapped in an 8BIM resource with id 0x03ED and
// two zero bytes before its length block.
QByteArray resolutionResource(quint32 fixedX, quint16 unit)
{
    QByteArray data;
    put32(data, fixedX);
    put16(data, unit);
    put16(data, 1);
    put32(data, fixedX);
    put16(data, unit);
    put16(data, 1);
    QByteArray b = "8BIM";
    put16(b, 0x03ED);
    put16(b, 0);
    return b + lengthBlock(data);
}

// Each channel follows its own formula in x and y, so a flip or a turn changes the pixels; alpha
// varies only when alpha is asked for, otherwise every pixel is opaque.
QImage asymmetric(int w, int h, bool alpha)
{
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgba(x * 7 % 256, y * 13 % 256, (x + 3 * y) % 256, alpha ? (x * 5 + y) % 256 : 255));
    return image.convertToFormat(alpha ? tess::imaging::kAlphaFormat : tess::imaging::kOpaqueFormat);
}

// Returns the path even when the file could not be opened, and reports no error.
QString writeTemp(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

} // namespace psdfixtures
