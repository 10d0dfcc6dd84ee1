/*
 * Writes pictures to PDF with ImagePdf and checks, page by page, that poppler's Splash renderer
 * draws them exactly as it draws the same pages painted through QPrinter's PDF output, across
 * picture formats, placements, transparency, greyscale and several pages. Both files go into one
 * temporary folder shared by all rows, each row overwriting the last. A second test writes a PDF
 * once into a buffer to learn its length, then writes it again to a device that refuses writes
 * past a capacity, and writeTo must report that as a failure.
 */
#include "platform/printer/ImagePdf.h"
#include "ImageCompare.h"
#include "PrintedPages.h"

#include <QBuffer>
#include <QFile>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>

#include <poppler-qt6.h>

#include <memory>

using namespace tess::printer;

// Lets a vector of pages travel through a QTest data column.
Q_DECLARE_METATYPE(std::vector<tess::printer::PdfPage>)

namespace {

// A 3 x 4 inch sheet, in points.
constexpr QSize kSheet(216, 288);

// Alpha is either an 8 x 8 checkerboard of fully clear and fully opaque squares or a ramp from 0
// at the left column to 255 at the right; e.g. at width 150, x = 149 gives 149 * 255 / 149 = 255.
QImage withAlpha(QImage image, bool cutOut)
{
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const int alpha = cutOut ? ((x / 8 + y / 8) % 2) * 255 : (x * 255 / (image.width() - 1));
            const QRgb c = image.pixel(x, y);
            image.setPixel(x, y, qRgba(qRed(c), qGreen(c), qBlue(c), alpha));
        }
    return image;
}

// The same pages painted through Qt's own PDF engine, at 72 dpi so that one
// device pixel is one point.
bool writeThroughQt(const QString &file, const std::vector<PdfPage> &pages, bool grayscale)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    // At 72 dpi the picture rects, given in points, are device pixels, and full-page mode below
    // puts their origin at the sheet's corner rather than inside the printer margins.
    printer.setResolution(72);
    printer.setColorMode(grayscale ? QPrinter::GrayScale : QPrinter::Color);
    printer.setPageLayout(QPageLayout(QPageSize(QSizeF(kSheet), QPageSize::Point), QPageLayout::Portrait, QMarginsF()));
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // Lossless rendering keeps Qt from compressing pictures lossily, which would break a
    // pixel-exact comparison.
    painter.setRenderHint(QPainter::LosslessImageRendering);
    for (size_t i = 0; i < pages.size(); ++i) {
        // newPage() comes before every page but the first, so N pages give N - 1 breaks and no
        // trailing blank page.
        if (i > 0)
            printer.newPage();
        for (const PdfPicture &picture : pages[i].pictures)
            painter.drawImage(picture.rect, picture.image);
    }
    return painter.end();
}

// A page as poppler's Splash backend draws it at 72 dpi, one pixel a point.
// Its QPainter backend, which the placement tests use, draws the one-bit mask
// Qt writes for a cut-out picture inverted; Splash and MuPDF do not.
QImage rendered(const QString &file, int page)
{
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(file);
    // An unreadable file or a page past the end gives a null image, which then fails the size or
    // image comparison.
    if (!document || page >= document->numPages())
        return {};
    document->setRenderBackend(Poppler::Document::SplashBackend);
    const std::unique_ptr<Poppler::Page> pdfPage = document->page(page);
    return pdfPage ? pdfPage->renderToImage(72, 72).convertToFormat(QImage::Format_RGB32) : QImage();
}

bool writeOurs(const QString &file, const std::vector<PdfPage> &pages, const PdfDocumentInfo &info,
               QString *error = nullptr)
{
    // When make fails, the short-circuit below leaves the file unopened and error holds the
    // reason.
    const std::optional<ImagePdf> pdf = ImagePdf::make(pages, info, error);
    QFile out(file);
    return pdf && out.open(QIODevice::WriteOnly) && pdf->writeTo(out);
}

// Takes `capacity` bytes, then refuses to write any more, as a full disk does.
class FillingDevice : public QIODevice
{
public:
    explicit FillingDevice(qint64 capacity) : m_capacity(capacity) { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    // A write that would pass the capacity is refused whole, never taken in part; e.g. with 2000
    // of 2048 bytes taken, a 100-byte write fails and nothing more is counted.
    qint64 writeData(const char *, qint64 length) override
    {
        if (m_written + length > m_capacity)
            return -1;
        m_written += length;
        return length;
    }

private:
    qint64 m_capacity;
    qint64 m_written = 0;
};

} // namespace

class TestImagePdf : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void rendersAsQtsOwnEngine_data();
    void rendersAsQtsOwnEngine();
    void reportsDeviceThatFills_data();
    void reportsDeviceThatFills();

private:
    // One folder for all rows, removed with the test object.
    QTemporaryDir m_dir;
};

void TestImagePdf::rendersAsQtsOwnEngine_data()
{
    QTest::addColumn<std::vector<PdfPage>>("pages");
    QTest::addColumn<bool>("grayscale");

    const QImage picture = printedpages::pattern(150, 90);
    // Builds a single sheet-sized page holding one picture in the given rect.
    const auto one = [](const QImage &image, QRectF rect) { return std::vector<PdfPage>{{kSheet, {{image, rect}}}}; };
    // 36 and 72 points put the picture half an inch and an inch in from the left and top.
    const QRectF at(36, 72, 150, 90);
    QTest::newRow("24-bit picture") << one(picture, at) << false;
    QTest::newRow("32-bit picture") << one(picture.convertToFormat(QImage::Format_RGB32), at) << false;
    QTest::newRow("indexed picture") << one(picture.convertToFormat(QImage::Format_Indexed8), at) << false;
    QTest::newRow("greyscale printer, 24-bit picture") << one(picture, at) << true;
    QTest::newRow("greyscale printer, 32-bit picture") << one(picture.convertToFormat(QImage::Format_RGB32), at)
                                                       << true;
    QTest::newRow("stretched, at a fraction of a point") << one(printedpages::pattern(40, 30), {10.5, 20.25, 80, 60})
                                                         << false;
    QTest::newRow("at the sheet's corner") << one(picture, {0, 0, 150, 90}) << false;

    // Transparency shows what lies beneath: the paper, or a picture drawn before.
    const PdfPicture below{picture, at};
    // The second picture is shifted by 40,30, so 110 x 60 of it lies over the first picture and
    // the rest over bare paper.
    const auto over = [&](const QImage &image) {
        return std::vector<PdfPage>{{kSheet, {below, {image, at.translated(40, 30)}}}};
    };
    QTest::newRow("translucent picture over another") << over(withAlpha(picture.mirrored(), false)) << false;
    QTest::newRow("cut-out picture over another") << over(withAlpha(picture.mirrored(), true)) << false;
    QTest::newRow("premultiplied picture over another")
        << over(withAlpha(picture.mirrored(), false).convertToFormat(QImage::Format_ARGB32_Premultiplied)) << false;
    QTest::newRow("greyscale printer, translucent picture") << over(withAlpha(picture.mirrored(), false)) << true;

    QTest::newRow("two pages") << std::vector<PdfPage>{{kSheet, {below}},
                                                       {kSheet, {{printedpages::pattern(90, 150), {20, 30, 90, 150}}}}}
                               << false;
    // A page without pictures must still come out as a page of its own ahead of the next one.
    QTest::newRow("a page without pictures") << std::vector<PdfPage>{{kSheet, {}}, {kSheet, {below}}} << false;
}

// Qt's PDF engine is what printed the cards before: every page must come out
// of a PDF reader the same, pixel for pixel.
void TestImagePdf::rendersAsQtsOwnEngine()
{
    QFETCH(std::vector<PdfPage>, pages);
    QFETCH(bool, grayscale);

    const QString ours = m_dir.filePath(QStringLiteral("ours.pdf"));
    const QString qts = m_dir.filePath(QStringLiteral("qt.pdf"));
    QString error;
    // The third field of PdfDocumentInfo carries the greyscale choice; the others are left empty.
    QVERIFY2(writeOurs(ours, pages, PdfDocumentInfo{{}, {}, grayscale}, &error), qPrintable(error));
    QVERIFY(writeThroughQt(qts, pages, grayscale));

    // The page count must match what was given, empty pages included.
    QCOMPARE(printedpages::pageCount(ours), int(pages.size()));
    for (int page = 0; page < int(pages.size()); ++page) {
        const QImage expected = rendered(qts, page);
        // At 72 dpi the render must have the sheet's size in points, 216 x 288 pixels.
        QCOMPARE(expected.size(), kSheet);
        const QString differs = compareImages(rendered(ours, page), expected);
        QVERIFY2(differs.isEmpty(), qPrintable(QStringLiteral("page %1: %2").arg(page + 1).arg(differs)));
    }
}

void TestImagePdf::reportsDeviceThatFills_data()
{
    QTest::addColumn<qint64>("capacity");
    QTest::newRow("nothing taken") << qint64(0);
    QTest::newRow("full inside the picture") << qint64(2000);
    QTest::newRow("full at the cross-reference table") << qint64(-300);
}

void TestImagePdf::reportsDeviceThatFills()
{
    QFETCH(qint64, capacity);
    // A single sheet with one 150 x 90 picture and default document info.
    const std::optional<ImagePdf> pdf =
        ImagePdf::make({{kSheet, {{printedpages::pattern(150, 90), {36, 72, 150, 90}}}}}, {});
    QVERIFY(pdf);
    QByteArray whole;
    QBuffer buffer(&whole);
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    // The whole file first goes to a buffer, which never fills, to learn its length.
    QVERIFY(pdf->writeTo(buffer));

    // A negative capacity counts back from the end: if the file were 10,000 bytes, -300 would let
    // 9,700 through and fail within the last 300. A capacity of 0 refuses the very first write.
    FillingDevice device(capacity < 0 ? whole.size() + capacity : capacity);
    // Wherever the device fills, writeTo must return false rather than pass a partial file as
    // written.
    QVERIFY(!pdf->writeTo(device));
}

QTEST_MAIN(TestImagePdf)
#include "test_image_pdf.moc"
