// Printing from the PDF window through a real CUPS queue: the operator picks
// the queue "PDF" in the printer dialog, and the file that cups-pdf writes
// shows the document's two faces in the 4x6 sheet's slots.
#include "pdf_capture/PrintFromPDF.h"

#include "CardPdf.h"
#include "PdfWindowPrinting.h"
#include "PdfWindowTesting.h"
#include "PrintJobFixture.h"
#include "PrintedPages.h"
#include "SkipOrFail.h"
#include "TargetValues.h"
#include "TestEnv.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScopeGuard>
#include <QTest>

using namespace pdfwindow;
using namespace pdfwindowprint;
using namespace printjobtest;

namespace {

// The queue this test needs: it is compared with the private CUPS queue the environment reports
// and is also the printer the scripted printer dialog picks.
const QString kQueue = QStringLiteral("PDF");

} // namespace

class TestPdfWindowPrintCups : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void printsThroughQueue();
};

void TestPdfWindowPrintCups::initTestCase()
{
    QApplication::setApplicationName(QStringLiteral("Tessaron"));
}

void TestPdfWindowPrintCups::printsThroughQueue()
{
    QString why;
    // Any other result, including no private queue, skips or fails the test with the reason
    // written into why.
    if (printedpages::privateCupsQueue(&why) != kQueue)
        TESS_SKIP_OR_FAIL(qPrintable(why));

    QTemporaryDir docs;
    QVERIFY(docs.isValid());
    const QString card = docs.filePath(QStringLiteral("card.pdf"));
    QVERIFY(cardpdf::write(card));
    WindowUnderTest w;
    QVERIFY(w.folder.isValid());
    // The window's folder gets the template files, which include the psl8001.dat read below for
    // the slot positions.
    QVERIFY(testenv::copyAppData(w.folder.path(), kTemplates));
    w.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.form.get()));
    openPdf(*w.form, w.dialogs, card);
    QCOMPARE(w.dialogs.messages, QStringList());

    // Both answers are queued before the click, in dialog order: first the print-target choice
    // (both faces), then the printer dialog choosing the queue.
    QueuedPrint queued(kQueue);
    w.dialogs.execAnswers.push_back(chooseTarget(QStringLiteral("btnPrintBoth")));
    w.dialogs.printerAnswers.push_back(queued.answer());
    click(*w.form, "btnPrint");

    QCOMPARE(w.dialogs.messages, QStringList());
    // Target 6 is the 4x6 photo sheet, whose margins are used for the slot positions below.
    QCOMPARE(w.form->PrintTo, 6);
    QVERIFY(queued.chosen);
    QCOMPARE(queued.chosen->printerName(), kQueue);
    const QString output = queued.waitForOutput();
    QVERIFY2(!output.isEmpty(), qPrintable(queued.missingOutput()));
    // The cups-pdf output file is removed even when a later check fails.
    const auto removeOutput = qScopeGuard([&] { QFile::remove(output); });

    QCOMPARE(printedpages::pageCount(output), 1);
    const QImage page = printedpages::renderPage(output, 0, kRenderDpi);
    const tess::printer::PrintMargins photoSheet = targetvalues::target(6).margins;
    const QString templ = w.folder.filePath(QStringLiteral("psl8001.dat"));
    // Slot 1 must show the front face and slot 2 the back face.
    for (const auto &[slot, front] : {std::pair{1, true}, std::pair{2, false}}) {
        // The template slot is scaled with the sheet margins and printer resolution, then shifted
        // by the printable corner to land in rendered-page pixels.
        const QRect where =
            printedSlot(templateSlot(templ, slot), photoSheet, queued.chosen->resolution())
                .translated(queued.printableCorner());
        const QString placed = checkCard(page, where, cardQuarters(front));
        QVERIFY2(placed.isEmpty(), qPrintable(QStringLiteral("slot %1: %2").arg(slot).arg(placed)));
    }
}

QTEST_MAIN(TestPdfWindowPrintCups)
#include "test_pdf_window_print_cups.moc"
