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
#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScopeGuard>
#include <QTest>
#include <QUuid>

using namespace pdfwindow;
using namespace pdfwindowprint;
using namespace printjobtest;

namespace {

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
    if (printedpages::privateCupsQueue(&why) != kQueue)
        TESS_SKIP_OR_FAIL(qPrintable(why));

    QTemporaryDir docs;
    QVERIFY(docs.isValid());
    const QString card = docs.filePath(QStringLiteral("card.pdf"));
    QVERIFY(cardpdf::write(card));
    WindowUnderTest w;
    QVERIFY(w.folder.isValid());
    QVERIFY(testenv::copyAppData(w.folder.path(), kTemplates));
    w.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.form.get()));
    openPdf(*w.form, w.dialogs, card);
    QCOMPARE(w.dialogs.messages, QStringList());

    const QString title = QStringLiteral("tess-window-") + QUuid::createUuid().toString(QUuid::Id128);
    const QPrinter *chosen = nullptr;
    w.dialogs.execAnswers.push_back(chooseTarget(QStringLiteral("btnPrintBoth")));
    w.dialogs.printerAnswers.push_back([&](QPrinter &printer) {
        chosen = &printer;
        printer.setOutputFormat(QPrinter::NativeFormat);
        printer.setPrinterName(kQueue);
        // Only so that the test finds its file among the queue's others.
        printer.setDocName(title);
        return true;
    });
    click(*w.form, "btnPrint");

    QCOMPARE(w.dialogs.messages, QStringList());
    QCOMPARE(w.form->PrintTo, 6);
    QVERIFY(chosen);
    QCOMPARE(chosen->printerName(), kQueue);
    const QString folder = printedpages::cupsPdfOutputFolder();
    QString output;
    // cups-pdf runs ghostscript behind the scheduler; give it time to finish.
    QTRY_VERIFY2_WITH_TIMEOUT(!(output = printedpages::finishedCupsOutput(folder, title)).isEmpty(),
                              qPrintable(QStringLiteral("no PDF named %1* in %2").arg(title, folder)), 90000);
    const auto removeOutput = qScopeGuard([&] { QFile::remove(output); });

    QCOMPARE(printedpages::pageCount(output), 1);
    const QImage page = printedpages::renderPage(output, 0, kRenderDpi);
    QPageLayout layout = chosen->pageLayout();
    layout.setUnits(QPageLayout::Point);
    const QMarginsF unprintable = layout.minimumMargins() * (kRenderDpi / 72.0);
    const QPoint printableCorner(qRound(unprintable.left()), qRound(unprintable.top()));
    const tess::printer::PrintMargins photoSheet = targetvalues::target(6).margins;
    const QString templ = w.folder.filePath(QStringLiteral("psl8001.dat"));
    for (const auto &[slot, front] : {std::pair{1, true}, std::pair{2, false}}) {
        const QRect where =
            printedSlot(templateSlot(templ, slot), photoSheet, chosen->resolution()).translated(printableCorner);
        const QString placed = checkCard(page, where, cardQuarters(front));
        QVERIFY2(placed.isEmpty(), qPrintable(QStringLiteral("slot %1: %2").arg(slot).arg(placed)));
    }
}

QTEST_MAIN(TestPdfWindowPrintCups)
#include "test_pdf_window_print_cups.moc"
