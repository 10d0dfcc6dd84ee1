// Printing from the PDF window as the operator does it: a document opened and
// its faces cut, "&Print", a target chosen, a printer chosen, and the printed
// page read back.
#include "pdf_capture/PrintFromPDF.h"

#include "CardPdf.h"
#include "PdfWindowPrinting.h"
#include "PdfWindowTesting.h"
#include "PrintJobFixture.h"
#include "PrintedPages.h"
#include "TargetValues.h"
#include "TestEnv.h"

#include "platform/views/ImageView.h"

#include <QApplication>
#include <QFile>
#include <QPageLayout>
#include <QPrinter>
#include <QMouseEvent>
#include <QTest>

using namespace pdfwindow;
using namespace pdfwindowprint;
using namespace printjobtest;

namespace {

const QString kNoCardMessage = QStringLiteral("Please first load an Aadhar Card or any document to Print");
constexpr QRgb kPasted = qRgb(255, 0, 255);

// A small region pasted into the face's top-left corner, where no probe of
// the printed card looks, as "Add Selected =>" leaves it: a layer of its own.
void pasteIntoCorner(tess::views::ImageView &card)
{
    QImage patch(10, 10, QImage::Format_RGB888);
    patch.fill(QColor(kPasted));
    card.image().addLayer(tess::imaging::Layer(patch));
}

// "&Print" with `button` chosen in "Print To...", or else the window's hidden
// button of that name clicked.
void printWith(tess::TfrmPrintFromPDF &form, ScriptedDialogs &dialogs, const QString &button, bool chosen)
{
    if (chosen) {
        dialogs.execAnswers.push_back(chooseTarget(button));
        click(form, "btnPrint");
    } else {
        click(form, qPrintable(button));
    }
}

// A click on `button` that waits in the window's event queue, as one the
// operator gives while the program is busy.
void queueClick(QWidget &button)
{
    const QPointF at = QRectF(button.rect()).center();
    const QPointF global = button.mapToGlobal(at);
    QCoreApplication::postEvent(&button, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton,
                                                         Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(&button, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton,
                                                         Qt::NoButton, Qt::NoModifier));
}

} // namespace

class TestPdfWindowPrint : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup() { m_w.reset(); }

    void printsFacesIntoSlots_data();
    void printsFacesIntoSlots();
    void printsSheetRowsAndDuplex_data();
    void printsSheetRowsAndDuplex();
    void printerChoiceHoldsBetweenPrints();
    void nothingToPrint();
    void failureIsReported_data();
    void failureIsReported();
    void rowsPrintAfterFailedOpen_data();
    void rowsPrintAfterFailedOpen();
    void clickQueuedDuringTheSheetPrintsOneSheet();

private:
    void openCard();
    // "" when the PDF file printed for target `code` shows the cards `printed`
    // names ("page:slot=card", as printedCards reads them); else what is wrong.
    QString checkPrinted(const QString &pdf, int code, const QString &printed) const;
    QString appFile(const QString &name) const { return m_w->folder.filePath(name); }

    QTemporaryDir m_docs;
    std::unique_ptr<WindowUnderTest> m_w;
};

void TestPdfWindowPrint::initTestCase()
{
    QApplication::setApplicationName(QStringLiteral("Tessaron"));
    QVERIFY(m_docs.isValid());
    QVERIFY(cardpdf::write(m_docs.filePath(QStringLiteral("card.pdf"))));
    QVERIFY(writeFile(m_docs.filePath(QStringLiteral("noise.pdf")), QByteArray(4096, '\x5a')));
}

void TestPdfWindowPrint::init()
{
    m_w = std::make_unique<WindowUnderTest>();
    QVERIFY(m_w->folder.isValid());
    QVERIFY(testenv::copyAppData(m_w->folder.path(), kTemplates));
    m_w->form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_w->form.get()));
}

void TestPdfWindowPrint::openCard()
{
    openPdf(*m_w->form, m_w->dialogs, m_docs.filePath(QStringLiteral("card.pdf")));
    QCOMPARE(m_w->dialogs.messages, QStringList());
    QCOMPARE(faceBitmap(*m_w->form, true).size(), cardpdf::kFront.size());
    QCOMPARE(faceBitmap(*m_w->form, false).size(), cardpdf::kBack.size());
}

QString TestPdfWindowPrint::checkPrinted(const QString &pdf, int code, const QString &printed) const
{
    const targetvalues::Target &target = targetvalues::target(code);
    const std::vector<PrintedCard> cards = printedCards(printed);
    if (printedpages::pageCount(pdf) != pagesOf(cards))
        return QStringLiteral("%1 pages printed, not %2").arg(printedpages::pageCount(pdf)).arg(pagesOf(cards));
    const std::vector<TemplateSlot> layout = templateSlots(appFile(QString::fromLatin1(target.pdf.templateFile)));
    for (const PrintedCard &card : cards) {
        const Quarters quarters = cardQuarters(card.front);
        const QString placed = checkSlot(printedpages::renderPage(pdf, card.page, kRenderDpi), layout, card.slot,
                                         target.turn ? turnedCounterClockwise(quarters) : quarters, target.margins,
                                         card.drawn);
        if (!placed.isEmpty())
            return QStringLiteral("page %1, %2").arg(card.page + 1).arg(placed);
    }
    return QString();
}

void TestPdfWindowPrint::printsFacesIntoSlots_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("chosen"); // in "Print To..."; else the window's hidden button of that name
    QTest::addColumn<int>("code");

    QTest::newRow("Print: Epson front") << "btnPrintFront" << true << 3;
    QTest::newRow("Print: Epson L3110 back") << "btnPrintEpson3110Back" << true << 9;
    QTest::newRow("hidden Canon front") << "btnPrintFrontCanon" << false << 1;
    QTest::newRow("hidden Canon back") << "btnPrintBackCanon" << false << 2;
    QTest::newRow("hidden Epson front") << "btnPrintFront" << false << 3;
    QTest::newRow("hidden Epson back") << "btnPrintBack" << false << 4;
    QTest::newRow("hidden 4x6") << "btnPrintBoth" << false << 6;
}

void TestPdfWindowPrint::printsFacesIntoSlots()
{
    QFETCH(QString, button);
    QFETCH(bool, chosen);
    QFETCH(int, code);

    const targetvalues::Target &target = targetvalues::target(code);
    const QString templateFile = QString::fromLatin1(target.pdf.templateFile);
    const int frontSlot = targetvalues::slotOf(target.pdf, true);
    const int backSlot = targetvalues::slotOf(target.pdf, false);
    tess::TfrmPrintFromPDF &form = *m_w->form;
    ScriptedDialogs &dialogs = m_w->dialogs;
    openCard();
    for (const bool front : {true, false})
        pasteIntoCorner(*cardView(form, front));
    const QString pdf = m_docs.filePath(QStringLiteral("page-%1-%2.pdf").arg(code).arg(chosen));
    dialogs.printerAnswers.push_back(choosePdfFile(pdf));
    printWith(form, dialogs, button, chosen);

    QCOMPARE(dialogs.messages, QStringList());
    QCOMPARE(dialogs.execTitles, chosen ? QStringList{QStringLiteral("Print To...")} : QStringList());
    QCOMPARE(dialogs.printerDialogs, 1);
    QCOMPARE(form.PrintTo, chosen ? code : 0);
    QCOMPARE(printedpages::pageCount(pdf), 1);
    const QImage page = printedpages::renderPage(pdf, 0, kRenderDpi);
    for (const auto &[slot, front] : {std::pair{frontSlot, true}, std::pair{backSlot, false}}) {
        if (slot == 0)
            continue;
        const TemplateSlot where = templateSlot(appFile(templateFile), slot);
        QVERIFY(!where.rect.isEmpty());
        const Quarters card = cardQuarters(front);
        const QString placed = checkCard(page, printedSlot(where, target.margins),
                                         target.turn ? turnedCounterClockwise(card) : card);
        QVERIFY2(placed.isEmpty(), qPrintable(QStringLiteral("slot %1: %2").arg(slot).arg(placed)));
    }

    // "&Print" makes both faces one layer for good; a target on its own only
    // the faces it prints. A turned face is back upright.
    for (const bool front : {true, false}) {
        const tess::imaging::LayeredImage &face = cardView(form, front)->image();
        const bool flattened = chosen || (front ? frontSlot : backSlot) != 0;
        QCOMPARE(face.layerCount(), flattened ? 1 : 2);
        QCOMPARE(face.layer(0).bitmap().size(), (front ? cardpdf::kFront : cardpdf::kBack).size());
        if (flattened)
            QCOMPARE(face.layer(0).bitmap().pixel(5, 5), kPasted);
    }
}

void TestPdfWindowPrint::printsSheetRowsAndDuplex_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("chosen"); // in "Print To..."; else the window's hidden button of that name
    QTest::addColumn<int>("code");
    // "page:slot=card" for each card to find, F the front and B the back, with
    // "@WxH" when it is drawn at that size from the slot's corner.
    QTest::addColumn<QString>("printed");

    // "Set L #1 =>" and "Set R #2 =>" bring each 998 x 615 face to its row slot's
    // width, 1011 x 623, which the A4 sheet's slots of 1011 x 638 show as it is.
    QTest::newRow("Print: Rozova/A4") << "btnPrintOnRozovaFormat" << true << 5 << "1:1=F@1011x623 1:4=B@1011x623";
    QTest::newRow("hidden Rozova/A4") << "btnPrintOnRozovaFormat" << false << 5 << "1:1=F@1011x623 1:4=B@1011x623";
    QTest::newRow("Print: Epson L8050 front") << "btnPrintEpson8050Front" << true << 10 << "1:1=F";
    QTest::newRow("Print: Epson L8050 back") << "btnPrintEpson8050Back" << true << 11 << "1:2=B";
    QTest::newRow("Print: Duplex") << "btnPrintDuplex" << true << 7 << "1:1=F 2:1=B";
}

// The front set into row 1's left slot and the back into row 2's right slot;
// each target prints the cards it takes from the rows, or the faces.
void TestPdfWindowPrint::printsSheetRowsAndDuplex()
{
    QFETCH(QString, button);
    QFETCH(bool, chosen);
    QFETCH(int, code);
    QFETCH(QString, printed);

    tess::TfrmPrintFromPDF &form = *m_w->form;
    ScriptedDialogs &dialogs = m_w->dialogs;
    openCard();
    click(form, "btnAddFrontLeft1");
    click(form, "btnAddBackRight2");
    const QString pdf = m_docs.filePath(QStringLiteral("rows-%1-%2.pdf").arg(code).arg(chosen));
    dialogs.printerAnswers.push_back(code == 5 ? choosePdfFile(pdf, kA4) : choosePdfFile(pdf));
    printWith(form, dialogs, button, chosen);

    QCOMPARE(dialogs.messages, QStringList());
    QCOMPARE(dialogs.printerDialogs, 1);
    QCOMPARE(form.PrintTo, chosen ? code : 0);
    const QString cards = checkPrinted(pdf, code, printed);
    QVERIFY2(cards.isEmpty(), qPrintable(cards));
}

// The window's printer outlives each print: the second printer dialog gets the
// very printer the first one set up, with every choice made there, and prints
// with them when the operator just confirms.
void TestPdfWindowPrint::printerChoiceHoldsBetweenPrints()
{
    tess::TfrmPrintFromPDF &form = *m_w->form;
    ScriptedDialogs &dialogs = m_w->dialogs;
    openCard();
    const QString pdf = m_docs.filePath(QStringLiteral("held.pdf"));
    const QPrinter *first = nullptr;
    int firstResolution = 0;
    dialogs.printerAnswers.push_back([&](QPrinter &printer) {
        first = &printer;
        firstResolution = printer.resolution();
        return choosePdfFile(pdf)(printer);
    });
    dialogs.execAnswers.push_back(chooseTarget(QStringLiteral("btnPrintFront")));
    click(form, "btnPrint");
    QCOMPARE(dialogs.messages, QStringList());
    QCOMPARE(printedpages::pageCount(pdf), 1);
    // Cards print at the printer's own resolution, not at the screen's.
    QVERIFY2(firstResolution >= 300, qPrintable(QString::number(firstResolution)));

    const QPrinter *second = nullptr;
    QPrinter::OutputFormat format = QPrinter::NativeFormat;
    QString file;
    int resolution = 0;
    QPageLayout layout;
    bool fullPage = true;
    dialogs.printerAnswers.push_back([&](QPrinter &printer) {
        second = &printer;
        format = printer.outputFormat();
        file = printer.outputFileName();
        resolution = printer.resolution();
        layout = printer.pageLayout();
        fullPage = printer.fullPage();
        return true;
    });
    dialogs.execAnswers.push_back(chooseTarget(QStringLiteral("btnPrintBack")));
    click(form, "btnPrint");

    QCOMPARE(dialogs.messages, QStringList());
    QCOMPARE(dialogs.printerDialogs, 2);
    QVERIFY(second == first);
    QCOMPARE(format, QPrinter::PdfFormat);
    QCOMPARE(file, pdf);
    QCOMPARE(resolution, kPrinterDpi);
    QVERIFY(layout.isEquivalentTo(QPageLayout(QPageSize(QSizeF(5, 7), QPageSize::Inch), QPageLayout::Portrait,
                                              QMarginsF(), QPageLayout::Point, QMarginsF())));
    // The job paints the whole sheet only while it prints.
    QVERIFY(!fullPage);
    const QImage page = printedpages::renderPage(pdf, 0, kRenderDpi);
    const TemplateSlot where = templateSlot(appFile(QStringLiteral("psl800.dat")), 1);
    const QString placed = checkCard(page, printedSlot(where, targetvalues::target(4).margins), cardQuarters(false));
    QVERIFY2(placed.isEmpty(), qPrintable(placed));
}

void TestPdfWindowPrint::nothingToPrint()
{
    tess::TfrmPrintFromPDF &form = *m_w->form;
    click(form, "btnPrint");

    QCOMPARE(m_w->dialogs.messages, QStringList{kNoCardMessage});
    QCOMPARE(m_w->dialogs.execTitles, QStringList());
    QCOMPARE(m_w->dialogs.printerDialogs, 0);
    QCOMPARE(form.PrintTo, 0);
}

// A printer that fails, or a template that is there but cannot be read,
// reaches the operator through the application's error report, naming the file
// at fault; nothing is printed and the window goes on.
void TestPdfWindowPrint::failureIsReported_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("fault"); // "printer" or "template"

    QTest::newRow("printer cannot write") << "btnPrintEpson3110Front" << 8 << "printer";
    QTest::newRow("template cannot be read") << "btnPrintBoth" << 6 << "template";
}

void TestPdfWindowPrint::failureIsReported()
{
    QFETCH(QString, button);
    QFETCH(int, code);
    QFETCH(QString, fault);

    tess::TfrmPrintFromPDF &form = *m_w->form;
    ScriptedDialogs &dialogs = m_w->dialogs;
    openCard();
    QString output = m_docs.filePath(QStringLiteral("failed-%1.pdf").arg(code));
    QString named = output;
    if (fault == u"printer") {
        output = named = m_docs.filePath(QStringLiteral("no such folder/page.pdf"));
    } else {
        named = appFile(QString::fromLatin1(targetvalues::target(code).pdf.templateFile));
        QFile file(named);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("8BPS, but no layered image follows");
    }
    dialogs.printerAnswers.push_back(choosePdfFile(output));
    dialogs.execAnswers.push_back(chooseTarget(button));

    click(form, "btnPrint");

    QCOMPARE(form.PrintTo, code);
    QCOMPARE(dialogs.messages.size(), 1);
    QVERIFY2(dialogs.messages.front().contains(named), qPrintable(dialogs.messages.front()));
    QCOMPARE(dialogs.terminateRequests, 0);
    QVERIFY(!QFile::exists(output));
    QVERIFY(form.isVisible());
    // A face turned by a job that then failed came back upright.
    QCOMPARE(faceBitmap(form, true).size(), cardpdf::kFront.size());
}

// The operator filled the sheet rows, then mistyped a password: the failed open
// emptied both faces, but the rows still print. Only a target that prints the
// empty faces is refused, once it is chosen.
void TestPdfWindowPrint::rowsPrintAfterFailedOpen_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("code");
    // As printsSheetRowsAndDuplex writes them; empty: refused.
    QTest::addColumn<QString>("printed");

    QTest::newRow("Rozova/A4") << "btnPrintOnRozovaFormat" << 5 << "1:1=F@1011x623";
    QTest::newRow("Epson L8050 front") << "btnPrintEpson8050Front" << 10 << "1:1=F";
    QTest::newRow("Epson front") << "btnPrintFront" << 3 << "";
    QTest::newRow("4x6") << "btnPrintBoth" << 6 << "";
}

void TestPdfWindowPrint::rowsPrintAfterFailedOpen()
{
    QFETCH(QString, button);
    QFETCH(int, code);
    QFETCH(QString, printed);

    tess::TfrmPrintFromPDF &form = *m_w->form;
    ScriptedDialogs &dialogs = m_w->dialogs;
    openCard();
    click(form, "btnAddFrontLeft1");
    answerPassword(dialogs, std::nullopt);
    openPdf(form, dialogs, m_docs.filePath(QStringLiteral("noise.pdf")));
    QVERIFY(cardView(form, true)->image().isEmpty());
    QVERIFY(cardView(form, false)->image().isEmpty());
    QCOMPARE(dialogs.messages, QStringList());

    const QString pdf = m_docs.filePath(QStringLiteral("after-failed-open-%1.pdf").arg(code));
    dialogs.printerAnswers.push_back(code == 5 ? choosePdfFile(pdf, kA4) : choosePdfFile(pdf));
    dialogs.execAnswers.push_back(chooseTarget(button));
    click(form, "btnPrint");

    QCOMPARE(dialogs.execTitles.count(QStringLiteral("Print To...")), 1);
    QCOMPARE(form.PrintTo, code);
    if (printed.isEmpty()) {
        QCOMPARE(dialogs.messages, QStringList{kNoCardMessage});
        QCOMPARE(dialogs.printerDialogs, 0);
        QVERIFY(!QFile::exists(pdf));
        return;
    }
    QCOMPARE(dialogs.messages, QStringList());
    QCOMPARE(dialogs.printerDialogs, 1);
    const QString cards = checkPrinted(pdf, code, printed);
    QVERIFY2(cards.isEmpty(), qPrintable(cards));
}

// The A4 sheet lets window events run once while it is made: a second click on
// "&Print", queued while the printer dialog was up, must not start a second
// print with its own chooser and printer dialog.
void TestPdfWindowPrint::clickQueuedDuringTheSheetPrintsOneSheet()
{
    tess::TfrmPrintFromPDF &form = *m_w->form;
    ScriptedDialogs &dialogs = m_w->dialogs;
    openCard();
    click(form, "btnAddFrontLeft1");
    const QString sheet = m_docs.filePath(QStringLiteral("queued-sheet.pdf"));
    const QString second = m_docs.filePath(QStringLiteral("queued-second.pdf"));
    auto *print = control<QWidget>(form, "btnPrint");
    QVERIFY(print);
    dialogs.execAnswers.push_back(chooseTarget(QStringLiteral("btnPrintOnRozovaFormat")));
    dialogs.printerAnswers.push_back([&](QPrinter &printer) {
        queueClick(*print);
        return choosePdfFile(sheet, kA4)(printer);
    });
    // What a second print would be answered with, had one started.
    dialogs.execAnswers.push_back(chooseTarget(QStringLiteral("btnPrintFront")));
    dialogs.printerAnswers.push_back(choosePdfFile(second));

    click(form, "btnPrint");
    // Whatever is still queued runs now, as it would once the click is over.
    QCoreApplication::processEvents();

    QCOMPARE(dialogs.messages, QStringList());
    QCOMPARE(dialogs.execTitles, QStringList{QStringLiteral("Print To...")});
    QCOMPARE(dialogs.printerDialogs, 1);
    QCOMPARE(form.PrintTo, 5);
    QCOMPARE(printedpages::pageCount(sheet), 1);
    QVERIFY(!QFile::exists(second));
}

QTEST_MAIN(TestPdfWindowPrint)
#include "test_pdf_window_print.moc"
