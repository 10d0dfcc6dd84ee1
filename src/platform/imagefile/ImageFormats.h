#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace tess::imagefile {

// The picture file formats the program reads and writes.
enum class ImageFormat {
    None, ///< no format: an unknown extension or content
    Jpeg,
    Png,
    Bmp,
    Tiff,
    WebP,
    Jp2, ///< JPEG 2000 in its JP2 file format
    J2k, ///< a bare JPEG 2000 codestream
};

// The format a file name's extension names (any letter case); None when it names none.
ImageFormat formatFromFileName(const QString &fileName);

// The format the first bytes of a file show (its signature); None when they show
// none of ours. Sixteen bytes are enough.
ImageFormat formatFromContent(QByteArrayView head);

// The format a save writes: the one the file name's extension names, else the
// format of the last file read or written through the same view, else JPEG.
ImageFormat saveFormat(const QString &fileName, ImageFormat lastFormat);

// Whether this installation can read / write the format (TIFF and WebP come from
// Qt's image format plugins).
bool canRead(ImageFormat format);
bool canWrite(ImageFormat format);

// The file-name patterns of a format in both letter cases ("*.png", "*.PNG"): Qt
// matches dialog filters case-sensitively here.
QStringList patterns(ImageFormat format);

// The open dialog's filter: "All pictures" with every readable pattern, then one
// entry per readable format, then "All files".
QString openDialogFilter();
// The save dialog's filter: one entry per writable format, JPEG (the default) first.
QString saveDialogFilter();

// Qt's name for the format ("png"); empty for the JPEG 2000 formats, which are ours.
QByteArray qtFormatName(ImageFormat format);

} // namespace tess::imagefile
