#pragma once

#include <QByteArrayView>
#include <QImage>
#include <QString>

class QIODevice;

namespace tess::imagefile {

// What the image and tile size marker (SIZ) at the start of a JPEG 2000
// codestream promises, read by us before OpenJPEG allocates anything for it.
struct Jpeg2000Header
{
    quint32 width = 0;      ///< image area, reference grid units
    quint32 height = 0;
    quint32 tiles = 0;      ///< tiles across times tiles down
    quint16 components = 0; ///< after a palette has made its channels
    bool jp2 = false;       ///< inside a JP2 file (else a bare codestream)
};

// Finds and reads the SIZ marker of a JP2 file or a bare codestream. False (with
// the reason in `error`) for anything that is not one or that ends too soon.
bool readJpeg2000Header(QByteArrayView data, Jpeg2000Header &header, QString *error = nullptr);

// The most tiles a JPEG 2000 picture may have: OpenJPEG keeps coding parameters
// of several kilobytes per tile and component, whatever the tiles hold.
inline constexpr quint32 kMaxJpeg2000Tiles = 4096;

// Decodes a JP2 file or a bare codestream through OpenJPEG into Format_RGB888
// (grey and colour) or Format_ARGB32 (with an alpha channel). Samples of any
// precision come out as 8 bits; subsampled components (YCbCr 4:2:0 and the like)
// are spread over the full grid. A picture of more than `pixelBudget` pixels,
// more than four components or more than kMaxJpeg2000Tiles tiles is refused
// before OpenJPEG allocates it. A truncated codestream gives no picture. A null
// image (and `error`) on failure.
QImage decodeJpeg2000(QByteArrayView data, qint64 pixelBudget, QString *error = nullptr);

// Encodes `picture` losslessly as a JP2 file, or as a bare codestream when
// `codestream` is true, onto `device` (which must be seekable): RGB, with an
// alpha channel when the picture has one.
bool encodeJpeg2000(const QImage &picture, QIODevice &device, bool codestream, QString *error = nullptr);

} // namespace tess::imagefile
