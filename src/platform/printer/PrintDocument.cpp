#include "platform/printer/PrintDocument.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

#include <cups/cups.h>

namespace tess::printer {

namespace {

QString printerLabel(const QPrinter &printer)
{
    if (printer.outputFormat() == QPrinter::PdfFormat)
        return QStringLiteral("the file \"%1\"").arg(printer.outputFileName());
    return QStringLiteral("the printer \"%1\"").arg(printer.printerName());
}

// What the print system said to the finished document, "" when it took it. Qt
// hands a native print to CUPS at the end and drops CUPS's answer, so a queue
// that accepts no jobs, or a scheduler gone since the printer dialog, would
// otherwise pass for a printed card. CUPS keeps the answer to the last request
// of this thread, which that hand-over was.
QString refusal(const QPrinter &printer)
{
    if (printer.outputFormat() != QPrinter::NativeFormat || cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE)
        return {};
    return QString::fromUtf8(cupsLastErrorString());
}

} // namespace

PrintDocument::PrintDocument(QPrinter &printer)
    : m_printer(printer)
{
}

PrintDocument::~PrintDocument()
{
    abandon();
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
    if (m_open)
        return fail(QStringLiteral("A document is already being printed."));
    m_open = true;
    m_pages.assign(1, Page());
    return true;
}

bool PrintDocument::drawNative(const QImage &image, Resolution imagePpi, const PrintMargins &margins)
{
    if (!m_open)
        return fail(QStringLiteral("No document has been started."));
    if (image.isNull())
        return fail(QStringLiteral("There is no image to print."));
    // Implicitly shared: the page keeps the picture without copying its pixels.
    m_pages.back().push_back({image, imagePpi, margins});
    return true;
}

bool PrintDocument::newPage()
{
    if (!m_open)
        return fail(QStringLiteral("No document has been started."));
    m_pages.emplace_back();
    return true;
}

bool PrintDocument::end()
{
    if (!m_open)
        return fail(QStringLiteral("No document has been started."));
    const std::vector<Page> pages = std::move(m_pages);
    abandon();
    const bool callerFullPage = m_printer.fullPage();
    m_printer.setFullPage(true);
    const bool printed = paint(pages);
    m_printer.setFullPage(callerFullPage);
    return printed;
}

void PrintDocument::abandon()
{
    m_open = false;
    m_pages.clear();
}

bool PrintDocument::paint(const std::vector<Page> &pages)
{
    QPainter painter;
    if (!painter.begin(&m_printer))
        return fail(QStringLiteral("Could not start printing to %1.").arg(printerLabel(m_printer)));
    // An ID card must not pick up compression artefacts: without this hint the
    // PDF and CUPS output store images as JPEG.
    painter.setRenderHint(QPainter::LosslessImageRendering);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (size_t i = 0; i < pages.size(); ++i) {
        if (i > 0 && !m_printer.newPage()) {
            painter.end();
            return fail(QStringLiteral("Could not start a new page on %1.").arg(printerLabel(m_printer)));
        }
        paintPage(painter, pages[i]);
    }
    if (!painter.end() || m_printer.printerState() == QPrinter::Error)
        return fail(QStringLiteral("Could not finish printing to %1.").arg(printerLabel(m_printer)));
    if (const QString refused = refusal(m_printer); !refused.isEmpty())
        return fail(QStringLiteral("The document for %1 was refused: %2").arg(printerLabel(m_printer), refused));
    return true;
}

void PrintDocument::paintPage(QPainter &painter, const Page &page) const
{
    const Resolution dpi{double(m_printer.logicalDpiX()), double(m_printer.logicalDpiY())};
    const QPoint origin = printableOrigin(m_printer);
    for (const Drawing &drawing : page) {
        const QRect target = nativePlacement(drawing.image.size(), drawing.imagePpi, dpi, drawing.margins)
                                 .translated(origin);
        // Drawn into a rectangle, not at a point: at a point Qt maps one image
        // pixel to one device dot whatever the image's resolution.
        painter.drawImage(QRectF(target), drawing.image);
    }
}

bool PrintDocument::fail(const QString &what)
{
    m_error = what;
    return false;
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
