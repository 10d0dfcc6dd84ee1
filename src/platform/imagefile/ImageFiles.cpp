/*
 * Reads picture files into images and writes images to files, sending JPEG 2000 to the OpenJPEG
 * code and every other format through Qt's readers and writers. A read peeks at the first bytes to
 * pick the format, refuses pictures over the pixel budget and caps what decoders allocate. A write
 * checks the picture, the format and the file's permissions, encodes into a QSaveFile and commits
 * it only when encoding succeeded.
 */
#include "platform/imagefile/ImageFiles.h"

#include "platform/imagefile/Jpeg2000.h"
#include "platform/imaging/Layer.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>

#include <climits>

namespace tess::imagefile {

namespace {

// Deepest samples a decoder may hand out: 16-bit RGBA.
constexpr qint64 kMaxBytesPerPixel = 8;
// JPEG and WebP are lossy; this keeps the print on a card and the text on it sharp.
constexpr int kLossyQuality = 90;
// TIFF's LZW: lossless, and read by every program that reads TIFF.
constexpr int kTiffLzw = 1;

// Always returns false, so callers can report and fail in one statement; the text is dropped when
// no error string was given.
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

QString tooLarge(qint64 width, qint64 height)
{
    return QStringLiteral("The picture is larger than this program opens (%1 x %2 pixels)").arg(width).arg(height);
}

// At most `limit` bytes of the device; false when it holds more or cannot be read.
bool readBounded(QIODevice &device, qint64 limit, QByteArray &bytes)
{
    // A seekable device tells its remaining size up front, so an oversized file is refused before
    // any byte is read; a sequential one is checked chunk by chunk.
    if (!device.isSequential() && device.size() - device.pos() > limit)
        return false;
    constexpr qint64 kChunk = 1 << 16;
    while (true) {
        const QByteArray chunk = device.read(kChunk);
        if (chunk.isEmpty())
            return device.atEnd();
        // Checked before appending, so the buffer never grows past the limit: with a limit of
        // 100000 bytes, a second 65536-byte chunk would make 131072 and is refused.
        if (bytes.size() + chunk.size() > limit)
            return false;
        bytes += chunk;
    }
}

QImage readJpeg2000(QIODevice &device, qint64 pixelBudget, QString *error)
{
    QByteArray bytes;
    // The decoder works on memory, so the whole file is read first, at most the bytes of an
    // uncompressed picture of the full budget at 8 bytes per pixel.
    if (!readBounded(device, pixelBudget * kMaxBytesPerPixel, bytes)) {
        fail(error, QStringLiteral("The JPEG 2000 file is too large or cannot be read"));
        return QImage();
    }
    return decodeJpeg2000(bytes, pixelBudget, error);
}

QImage readWithQt(QIODevice &device, ImageFormat format, qint64 pixelBudget, QString *error)
{
    QImageReader reader(&device, qtFormatName(format));
    reader.setAutoTransform(true);
    // The size in the header is checked first; the limit holds decoders that
    // allocate beyond what their header said.
    const qint64 limitMegabytes = (pixelBudget * kMaxBytesPerPixel + (1 << 20) - 1) >> 20;
    // The limit is in whole megabytes, rounded up: a budget of 1000000 pixels is 8000000 bytes,
    // and (8000000 + 1048575) >> 20 gives 8.
    reader.setAllocationLimit(int(std::min<qint64>(limitMegabytes, INT_MAX)));
    const QSize size = reader.size();
    // An invalid size means the header did not tell, and only the allocation limit applies; the
    // product is taken in 64 bits so large sides cannot overflow.
    if (size.isValid() && qint64(size.width()) * size.height() > pixelBudget) {
        fail(error, tooLarge(size.width(), size.height()));
        return QImage();
    }
    QImage image;
    if (!reader.read(&image)) {
        fail(error, reader.errorString());
        return QImage();
    }
    return image;
}

// Formats without transparency show a transparent picture as viewers do: on white.
QImage onWhite(const QImage &picture)
{
    if (!picture.hasAlphaChannel())
        return picture;
    // A new opaque image, so the resolution is copied over by hand; drawing with the default
    // composition blends transparent pixels onto the white fill.
    QImage flat(picture.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    flat.setDotsPerMeterX(picture.dotsPerMeterX());
    flat.setDotsPerMeterY(picture.dotsPerMeterY());
    QPainter painter(&flat);
    painter.drawImage(0, 0, picture);
    return flat;
}

bool writeWithQt(const QImage &picture, QIODevice &device, ImageFormat format, QString *error)
{
    QImageWriter writer(&device, qtFormatName(format));
    if (format == ImageFormat::Jpeg || format == ImageFormat::WebP)
        writer.setQuality(kLossyQuality);
    if (format == ImageFormat::Tiff)
        writer.setCompression(kTiffLzw);
    const bool opaqueOnly = format == ImageFormat::Jpeg || format == ImageFormat::Bmp;
    if (!writer.write(opaqueOnly ? onWhite(picture) : picture))
        return fail(error, writer.errorString());
    return true;
}

bool isReadOnlyFile(const QString &path)
{
    // A file nobody may write is read-only, also for root, who could replace it.
    constexpr QFileDevice::Permissions kAnyWrite = QFileDevice::WriteOwner | QFileDevice::WriteGroup
                                                   | QFileDevice::WriteOther;
    const QFileInfo existing(path);
    return existing.exists() && !(existing.permissions() & kAnyWrite);
}

} // namespace

ReadResult readImage(QIODevice &device, const QString &fileName, qint64 pixelBudget)
{
    ReadResult result;
    // peek leaves the bytes in the device, so the decoder still starts at the file's first byte.
    const QByteArray head = device.peek(16);
    if (head.isEmpty()) {
        result.error = QStringLiteral("The file is empty");
        return result;
    }
    ImageFormat format = formatFromContent(head);
    // Only when the content shows no known signature does the extension decide, so a PNG named
    // .jpg still opens as PNG; a format whose Qt plugin is missing is refused like an unknown one.
    if (format == ImageFormat::None)
        format = formatFromFileName(fileName);
    if (format == ImageFormat::None || !canRead(format)) {
        result.error = QStringLiteral("The file holds no picture that this program reads");
        return result;
    }
    const bool jpeg2000 = format == ImageFormat::Jp2 || format == ImageFormat::J2k;
    const QImage image = jpeg2000 ? readJpeg2000(device, pixelBudget, &result.error)
                                  : readWithQt(device, format, pixelBudget, &result.error);
    result.image = imaging::toLayerFormat(image);
    // A null picture without a message, from a decoder that failed silently or a conversion that
    // gave nothing, is reported as lack of memory.
    if (result.ok())
        result.format = format;
    else if (result.error.isEmpty())
        result.error = QStringLiteral("Not enough memory to open the picture");
    return result;
}

ReadResult readImageFile(const QString &path, qint64 pixelBudget)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ReadResult result;
        result.error = file.errorString();
        return result;
    }
    return readImage(file, path, pixelBudget);
}

bool writeImageFile(const QImage &picture, const QString &path, ImageFormat format, QString *error)
{
    if (picture.isNull())
        return fail(error, QStringLiteral("There is no picture to save"));
    if (!canWrite(format))
        return fail(error, QStringLiteral("This program cannot write that kind of picture"));
    // QSaveFile replaces the file by renaming a new one over it, so the file's own permissions
    // would not stop the save; this check does.
    if (isReadOnlyFile(path))
        return fail(error, QStringLiteral("%1 is read-only").arg(path));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(error, file.errorString());
    QString why;
    const bool jpeg2000 = format == ImageFormat::Jp2 || format == ImageFormat::J2k;
    const bool encoded = jpeg2000 ? encodeJpeg2000(picture, file, format == ImageFormat::J2k, &why)
                                  : writeWithQt(picture, file, format, &why);
    if (!encoded) {
        // Discards the temporary file, so any existing file at `path` stays untouched.
        file.cancelWriting();
        return fail(error, why);
    }
    // The rename over `path` happens here; if it fails, the old file remains.
    if (!file.commit())
        return fail(error, file.errorString());
    return true;
}

} // namespace tess::imagefile
