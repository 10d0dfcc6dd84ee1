/*
 * Tests the PDF window's "&Print" click (pdfPrintClick) and the dispatcher runPrintTarget: refusal
 * without a card, the "Print To..." chooser setting PrintTo, flattening of pasted layers before a
 * job, routing of codes, sheet rows printing without faces, a failed flatten, and a print asked
 * for while the A4 sheet is being made. Before each test, init builds a fresh TargetRun with four
 * templates copied in. Scripted answers are queued in m_t->dialogs and taken in order: execAnswers
 * by the chooser, printerAnswers by the printer dialog. The messages, chooser titles and dialog
 * counts the fixture records are then compared. cleanup counts live choosers before tearing the
 * fixture down, so every test also checks that the chooser was released.
 */
#include "platform/imaging/LayeredImage.h"
#include "printing/PrintDispatch.h"
#include "printing/PrintTargetChooser.h"
#include "PrintJobFixture.h"
#include "PrintedPages.h"
#include "ScriptedDialogs.h"
#include "TargetValues.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMetaObject>
#include <QPrinter>
#include <QTest>

#include <memory>

using namespace tess;
using namespace tess::printing;
using namespace printjobtest;
using imaging::Layer;
using imaging::LayeredImage;
using Status = PrintOutcome::Status;

namespace {

// The refusal the dialogs record when neither face holds a card; refusesWithoutCard and
// sheetRowsPrintWithoutFaces compare against it.
const QString kNoCardMessage = QStringLiteral("Please first load an Aadhar Card or any document to Print");
// Full red and blue with no green, so that printsPastedLayerMergedIntoCard can find it on the
// rendered page by red near 255 and green under 16.
constexpr QRgb kPasted = qRgb(255, 0, 255);

// Gives a white opaque bitmap of the size asked for; only its dimensions matter to the tests, e.g.
// (2, 1) counts as a card while (1, 1) is refused.
QImage bitmapOfSize(QSize size)
{
    // An empty size yields a null image, which is how the "front without any image" row models a
    // face with no picture at all rather than a 1 x 1 one.
    if (size.isEmpty())
        return {};
    QImage image(size, imaging::kOpaqueFormat);
    image.fill(Qt::white);
    return image;
}

// A selection pasted onto the middle of a 1000 x 600 card, where the card's four
// quarters meet, as "Add Selected =>" leaves it: a layer of its own, current.
Layer pastedLayer()
{
    // At (450, 250) the 100 x 100 square covers x 450..549 and y 250..349, so pixel (500, 300)
    // lies inside it on the 1000 x 600 front and on the 900 x 560 back alike.
    QImage bitmap(100, 100, imaging::kOpaqueFormat);
    bitmap.fill(QColor(kPasted));
    Layer layer(bitmap);
    layer.setPosX(450);
    layer.setPosY(250);
    return layer;
}

// The chooser's answer: a click on one of its buttons, as the operator gives it.
ScriptedDialogs::ExecHandler click(const QString &button)
{
    // Finds the button by object name; if none matches it returns -1 without clicking, otherwise
    // it returns whatever result the click left on the dialog.
    return [button](QDialog &dialog) {
        auto *target = dialog.findChild<QAbstractButton *>(button);
        if (!target)
            return -1;
        target->click();
        return dialog.result();
    };
}

int choosersAlive()
{
    // Counts top-level widgets that are a PrintTargetChooser; cleanup expects zero after every
    // test.
    int alive = 0;
    for (QWidget *widget : QApplication::topLevelWidgets())
        alive += qobject_cast<PrintTargetChooser *>(widget) ? 1 : 0;
    return alive;
}

} // namespace

class TestPdfPrintDispatch : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void refusesWithoutCard_data();
    void refusesWithoutCard();
    void choosingNothingPrintsNothing_data();
    void choosingNothingPrintsNothing();
    void choiceFlattensBothCardsBeforeTheJob_data();
    void choiceFlattensBothCardsBeforeTheJob();
    void printsPastedLayerMergedIntoCard();
    void routesEachCode_data();
    void routesEachCode();
    void sheetRowsPrintWithoutFaces_data();
    void sheetRowsPrintWithoutFaces();
    void cardThatCannotBeFlattenedPrintsNothing_data();
    void cardThatCannotBeFlattenedPrintsNothing();
    void printAskedForDuringTheSheetDoesNothing_data();
    void printAskedForDuringTheSheetDoesNothing();

private:
    // Shortcut for pdfPrintClick with the PDF window's sources; PrintTo is passed by reference,
    // and the tests read back the code the click leaves in it.
    std::optional<PrintOutcome> click(int &PrintTo);

    std::unique_ptr<TargetRun> m_t;
};

void TestPdfPrintDispatch::init()
{
    // Every file named here must be copied for the fixture to report ready; routesEachCode deletes
    // them all again.
    m_t = std::make_unique<TargetRun>(QStringList{QStringLiteral("psl800.dat"), QStringLiteral("cspf001.dat"),
                                                  QStringLiteral("df001.dat"), QStringLiteral("cspf001c.dat")});
    QVERIFY(m_t->ready);
}

void TestPdfPrintDispatch::cleanup()
{
    // The chooser is released on every way out of a click.
    const int choosers = choosersAlive();
    m_t.reset();
    QCOMPARE(choosers, 0);
}

std::optional<PrintOutcome> TestPdfPrintDispatch::click(int &PrintTo)
{
    return pdfPrintClick(m_t->sources(PrintingWindow::Pdf), PrintTo);
}

void TestPdfPrintDispatch::refusesWithoutCard_data()
{
    QTest::addColumn<QSize>("front");
    QTest::addColumn<QSize>("back");
    QTest::addColumn<bool>("refused");

    // A 1 x 1 face counts as cleared, and a null image counts as no card too; a face one pixel
    // wider or taller than that counts as a card, so the chooser opens instead of the refusal.
    QTest::newRow("both cleared") << QSize(1, 1) << QSize(1, 1) << true;
    QTest::newRow("front without any image") << QSize() << QSize(1, 1) << true;
    QTest::newRow("two pixels wide is a card") << QSize(2, 1) << QSize(1, 1) << false;
    QTest::newRow("two pixels high is a card") << QSize(1, 1) << QSize(1, 2) << false;
    QTest::newRow("only the back loaded") << QSize(1, 1) << QSize(1000, 600) << false;
}

void TestPdfPrintDispatch::refusesWithoutCard()
{
    QFETCH(QSize, front);
    QFETCH(QSize, back);
    QFETCH(bool, refused);

    m_t->front.currentLayer().setBitmap(bitmapOfSize(front));
    m_t->back.currentLayer().setBitmap(bitmapOfSize(back));
    int PrintTo = 0;

    const std::optional<PrintOutcome> outcome = click(PrintTo);

    // Neither path yields an outcome: a refusal stops before the chooser, and an accepted click
    // has no scripted chooser answer, so the two are told apart only by the message and the
    // chooser title.
    QVERIFY2(!outcome, qPrintable(describe(outcome)));
    QCOMPARE(m_t->dialogs.messages, refused ? QStringList{kNoCardMessage} : QStringList{});
    QCOMPARE(m_t->dialogs.execTitles, refused ? QStringList{} : QStringList{QStringLiteral("Print To...")});
}

void TestPdfPrintDispatch::choosingNothingPrintsNothing_data()
{
    QTest::addColumn<QString>("how");

    // An empty name stands for the title bar's close box, which the handler imitates by rejecting
    // the dialog directly instead of clicking a button.
    QTest::newRow("Close/Cancel") << "btnClose";
    QTest::newRow("title bar's close box") << "";
}

void TestPdfPrintDispatch::choosingNothingPrintsNothing()
{
    QFETCH(QString, how);

    m_t->front.addLayer(pastedLayer());
    m_t->front.setSelection(QRect(0, 0, 20, 20));
    m_t->back.setSelection(QRect(0, 0, 20, 20));
    // Starts as this, so that a handler which never ran fails the nullptr check; the handler
    // replaces it with the chooser's parent, which is expected to be none.
    QObject *owner = this;
    m_t->dialogs.execAnswers.push_back([&owner, how](QDialog &dialog) {
        owner = dialog.parent();
        if (how.isEmpty()) {
            dialog.reject();
            return dialog.result();
        }
        return ::click(how)(dialog);
    });
    // A prior choice is left in PrintTo to show that cancelling the chooser resets it to 0 instead
    // of keeping it.
    int PrintTo = 3; // the code an earlier print chose

    const std::optional<PrintOutcome> outcome = click(PrintTo);

    QVERIFY2(!outcome, qPrintable(describe(outcome)));
    QVERIFY(owner == nullptr);
    QCOMPARE(PrintTo, 0);
    // Closing the chooser drops both selections, but the pasted layer stays unmerged, so the front
    // still has 2 layers.
    QVERIFY(!m_t->front.hasSelection());
    QVERIFY(!m_t->back.hasSelection());
    QCOMPARE(m_t->front.layerCount(), 2);
    QCOMPARE(m_t->dialogs.printerDialogs, 0);
    QVERIFY(m_t->dialogs.messages.isEmpty());
}

void TestPdfPrintDispatch::choiceFlattensBothCardsBeforeTheJob_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("templatePresent");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("messages");

    // btnPrintBack maps to code 4 and btnPrintBackCanon to code 2; the second row deletes
    // cspf001.dat so the routine stops with its missing-template message.
    QTest::newRow("printer dialog cancelled") << "btnPrintBack" << 4 << true << int(Status::Cancelled)
                                              << QStringList{};
    QTest::newRow("template missing") << "btnPrintBackCanon" << 2 << false << int(Status::TemplateMissing)
                                      << QStringList{QStringLiteral("Cannot Locate Required Resources # 5")};
}

void TestPdfPrintDispatch::choiceFlattensBothCardsBeforeTheJob()
{
    QFETCH(QString, button);
    QFETCH(int, code);
    QFETCH(bool, templatePresent);
    QFETCH(int, status);
    QFETCH(QStringList, messages);

    if (!templatePresent)
        QVERIFY(QFile::remove(m_t->appFile(QStringLiteral("cspf001.dat"))));
    m_t->front.addLayer(pastedLayer());
    m_t->back.addLayer(pastedLayer());
    m_t->dialogs.execAnswers.push_back(::click(button));
    int PrintTo = 0;

    const std::optional<PrintOutcome> outcome = click(PrintTo);

    QVERIFY2(outcome && int(outcome->status) == status, qPrintable(describe(outcome)));
    QCOMPARE(PrintTo, code);
    QCOMPARE(m_t->dialogs.messages, messages);
    // Both faces end as one layer of their own size with the pasted colour at (500, 300), even
    // though neither job printed: the merge happens before the printer dialog or the template
    // lookup.
    for (LayeredImage *view : {&m_t->front, &m_t->back}) {
        QCOMPARE(view->layerCount(), 1);
        QCOMPARE(view->currentLayer().bitmap().size(), view == &m_t->front ? QSize(1000, 600) : QSize(900, 560));
        QCOMPARE(view->currentLayer().bitmap().pixel(500, 300), kPasted);
    }
}

void TestPdfPrintDispatch::printsPastedLayerMergedIntoCard()
{
    m_t->front.addLayer(pastedLayer());
    m_t->dialogs.execAnswers.push_back(::click(QStringLiteral("btnPrintFront")));
    const QString pdf = m_t->outFile(QStringLiteral("page.pdf"));
    m_t->dialogs.printerAnswers.push_back(choosePdfFile(pdf));
    int PrintTo = 0;

    const std::optional<PrintOutcome> outcome = click(PrintTo);

    QVERIFY2(outcome && outcome->status == Status::Printed, qPrintable(describe(outcome)));
    // btnPrintFront is code 3; the card is then looked for in psl800.dat's slot 1, inset by target
    // 3's margins.
    QCOMPARE(PrintTo, 3);
    const QImage page = printedpages::renderPage(pdf, 0, kRenderDpi);
    const TemplateSlot slot = templateSlot(m_t->appFile(QStringLiteral("psl800.dat")), 1);
    const QRect card = printedSlot(slot, targetvalues::target(3).margins);
    const QString placed = checkCard(page, card, kFront);
    QVERIFY2(placed.isEmpty(), qPrintable(placed));
    // The pasted square's middle, where the card's middle lands.
    const QPoint middle = card.center();
    // The tolerance of 16 allows for rendering at kRenderDpi blurring the colour slightly.
    QVERIFY2(qAbs(qRed(page.pixel(middle)) - 255) < 16 && qGreen(page.pixel(middle)) < 16,
             qPrintable(describe(page.pixel(middle))));
    // And on screen it stays merged for good.
    QCOMPARE(m_t->front.layerCount(), 1);
}

void TestPdfPrintDispatch::routesEachCode_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message"); // empty: no routine runs

    // Codes -1, 0 and 12 run no routine: no outcome and no message. Codes 1 to 11 each expect
    // their target's PDF-window missing-template message.
    QTest::newRow("-1") << -1 << QString();
    for (int code = 0; code <= 12; ++code) {
        const bool runs = code >= 1 && code <= 11;
        QTest::addRow("%d", code) << code
                                  << (runs ? QString::fromLatin1(targetvalues::target(code).pdf.missingMessage)
                                           : QString());
    }
}

void TestPdfPrintDispatch::routesEachCode()
{
    QFETCH(int, code);
    QFETCH(QString, message);

    // Without templates each routine gives itself away by the file it misses.
    for (const QString &file : QDir(m_t->app.path()).entryList(QDir::Files))
        QVERIFY(QFile::remove(m_t->appFile(file)));

    const std::optional<PrintOutcome> outcome
        = runPrintTarget(code, m_t->sources(PrintingWindow::Pdf));

    if (message.isEmpty()) {
        QVERIFY2(!outcome, qPrintable(describe(outcome)));
        QVERIFY(m_t->dialogs.messages.isEmpty());
    } else {
        QVERIFY2(outcome && outcome->status == Status::TemplateMissing, qPrintable(describe(outcome)));
        QCOMPARE(m_t->dialogs.messages, QStringList{message});
    }
}

// Both faces empty, as a failed open leaves them, and the sheet rows holding
// cards set there before, or not. The rows' targets print them; a target that
// prints the faces would print blank cards and is refused once chosen.
void TestPdfPrintDispatch::sheetRowsPrintWithoutFaces_data()
{
    QTest::addColumn<bool>("rowsHoldCard");
    QTest::addColumn<QString>("button");    // chosen in "Print To..."
    QTest::addColumn<int>("code");          // the window's PrintTo afterwards
    QTest::addColumn<bool>("chooser");      // "Print To..." was shown
    QTest::addColumn<bool>("routineRan");   // the target's routine reached the printer dialog
    QTest::addColumn<bool>("refused");      // "Please first load ..." was shown

    // With the rows empty as well as both faces, the refusal comes before the chooser and PrintTo
    // stays 0.
    QTest::newRow("rows without cards: refused before the chooser")
        << false << "btnPrintOnRozovaFormat" << 0 << false << false << true;
    QTest::newRow("Rozova/A4 prints the rows") << true << "btnPrintOnRozovaFormat" << 5 << true << true << false;
    QTest::newRow("Epson L8050 front prints row 1") << true << "btnPrintEpson8050Front" << 10 << true << true << false;
    QTest::newRow("Epson L8050 back prints row 2") << true << "btnPrintEpson8050Back" << 11 << true << true << false;
    // A target that prints faces is still chosen, so PrintTo takes its code, but it is refused
    // with the card message before any printer dialog.
    QTest::newRow("Canon front prints the front") << true << "btnPrintFrontCanon" << 1 << true << false << true;
    QTest::newRow("Epson back prints the back") << true << "btnPrintBack" << 4 << true << false << true;
    QTest::newRow("4x6 prints both faces") << true << "btnPrintBoth" << 6 << true << false << true;
    QTest::newRow("duplex prints both faces") << true << "btnPrintDuplex" << 7 << true << false << true;
    QTest::newRow("Epson L3110 back prints the back") << true << "btnPrintEpson3110Back" << 9 << true << false << true;
    // Closing the chooser here gives neither a refusal nor a routine, and PrintTo ends at 0.
    QTest::newRow("Close/Cancel") << true << "btnClose" << 0 << true << false << false;
}

void TestPdfPrintDispatch::sheetRowsPrintWithoutFaces()
{
    QFETCH(bool, rowsHoldCard);
    QFETCH(QString, button);
    QFETCH(int, code);
    QFETCH(bool, chooser);
    QFETCH(bool, routineRan);
    QFETCH(bool, refused);

    m_t->front.clearAll();
    m_t->back.clearAll();
    CardSources sources = m_t->sources(PrintingWindow::Pdf);
    // Only the flag on a copy of the sources is set; the rows themselves are not filled, so what
    // is tested is the decision the flag drives.
    sources.sheetRowsHoldCard = rowsHoldCard;
    m_t->dialogs.execAnswers.push_back(::click(button));
    // The printer dialog, when a routine gets that far, is cancelled.
    int PrintTo = 0;

    const std::optional<PrintOutcome> outcome = pdfPrintClick(sources, PrintTo);

    if (routineRan)
        QVERIFY2(outcome && outcome->status == Status::Cancelled, qPrintable(describe(outcome)));
    else
        QVERIFY2(!outcome, qPrintable(describe(outcome)));
    QCOMPARE(PrintTo, code);
    QCOMPARE(m_t->dialogs.execTitles, chooser ? QStringList{QStringLiteral("Print To...")} : QStringList{});
    QCOMPARE(m_t->dialogs.printerDialogs, routineRan ? 1 : 0);
    QCOMPARE(m_t->dialogs.messages, refused ? QStringList{kNoCardMessage} : QStringList{});
}

// A front drawn far wider than any picture can be, with a layer pasted on it:
// "&Print" cannot flatten it. That is reported whatever the target, also one
// that prints the sheet rows, and nothing is printed.
void TestPdfPrintDispatch::cardThatCannotBeFlattenedPrintsNothing_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("code");

    QTest::newRow("Rozova/A4") << "btnPrintOnRozovaFormat" << 5;
    QTest::newRow("Epson L8050 front") << "btnPrintEpson8050Front" << 10;
    QTest::newRow("Epson front") << "btnPrintFront" << 3;
}

void TestPdfPrintDispatch::cardThatCannotBeFlattenedPrintsNothing()
{
    QFETCH(QString, button);
    QFETCH(int, code);

    // A width of 100000000 makes the merge with the pasted layer fail; the outcome is Failed with
    // an error mentioning memory.
    m_t->front.currentLayer().setWidth(100000000);
    m_t->front.addLayer(pastedLayer());
    m_t->dialogs.execAnswers.push_back(::click(button));
    const QString file = m_t->outFile(QStringLiteral("page.pdf"));
    // This answer is never taken: the failure comes before the printer dialog, so the file must
    // not exist afterwards.
    m_t->dialogs.printerAnswers.push_back(choosePdfFile(file, kA4));
    int PrintTo = 0;

    const std::optional<PrintOutcome> outcome = click(PrintTo);

    QVERIFY2(outcome && outcome->status == Status::Failed, qPrintable(describe(outcome)));
    QVERIFY2(outcome->error.contains(QStringLiteral("memory")), qPrintable(outcome->error));
    QCOMPARE(PrintTo, code);
    QCOMPARE(m_t->dialogs.printerDialogs, 0);
    QVERIFY(!QFile::exists(file));
    // The failed flatten leaves the front as it was, base plus pasted layer.
    QCOMPARE(m_t->front.layerCount(), 2);
}

// The A4 sheet lets pending window events run once while it is made. A print
// asked for then, by a click that waited in the queue, does nothing: no second
// chooser, no second printer dialog, no second sheet.
void TestPdfPrintDispatch::printAskedForDuringTheSheetDoesNothing_data()
{
    QTest::addColumn<QString>("asked"); // "pdf" or "scan" window's "&Print", or "routine" of a hidden button

    QTest::newRow("PDF window's Print") << "pdf";
    QTest::newRow("scan window's Print") << "scan";
    QTest::newRow("a target's routine") << "routine";
}

void TestPdfPrintDispatch::printAskedForDuringTheSheetDoesNothing()
{
    QFETCH(QString, asked);

    const CardSources pdfSources = m_t->sources(PrintingWindow::Pdf);
    const CardSources scanSources = m_t->sources(PrintingWindow::Scan);
    const QString sheet = m_t->outFile(QStringLiteral("sheet.pdf"));
    const QString second = m_t->outFile(QStringLiteral("second.pdf"));
    bool askedDuringTheSheet = false;
    std::optional<PrintOutcome> askedOutcome;
    m_t->dialogs.execAnswers.push_back(::click(QStringLiteral("btnPrintOnRozovaFormat")));
    // This printer answer first queues a second print request, which runs only when pending events
    // are processed, i.e. while the sheet is being made; it then writes the sheet to sheet.pdf.
    m_t->dialogs.printerAnswers.push_back([&](QPrinter &printer) {
        QMetaObject::invokeMethod(
            qApp,
            [&] {
                askedDuringTheSheet = true;
                int PrintTo = 0;
                if (asked == u"pdf")
                    askedOutcome = pdfPrintClick(pdfSources, PrintTo);
                else if (asked == u"scan")
                    askedOutcome = scanPrintClick(scanSources, PrintTo);
                else
                    askedOutcome = runPrintTarget(PrintTarget::EpsonFront, pdfSources);
            },
            Qt::QueuedConnection);
        return choosePdfFile(sheet, kA4)(printer);
    });
    // What a second print would be answered with, had one started.
    m_t->dialogs.execAnswers.push_back(::click(QStringLiteral("btnPrintFront")));
    m_t->dialogs.printerAnswers.push_back(choosePdfFile(second));
    int PrintTo = 0;

    const std::optional<PrintOutcome> outcome = pdfPrintClick(pdfSources, PrintTo);

    QVERIFY2(outcome && outcome->status == Status::Printed, qPrintable(describe(outcome)));
    QCOMPARE(PrintTo, 5);
    QVERIFY(askedDuringTheSheet);
    // A routine called directly reports AnotherPrintRunning, while either window's "&Print"
    // returns no outcome at all.
    if (asked == u"routine")
        QVERIFY2(askedOutcome && askedOutcome->status == Status::AnotherPrintRunning,
                 qPrintable(describe(askedOutcome)));
    else
        QVERIFY2(!askedOutcome, qPrintable(describe(askedOutcome)));
    // Exactly one chooser and one printer dialog, those of the sheet, show that the queued request
    // opened neither.
    QCOMPARE(m_t->dialogs.execTitles, QStringList{QStringLiteral("Print To...")});
    QCOMPARE(m_t->dialogs.printerDialogs, 1);
    QVERIFY(m_t->dialogs.messages.isEmpty());
    QCOMPARE(printedpages::pageCount(sheet), 1);
    QVERIFY(!QFile::exists(second));

    // Once the sheet is out, the next click prints as any other, with the
    // answers the second print did not take.
    const std::optional<PrintOutcome> next = pdfPrintClick(pdfSources, PrintTo);
    QVERIFY2(next && next->status == Status::Printed, qPrintable(describe(next)));
    // The leftover btnPrintFront answer sets code 3, and its printer answer writes second.pdf with
    // one page.
    QCOMPARE(PrintTo, 3);
    QCOMPARE(printedpages::pageCount(second), 1);
}

QTEST_MAIN(TestPdfPrintDispatch)
#include "test_pdf_print_dispatch.moc"
