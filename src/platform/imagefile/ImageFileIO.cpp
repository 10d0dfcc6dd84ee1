/*
 * Loads a picture file into the current layer of a layered image and saves a picture back out.
 * Both share the remembered format: only a successful load or save sets it, and a save whose name
 * names no format reuses it.
 */
#include "platform/imagefile/ImageFileIO.h"

#include "platform/imagefile/ImageFiles.h"
#include "platform/imaging/LayeredImage.h"
#include "platform/imaging/Resolution.h"

namespace tess::imagefile {

bool ImageFileIO::LoadFromFile(imaging::LayeredImage &image, const QString &path, QString *error)
{
    ReadResult read = readImageFile(path);
    if (!read.ok()) {
        if (error)
            *error = read.error;
        return false;
    }
    m_lastFormat = read.format;
    // A zero or negative density means the file stored no resolution, so the image keeps its own.
    if (read.image.dotsPerMeterX() > 0 && read.image.dotsPerMeterY() > 0)
        image.setDpi(imaging::dpiOfDotsPerMetre(read.image.dotsPerMeterX()),
                     imaging::dpiOfDotsPerMetre(read.image.dotsPerMeterY()));
    image.currentLayer().setBitmap(std::move(read.image));
    image.notifyChanged();
    return true;
}

bool ImageFileIO::SaveToFile(const QImage &picture, const QString &path, QString *error)
{
    const ImageFormat format = saveFormat(path, m_lastFormat);
    if (!writeImageFile(picture, path, format, error))
        return false;
    m_lastFormat = format;
    return true;
}

} // namespace tess::imagefile
