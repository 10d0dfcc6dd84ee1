#pragma once

#include "platform/imagefile/ImageFormats.h"

#include <QImage>
#include <QString>

namespace tess::imaging {
class LayeredImage;
}

namespace tess::imagefile {

// The picture-file input and output of one view. It remembers the format of
// the last file read or written through it, which a save whose file name names
// no format writes again.
class ImageFileIO
{
public:
    // Reads the picture file at `path` (by its content; see readImage()) into the
    // current layer of `image`, whose resolution becomes the file's. On failure
    // `image` is left as it was and `error` says why.
    bool LoadFromFile(imaging::LayeredImage &image, const QString &path, QString *error = nullptr);

    // Writes `picture` to `path` in the format saveFormat() gives for it. A
    // failed save leaves any file at `path` as it was; `error` says why, for the
    // window to show.
    bool SaveToFile(const QImage &picture, const QString &path, QString *error = nullptr);

    ImageFormat lastFormat() const { return m_lastFormat; }

private:
    ImageFormat m_lastFormat = ImageFormat::None;
};

} // namespace tess::imagefile
