#pragma once

#include "platform/printer/BandDeflate.h"

#include <QImage>
#include <QRectF>
#include <QSize>
#include <QString>

#include <optional>
#include <vector>

class QIODevice;

namespace tess::printer {

// A picture on a page and the rectangle it fills, in points from the page's
// top-left corner.
struct PdfPicture
{
    QImage image;
    QRectF rect;
};

struct PdfPage
{
    QSize points; ///< the sheet, in whole points as Qt's PDF writer gives it
    std::vector<PdfPicture> pictures;
};

struct PdfDocumentInfo
{
    QString title;
    QString creator;
    bool grayscale = false; ///< pictures in shades of grey (Qt's qGray), as a printer set to greyscale takes them
};

// Pages of pictures as a PDF document: each picture one image, lossless
// (Flate, compressed in parallel bands), with its transparency as a soft mask
// where it has any, drawn at its rectangle. This is all a print of cards
// needs, and it spares the page Qt's PDF engine, which compresses every picture
// on one thread at zlib's default level.
//
// The pictures are compressed when the document is made and only written out
// by writeTo(), so that a document that cannot be made for want of memory never
// touches the file or queue it was meant for.
class ImagePdf
{
public:
    // nullopt, with `error` filled in, when memory ran out.
    static std::optional<ImagePdf> make(const std::vector<PdfPage> &pages, const PdfDocumentInfo &info,
                                        QString *error = nullptr);

    // False when the device did not take the whole document.
    bool writeTo(QIODevice &device) const;

private:
    struct Image
    {
        int width = 0;
        int height = 0;
        bool grey = false;
        BandDeflate samples;
        std::optional<BandDeflate> softMask;
        QRectF rect;
    };
    struct Page
    {
        QSize points;
        std::vector<Image> images;
    };

    ImagePdf() = default;
    static std::optional<Image> compress(const PdfPicture &picture, bool grey);

    std::vector<Page> m_pages;
    PdfDocumentInfo m_info;
};

} // namespace tess::printer
