#include "platform/app/AppFolder.h"
#include "platform/imaging/LayeredImage.h"
#include "platform/imaging/SlotFit.h"
#include "platform/printer/PrintDocument.h"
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
    void printsCardsThroughQueue_data();
    void printsCardsThroughQueue();
    void stoppedDuplexReachesNoQueue();
};

void TestPrintJobCups::printsCardsThroughQueue_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("scanWindow");
    QTest::addColumn<bool>("a4"); // the operator picks A4 paper in the printer dialog
    // "page:slot=card" for each card to find, F the front and B the back, with
    // "@WxH" when it is drawn at that size from the slot's corner.
    QTest::addColumn<QString>("printed");

    QTest::newRow("4x6 sheet") << 6 << false << false << "1:1=F 1:2=B";
    QTest::newRow("duplex from the scan window") << 7 << true << false << "1:1=F 2:1=B";
    // Row 1 holds the front and the back as "Set =>" leaves them: 1011 x 606
    // and 1011 x 629, shown at their own size in the sheet's 1011 x 638 slots.
    QTest::newRow("A4 sheet from the sheet rows") << 5 << false << true << "1:1=F@1011x606 1:2=B@1011x629";
}

// The whole job on a real queue: the operator picks "PDF" in the printer
// dialog, and the file the queue writes holds every page of the target with
// each card in its slot.
void TestPrintJobCups::printsCardsThroughQueue()
{
    QFETCH(int, code);
    QFETCH(bool, scanWindow);
    QFETCH(bool, a4);
    QFETCH(QString, printed);

    QString why;
    if (printedpages::privateCupsQueue(&why) != kQueue)
        TESS_SKIP_OR_FAIL(qPrintable(why));

    const targetvalues::Target &target = targetvalues::target(code);
    const targetvalues::Routine &routine = scanWindow ? target.scan : target.pdf;
    const QString templateFile = QString::fromLatin1(routine.templateFile);
    TargetRun run({templateFile});
    QVERIFY(run.ready);
    QVERIFY(imaging::placeCardInSlot(run.rows[0], 1, run.front.currentLayer()));
    QVERIFY(imaging::placeCardInSlot(run.rows[0], 2, run.back.currentLayer()));
    const QString title = QStringLiteral("tess-job-") + QUuid::createUuid().toString(QUuid::Id128);
    run.dialogs.printerAnswers.push_back([title, a4](QPrinter &printer) {
        printer.setPrinterName(kQueue);
        if (a4)
            printer.setPageSize(QPageSize(QPageSize::A4));
        // Only so that the test finds its file among the queue's others.
        printer.setDocName(title);
        return true;
    });

    const std::optional<PrintOutcome> outcome =
        run.run(code, scanWindow ? PrintingWindow::Scan : PrintingWindow::Pdf);

    QVERIFY2(outcome && outcome->status == PrintOutcome::Status::Printed, qPrintable(describe(outcome)));
    QCOMPARE(run.printer.printerName(), kQueue);
    QString output;
    // cups-pdf runs ghostscript behind the scheduler; give it time to finish.
    QTRY_VERIFY2_WITH_TIMEOUT(!(output = printedpages::finishedCupsOutput(kQueue, title)).isEmpty(),
                              qPrintable(printedpages::missingCupsOutput(kQueue, title)), 90000);
    const auto removeOutput = qScopeGuard([&] { QFile::remove(output); });

    const std::vector<PrintedCard> cards = printedCards(printed);
    QCOMPARE(printedpages::pageCount(output), pagesOf(cards));
    QPageLayout layout = run.printer.pageLayout();
    layout.setUnits(QPageLayout::Point);
    const QMarginsF unprintable = layout.minimumMargins() * (kRenderDpi / 72.0);
    const QPoint printableCorner(qRound(unprintable.left()), qRound(unprintable.top()));
    const std::vector<TemplateSlot> slotsOfTemplate = templateSlots(run.appFile(templateFile));
    for (const PrintedCard &card : cards) {
        TemplateSlot where = slotsOfTemplate.at(size_t(card.slot));
        if (!card.drawn.isEmpty())
            where.rect.setSize(card.drawn);
        const QRect onPage = printedSlot(where, target.margins, run.printer.resolution()).translated(printableCorner);
        const Quarters quarters = card.front ? kFront : kBack;
        const QString placed = checkCard(printedpages::renderPage(output, card.page, kRenderDpi), onPage,
                                         target.turn ? turnedCounterClockwise(quarters) : quarters);
        QVERIFY2(placed.isEmpty(),
                 qPrintable(QStringLiteral("page %1, slot %2: %3").arg(card.page + 1).arg(card.slot).arg(placed)));
    }
}

// A duplex card whose back cannot follow its front (the template gone while the
// front was being made) hands CUPS nothing at all: no job, not even one of the
// front alone, which a duplex printer would put on a card.
void TestPrintJobCups::stoppedDuplexReachesNoQueue()
{
    QString why;
    if (printedpages::privateCupsQueue(&why) != kQueue)
        TESS_SKIP_OR_FAIL(qPrintable(why));

    const QString templateFile = QString::fromLatin1(targetvalues::target(7).scan.templateFile);
    TargetRun run({templateFile});
    QVERIFY(run.ready);
    connect(&run.front, &imaging::LayeredImage::changed, this, [&run, templateFile] {
        QFile::remove(run.appFile(templateFile));
    });
    const QString title = QStringLiteral("tess-stopped-") + QUuid::createUuid().toString(QUuid::Id128);
    run.dialogs.printerAnswers.push_back([title](QPrinter &printer) {
        printer.setPrinterName(kQueue);
        printer.setDocName(title);
        return true;
    });

    const std::optional<PrintOutcome> outcome = run.run(7, PrintingWindow::Scan);

    QVERIFY2(outcome && outcome->status == PrintOutcome::Status::TemplateMissing, qPrintable(describe(outcome)));
    QCOMPARE(run.dialogs.printerDialogs, 1);
    QVERIFY(!printedpages::cupsJobTitles(kQueue).contains(title));
    // The queue's job list does show what the printer is handed.
    const QString handed = title + QStringLiteral("-whole");
    run.printer.setDocName(handed);
    QVERIFY(printer::printImage(run.printer, quarterCard(QSize(40, 30), kFront), {300, 300}, {}));
    QVERIFY(printedpages::cupsJobTitles(kQueue).contains(handed));
}

QTEST_MAIN(TestPrintJobCups)
#include "test_print_job_cups.moc"
