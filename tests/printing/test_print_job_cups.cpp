#include "platform/app/AppFolder.h"
#include "platform/imaging/LayeredImage.h"
#include "printing/PrintDispatch.h"
#include "PrintJobFixture.h"
#include "PrintedPages.h"
#include "ScriptedDialogs.h"
#include "SkipOrFail.h"
#include "TargetValues.h"
#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>


using namespace tess;
using namespace tess::printing;
using namespace printjobtest;

namespace {

const QString kQueue = QStringLiteral("PDF");

} // namespace

class TestPrintJobCups : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void printsCardsThroughQueue();
};

// The whole job on a real queue: the operator picks "PDF" in the printer dialog,
// and the file that the queue writes shows both cards of the 4x6 target in
// their slots.
void TestPrintJobCups::printsCardsThroughQueue()
{
    QString why;
    if (printedpages::privateCupsQueue(&why) != kQueue)
        TESS_SKIP_OR_FAIL(qPrintable(why));

    QTemporaryDir app;
    QVERIFY(app.isValid());
    QVERIFY(testenv::copyAppData(app.path(), {QStringLiteral("psl8001.dat")}));
    app::setApplicationFolderForTesting(app.path());
    const auto restoreFolder = qScopeGuard([] { app::setApplicationFolderForTesting(QString()); });

    imaging::LayeredImage front;
    front.currentLayer().setBitmap(quarterCard(QSize(1000, 600), kFront));
    imaging::LayeredImage back;
    back.currentLayer().setBitmap(quarterCard(QSize(900, 560), kBack));
    ScriptedDialogs dialogs;
    const QString title = QStringLiteral("tess-job-") + QUuid::createUuid().toString(QUuid::Id128);
    dialogs.printerAnswers.push_back([title](QPrinter &printer) {
        printer.setPrinterName(kQueue);
        // Only so that the test finds its file among the queue's others.
        printer.setDocName(title);
        return true;
    });
    QPrinter printer(QPrinter::HighResolution);

    const std::optional<PrintOutcome> outcome = runPrintTarget(
        6, CardSources{PrintingWindow::Pdf, front, back, printer, nullptr});

    QVERIFY2(outcome && outcome->status == PrintOutcome::Status::Printed, qPrintable(describe(outcome)));
    QCOMPARE(printer.printerName(), kQueue);
    const QString folder = printedpages::cupsPdfOutputFolder();
    QString output;
    // cups-pdf runs ghostscript behind the scheduler; give it time to finish.
    QTRY_VERIFY2_WITH_TIMEOUT(!(output = printedpages::finishedCupsOutput(folder, title)).isEmpty(),
                              qPrintable(QStringLiteral("no PDF named %1* in %2").arg(title, folder)), 90000);
    const auto removeOutput = qScopeGuard([&] { QFile::remove(output); });

    QCOMPARE(printedpages::pageCount(output), 1);
    const QImage page = printedpages::renderPage(output, 0, kRenderDpi);
    QPageLayout layout = printer.pageLayout();
    layout.setUnits(QPageLayout::Point);
    const QMarginsF unprintable = layout.minimumMargins() * (kRenderDpi / 72.0);
    const QPoint printableCorner(qRound(unprintable.left()), qRound(unprintable.top()));
    const printer::PrintMargins margins = targetvalues::target(6).margins;
    const int dpi = printer.resolution();
    const QString templ = app.filePath(QStringLiteral("psl8001.dat"));

    const QRect frontSlot = printedSlot(templateSlot(templ, 1), margins, dpi).translated(printableCorner);
    QString placed = checkCard(page, frontSlot, kFront);
    QVERIFY2(placed.isEmpty(), qPrintable(QStringLiteral("front: ") + placed));
    const QRect backSlot = printedSlot(templateSlot(templ, 2), margins, dpi).translated(printableCorner);
    placed = checkCard(page, backSlot, kBack);
    QVERIFY2(placed.isEmpty(), qPrintable(QStringLiteral("back: ") + placed));
}

QTEST_MAIN(TestPrintJobCups)
#include "test_print_job_cups.moc"
