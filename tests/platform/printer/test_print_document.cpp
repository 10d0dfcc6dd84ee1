/*
 * Prints images onto a PDF "printer" and renders the pages back with poppler to see what reached
 * paper. Each test first sets up a 3 x 4 inch sheet with setUpPdf. It then prints either with
 * printImage or with a PrintDocument driven as begin, drawNative, newPage, end. The checks cover
 * where the image lands, how it is stored, what metadata survives and whether the QPrinter's setup
 * is unchanged afterwards. Failure tests cover unwritable output, empty images, calls on a
 * document never begun, and documents dropped before their end.
 */
#include "platform/printer/PrintDocument.h"
#include "PrintedPages.h"
#include "SkipOrFail.h"

#include <QFile>
#include <QPageLayout>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <poppler-qt6.h>

#include <memory>

using namespace tess::printer;
using namespace printedpages;

Q_DECLARE_METATYPE(tess::printer::PrintMargins)

namespace {

// With images at 300 ppi, each image pixel covers 2 x 2 printer dots.
constexpr int kPrinterDpi = 600;
// Half the printer's resolution: a 300 ppi image printed at its native size comes
// back one rendered pixel per image pixel.
constexpr int kRenderDpi = 300;
constexpr Resolution kImagePpi{300, 300};

// A PDF "printer" on a 3 x 4 inch sheet whose driver cannot reach `unprintable`
// (in points), as a card printer's driver reports it.
void setUpPdf(QPrinter &printer, const QString &file, const QMarginsF &unprintable = {},
              QPageLayout::Orientation orientation = QPageLayout::Portrait)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setResolution(kPrinterDpi);
    // The page margins sit 10 points outside the unprintable edge on every side, and the
    // unprintable margins become the layout's minimum margins. So the page margins and the
    // printable corner never coincide, and expected positions derived from the unprintable margins
    // alone tell the two apart.
    printer.setPageLayout(QPageLayout(QPageSize(QSizeF(3, 4), QPageSize::Inch), orientation,
                                      QMarginsF(unprintable.left() + 10, unprintable.top() + 10,
                                                unprintable.right() + 10, unprintable.bottom() + 10),
                                      QPageLayout::Point, unprintable));
}

} // namespace

class TestPrintDocument : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void placesImageFromPrintableCorner_data();
    void placesImageFromPrintableCorner();
    void storesImageLossless();
    void greyscalePrinterGetsGrey();
    void writesWellFormedPdf();
    void printsDocumentOfTwoPages();
    void leavesPrinterSetUpAsItWas();
    void reportsFailures();
    void droppedDocumentPrintsNothing_data();
    void droppedDocumentPrintsNothing();

private:
    QTemporaryDir m_dir;
};

void TestPrintDocument::placesImageFromPrintableCorner_data()
{
    QTest::addColumn<QMarginsF>("unprintable");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<PrintMargins>("margins");
    QTest::addColumn<QPoint>("topLeft");

    // Positions in rendered pixels (1/300 inch); 72 points are an inch.
    QTest::newRow("whole sheet printable") << QMarginsF() << int(QPageLayout::Portrait) << PrintMargins{}
                                           << QPoint(0, 0);
    // Left: 36 points is half an inch, or 150 rendered pixels, plus 0.25 inch (75). Top: 72 points
    // is one inch (300) plus 0.1 inch (30).
    QTest::newRow("from the printable corner")
        << QMarginsF(36, 72, 9, 18) << int(QPageLayout::Portrait) << PrintMargins{0.25, 0.1, 0, 0}
        << QPoint(150 + 75, 300 + 30);
    // The 36-point unprintable top is 150 pixels, and -0.1 inch takes 30 off, so the image starts
    // above the printable area but still on the sheet.
    QTest::newRow("negative top margin reaches above the printable area")
        << QMarginsF(0, 36, 0, 0) << int(QPageLayout::Portrait) << PrintMargins{0, -0.1, 0, 0}
        << QPoint(0, 150 - 30);
    QTest::newRow("a hundredth of an inch from the left")
        << QMarginsF() << int(QPageLayout::Portrait) << PrintMargins{0.01, 0, 0, 0} << QPoint(3, 0);
    QTest::newRow("right and bottom margins ignored")
        << QMarginsF() << int(QPageLayout::Portrait) << PrintMargins{0, 0, 1, 2} << QPoint(0, 0);
    // In landscape the same margins give the same corner as in portrait, on a sheet rendered 1200
    // x 900.
    QTest::newRow("landscape sheet") << QMarginsF(36, 72, 0, 0) << int(QPageLayout::Landscape)
                                     << PrintMargins{0.25, 0.1, 0, 0} << QPoint(225, 330);
}

void TestPrintDocument::placesImageFromPrintableCorner()
{
    QFETCH(QMarginsF, unprintable);
    QFETCH(int, orientation);
    QFETCH(PrintMargins, margins);
    QFETCH(QPoint, topLeft);

    const QString file = m_dir.filePath(QStringLiteral("placed.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    setUpPdf(printer, file, unprintable, QPageLayout::Orientation(orientation));
    const QImage card = pattern(150, 90);

    QString error;
    QVERIFY2(printImage(printer, card, kImagePpi, margins, &error), qPrintable(error));

    QCOMPARE(pageCount(file), 1);
    const QImage page = renderPage(file, 0, kRenderDpi);
    // A 3 x 4 inch sheet at 300 dpi renders to 900 x 1200 pixels, swapped in landscape.
    const QSize sheet = orientation == QPageLayout::Landscape ? QSize(1200, 900) : QSize(900, 1200);
    QCOMPARE(page.size(), sheet);
    // An empty result means the image matched at topLeft; any text becomes the failure message.
    const QString placed = checkPlaced(page, card, topLeft);
    QVERIFY2(placed.isEmpty(), qPrintable(placed));
}

void TestPrintDocument::storesImageLossless()
{
    // Flat colour blocks are what JPEG keeps almost but not quite, so they are
    // compared exactly, and the file must hold no JPEG stream at all.
    QImage card(120, 80, QImage::Format_RGB888);
    card.fill(QColor(200, 30, 40));
    for (int y = 40; y < 80; ++y)
        for (int x = 60; x < 120; ++x)
            card.setPixelColor(x, y, QColor(20, 90, 230));
    const QString file = m_dir.filePath(QStringLiteral("lossless.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    setUpPdf(printer, file);

    QVERIFY(printImage(printer, card, kImagePpi, PrintMargins{0.5, 0.5, 0, 0}));

    QFile pdf(file);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    // /DCTDecode is the PDF filter for JPEG data, so its absence means no stream in the file is
    // JPEG-encoded.
    QVERIFY(!pdf.readAll().contains("/DCTDecode"));
    // Half-inch margins put the image at 150, 150 rendered pixels.
    const QString placed = checkPlaced(renderPage(file, 0, kRenderDpi), card, QPoint(150, 150));
    QVERIFY2(placed.isEmpty(), qPrintable(placed));
}

// A printer set to greyscale gets the grey Qt's own engine makes of each
// pixel (qGray), not the colours.
void TestPrintDocument::greyscalePrinterGetsGrey()
{
    const QImage card = pattern(150, 90);
    QImage grey(card.size(), QImage::Format_RGB32);
    for (int y = 0; y < card.height(); ++y)
        for (int x = 0; x < card.width(); ++x) {
            const int g = qGray(card.pixel(x, y));
            grey.setPixel(x, y, qRgb(g, g, g));
        }
    const QString file = m_dir.filePath(QStringLiteral("grey.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    setUpPdf(printer, file);
    printer.setColorMode(QPrinter::GrayScale);

    QVERIFY(printImage(printer, card, kImagePpi, PrintMargins{0.5, 0.5, 0, 0}));

    const QString placed = checkPlaced(renderPage(file, 0, kRenderDpi), grey, QPoint(150, 150));
    QVERIFY2(placed.isEmpty(), qPrintable(placed));
}

// A reader such as poppler mends a broken cross-reference table in silence;
// qpdf checks the file as written, streams and all.
void TestPrintDocument::writesWellFormedPdf()
{
    const QString qpdf = QStandardPaths::findExecutable(QStringLiteral("qpdf"));
    if (qpdf.isEmpty())
        TESS_SKIP_OR_FAIL("qpdf is missing");
    const QString file = m_dir.filePath(QStringLiteral("checked.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    setUpPdf(printer, file);
    // The title mixes non-Latin characters, so it only compares equal after reading back if the
    // info string kept them all.
    const QString title = QStringLiteral("Karte – Vorderseite, 卡");
    printer.setDocName(title);
    printer.setCreator(QStringLiteral("Tessaron"));
    // One half-transparent pixel gives the page an image with an alpha channel, a second kind of
    // image for qpdf to check.
    QImage translucent = pattern(90, 60).convertToFormat(QImage::Format_ARGB32);
    translucent.setPixel(5, 5, qRgba(10, 20, 30, 128));

    PrintDocument document(printer);
    QVERIFY(document.begin());
    QVERIFY(document.drawNative(pattern(150, 90), kImagePpi, PrintMargins{0.1, 0.1, 0, 0}));
    QVERIFY(document.drawNative(translucent, kImagePpi, PrintMargins{0.5, 0.5, 0, 0}));
    QVERIFY(document.newPage());
    QVERIFY(document.drawNative(pattern(90, 150), kImagePpi, PrintMargins{}));
    QVERIFY2(document.end(), qPrintable(document.errorString()));

    QProcess check;
    check.start(qpdf, {QStringLiteral("--check"), file});
    // If qpdf hangs, the test fails after 60 seconds instead of blocking the run.
    QVERIFY(check.waitForFinished(60000));
    // Both output streams are joined so the failure message shows whatever qpdf reported.
    const QByteArray said = check.readAllStandardOutput() + check.readAllStandardError();
    QVERIFY2(check.exitStatus() == QProcess::NormalExit && check.exitCode() == 0, said.constData());
    QVERIFY2(said.contains("No syntax or stream encoding errors found"), said.constData());

    // Poppler reads the document info back to show the title and creator set on the printer
    // reached the file.
    const std::unique_ptr<Poppler::Document> pdf = Poppler::Document::load(file);
    QVERIFY(pdf);
    QCOMPARE(pdf->info(QStringLiteral("Title")), title);
    QCOMPARE(pdf->info(QStringLiteral("Creator")), QStringLiteral("Tessaron"));
}

void TestPrintDocument::printsDocumentOfTwoPages()
{
    const QString file = m_dir.filePath(QStringLiteral("two.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    // An unprintable 18 points on each side is a quarter inch, or 75 rendered pixels.
    setUpPdf(printer, file, QMarginsF(18, 18, 18, 18));
    const QImage front = pattern(150, 90);
    const QImage back = pattern(90, 150).mirrored(true, false);

    PrintDocument document(printer);
    QVERIFY2(document.begin(), qPrintable(document.errorString()));
    QVERIFY(document.drawNative(front, kImagePpi, PrintMargins{0.1, 0.2, 0, 0}));
    QVERIFY2(document.newPage(), qPrintable(document.errorString()));
    QVERIFY(document.drawNative(back, kImagePpi, PrintMargins{0.5, 0, 0, 0}));
    QVERIFY2(document.end(), qPrintable(document.errorString()));

    QCOMPARE(pageCount(file), 2);
    // Front: 75 plus 0.1 inch (30) across, and 75 plus 0.2 inch (60) down.
    QString placed = checkPlaced(renderPage(file, 0, kRenderDpi), front, QPoint(75 + 30, 75 + 60));
    QVERIFY2(placed.isEmpty(), qPrintable(placed));
    // Back: 75 plus 0.5 inch (150) across, and 75 down with no top margin.
    placed = checkPlaced(renderPage(file, 1, kRenderDpi), back, QPoint(75 + 150, 75));
    QVERIFY2(placed.isEmpty(), qPrintable(placed));
}

void TestPrintDocument::leavesPrinterSetUpAsItWas()
{
    QPrinter printer(QPrinter::HighResolution);
    setUpPdf(printer, m_dir.filePath(QStringLiteral("setup.pdf")), QMarginsF(18, 18, 18, 18));
    // Orientation, copies and duplex are set beforehand so each can be compared once printImage
    // returns.
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setCopyCount(2);
    printer.setDuplex(QPrinter::DuplexLongSide);
    // Duplex is read back rather than taken from the request, so the later comparison uses what
    // the printer actually holds.
    const QPrinter::DuplexMode duplex = printer.duplex();
    const QPageLayout before = printer.pageLayout();

    QVERIFY(printImage(printer, pattern(30, 30), kImagePpi, PrintMargins{}));

    // Full-page mode must be off again, and layout, margins, copies, duplex and resolution must be
    // as they were before printing.
    QVERIFY(!printer.fullPage());
    QVERIFY(printer.pageLayout().isEquivalentTo(before));
    QCOMPARE(printer.pageLayout().margins(), before.margins());
    QCOMPARE(printer.copyCount(), 2);
    QCOMPARE(printer.duplex(), duplex);
    QCOMPARE(printer.resolution(), kPrinterDpi);
}

void TestPrintDocument::reportsFailures()
{
    // The missing folder makes the file impossible to create; the error must name the file.
    const QString unwritable = m_dir.filePath(QStringLiteral("no such folder/card.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    setUpPdf(printer, unwritable);
    QString error;
    QVERIFY(!printImage(printer, pattern(30, 30), kImagePpi, PrintMargins{}, &error));
    QVERIFY2(error.contains(unwritable), qPrintable(error));
    QVERIFY(!printer.fullPage());

    const QString file = m_dir.filePath(QStringLiteral("empty.pdf"));
    // The same printer is reused with a writable path, so only the empty image can cause this
    // failure.
    setUpPdf(printer, file);
    error.clear();
    QVERIFY(!printImage(printer, QImage(), kImagePpi, PrintMargins{}, &error));
    QVERIFY(!error.isEmpty());
    // No file may exist, so an empty image is refused before any output starts.
    QVERIFY2(!QFile::exists(file), "nothing is printed for an empty image");

    // This document is never begun, so drawNative, newPage and end must each fail, and an error
    // must be set.
    PrintDocument document(printer);
    QVERIFY(!document.drawNative(pattern(3, 3), kImagePpi, PrintMargins{}));
    QVERIFY(!document.errorString().isEmpty());
    QVERIFY(!document.newPage());
    QVERIFY(!document.end());
}

void TestPrintDocument::droppedDocumentPrintsNothing_data()
{
    QTest::addColumn<int>("pages");
    QTest::addColumn<bool>("abandoned"); // else the document just goes away unended

    QTest::newRow("abandoned on page 1") << 1 << true;
    QTest::newRow("abandoned on page 2") << 2 << true;
    QTest::newRow("gone with page 1 printed, page 2 begun") << 2 << false;
}

// A document dropped before its end puts nothing on paper: the file a PDF
// printer would write is not even opened, so an earlier print of that name
// stays as it was, and the next document on the printer is whole.
void TestPrintDocument::droppedDocumentPrintsNothing()
{
    QFETCH(int, pages);
    QFETCH(bool, abandoned);

    // Each row gets its own file name from pages and abandoned, so rows never see one another's
    // output.
    const QString file = m_dir.filePath(QStringLiteral("dropped-%1-%2.pdf").arg(pages).arg(abandoned));
    QPrinter printer(QPrinter::HighResolution);
    setUpPdf(printer, file);
    // A good print leaves a file of that name first; its bytes later show whether the dropped
    // document touched it.
    QVERIFY(printImage(printer, pattern(40, 30), kImagePpi, PrintMargins{}));
    const QByteArray earlier = [&] {
        QFile pdf(file);
        return pdf.open(QIODevice::ReadOnly) ? pdf.readAll() : QByteArray();
    }();
    QVERIFY(!earlier.isEmpty());

    {
        // The document lives only in this block, so its destructor has run before the file is
        // inspected.
        PrintDocument document(printer);
        QVERIFY(document.begin());
        QVERIFY(document.drawNative(pattern(150, 90), kImagePpi, PrintMargins{}));
        if (pages == 2) {
            QVERIFY(document.newPage());
            QVERIFY(document.drawNative(pattern(90, 150), kImagePpi, PrintMargins{}));
        }
        if (abandoned) {
            document.abandon();
            QVERIFY(!document.isActive());
            // After abandon, end has nothing to finish and reports failure.
            QVERIFY(!document.end());
        }
    }

    QFile pdf(file);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    // The file matching the earlier print byte for byte shows the dropped document never wrote it.
    QCOMPARE(pdf.readAll(), earlier);
    QVERIFY(!printer.fullPage());
    const QImage card = pattern(60, 45);
    // The next print must give one page with the image at the corner, so nothing from the dropped
    // document carried over.
    QVERIFY(printImage(printer, card, kImagePpi, PrintMargins{}));
    QCOMPARE(pageCount(file), 1);
    const QString placed = checkPlaced(renderPage(file, 0, kRenderDpi), card, QPoint(0, 0));
    QVERIFY2(placed.isEmpty(), qPrintable(placed));
}

QTEST_MAIN(TestPrintDocument)
#include "test_print_document.moc"
