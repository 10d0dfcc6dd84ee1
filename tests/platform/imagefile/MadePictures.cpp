/*
 * Builds small image files in memory for reader tests: a PNG that declares a given size from a
 * tiny compressed stream, a JPEG with its frame size or EXIF orientation patched in, and a bare
 * JPEG 2000 codestream that can be wrapped in a JP2 file with a palette. put16 and put32 write
 * every multi-byte field big-endian, and pngChunk and box wrap data in the length-prefixed PNG
 * chunk and JP2 box layouts.
 */
#include "MadePictures.h"

#include <QtEndian>

#include <zlib.h>

#include <vector>

namespace madepictures {

namespace {

void put16(QByteArray &b, quint16 v)
{
    // High byte first, as PNG, JPEG and JP2 all expect.
    b.append(char(v >> 8)).append(char(v));
}

void put32(QByteArray &b, quint32 v)
{
    put16(b, quint16(v >> 16));
    put16(b, quint16(v));
}

QByteArray pngChunk(const char *type, const QByteArray &data)
{
    QByteArray chunk;
    put32(chunk, quint32(data.size()));
    const QByteArray body = QByteArray(type, 4) + data;
    chunk += body;
    // The CRC covers type and data but not the length.
    put32(chunk, quint32(crc32(0, reinterpret_cast<const Bytef *>(body.constData()), uInt(body.size()))));
    return chunk;
}

QByteArray box(const char *type, const QByteArray &content)
{
    QByteArray b;
    // The length counts the 8 header bytes of length and type.
    put32(b, quint32(8 + content.size()));
    return b + QByteArray(type, 4) + content;
}

} // namespace

QByteArray pngBomb(int width, int height)
{
    // Every row: filter "none", then the row's bits, all zero.
    const std::vector<Bytef> row(size_t(1 + (width + 7) / 8), 0);
    z_stream z{};
    deflateInit(&z, Z_BEST_COMPRESSION);
    QByteArray compressed;
    std::vector<Bytef> out(1 << 16);
    for (int y = 0; y < height; ++y) {
        z.next_in = const_cast<Bytef *>(row.data());
        z.avail_in = uInt(row.size());
        const int flush = y + 1 == height ? Z_FINISH : Z_NO_FLUSH;
        // Drains the output buffer until deflate leaves room in it, so no output is held back; the
        // last row passes Z_FINISH to close the stream.
        do {
            z.next_out = out.data();
            z.avail_out = uInt(out.size());
            deflate(&z, flush);
            compressed.append(reinterpret_cast<const char *>(out.data()), qsizetype(out.size() - z.avail_out));
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    QByteArray header;
    put32(header, quint32(width));
    put32(header, quint32(height));
    header.append(char(1)).append(char(0)).append(char(0)).append(char(0)).append(char(0)); // 1-bit grey
    return QByteArray("\x89PNG\r\n\x1a\n") + pngChunk("IHDR", header) + pngChunk("IDAT", compressed)
           + pngChunk("IEND", QByteArray());
}

QByteArray withJpegSize(const QByteArray &jpeg, quint16 width, quint16 height)
{
    // Markers from the start of image on: each but the entropy-coded data has a length.
    qsizetype at = 2;
    // Stops when the next byte is not a marker or too few bytes remain for a frame header's width;
    // empty when no frame header was found.
    while (at + 9 < jpeg.size() && quint8(jpeg[at]) == 0xff) {
        const quint8 marker = quint8(jpeg[at + 1]);
        if (marker >= 0xc0 && marker <= 0xc2) { // baseline, extended, progressive frame
            QByteArray patched = jpeg;
            // Frame header: length at +2, precision at +4, height at +5, width at +7.
            qToBigEndian(height, patched.data() + at + 5);
            qToBigEndian(width, patched.data() + at + 7);
            return patched;
        }
        at += 2 + qFromBigEndian<quint16>(jpeg.constData() + at + 2);
    }
    return QByteArray();
}

QByteArray withExifOrientation(const QByteArray &jpeg, quint16 orientation)
{
    // A big-endian TIFF header with one directory of one entry: the orientation
    // (tag 0x0112, type SHORT, count 1, value in the entry).
    QByteArray tiff("MM\0*", 4);
    put32(tiff, 8);
    put16(tiff, 1);
    put16(tiff, 0x0112);
    put16(tiff, 3);
    put32(tiff, 1);
    put16(tiff, orientation);
    put16(tiff, 0);
    put32(tiff, 0); // no further directory
    const QByteArray exif = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xff\xe1");
    put16(segment, quint16(2 + exif.size()));
    segment += exif;
    // The EXIF segment goes right after the two-byte start-of-image marker.
    return jpeg.left(2) + segment + jpeg.mid(2);
}

QByteArray codestream(quint32 width, quint32 height, quint32 tileWidth, quint32 tileHeight, quint16 components)
{
    QByteArray b("\xff\x4f\xff\x51");
    // 38 bytes of fixed fields (length, capabilities, eight 32-bit sizes and offsets, component
    // count) plus 3 per component.
    put16(b, quint16(38 + 3 * components));
    put16(b, 0); // capabilities
    for (quint32 v : {width, height, 0u, 0u, tileWidth, tileHeight, 0u, 0u})
        put32(b, v);
    put16(b, components);
    for (quint16 c = 0; c < components; ++c)
        b.append(char(7)).append(char(1)).append(char(1)); // 8 bits unsigned, no subsampling
    return b + QByteArray("\xff\xd9");
}

QByteArray jp2WithPalette(const QByteArray &codestream, quint8 channels)
{
    QByteArray signature;
    put32(signature, 12);
    signature += QByteArray("jP  \r\n\x87\n");
    QByteArray type("jp2 ");
    put32(type, 0);
    type += "jp2 ";
    QByteArray imageHeader;
    put32(imageHeader, 8);
    put32(imageHeader, 8);
    put16(imageHeader, 1);
    imageHeader += QByteArray("\x07\x07\x00\x00", 4); // 8 bits, wavelet, colour space known, no IPR
    QByteArray palette;
    put16(palette, 2); // entries
    palette.append(char(channels));
    palette += QByteArray(channels, '\x07');     // 8 bits per channel
    // Two entries, each one byte per channel.
    palette += QByteArray(2 * channels, '\x40'); // the entries
    const QByteArray header = box("ihdr", imageHeader) + box("pclr", palette);
    return signature + box("ftyp", type) + box("jp2h", header) + box("jp2c", codestream);
}

} // namespace madepictures
