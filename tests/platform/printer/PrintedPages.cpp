/*
 * Supplies what printing tests use to check their output: a test pattern to print, Poppler to
 * count and render the pages of a PDF, a check that a rendered page shows the pattern at a given
 * place, and queries to the private CUPS scheduler named by the environment. The CUPS helpers
 * share one lookup. A job is found by its title, and only a title held by exactly one job yields
 * an id. That id picks the job's attributes over IPP and the file cups-pdf names after it.
 * finishedCupsOutput stays empty until that file ends in a PDF trailer, so a caller polls it, and
 * missingCupsOutput explains an empty result.
 */
#include "PrintedPages.h"
#include "ImageCompare.h"

#include <QDir>
#include <QFile>
#include <QPrinterInfo>

#include <cups/cups.h>
#include <poppler-qt6.h>

#include <memory>

namespace printedpages {

// Each channel steps differently along x and y; e.g. pixel (1, 2) gets red 7, green 26 and blue (1
// + 6) / 2 + 64 = 67, blue always staying within 64..191.
QImage pattern(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 7 % 256, y * 13 % 256, (x + 3 * y) % 256 / 2 + 64));
    return image;
}

QImage renderPage(const QString &pdfFile, int page, int dpi)
{
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(pdfFile);
    // A locked document is refused as well as an unreadable one, and the page index is checked
    // before any page is requested.
    if (!document || document->isLocked() || page < 0 || page >= document->numPages())
        return {};
    // Poppler's default (Splash) backend blurs image pixels and draws an image one
    // pixel too wide and too high; the QPainter backend keeps them exact.
    document->setRenderBackend(Poppler::Document::QPainterBackend);
    const std::unique_ptr<Poppler::Page> pdfPage = document->page(page);
    // Converting to RGB32 gives every page one format, so pixel() values compare directly with the
    // qRgb() colours checkPlaced tests against.
    return pdfPage ? pdfPage->renderToImage(dpi, dpi).convertToFormat(QImage::Format_RGB32) : QImage();
}

int pageCount(const QString &pdfFile)
{
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(pdfFile);
    // -1 tells an unreadable file apart from one with zero pages.
    return document ? document->numPages() : -1;
}

QString checkPlaced(const QImage &printed, const QImage &expected, QPoint topLeft, int tolerance)
{
    if (printed.isNull())
        return QStringLiteral("nothing was rendered");
    const QRect where(topLeft, expected.size());
    // The image must lie wholly on the page; e.g. a 150 x 90 image at 150,75 covers x 150..299 and
    // y 75..164, so the page needs at least 300 x 165 pixels.
    if (!printed.rect().contains(where))
        return QStringLiteral("the page (%1 x %2) cannot hold the image at %3,%4")
            .arg(printed.width()).arg(printed.height()).arg(topLeft.x()).arg(topLeft.y());
    // Only the covered rectangle is compared, with the caller's tolerance, and compareImages'
    // message is prefixed with the position.
    const QString inside = compareImages(printed.copy(where), expected, tolerance);
    if (!inside.isEmpty())
        return QStringLiteral("image at %1,%2: %3").arg(topLeft.x()).arg(topLeft.y()).arg(inside);
    // The image is not merely part of something larger: the page is white all
    // round it, so its size is right too.
    const QRect ring = where.adjusted(-1, -1, 1, 1);
    for (int y = ring.top(); y <= ring.bottom(); ++y)
        for (int x = ring.left(); x <= ring.right(); ++x) {
            // The loop walks the ring's whole bounding box but tests only its border pixels.
            const bool onRing = y == ring.top() || y == ring.bottom() || x == ring.left() || x == ring.right();
            if (onRing && printed.rect().contains(x, y) && printed.pixel(x, y) != qRgb(255, 255, 255))
                return QStringLiteral("ink next to the image at %1,%2").arg(x).arg(y);
        }
    return {};
}

QString privateCupsQueue(QString *why)
{
    const QString queue = QStringLiteral("PDF");
    // Both the scheduler variable and the output folder must be set. why must not be null, since
    // every failure writes to it.
    if (qEnvironmentVariableIsEmpty("CUPS_SERVER") || cupsPdfOutputFolder().isEmpty())
        *why = QStringLiteral("no private CUPS scheduler (test.sh starts one when it runs as root)");
    else if (QPrinterInfo::printerInfo(queue).isNull())
        *why = QStringLiteral("the private CUPS scheduler has no queue named PDF");
    else
        return queue;
    return QString();
}

QString refusingCupsQueue(QString *why)
{
    // Refusing lives on the same private scheduler, so when that is missing, why already holds
    // privateCupsQueue's reason.
    if (privateCupsQueue(why).isEmpty())
        return QString();
    const QString queue = QStringLiteral("Refusing");
    if (!QPrinterInfo::printerInfo(queue).isNull())
        return queue;
    *why = QStringLiteral("the private CUPS scheduler has no queue named Refusing");
    return QString();
}

QStringList cupsJobTitles(const QString &queue)
{
    cups_job_t *jobs = nullptr;
    // Finished and pending jobs are both asked for; a query yielding no jobs leaves count at zero
    // or below, so the list comes back empty.
    const int count = cupsGetJobs(&jobs, queue.toUtf8().constData(), 0, CUPS_WHICHJOBS_ALL);
    QStringList titles;
    for (int i = 0; i < count; ++i)
        titles << QString::fromUtf8(jobs[i].title);
    cupsFreeJobs(count, jobs);
    return titles;
}

int cupsJobId(const QString &queue, const QString &title)
{
    cups_job_t *jobs = nullptr;
    const int count = cupsGetJobs(&jobs, queue.toUtf8().constData(), 0, CUPS_WHICHJOBS_ALL);
    int id = 0;
    int found = 0;
    for (int i = 0; i < count; ++i)
        if (QString::fromUtf8(jobs[i].title) == title) {
            id = jobs[i].id;
            ++found;
        }
    cupsFreeJobs(count, jobs);
    // Duplicates give 0 just as no match does: with two jobs of the same title, found is 2 and
    // neither id is returned.
    return found == 1 ? id : 0;
}

QString cupsJobAttribute(const QString &queue, const QString &title, const char *name)
{
    const int id = cupsJobId(queue, title);
    if (id == 0)
        return QString();

    ipp_t *request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    const QByteArray uri = "ipp://localhost/jobs/" + QByteArray::number(id);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.constData());
    ipp_t *response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    QString value;
    // IPP_TAG_ZERO accepts the attribute whatever its value tag; a missing attribute leaves value
    // empty, the same as a missing job.
    if (ipp_attribute_t *attribute = ippFindAttribute(response, name, IPP_TAG_ZERO)) {
        char text[256];
        // The value is formatted as text into the fixed buffer, so a longer value comes back cut
        // to its size.
        ippAttributeString(attribute, text, sizeof text);
        value = QString::fromUtf8(text);
    }
    ippDelete(response);
    return value;
}

QString cupsPdfOutputFolder()
{
    return qEnvironmentVariable("TESS_CUPS_PDF_DIR");
}

namespace {

// Where cups-pdf, set up as scripts/services.sh does, writes job `id` titled `title`.
QString outputFileOf(const QString &title, int id)
{
    // e.g. title "tess-print-x" and id 7 give "<folder>/tess-print-x-job_7.pdf".
    return QDir(cupsPdfOutputFolder()).filePath(QStringLiteral("%1-job_%2.pdf").arg(title).arg(id));
}

} // namespace

QString finishedCupsOutput(const QString &queue, const QString &title)
{
    const int id = cupsJobId(queue, title);
    // Without a single matching job, or without the output folder, there is no file to name.
    if (id == 0 || cupsPdfOutputFolder().isEmpty())
        return {};
    QFile file(outputFileOf(title, id));
    // A file shorter than 16 bytes cannot hold a whole trailer, so it counts as unfinished.
    if (!file.open(QIODevice::ReadOnly) || file.size() < 16)
        return {};
    // Only the last 16 bytes are read: a PDF written whole ends with its %%EOF marker, so its
    // absence there means the file is not finished yet.
    file.seek(file.size() - 16);
    return file.read(16).contains("%%EOF") ? file.fileName() : QString();
}

QString missingCupsOutput(const QString &queue, const QString &title)
{
    const int id = cupsJobId(queue, title);
    if (id == 0)
        return QStringLiteral("the queue %1 has no single job titled %2").arg(queue, title);
    const QString folder = cupsPdfOutputFolder();
    // The message names the exact file expected and lists what the folder does hold, so an output
    // under another name shows in the failure.
    return QStringLiteral("no finished %1 for job %2; %3 holds: %4")
        .arg(outputFileOf(title, id))
        .arg(id)
        .arg(folder, QDir(folder).entryList(QDir::Files).join(QStringLiteral(", ")));
}

} // namespace printedpages
