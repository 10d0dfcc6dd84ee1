// Page 1 with the card faces first: the faces must be the page's own pixels at
// their rectangles, on every kind of page, whatever order the threads finish in.
#include "platform/pdf/PageImage.h"
#include "platform/pdf/PageRender.h"
#include "platform/pdf/PdfDocument.h"

#include "ImageCompare.h"
#include "MiniPdf.h"

#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using tess::pdf::OpenResult;
using tess::pdf::PageRender;
using tess::pdf::PdfDocument;

namespace {

// A picture with sensor noise and sharp edges, so that a scaled or shifted
// copy differs.
QImage photo(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    QRandomGenerator random(5);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb((x * 5 + int(random.bounded(40))) % 256, (y * 3) % 256, (x ^ y) % 256));
    return image;
}

enum class Pictures { Jpeg, Lossless };

// What identity documents hold, placed so that much of it crosses the face
// rectangles' borders: curves and strokes at fractional positions, text,
// pictures drawn smaller and larger than stored, a gradient, see-through fills.
bool writeRichPage(const QString &path, Pictures pictures, bool landscape = false)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(300);
    QPainter p(&writer);
    p.setRenderHint(QPainter::Antialiasing);
    if (pictures == Pictures::Lossless)
        p.setRenderHint(QPainter::LosslessImageRendering);
    QLinearGradient band(0, 0, 2400, 0);
    band.setColorAt(0, QColor(255, 153, 51));
    band.setColorAt(1, QColor(19, 136, 8));
    p.fillRect(QRectF(40.3, 1900.7, 2300.2, 90.1), band);
    p.setPen(QPen(QColor(20, 90, 160), 2.7));
    for (int k = 0; k < 40; ++k) {
        QPainterPath wave;
        for (int i = 0; i <= 120; ++i) {
            const double x = 20.5 + 19.7 * i;
            const double y = 1850.3 + 23.1 * k + 30 * std::sin(i / 5.0 + k);
            i == 0 ? wave.moveTo(x, y) : wave.lineTo(x, y);
        }
        p.drawPath(wave);
    }
    p.setPen(Qt::black);
    p.setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    for (int i = 0; i < 30; ++i)
        p.drawText(QPointF(60.4 + 3.3 * i, 1950.6 + 37.3 * i), QStringLiteral("Name: Priya Raman %1 / 4821 7730").arg(i));
    p.drawImage(QRectF(161.5, 2100.25, 300.5, 375.5), photo(600, 750));
    p.drawImage(QRectF(1290.4, 2050.6, 322.2, 322.2), photo(57, 57));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 0, 80, 110));
    p.drawEllipse(QRectF(1000.5, 1950.5, 700.3, 500.9));
    p.setPen(QPen(Qt::black, 3.3));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(150, 2000, 1011, 638), 36, 36);
    p.drawRoundedRect(QRectF(1318, 2000, 1011, 638), 36, 36);
    return p.end();
}

// An identity document's page laid out in parts apart from each other, so
// that the rest of the page renders in parts side by side and one above the
// other: lines of text above, two cards side by side with their security lines
// clipped to them, pictures and a gradient, a dashed cut line, text below.
bool writeSeparatedPage(const QString &path)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(300);
    QPainter p(&writer);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(QFont(QStringLiteral("DejaVu Sans"), 8));
    for (int i = 0; i < 24; ++i)
        p.drawText(QPointF(150.3, 300.7 + 60.2 * i), QStringLiteral("%1. This document is a valid proof of identity.").arg(i));
    p.setPen(QPen(Qt::black, 2.2, Qt::DashLine));
    p.drawLine(QPointF(100.5, 1850.5), QPointF(2380.5, 1850.5));
    for (const QRectF card : {QRectF(150, 2000, 1011, 638), QRectF(1318, 2000, 1011, 638)}) {
        p.setPen(QPen(Qt::black, 3.3));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(card, 36, 36);
        p.save();
        p.setClipRect(card);
        p.setPen(QPen(QColor(120, 170, 140, 160), 1.2));
        for (int k = 0; k < 30; ++k) {
            QPainterPath wave;
            for (int i = 0; i <= 120; ++i) {
                const double x = card.left() + card.width() * i / 120.0;
                const double y = card.top() + 22 * k + 20 * std::sin(i / 5.0 + k);
                i == 0 ? wave.moveTo(x, y) : wave.lineTo(x, y);
            }
            p.drawPath(wave);
        }
        p.restore();
        QLinearGradient band(card.topLeft(), card.topRight());
        band.setColorAt(0, QColor(255, 153, 51));
        band.setColorAt(1, QColor(19, 136, 8));
        p.fillRect(QRectF(card.left() + 3.5, card.top() + 20.5, card.width() - 7, 110), band);
        p.drawImage(QRectF(card.left() + 40.5, card.top() + 160.25, 300.5, 375.5), photo(300, 375));
    }
    p.setPen(Qt::black);
    p.drawText(QPointF(600.5, 3300.5), QStringLiteral("Printed copies are valid when cut along the card outlines."));
    return p.end();
}

// The whole page one 300-ppi picture, as a scanner gives it.
bool writeScan(const QString &path)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(300);
    QPainter p(&writer);
    p.drawImage(QPoint(0, 0), photo(2480, 3508));
    return p.end();
}

// One drawing of each kind a page holds, alone on a page but for a witness far
// from it, and the rectangle that is drawn apart around it, in page pixels.
enum class Drawing {
    Fill,
    Stroke,
    Text,
    Picture,
    Gradient,
    ClippedInside,
    ClippedAtTheEdge,
    CrossingTheEdge,
    ReachingOnePixelPast
};

constexpr QRect kDrawing(1000, 1200, 400, 300);
constexpr QRect kApart(970, 1170, 460, 360);

bool writeDrawing(const QString &path, Drawing drawing)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(300);
    QPainter p(&writer);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRectF(200.5, 300.5, 500, 200), QColor(20, 120, 60));
    const QRectF at(kDrawing);
    switch (drawing) {
    case Drawing::Fill:
        p.fillRect(at.adjusted(0.4, 0.4, -0.4, -0.4), QColor(200, 30, 30));
        break;
    case Drawing::Stroke:
        p.setPen(QPen(QColor(30, 30, 200), 5.5));
        p.drawEllipse(at.adjusted(10.3, 10.3, -10.3, -10.3));
        break;
    case Drawing::Text:
        p.setFont(QFont(QStringLiteral("DejaVu Sans"), 14));
        p.drawText(at, Qt::AlignCenter, QStringLiteral("Priya Raman"));
        break;
    case Drawing::Picture:
        p.drawImage(at, photo(200, 150));
        break;
    case Drawing::Gradient: {
        QLinearGradient band(at.topLeft(), at.topRight());
        band.setColorAt(0, QColor(255, 153, 51));
        band.setColorAt(1, QColor(19, 136, 8));
        p.fillRect(at, band);
        break;
    }
    case Drawing::ClippedInside:
        // The shape reaches far past the rectangle; its clip does not.
        p.setClipRect(at);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(200, 0, 80));
        p.drawEllipse(at.adjusted(-300, -300, 300, 300));
        break;
    case Drawing::ClippedAtTheEdge:
        // As a card's security lines, clipped to the card the face box cuts:
        // the clip's edge, snapped to the rasterizer's subsamples, lets a
        // sliver into the pixels beyond.
        p.setClipRect(QRectF(kApart));
        p.setPen(QPen(QColor(120, 170, 140), 3.2));
        for (int k = 0; k < 12; ++k)
            p.drawLine(QPointF(kApart.left() - 40.5, kApart.top() + 30.5 * k), QPointF(kApart.right() + 40.5, kApart.top() + 30.5 * k + 60));
        break;
    case Drawing::CrossingTheEdge:
        p.fillRect(QRectF(at.left(), at.top(), at.width() + 100.5, 100.5), QColor(30, 60, 200));
        break;
    case Drawing::ReachingOnePixelPast:
        // Its left edge covers a third of the pixel just outside.
        p.fillRect(QRectF(kApart.left() - 0.3, at.top(), 100, 100), QColor(30, 60, 200));
        break;
    }
    return p.end();
}

QString pathIn(const QTemporaryDir &dir, const char *name)
{
    return dir.filePath(QLatin1String(name));
}

} // namespace

Q_DECLARE_METATYPE(Drawing)

class TestPageRender : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void areasAreThePagesOwnPixels_data();
    void areasAreThePagesOwnPixels();
    void fromTheOpenDocument_data();
    void fromTheOpenDocument();
    void restInParts_data();
    void restInParts();
    void anAreaIsCutOnce();
    void omittedDrawings_data();
    void omittedDrawings();
    void otherRectanglesComeFromTheCompletePage();
    void finishedIsAnnounced();
    void droppedWhileRendering();
    void stoppedRenderGivesNothing();
    void largestPicture_data();
    void largestPicture();

private:
    // The areas of `render` are the page's own pixels, and away from them the
    // page is `whole`, the page rendered in one piece.
    void verifyPage(PageRender &render, const QImage &whole, const QList<QRect> &areas);

    QTemporaryDir m_dir;
    bool m_haveQpdf = false;
};

void TestPageRender::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(writeRichPage(pathIn(m_dir, "jpeg.pdf"), Pictures::Jpeg));
    QVERIFY(writeRichPage(pathIn(m_dir, "lossless.pdf"), Pictures::Lossless));
    QVERIFY(writeRichPage(pathIn(m_dir, "landscape.pdf"), Pictures::Jpeg, true));
    QVERIFY(writeScan(pathIn(m_dir, "scan.pdf")));
    QVERIFY(writeSeparatedPage(pathIn(m_dir, "separated.pdf")));

    // Turned and cropped pages, from the small writer that sets page boxes.
    minipdf::Page page;
    page.content = minipdf::fill({40.1, 300.3, 400.7, 500.2}, QColor(200, 30, 30))
        + minipdf::fill({350.5, 450.5, 560.25, 700.75}, QColor(30, 60, 200));
    page.rotate = 90;
    QVERIFY(minipdf::write(pathIn(m_dir, "turned.pdf"), {page}));
    page.rotate = 270;
    page.cropBox = minipdf::Box{30.3, 280.6, 580.1, 760.9};
    QVERIFY(minipdf::write(pathIn(m_dir, "turned-cropped.pdf"), {page}));

    m_haveQpdf = !QStandardPaths::findExecutable(QStringLiteral("qpdf")).isEmpty();
    if (m_haveQpdf) {
        QProcess qpdf;
        qpdf.start(QStringLiteral("qpdf"), {QStringLiteral("--encrypt"), QStringLiteral("secret"), QStringLiteral("master"),
                                            QStringLiteral("256"), QStringLiteral("--"), pathIn(m_dir, "jpeg.pdf"),
                                            pathIn(m_dir, "locked.pdf")});
        QVERIFY(qpdf.waitForFinished(30000) && qpdf.exitCode() == 0);
    }
}

void TestPageRender::areasAreThePagesOwnPixels_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QList<QRect>>("areas");

    const QRect front(150, 2000, 1011, 638);
    const QRect back(1318, 2000, 1011, 638);
    const QList<QRect> faces{front, back};
    for (const char *file : {"jpeg.pdf", "lossless.pdf", "scan.pdf"})
        QTest::addRow("%s, faces side by side", file) << file << "" << faces;
    // Rendered together in one piece, from the one picture under both.
    QTest::newRow("scan, faces apart") << "scan.pdf" << "" << QList<QRect>{QRect(100, 200, 1011, 638), back};
    QTest::newRow("scan, faces overlapping") << "scan.pdf" << "" << QList<QRect>{front, front.translated(300, 200)};
    QTest::newRow("landscape page") << "landscape.pdf" << "" << QList<QRect>{QRect(100, 100, 1500, 900), back};
    QTest::newRow("turned page") << "turned.pdf" << "" << QList<QRect>{QRect(900, 200, 1011, 638), QRect(2000, 1500, 998, 615)};
    QTest::newRow("turned, cropped page") << "turned-cropped.pdf" << ""
                                          << QList<QRect>{QRect(10, 10, 1011, 638), QRect(1500, 900, 998, 615)};
    QTest::newRow("encrypted") << "locked.pdf" << "secret" << faces;
    // Rectangles the operator may leave the boxes at.
    QTest::newRow("overlapping") << "jpeg.pdf" << "" << QList<QRect>{front, front.translated(400, 250)};
    QTest::newRow("the same twice") << "jpeg.pdf" << "" << QList<QRect>{front, front};
    QTest::newRow("one inside the other") << "jpeg.pdf" << "" << QList<QRect>{front, QRect(500, 2200, 200, 100)};
    QTest::newRow("past the page's corner") << "jpeg.pdf" << "" << QList<QRect>{QRect(2000, 3000, 1011, 638), back};
    QTest::newRow("off the page") << "jpeg.pdf" << "" << QList<QRect>{QRect(-2000, 100, 998, 615), back};
    QTest::newRow("one pixel") << "jpeg.pdf" << "" << QList<QRect>{QRect(700, 2300, 1, 1), back};
    QTest::newRow("the whole page") << "jpeg.pdf" << "" << QList<QRect>{QRect(0, 0, 2479, 3508), back};
}

void TestPageRender::areasAreThePagesOwnPixels()
{
    QFETCH(QString, file);
    QFETCH(QString, password);
    QFETCH(QList<QRect>, areas);
    if (!password.isEmpty() && !m_haveQpdf)
        QSKIP("qpdf is not installed");

    PdfDocument doc;
    QCOMPARE(doc.open(m_dir.filePath(file), password), OpenResult::Opened);
    PageRender render(doc.source(), doc.page1Size(), areas);
    verifyPage(render, doc.renderPage1(), areas);
}

void TestPageRender::verifyPage(PageRender &render, const QImage &whole, const QList<QRect> &areas)
{
    const QSize size = whole.size();
    // Cut first, while the page may still render, then the page.
    QList<QImage> cuts;
    for (const QRect &area : areas)
        cuts.append(render.cut(area));
    const QImage page = render.page();
    QCOMPARE(page.size(), size);
    QCOMPARE(page.format(), QImage::Format_RGB888);

    for (qsizetype i = 0; i < areas.size(); ++i) {
        const QRect onPage = areas[i] & page.rect();
        if (onPage.isEmpty()) {
            QVERIFY(cuts[i].isNull());
            continue;
        }
        const QString difference = compareImages(cuts[i], page.copy(onPage));
        QVERIFY2(difference.isEmpty(), qPrintable(QStringLiteral("area %1: ").arg(i) + difference));
    }

    // Away from the areas (and what lies between them, which may render
    // with them) it is the page rendered in one piece.
    QRect first;
    for (const QRect &area : areas)
        first |= area & page.rect();
    QImage expected = page;
    if (!first.isEmpty()) {
        QPainter p(&expected);
        p.drawImage(first.topLeft(), whole.copy(first));
    }
    const QString away = compareImages(expected, whole);
    QVERIFY2(away.isEmpty(), qPrintable(away));
}

void TestPageRender::fromTheOpenDocument_data()
{
    areasAreThePagesOwnPixels_data();
}

void TestPageRender::fromTheOpenDocument()
{
    QFETCH(QString, file);
    QFETCH(QString, password);
    QFETCH(QList<QRect>, areas);
    if (!password.isEmpty() && !m_haveQpdf)
        QSKIP("qpdf is not installed");

    PdfDocument doc;
    QCOMPARE(doc.open(m_dir.filePath(file), password), OpenResult::Opened);
    PageRender render(doc, areas);
    QCOMPARE(render.pageSize(), doc.page1Size());
    // The window opens the next document in the same object while the page
    // may still render: the render keeps what it read of this one.
    QCOMPARE(doc.open(pathIn(m_dir, "turned.pdf")), OpenResult::Opened);
    PdfDocument same;
    QCOMPARE(same.open(m_dir.filePath(file), password), OpenResult::Opened);
    verifyPage(render, same.renderPage1(), areas);
}

void TestPageRender::restInParts_data()
{
    QTest::addColumn<QList<QRect>>("areas");
    QTest::newRow("faces on the cards") << QList<QRect>{QRect(150, 2000, 1011, 638), QRect(1318, 2000, 1011, 638)};
    QTest::newRow("faces across the parts") << QList<QRect>{QRect(400, 900, 1011, 638), QRect(1200, 1700, 998, 615)};
    QTest::newRow("no face") << QList<QRect>{QRect(-2000, 100, 998, 615)};
}

void TestPageRender::restInParts()
{
    // The rest of a page laid out in parts renders in parts that no drawing
    // crosses: the page is the page drawn in one piece, from the same
    // recording. (Drawn straight from the document instead, the page differs
    // in the sliver a clip's edge lets into the next pixel: a recording clips
    // its clips to whole pixels.)
    QFETCH(QList<QRect>, areas);
    PdfDocument doc;
    QCOMPARE(doc.open(pathIn(m_dir, "separated.pdf")), OpenResult::Opened);
    const auto recording = tess::pdf::PageRecording::record(doc);
    QVERIFY(recording);
    const QImage whole = recording->render(QRect(QPoint(0, 0), recording->size()));
    QVERIFY(!whole.isNull());
    PageRender render(doc, areas);
    verifyPage(render, whole, areas);
}

void TestPageRender::anAreaIsCutOnce()
{
    // Empty and then Extract cut each face: the second cut is the first
    // picture again, not another copy of it.
    PdfDocument doc;
    QCOMPARE(doc.open(pathIn(m_dir, "jpeg.pdf")), OpenResult::Opened);
    const QRect front(150, 2000, 1011, 638);
    const QRect overlapping = front.translated(300, 200);
    PageRender render(doc, {front, overlapping});
    for (const QRect &area : {front, overlapping}) {
        const QImage first = render.cut(area);
        QVERIFY(!first.isNull());
        QCOMPARE(render.cut(area).constBits(), first.constBits());
    }
}

void TestPageRender::omittedDrawings_data()
{
    QTest::addColumn<Drawing>("drawing");
    QTest::addColumn<bool>("leftOut");
    QTest::newRow("fill inside") << Drawing::Fill << true;
    QTest::newRow("stroke inside") << Drawing::Stroke << true;
    QTest::newRow("text inside") << Drawing::Text << true;
    QTest::newRow("picture inside") << Drawing::Picture << true;
    QTest::newRow("gradient inside") << Drawing::Gradient << true;
    QTest::newRow("clipped to inside") << Drawing::ClippedInside << true;
    QTest::newRow("clipped at the rectangle's edge") << Drawing::ClippedAtTheEdge << false;
    QTest::newRow("crossing the edge") << Drawing::CrossingTheEdge << false;
    QTest::newRow("reaching one pixel past") << Drawing::ReachingOnePixelPast << false;
}

void TestPageRender::omittedDrawings()
{
    QFETCH(Drawing, drawing);
    QFETCH(bool, leftOut);
    const QString file = m_dir.filePath(QStringLiteral("drawing%1.pdf").arg(int(drawing)));
    QVERIFY(writeDrawing(file, drawing));
    PdfDocument doc;
    QCOMPARE(doc.open(file), OpenResult::Opened);
    const QImage whole = doc.renderPage1();
    QVERIFY(!whole.isNull());
    QImage white(kApart.size(), QImage::Format_RGB888);
    white.fill(Qt::white);
    QVERIFY2(!compareImages(whole.copy(kApart), white).isEmpty(), "the drawing is not on the page");

    const auto recording = tess::pdf::PageRecording::record(doc);
    QVERIFY(recording);
    QImage page = tess::pdf::newPageImage(whole.size());
    QVERIFY(recording->drawInto(page.rect(), page.bits(), page.bytesPerLine(), {kApart}));

    if (!leftOut) {
        const QString difference = compareImages(page, whole);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        return;
    }
    // Outside the rectangle every pixel is the page's; inside, nothing was drawn.
    QImage expected = whole;
    {
        QPainter p(&expected);
        p.drawImage(kApart.topLeft(), white);
    }
    const QString difference = compareImages(page, expected);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestPageRender::otherRectanglesComeFromTheCompletePage()
{
    PdfDocument doc;
    QCOMPARE(doc.open(pathIn(m_dir, "jpeg.pdf")), OpenResult::Opened);
    const QRect front(150, 2000, 1011, 638);
    PageRender render(doc.source(), doc.page1Size(), {front});
    // A box moved while the faces rendered: cut from the page, with the face in it.
    const QRect moved = front.translated(-100, -50);
    const QImage cut = render.cut(moved);
    const QString difference = compareImages(cut, render.page().copy(moved));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    QVERIFY(render.cut(QRect(-50, -50, 10, 10)).isNull());
}

void TestPageRender::finishedIsAnnounced()
{
    PdfDocument doc;
    QCOMPARE(doc.open(pathIn(m_dir, "scan.pdf")), OpenResult::Opened);
    PageRender render(doc.source(), doc.page1Size(), {QRect(150, 2000, 1011, 638)});
    QSignalSpy finished(&render, &PageRender::finished);
    QVERIFY(finished.wait(60000));
    QCOMPARE(render.page().size(), doc.page1Size());
}

void TestPageRender::droppedWhileRendering()
{
    // A2 at 300 DPI takes a while: the next open drops it long before it is done.
    minipdf::Page big;
    big.mediaBox = minipdf::Box{0, 0, 1191, 1684};
    for (int i = 0; i < 400; ++i)
        big.content += minipdf::fill({i * 2.3, i * 3.1, 1191 - i * 1.9, 1684 - i * 2.7}, QColor(i % 256, 80, 200 - i % 200));
    const QString file = pathIn(m_dir, "a2.pdf");
    QVERIFY(minipdf::write(file, {big}));
    PdfDocument doc;
    QCOMPARE(doc.open(file), OpenResult::Opened);
    for (int i = 0; i < 3; ++i) {
        PageRender render(doc.source(), doc.page1Size(), {QRect(100, 100, 1000, 600), QRect(5000, 5000, 1000, 600)});
        if (i == 1)
            QVERIFY(!render.cut(QRect(100, 100, 1000, 600)).isNull());
    }
}

void TestPageRender::stoppedRenderGivesNothing()
{
    PdfDocument doc;
    QCOMPARE(doc.open(pathIn(m_dir, "jpeg.pdf")), OpenResult::Opened);
    tess::pdf::RenderStop stop;
    stop.stop();
    QVERIFY(stop.stopped());
    QVERIFY(doc.renderPage1(&stop).isNull());
    QVERIFY(doc.renderPage1Area(QRect(0, 0, 100, 100), &stop).isNull());
    QVERIFY(!tess::pdf::PageRecording::record(doc.source(), &stop));
    const auto recording = tess::pdf::PageRecording::record(doc.source());
    QVERIFY(recording);
    QVERIFY(recording->render(QRect(0, 0, 100, 100), &stop).isNull());
    QCOMPARE(recording->render(QRect(0, 0, 100, 100)).size(), QSize(100, 100));
}

void TestPageRender::largestPicture_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QRect>("picture");
    const QRect front(150, 2000, 1011, 638);
    QTest::newRow("scan") << "scan.pdf" << front << QRect(0, 0, 2480, 3508);
    // The photo at 161.5, 2100.25, 300.5 x 375.5: the whole pixels it touches.
    QTest::newRow("card with a photo") << "jpeg.pdf" << front << QRect(161, 2100, 301, 376);
    QTest::newRow("the smaller picture alone") << "jpeg.pdf" << QRect(1300, 2060, 100, 100)
                                                << QRect(1290, 2050, 323, 323);
    QTest::newRow("shapes only") << "turned.pdf" << QRect(0, 0, 3508, 2480) << QRect();
    QTest::newRow("off the page") << "scan.pdf" << QRect(-500, -500, 100, 100) << QRect();
}

void TestPageRender::largestPicture()
{
    QFETCH(QString, file);
    QFETCH(QRect, area);
    QFETCH(QRect, picture);
    PdfDocument doc;
    QCOMPARE(doc.open(m_dir.filePath(file)), OpenResult::Opened);
    const auto recording = tess::pdf::PageRecording::record(doc.source());
    QVERIFY(recording);
    QCOMPARE(recording->largestPicture(area), picture);
}

QTEST_MAIN(TestPageRender)
#include "test_page_render.moc"
