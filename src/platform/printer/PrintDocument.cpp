#include "platform/printer/PrintDocument.h"

#include "platform/printer/CupsQueue.h"
#include "platform/printer/ImagePdf.h"

#include <QPageLayout>
#include <QPrinter>
#include <QFile>

namespace tess::printer {

namespace {

QString printerLabel(const QPrinter &printer)
{
    if (printer.outputFormat() == QPrinter::PdfFormat || !printer.outputFileName().isEmpty())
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
    return print(pages);
}

void PrintDocument::abandon()
{
    m_open = false;
    m_pages.clear();
}

// The pages as the document writes them: each drawing in points from the
// sheet's corner, where Qt's engine in full-page mode would have put it.
std::vector<PdfPage> PrintDocument::layOut(const std::vector<Page> &pages) const
{
    const Resolution dpi{double(m_printer.logicalDpiX()), double(m_printer.logicalDpiY())};
    const QPoint origin = printableOrigin(m_printer);
    const QSize sheet = m_printer.pageLayout().fullRectPoints().size();
    std::vector<PdfPage> laidOut;
    laidOut.reserve(pages.size());
    for (const Page &page : pages) {
        PdfPage &pdf = laidOut.emplace_back(PdfPage{sheet, {}});
        for (const Drawing &drawing : page) {
            const QRect target = nativePlacement(drawing.image.size(), drawing.imagePpi, dpi, drawing.margins)
                                     .translated(origin);
            // Like a painter, which draws nothing into an empty rectangle.
            if (target.isEmpty())
                continue;
            const QRectF points(target.x() * 72.0 / dpi.x, target.y() * 72.0 / dpi.y, target.width() * 72.0 / dpi.x,
                                target.height() * 72.0 / dpi.y);
            pdf.pictures.push_back({drawing.image, points});
        }
    }
    return laidOut;
}

// The whole document made as a PDF, the form Qt's PDF and CUPS engines
// produce too, and only then written: into the output file the printer names,
// or else handed to its CUPS queue.
bool PrintDocument::print(const std::vector<Page> &pages)
{
    QString error;
    const std::optional<ImagePdf> pdf =
        ImagePdf::make(layOut(pages),
                       {m_printer.docName(), m_printer.creator(), m_printer.colorMode() == QPrinter::GrayScale}, &error);
    if (!pdf)
        return fail(error);

    const QString label = printerLabel(m_printer);
    const QString unfinished = QStringLiteral("Could not finish printing to %1.").arg(label);
    const QString fileName = m_printer.outputFileName();
    if (fileName.isEmpty()) {
        if (m_printer.outputFormat() != QPrinter::NativeFormat)
            return fail(QStringLiteral("Could not start printing to %1.").arg(label));
        error = printOnCupsQueue(m_printer, label,
                                 [&](QIODevice &spool) { return pdf->writeTo(spool) ? QString() : unfinished; });
        return error.isEmpty() || fail(error);
    }
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return fail(QStringLiteral("Could not start printing to %1.").arg(label));
    if (!pdf->writeTo(file) || !file.flush())
        return fail(unfinished);
    return true;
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
