#pragma once

#include "platform/imagefile/ImageFormats.h"
#include "platform/imaging/PixelBudget.h"

#include <QImage>
#include <QString>

class QIODevice;

namespace tess::imagefile {

// A picture read from a file, with the format it was read as.
struct ReadResult
{
    QImage image;        ///< Format_RGB888, or Format_ARGB32 when the file has transparency; null on failure
    ImageFormat format = ImageFormat::None;
    QString error;       ///< why nothing was read
    bool ok() const { return !image.isNull(); }
};

// Reads one picture from `device`. The format is the one the content shows, so
// that a file whose extension lies still opens; only content that shows none of
// ours is tried as the format `fileName`'s extension names. Every picture comes
// out with 8 bits per channel (16-bit files included), with its transparency,
// upright as its EXIF orientation says, and with the file's resolution.
//
// A picture of more than `pixelBudget` pixels is refused from its header, before
// any decoding, and decoders may not allocate beyond it either; an empty,
// damaged or unknown file gives no picture. A truncated file gives what the
// decoder makes of it (JPEG and BMP show the part they got) or nothing.
ReadResult readImage(QIODevice &device, const QString &fileName,
                     qint64 pixelBudget = imaging::kMaxPicturePixels);
ReadResult readImageFile(const QString &path, qint64 pixelBudget = imaging::kMaxPicturePixels);

// Writes `picture` to `path` in `format`, keeping its resolution. Formats
// without transparency (JPEG, BMP) get the picture laid on white. The file is
// written under a temporary name and renamed over `path` only when complete, so
// a save that fails (a read-only folder, a full disk) leaves any existing file
// whole; a file nobody may write counts as read-only, also for root. Returns
// false and says why in `error`.
bool writeImageFile(const QImage &picture, const QString &path, ImageFormat format, QString *error = nullptr);

} // namespace tess::imagefile
