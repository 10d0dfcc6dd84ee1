#include "platform/printer/PrintDocument.h"
#include "PrintedPages.h"
#include "SkipOrFail.h"

#include <QDir>
#include <QFile>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrintEngine>
#include <QPrinterInfo>
#include <QScopeGuard>
#include <QTest>
#include <QUuid>


using namespace tess::printer;
using namespace printedpages;

namespace {

const QString kQueue = QStringLiteral("PDF");

// Where Qt's print dialog leaves the CUPS options the operator chose on the
// printer's engine (QCUPSSupport::setCupsOptions in Qt's sources).
constexpr auto kCupsOptionsKey = QPrintEngine::PrintEnginePropertyKey(0xfe00);

// A finished PDF of one blank A7 page.
bool writeBlankPdf(const QString &path)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A7));
    QPainter painter;
    return painter.begin(&writer) && painter.end();
}

} // namespace

class TestCupsPrint : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void printsThroughCupsQueue();
    void refusedDocumentIsAFailure();
    void printerChoicesReachQueue();
    void dialogChoicesReachQueue_data();
    void dialogChoicesReachQueue();
};

void TestCupsPrint::printsThroughCupsQueue()
{
    QString why;
    if (printedpages::privateCupsQueue(&why) != kQueue)
        TESS_SKIP_OR_FAIL(qPrintable(why));
    const QPrinterInfo queue = QPrinterInfo::printerInfo(kQueue);

    QPrinter printer(queue, QPrinter::HighResolution);
    QCOMPARE(printer.outputFormat(), QPrinter::NativeFormat);
    const QString title = QStringLiteral("tess-print-") + QUuid::createUuid().toString(QUuid::Id128);
    printer.setDocName(title);
    const QImage card = pattern(150, 90);
    // Finished PDFs of the same title that are not this job's: as cups-pdf
    // names them under its own default settings, and under another job's id.
    const QStringList decoys{title + QStringLiteral(".pdf"), title + QStringLiteral("-job_0.pdf")};
    const auto removeDecoys = qScopeGuard([&] {
        for (const QString &decoy : decoys)
            QFile::remove(QDir(printedpages::cupsPdfOutputFolder()).filePath(decoy));
    });
    for (const QString &decoy : decoys)
        QVERIFY(writeBlankPdf(QDir(printedpages::cupsPdfOutputFolder()).filePath(decoy)));

    QString error;
    QVERIFY2(printImage(printer, card, Resolution{300, 300}, PrintMargins{0.5, 0.25, 0, 0}, &error),
             qPrintable(error));

    QString output;
    // cups-pdf runs ghostscript behind the scheduler; give it time to finish.
    QTRY_VERIFY2_WITH_TIMEOUT(!(output = printedpages::finishedCupsOutput(kQueue, title)).isEmpty(),
                              qPrintable(printedpages::missingCupsOutput(kQueue, title)), 90000);
    const auto removeOutput = qScopeGuard([&] { QFile::remove(output); });

    QCOMPARE(pageCount(output), 1);
    constexpr int kRenderDpi = 300;
    const QImage page = renderPage(output, 0, kRenderDpi);
    QPageLayout layout = printer.pageLayout();
    layout.setUnits(QPageLayout::Point);
    QCOMPARE(page.size(), (layout.fullRect().size() * kRenderDpi / 72.0).toSize());
    const QMarginsF unprintable = layout.minimumMargins() * (kRenderDpi / 72.0);
    const QPoint topLeft(qRound(unprintable.left()) + 150, qRound(unprintable.top()) + 75);
    const QString placed = checkPlaced(page, card, topLeft);
    QVERIFY2(placed.isEmpty(), qPrintable(placed));
}

// A queue that accepts no jobs takes nothing: the print must say so, not pass
// for a card the operator then waits for in vain.
void TestCupsPrint::refusedDocumentIsAFailure()
{
    QString why;
    const QString refusing = printedpages::refusingCupsQueue(&why);
    if (refusing.isEmpty())
        TESS_SKIP_OR_FAIL(qPrintable(why));

    QPrinter printer(QPrinterInfo::printerInfo(refusing), QPrinter::HighResolution);
    QCOMPARE(printer.outputFormat(), QPrinter::NativeFormat);
    QString error;
    QVERIFY(!printImage(printer, pattern(150, 90), Resolution{300, 300}, PrintMargins{}, &error));
    QVERIFY2(error.contains(refusing) && error.contains(QStringLiteral("not accepting")), qPrintable(error));

    // The answer is the document's own: the next one, to a queue that takes it, prints.
    QString queueWhy;
    QPrinter taking(QPrinterInfo::printerInfo(printedpages::privateCupsQueue(&queueWhy)), QPrinter::HighResolution);
    error.clear();
    QVERIFY2(printImage(taking, pattern(30, 30), Resolution{300, 300}, PrintMargins{}, &error), qPrintable(error));
}

// The document is painted only when it is whole; what the operator chose in the
// printer dialog before must still reach the queue with it.
void TestCupsPrint::printerChoicesReachQueue()
{
    QString why;
    if (printedpages::privateCupsQueue(&why) != kQueue)
        TESS_SKIP_OR_FAIL(qPrintable(why));

    QPrinter printer(QPrinterInfo::printerInfo(kQueue), QPrinter::HighResolution);
    const QString title = QStringLiteral("tess-choices-") + QUuid::createUuid().toString(QUuid::Id128);
    printer.setDocName(title);
    printer.setCopyCount(3);
    printer.setPageSize(QPageSize(QPageSize::A5));

    PrintDocument document(printer);
    QVERIFY(document.begin());
    QVERIFY(document.drawNative(pattern(150, 90), Resolution{300, 300}, PrintMargins{}));
    QVERIFY2(document.end(), qPrintable(document.errorString()));

    QCOMPARE(printedpages::cupsJobAttribute(kQueue, title, "copies"), QStringLiteral("3"));
    QCOMPARE(printedpages::cupsJobAttribute(kQueue, title, "media"), QStringLiteral("A5"));
}

void TestCupsPrint::dialogChoicesReachQueue_data()
{
    QTest::addColumn<int>("copies");
    QTest::addColumn<bool>("collate");
    QTest::addColumn<QStringList>("cupsOptions"); // name, value, name, value, ...
    QTest::addColumn<QStringList>("expected");    // job attribute, value, ...

    QTest::newRow("collated copies") << 2 << true << QStringList()
                                     << QStringList{"copies", "2", "Collate", "true"};
    QTest::newRow("options of the dialog's job tab")
        << 1 << false << QStringList{"job-priority", "77", "number-up", "2"}
        << QStringList{"job-priority", "77", "number-up", "2"};
}

// What the operator chose in the printer dialog reaches the job, as it did when
// Qt's own CUPS engine handed the document over.
void TestCupsPrint::dialogChoicesReachQueue()
{
    QFETCH(int, copies);
    QFETCH(bool, collate);
    QFETCH(QStringList, cupsOptions);
    QFETCH(QStringList, expected);
    QString why;
    if (printedpages::privateCupsQueue(&why) != kQueue)
        TESS_SKIP_OR_FAIL(qPrintable(why));

    QPrinter printer(QPrinterInfo::printerInfo(kQueue), QPrinter::HighResolution);
    const QString title = QStringLiteral("tess-dialog-") + QUuid::createUuid().toString(QUuid::Id128);
    printer.setDocName(title);
    printer.setCopyCount(copies);
    printer.setCollateCopies(collate);
    printer.printEngine()->setProperty(kCupsOptionsKey, cupsOptions);

    QString error;
    QVERIFY2(printImage(printer, pattern(150, 90), Resolution{300, 300}, PrintMargins{}, &error), qPrintable(error));

    for (qsizetype i = 0; i + 1 < expected.size(); i += 2)
        QCOMPARE(printedpages::cupsJobAttribute(kQueue, title, expected[i].toUtf8().constData()), expected[i + 1]);
}

QTEST_MAIN(TestCupsPrint)
#include "test_cups_print.moc"
