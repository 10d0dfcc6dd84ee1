#pragma once

#include <QByteArray>

// Picture files the tests make byte by byte: what no ordinary program writes
// (bombs, impossible sizes) or what ImageMagick cannot be asked for.
namespace madepictures {

// A valid PNG of `width` x `height` one-bit grey pixels, all black: a few
// kilobytes that decompress to the whole picture.
QByteArray pngBomb(int width, int height);

// `jpeg` with the size in its frame header replaced; empty when it has none.
QByteArray withJpegSize(const QByteArray &jpeg, quint16 width, quint16 height);

// `jpeg` with an EXIF block whose orientation tag holds `orientation` (1 to 8).
QByteArray withExifOrientation(const QByteArray &jpeg, quint16 orientation);

// A JPEG 2000 codestream of no picture data: its image and tile size marker
// (8-bit unsigned components, no subsampling) and the end marker.
QByteArray codestream(quint32 width, quint32 height, quint32 tileWidth, quint32 tileHeight, quint16 components);

// A JP2 file around `codestream` whose palette box makes `channels` channels.
QByteArray jp2WithPalette(const QByteArray &codestream, quint8 channels);

} // namespace madepictures
