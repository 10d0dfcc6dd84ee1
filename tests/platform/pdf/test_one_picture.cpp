// A page that is one picture, as a scanner makes it. Where the picture lands
// pixel for pixel on the page image, its parts are decoded straight into
// place: every pixel must be the one MuPDF draws for the page drawn whole,
// however the page is cut. Any other page with a picture is left to MuPDF.
#include "platform/pdf/PageImage.h"
#include "platform/pdf/PageRender.h"
#include "platform/pdf/PdfDocument.h"

#include "ImageCompare.h"
#include "MiniPdf.h"

#include <QPainter>
#include <QPdfWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

using tess::pdf::OpenResult;
using tess::pdf::PageRecording;
using tess::pdf::PageRender;
using tess::pdf::PdfDocument;

namespace {

// Points per page pixel at 300 DPI.
constexpr double kPoint = 72.0 / 300.0;

// Noise and sharp steps in every row and column, so that a copy shifted by a
// pixel, smoothed or coloured otherwise differs.
QImage noisyPicture(const QSize &size)
{
    QImage image(size, QImage::Format_RGB888);
    QRandomGenerator random(7);
    for (int y = 0; y < size.height(); ++y) {
        uchar *line = image.scanLine(y);
        for (int x = 0; x < size.width(); ++x) {
            const int n = int(random.bounded(48));
            line[3 * x] = uchar((x * 7 + n) % 256);
            line[3 * x + 1] = uchar(y * 5 % 256 + ((x / 9 + y / 11) % 2) * 60 - n / 2 + 24);
            line[3 * x + 2] = uchar((x ^ y) + n);
        }
    }
    return image;
}

// How a picture's JPEG is stored: its colour model and how finely the colour
// is sampled against the brightness.
enum class Stored { Ycc420, Ycc422, Ycc444, Rgb, Progressive, Gray };

QByteArray jpeg(const QImage &image, Stored stored)
{
    const bool gray = stored == Stored::Gray;
    const QImage pixels = image.convertToFormat(gray ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char *out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = JDIMENSION(pixels.width());
    info.image_height = JDIMENSION(pixels.height());
    info.input_components = gray ? 1 : 3;
    info.in_color_space = gray ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 85, TRUE);
    if (stored == Stored::Rgb) {
        // With an Adobe marker that says the components are not transformed.
        jpeg_set_colorspace(&info, JCS_RGB);
    } else if (!gray) {
        info.comp_info[0].h_samp_factor = stored == Stored::Ycc444 ? 1 : 2;
        info.comp_info[0].v_samp_factor = stored == Stored::Ycc444 || stored == Stored::Ycc422 ? 1 : 2;
    }
    if (stored == Stored::Progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    for (int y = 0; y < pixels.height(); ++y) {
        JSAMPROW row = const_cast<JSAMPROW>(pixels.constScanLine(y));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    QByteArray bytes(reinterpret_cast<const char *>(out), qsizetype(size));
    std::free(out);
    return bytes;
}

// A page of `page` pixels at 300 DPI holding one picture of `stored` pixels,
// stretched over the page pixels `placed`, with content before and after it.
struct Scan
{
    QSize page;
    QSize stored;
    QRectF placed;
    Stored kind = Stored::Ycc420;
    QByteArray decodeParms = {};
    double keptShare = 1; ///< of the picture's bytes, the rest cut off
    QByteArray after = {};
    QByteArray before = {};
};

// The fonts and graphics states the content above may name.
const QByteArray kResources = "/Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> "
                              "/ExtGState << /Half << /ca 0.5 >> >>";

bool writeScan(const QString &path, const Scan &scan)
{
    QByteArray data = jpeg(noisyPicture(scan.stored), scan.kind);
    data.truncate(qsizetype(double(data.size()) * scan.keptShare));
    minipdf::Page page;
    const double height = scan.page.height() * kPoint;
    page.mediaBox = minipdf::Box{0, 0, scan.page.width() * kPoint, height};
    const QRectF &at = scan.placed;
    page.pictures.append({data, scan.stored.width(), scan.stored.height(),
                          scan.kind == Stored::Gray ? "/DeviceGray" : "/DeviceRGB", 8, "/DCTDecode", scan.decodeParms});
    page.content = scan.before
        + minipdf::drawPicture(
                       0, {at.left() * kPoint, height - at.bottom() * kPoint, at.right() * kPoint, height - at.top() * kPoint})
        + scan.after;
    page.resources = kResources;
    return minipdf::write(path, {page});
}

// A page that Qt's PDF writer makes of a 300-ppi A4 scan: the picture a pixel
// wider than the page image, which is rounded down.
bool writeA4Scan(const QString &path)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(300);
    QPainter p(&writer);
    p.drawImage(QPoint(0, 0), noisyPicture(QSize(2480, 3508)));
    return p.end();
}

} // namespace

Q_DECLARE_METATYPE(Scan)

class TestOnePicture : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void drawnAsMuPdfDrawsIt_data();
    void drawnAsMuPdfDrawsIt();
    void a4ScanAsQtWritesIt();
    void leftToMuPdf_data();
    void leftToMuPdf();
    void leftOutInsideAnArea_data();
    void leftOutInsideAnArea();
    void stoppedRenderGivesNothing();
    void droppedWhileRendering_data();
    void droppedWhileRendering();

private:
    QString write(const Scan &scan);
    // The page of `file`, a picture drawn pixel for pixel, in parts, and with
    // `faces` first, is the page as MuPDF draws it whole.
    void verifyDrawnAsMuPdf(const QString &file, const QList<QRect> &faces, const QRect &picture);

    QTemporaryDir m_dir;
    int m_files = 0;
};

void TestOnePicture::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

QString TestOnePicture::write(const Scan &scan)
{
    const QString path = m_dir.filePath(QStringLiteral("scan%1.pdf").arg(++m_files));
    return writeScan(path, scan) ? path : QString();
}

void TestOnePicture::drawnAsMuPdfDrawsIt_data()
{
    QTest::addColumn<Scan>("scan");
    const QSize page(1000, 750);
    QTest::newRow("filling the page") << Scan{page, page, QRectF(0, 0, 1000, 750)};
    QTest::newRow("a pixel wider than the page") << Scan{page, QSize(1001, 750), QRectF(0, 0, 1001, 750)};
    // Placed an inch in, where the page's points land on whole pixels.
    QTest::newRow("odd size inside the page, colour halved across")
        << Scan{QSize(1400, 1200), QSize(999, 751), QRectF(300, 300, 999, 751), Stored::Ycc422};
    QTest::newRow("colour at full resolution")
        << Scan{QSize(800, 600), QSize(777, 555), QRectF(0, 0, 777, 555), Stored::Ycc444};
    QTest::newRow("stored as RGB") << Scan{QSize(700, 520), QSize(640, 480), QRectF(0, 0, 640, 480), Stored::Rgb};
    // MuPDF then takes the components for RGB as they are.
    QTest::newRow("told not to transform the colours")
        << Scan{page, page, QRectF(0, 0, 1000, 750), Stored::Ycc420, "<< /ColorTransform 0 >>"};
    QTest::newRow("half off the page") << Scan{page, page, QRectF(-400, -300, 1000, 750)};
    QTest::newRow("past the lower right corner") << Scan{page, page, QRectF(300, 300, 1000, 750)};
    // What is missing decodes as the library fills it in, as MuPDF shows it.
    QTest::newRow("cut short") << Scan{page, page, QRectF(0, 0, 1000, 750), Stored::Ycc420, {}, 0.6};
    // A scan's recognised words, drawn invisible.
    QTest::newRow("with invisible text over it")
        << Scan{page, page, QRectF(0, 0, 1000, 750), Stored::Ycc420, {}, 1,
                "BT 3 Tr /F1 12 Tf 20 20 Td (Priya Raman) Tj ET\n"};
}

void TestOnePicture::drawnAsMuPdfDrawsIt()
{
    QFETCH(Scan, scan);
    const QList<QRect> faces{QRect(40, 300, 411, 258), QRect(518, 330, 411, 258)};
    verifyDrawnAsMuPdf(write(scan), faces, scan.placed.toRect());
}

void TestOnePicture::a4ScanAsQtWritesIt()
{
    const QString file = m_dir.filePath(QStringLiteral("a4.pdf"));
    QVERIFY(writeA4Scan(file));
    verifyDrawnAsMuPdf(file, {QRect(150, 2000, 1011, 638), QRect(1318, 2000, 1011, 638)}, QRect(0, 0, 2480, 3508));
}

void TestOnePicture::verifyDrawnAsMuPdf(const QString &file, const QList<QRect> &faces, const QRect &picture)
{
    PdfDocument doc;
    QCOMPARE(doc.open(file), OpenResult::Opened);
    const QImage whole = doc.renderPage1();
    QVERIFY(!whole.isNull());
    const auto recording = PageRecording::record(doc);
    QVERIFY(recording);
    QVERIFY(recording->isOnePicture());

    // Parts of every kind: the page, bands, a block, a pixel, a sliver across
    // the picture's edge, one reaching past the page.
    const QSize size = whole.size();
    const QList<QRect> parts{QRect(QPoint(0, 0), size),
                             QRect(0, 0, size.width(), 17),
                             QRect(0, size.height() / 2 + 3, size.width(), 101),
                             QRect(123, 245, 301, 203),
                             QRect(size.width() - 1, size.height() - 1, 1, 1),
                             QRect(picture.right() - 4, picture.bottom() - 6, 9, 13),
                             QRect(size.width() - 50, 100, 300, 80)};
    for (const QRect &part : parts) {
        const QRect onPage = part & whole.rect();
        if (onPage.isEmpty())
            continue;
        const QString difference = compareImages(recording->render(part), whole.copy(onPage));
        QVERIFY2(difference.isEmpty(), qPrintable(QStringLiteral("part %1,%2 %3x%4: ")
                                                       .arg(part.x()).arg(part.y()).arg(part.width()).arg(part.height())
                                                   + difference));
    }

    // The faces and the page as the window has them.
    PageRender render(doc, faces);
    for (const QRect &face : faces) {
        const QString difference = compareImages(render.cut(face), whole.copy(face & whole.rect()));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }
    const QString difference = compareImages(render.page(), whole);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestOnePicture::leftToMuPdf_data()
{
    QTest::addColumn<Scan>("scan");
    const QSize page(1000, 750);
    const QRectF whole(0, 0, 1000, 750);
    QTest::newRow("progressive") << Scan{page, page, whole, Stored::Progressive};
    QTest::newRow("gray") << Scan{page, page, whole, Stored::Gray};
    QTest::newRow("stretched") << Scan{page, QSize(500, 375), whole};
    QTest::newRow("between pixels") << Scan{page, page, QRectF(10.5, 20, 1000, 750)};
    QTest::newRow("upside down") << Scan{page, page, QRectF(0, 750, 1000, -750)};
    QTest::newRow("with a line drawn over it")
        << Scan{page, page, whole, Stored::Ycc420, {}, 1, minipdf::fill({10, 10, 100, 12}, Qt::black)};
    QTest::newRow("clipped") << Scan{page, page, whole, Stored::Ycc420, {}, 1, {}, "0 0 100 100 re W n\n"};
    QTest::newRow("see-through") << Scan{page, page, whole, Stored::Ycc420, {}, 1, {}, "/Half gs\n"};
}

void TestOnePicture::leftToMuPdf()
{
    QFETCH(Scan, scan);
    PdfDocument doc;
    QCOMPARE(doc.open(write(scan)), OpenResult::Opened);
    const auto recording = PageRecording::record(doc);
    QVERIFY(recording);
    QVERIFY(!recording->isOnePicture());
}

void TestOnePicture::leftOutInsideAnArea_data()
{
    QTest::addColumn<QRect>("apart");
    QTest::addColumn<bool>("leftOut");
    // The picture covers 300, 300, 200 x 150; like every drawing it counts as
    // reaching two pixels further, which the library may still colour.
    QTest::newRow("inside, with room") << QRect(250, 250, 300, 250) << true;
    QTest::newRow("inside, with two pixels around") << QRect(298, 298, 204, 154) << true;
    QTest::newRow("with one pixel around") << QRect(299, 299, 202, 152) << false;
    QTest::newRow("its own pixels") << QRect(300, 300, 200, 150) << false;
    QTest::newRow("a pixel of it outside") << QRect(250, 250, 249, 250) << false;
}

void TestOnePicture::leftOutInsideAnArea()
{
    // The rest of the page leaves out what lies wholly inside the faces, as
    // MuPDF's drawings are left out.
    QFETCH(QRect, apart);
    QFETCH(bool, leftOut);
    PdfDocument doc;
    QCOMPARE(doc.open(write(Scan{QSize(1000, 750), QSize(200, 150), QRectF(300, 300, 200, 150)})), OpenResult::Opened);
    const QImage whole = doc.renderPage1();
    const auto recording = PageRecording::record(doc);
    QVERIFY(recording && recording->isOnePicture());
    QImage page = tess::pdf::newPageImage(whole.size());
    QVERIFY(recording->drawInto(page.rect(), page.bits(), page.bytesPerLine(), {apart}));
    QImage expected = whole;
    if (leftOut)
        expected.fill(Qt::white);
    const QString difference = compareImages(page, expected);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestOnePicture::stoppedRenderGivesNothing()
{
    PdfDocument doc;
    QCOMPARE(doc.open(write(Scan{QSize(1000, 750), QSize(1000, 750), QRectF(0, 0, 1000, 750)})), OpenResult::Opened);
    const auto recording = PageRecording::record(doc);
    QVERIFY(recording && recording->isOnePicture());
    tess::pdf::RenderStop stop;
    stop.stop();
    QVERIFY(recording->render(QRect(0, 0, 100, 100), &stop).isNull());
    QImage part = tess::pdf::newPageImage(QSize(100, 100));
    QVERIFY(!recording->drawInto(QRect(0, 500, 100, 100), part.bits(), part.bytesPerLine(), {}, &stop));
}

void TestOnePicture::droppedWhileRendering_data()
{
    QTest::addColumn<bool>("facesFirst");
    // The rest of the page waits for the faces: dropped while it waits, or
    // while it reads past the rows above its own, it must end at once.
    QTest::newRow("dropped at once") << false;
    QTest::newRow("dropped once the faces are there") << true;
}

void TestOnePicture::droppedWhileRendering()
{
    QFETCH(bool, facesFirst);
    PdfDocument doc;
    QCOMPARE(doc.open(write(Scan{QSize(1000, 750), QSize(1000, 750), QRectF(0, 0, 1000, 750)})), OpenResult::Opened);
    const QList<QRect> faces{QRect(40, 300, 411, 258), QRect(518, 330, 411, 258)};
    for (int i = 0; i < 5; ++i) {
        PageRender render(doc, faces);
        if (facesFirst)
            QVERIFY(!render.cut(faces.last()).isNull());
    }
}

QTEST_MAIN(TestOnePicture)
#include "test_one_picture.moc"
