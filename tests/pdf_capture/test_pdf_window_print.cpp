// Printing from the PDF window as the operator does it: a document opened and
// its faces cut, "&Print", a target chosen, a printer chosen, and the printed
// page read back.
#include "pdf_capture/PrintFromPDF.h"

#include "CardPdf.h"
#include "PdfWindowPrinting.h"
#include "PdfWindowTesting.h"
#include "PrintJobFixture.h"
#include "PrintedPages.h"
#include "TestEnv.h"

#include "platform/views/ImageView.h"

#include <QApplication>
#include <QPageLayout>
#include <QPrinter>
#include <QTest>

using namespace pdfwindow;
using namespace pdfwindowprint;
using namespace printjobtest;
using tess::printer::PrintMargins;

Q_DECLARE_METATYPE(tess::printer::PrintMargins)

namespace {

const QString kNoCardMessage = QStringLiteral("Please first load an Aadhar Card or any document to Print");
constexpr QRgb kPasted = qRgb(255, 0, 255);
constexpr PrintMargins kNoMargins{};
constexpr PrintMargins kEpsonTray{0, -0.1, 0, 0};
constexpr PrintMargins kPhotoSheet{0.01, 0, 0, 0};

// A small region pasted into the face's top-left corner, where no probe of
// the printed card looks, as "Add Selected =>" leaves it: a layer of its own.
void pasteIntoCorner(tess::views::ImageView &card)
{
    QImage patch(10, 10, QImage::Format_RGB888);
    patch.fill(QColor(kPasted));
    card.image().addLayer(tess::imaging::Layer(patch));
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
    void printerChoiceHoldsBetweenPrints();
    void nothingToPrint();
    void printerFailureIsReported();

private:
    void openCard();
    QString appFile(const QString &name) const { return m_w->folder.filePath(name); }

    QTemporaryDir m_docs;
    std::unique_ptr<WindowUnderTest> m_w;
};

void TestPdfWindowPrint::initTestCase()
{
    QApplication::setApplicationName(QStringLiteral("Tessaron"));
    QVERIFY(m_docs.isValid());
    QVERIFY(cardpdf::write(m_docs.filePath(QStringLiteral("card.pdf"))));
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

void TestPdfWindowPrint::printsFacesIntoSlots_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("chosen"); // in "Print To..."; else the window's hidden button of that name
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("templateFile");
    QTest::addColumn<int>("frontSlot"); // 0: the front is not printed
    QTest::addColumn<int>("backSlot");
    QTest::addColumn<bool>("turned");
    QTest::addColumn<PrintMargins>("margins");

    QTest::newRow("Print: Epson front") << "btnPrintFront" << true << 3 << "psl800.dat" << 1 << 0 << false
                                        << kEpsonTray;
    QTest::newRow("Print: Epson L3110 back") << "btnPrintEpson3110Back" << true << 9 << "cspf001b.dat" << 0 << 1
                                             << true << kNoMargins;
    QTest::newRow("hidden Canon front") << "btnPrintFrontCanon" << false << 1 << "cspf001.dat" << 1 << 0 << true
                                        << kNoMargins;
    QTest::newRow("hidden Canon back") << "btnPrintBackCanon" << false << 2 << "cspf001.dat" << 0 << 1 << true
                                       << kNoMargins;
    QTest::newRow("hidden Epson front") << "btnPrintFront" << false << 3 << "psl800.dat" << 1 << 0 << false
                                        << kEpsonTray;
    QTest::newRow("hidden Epson back") << "btnPrintBack" << false << 4 << "psl800.dat" << 0 << 1 << false
                                       << kEpsonTray;
    QTest::newRow("hidden 4x6") << "btnPrintBoth" << false << 6 << "psl8001.dat" << 1 << 2 << false
                                << kPhotoSheet;
}

void TestPdfWindowPrint::printsFacesIntoSlots()
{
    QFETCH(QString, button);
    QFETCH(bool, chosen);
    QFETCH(int, code);
    QFETCH(QString, templateFile);
    QFETCH(int, frontSlot);
    QFETCH(int, backSlot);
    QFETCH(bool, turned);
    QFETCH(PrintMargins, margins);

    tess::TfrmPrintFromPDF &form = *m_w->form;
    ScriptedDialogs &dialogs = m_w->dialogs;
    openCard();
    for (const bool front : {true, false})
        pasteIntoCorner(*cardView(form, front));
    const QString pdf = m_docs.filePath(QStringLiteral("page-%1-%2.pdf").arg(code).arg(chosen));
    dialogs.printerAnswers.push_back(choosePdfFile(pdf));
    if (chosen) {
        dialogs.execAnswers.push_back(chooseTarget(button));
        click(form, "btnPrint");
    } else {
        click(form, qPrintable(button));
    }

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
        const QString placed =
            checkCard(page, printedSlot(where, margins), turned ? turnedCounterClockwise(card) : card);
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
    const QString placed = checkCard(page, printedSlot(where, kEpsonTray), cardQuarters(false));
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

// A printer that fails reaches the operator as the application's error report,
// and the window goes on.
void TestPdfWindowPrint::printerFailureIsReported()
{
    tess::TfrmPrintFromPDF &form = *m_w->form;
    ScriptedDialogs &dialogs = m_w->dialogs;
    openCard();
    const QString unwritable = m_docs.filePath(QStringLiteral("no such folder/page.pdf"));
    dialogs.printerAnswers.push_back(choosePdfFile(unwritable));
    dialogs.execAnswers.push_back(chooseTarget(QStringLiteral("btnPrintEpson3110Front")));

    click(form, "btnPrint");

    QCOMPARE(form.PrintTo, 8);
    QCOMPARE(dialogs.messages.size(), 1);
    QVERIFY2(dialogs.messages.front().contains(unwritable), qPrintable(dialogs.messages.front()));
    QVERIFY(form.isVisible());
    // The face came back upright from the turn the failed job gave it.
    QCOMPARE(faceBitmap(form, true).size(), cardpdf::kFront.size());
}

QTEST_MAIN(TestPdfWindowPrint)
#include "test_pdf_window_print.moc"
