#pragma once

#include "platform/printer/NativePlacement.h"

#include <QPainter>
#include <QString>

class QImage;
class QPrinter;

namespace tess::printer {

// One document on a printer, page by page: begin(), drawNative() on the first
// page, newPage() and drawNative() for each further page, end().
//
// The printer is used as the caller set it up (printer, paper, orientation,
// copies, duplex); the document only switches it to full-page painting for its
// own duration, so that positions count from the printable area the driver
// reports and not from margins Qt adds on its own. Every failure is returned as
// false with a readable errorString().
class PrintDocument
{
public:
    explicit PrintDocument(QPrinter &printer);
    // A document still open here was left half-made by an error. Qt's PDF and
    // CUPS engines cannot abandon a started job, so it is closed as it stands.
    ~PrintDocument();

    PrintDocument(const PrintDocument &) = delete;
    PrintDocument &operator=(const PrintDocument &) = delete;

    bool begin();
    // Prints `image` at its native size (see nativePlacement) on the current page.
    bool drawNative(const QImage &image, Resolution imagePpi, const PrintMargins &margins);
    bool newPage();
    // Finishes the document and hands it to the printer (or writes the file).
    bool end();

    bool isActive() const { return m_painter.isActive(); }
    QString errorString() const { return m_error; }

    // The corner of the printable area in the printer's device pixels, measured
    // from the corner of the sheet.
    static QPoint printableOrigin(const QPrinter &printer);

private:
    bool fail(const QString &what);
    void restorePrinter();

    QPrinter &m_printer;
    QPainter m_painter;
    QString m_error;
    bool m_callerFullPage = false;
};

// The whole job for one image: begin the document, print the image at its native
// size with the margins, end the document. False (with `error` filled in when
// given) if anything failed.
bool printImage(QPrinter &printer, const QImage &image, Resolution imagePpi, const PrintMargins &margins,
                QString *error = nullptr);

} // namespace tess::printer
