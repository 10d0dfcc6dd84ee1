#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>

// Helpers for tests that print and read the printed document back.
namespace printedpages {

// A picture in which every pixel differs from its neighbours, so a misplaced,
// mirrored, turned or JPEG-compressed copy shows at once.
QImage pattern(int width, int height);

// Page `page` (from 0) of a PDF file rendered at `dpi`; a null image when the file
// cannot be read or has no such page.
QImage renderPage(const QString &pdfFile, int page, int dpi);
int pageCount(const QString &pdfFile);

// "" when `printed` shows `expected` with its top-left pixel at `topLeft`, within
// `tolerance` levels, on white paper all round it; else what is wrong.
QString checkPlaced(const QImage &printed, const QImage &expected, QPoint topLeft, int tolerance = 0);

// The cups-pdf queue of the private CUPS scheduler that test.sh starts
// (scripts/services.sh): CUPS_SERVER names the scheduler, TESS_CUPS_PDF_DIR the
// folder its queue writes to. Tests print nowhere else, so that the machine's own
// queues are never used. Returns the queue's name, or "" and in `why` what is missing.
QString privateCupsQueue(QString *why);

// The queue of the same scheduler that accepts no jobs, as a queue the operator
// has stopped; "" and in `why` what is missing when there is none.
QString refusingCupsQueue(QString *why);

// The titles of every job `queue` has had, finished or not: a document handed
// to CUPS is among them at once, before anything of it is printed.
QStringList cupsJobTitles(const QString &queue);

// The id of the job titled `title` that `queue` was handed; 0 when it was
// handed none, or more than one, by that title.
int cupsJobId(const QString &queue, const QString &title);

// The value of attribute `name` ("copies", "media", ...) of the job titled `title`
// that `queue` was handed, as CUPS writes it; "" when there is no such job.
QString cupsJobAttribute(const QString &queue, const QString &title, const char *name);

// Where the private queue writes its PDF files.
QString cupsPdfOutputFolder();

// The PDF of the job titled `title` that `queue` was handed, once cups-pdf has
// written it whole; "" until then. The private queue names each file after its
// job's title and id ("<title>-job_<id>.pdf"), so that only this job's own
// file is taken: not one another scheduler's queue, another run or another
// setting of cups-pdf put there.
QString finishedCupsOutput(const QString &queue, const QString &title);

// Why finishedCupsOutput() has nothing for that job, for a failing test to say.
QString missingCupsOutput(const QString &queue, const QString &title);

} // namespace printedpages
