#include "platform/printer/PrintDocument.h"

#include <QImage>
#include <QPageLayout>
#include <QPrinter>

namespace tess::printer {

namespace {

QString printerLabel(const QPrinter &printer)
{
    if (printer.outputFormat() == QPrinter::PdfFormat)
        return QStringLiteral("the file \"%1\"").arg(printer.outputFileName());
    return QStringLiteral("the printer \"%1\"").arg(printer.printerName());
}

} // namespace

PrintDocument::PrintDocument(QPrinter &printer)
    : m_printer(printer)
{
}

PrintDocument::~PrintDocument()
{
    if (m_painter.isActive()) {
        m_printer.abort();
        m_painter.end();
        restorePrinter();
    }
}

QPoint PrintDocument::printableOrigin(const QPrinter &printer)
{
    // The minimum margins are what the driver (a PPD's imageable area) says it
    // cannot reach; with them as margins the paint rectangle is the printable area.
    QPageLayout area = printer.pageLayout();
    area.setMode(QPageLayout::StandardMode);
    area.setMargins(area.minimumMargins());
    return area.paintRectPixels(printer.resolution()).topLeft();
}

bool PrintDocument::begin()
{
    m_error.clear();
    if (m_painter.isActive())
        return fail(QStringLiteral("A document is already being printed."));
    m_callerFullPage = m_printer.fullPage();
    m_printer.setFullPage(true);
    if (!m_painter.begin(&m_printer)) {
        restorePrinter();
        return fail(QStringLiteral("Could not start printing to %1.").arg(printerLabel(m_printer)));
    }
    // An ID card must not pick up compression artefacts: without this hint the
    // PDF and CUPS output store images as JPEG.
    m_painter.setRenderHint(QPainter::LosslessImageRendering);
    m_painter.setRenderHint(QPainter::SmoothPixmapTransform);
    return true;
}

bool PrintDocument::drawNative(const QImage &image, Resolution imagePpi, const PrintMargins &margins)
{
    if (!m_painter.isActive())
        return fail(QStringLiteral("No document has been started."));
    if (image.isNull())
        return fail(QStringLiteral("There is no image to print."));
    const Resolution dpi{double(m_printer.logicalDpiX()), double(m_printer.logicalDpiY())};
    const QRect target = nativePlacement(image.size(), imagePpi, dpi, margins)
                             .translated(printableOrigin(m_printer));
    // Drawn into a rectangle, not at a point: at a point Qt maps one image pixel
    // to one device dot whatever the image's resolution.
    m_painter.drawImage(QRectF(target), image);
    return true;
}

bool PrintDocument::newPage()
{
    if (!m_painter.isActive())
        return fail(QStringLiteral("No document has been started."));
    if (!m_printer.newPage())
        return fail(QStringLiteral("Could not start a new page on %1.").arg(printerLabel(m_printer)));
    return true;
}

bool PrintDocument::end()
{
    if (!m_painter.isActive())
        return fail(QStringLiteral("No document has been started."));
    const bool ended = m_painter.end();
    restorePrinter();
    if (!ended || m_printer.printerState() == QPrinter::Error)
        return fail(QStringLiteral("Could not finish printing to %1.").arg(printerLabel(m_printer)));
    return true;
}

bool PrintDocument::fail(const QString &what)
{
    m_error = what;
    return false;
}

void PrintDocument::restorePrinter()
{
    m_printer.setFullPage(m_callerFullPage);
}

bool printImage(QPrinter &printer, const QImage &image, Resolution imagePpi, const PrintMargins &margins,
                QString *error)
{
    PrintDocument document(printer);
    // An empty image is refused before anything reaches the printer.
    const bool printed = !image.isNull() && document.begin() && document.drawNative(image, imagePpi, margins)
                         && document.end();
    if (!printed && error)
        *error = image.isNull() ? QStringLiteral("There is no image to print.") : document.errorString();
    return printed;
}

} // namespace tess::printer
