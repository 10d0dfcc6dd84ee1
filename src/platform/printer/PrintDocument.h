#pragma once

#include "platform/printer/NativePlacement.h"

#include <QImage>
#include <QString>

#include <vector>

class QPrinter;

namespace tess::printer {

struct PdfPage;

// One document on a printer, page by page: begin(), drawNative() on the first
// page, newPage() and drawNative() for each further page, then end() to hand it
// to the printer, or abandon() to drop it.
//
// Nothing reaches the printer before end(): the pages are kept until the
// document is whole and then written in one go, so a document dropped
// half-made, such as a duplex card whose back cannot be printed, puts nothing on
// paper and writes no file.
//
// The document is a PDF of pictures (ImagePdf.h), as Qt's PDF and CUPS engines
// would write it but with the pictures compressed on every core: written to the
// printer's output file when it names one, else handed to its CUPS queue with
// the printer's choices (CupsQueue.h). The printer is used as the caller set it
// up (printer, paper, orientation, copies, duplex, colour mode) and is left as it
// was; positions count from the corner of the printable area the driver
// reports. Every failure is returned as false with a readable errorString().
class PrintDocument
{
public:
    explicit PrintDocument(QPrinter &printer);
    // A document neither ended nor abandoned was left half-made by an error: it
    // is dropped.
    ~PrintDocument();

    PrintDocument(const PrintDocument &) = delete;
    PrintDocument &operator=(const PrintDocument &) = delete;

    bool begin();
    // Prints `image` at its native size (see nativePlacement) on the current page.
    bool drawNative(const QImage &image, Resolution imagePpi, const PrintMargins &margins);
    bool newPage();
    // Paints every page onto the printer, one document, and finishes it: the
    // printer prints it (or the file is written).
    bool end();
    // Drops the document: nothing of it reaches the printer.
    void abandon();

    bool isActive() const { return m_open; }
    QString errorString() const { return m_error; }

    // The corner of the printable area in the printer's device pixels, measured
    // from the corner of the sheet.
    static QPoint printableOrigin(const QPrinter &printer);

private:
    struct Drawing
    {
        QImage image;
        Resolution imagePpi;
        PrintMargins margins;
    };
    using Page = std::vector<Drawing>;

    bool fail(const QString &what);
    std::vector<PdfPage> layOut(const std::vector<Page> &pages) const;
    bool print(const std::vector<Page> &pages);

    QPrinter &m_printer;
    std::vector<Page> m_pages;
    bool m_open = false;
    QString m_error;
};

// The whole job for one image: begin the document, print the image at its native
// size with the margins, end the document. False (with `error` filled in when
// given) if anything failed.
bool printImage(QPrinter &printer, const QImage &image, Resolution imagePpi, const PrintMargins &margins,
                QString *error = nullptr);

} // namespace tess::printer
