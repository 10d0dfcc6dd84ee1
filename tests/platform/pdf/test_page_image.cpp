#include "platform/pdf/PageImage.h"

#include "ImageCompare.h"

#include <QTest>

#include <limits>

using tess::pdf::pageImageSize;
using tess::pdf::toPageImage;

namespace {

// Every pixel differs, so a shifted or flipped copy shows.
QImage asymmetric(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x * 7 % 256, y * 13 % 256, (x + 3 * y) % 256));
    return image;
}

} // namespace

class TestPageImage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sizeRounding_data();
    void sizeRounding();
    void conversionKeepsPixels();
    void sizeCorrection_data();
    void sizeCorrection();
    void nullStaysNull();
};

void TestPageImage::sizeRounding_data()
{
    QTest::addColumn<QSizeF>("points");
    QTest::addColumn<QSize>("pixels");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("A4") << QSizeF(595.28, 841.89) << QSize(2480, 3508);
    QTest::newRow("A4 as QPdfWriter writes it") << QSizeF(595, 842) << QSize(2479, 3508);
    QTest::newRow("US Letter") << QSizeF(612, 792) << QSize(2550, 3300);
    QTest::newRow("half a pixel rounds up") << QSizeF(24.12, 24.0) << QSize(101, 100);
    QTest::newRow("just under half") << QSizeF(24.11, 23.99) << QSize(100, 100);
    QTest::newRow("nothing is one pixel") << QSizeF(0, 0.01) << QSize(1, 1);
    QTest::newRow("nonsense is one pixel") << QSizeF(nan, -5) << QSize(1, 1);
    QTest::newRow("absurd is capped") << QSizeF(1e300, 1e12) << QSize(1000000, 1000000);
}

void TestPageImage::sizeRounding()
{
    QFETCH(QSizeF, points);
    QFETCH(QSize, pixels);
    QCOMPARE(pageImageSize(points), pixels);
}

void TestPageImage::conversionKeepsPixels()
{
    const QImage rendered = asymmetric(37, 23);
    const QImage page = toPageImage(rendered, rendered.size());
    QCOMPARE(page.format(), QImage::Format_RGB888);
    QCOMPARE(page.dotsPerMeterX(), 11811);
    QCOMPARE(page.dotsPerMeterY(), 11811);
    const QString diff = compareImages(page, rendered);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

void TestPageImage::sizeCorrection_data()
{
    QTest::addColumn<QSize>("rendered");
    QTest::addColumn<QSize>("wanted");
    QTest::newRow("a row and a column too many") << QSize(38, 24) << QSize(37, 23);
    QTest::newRow("a row and a column short") << QSize(36, 22) << QSize(37, 23);
    QTest::newRow("wider but shorter") << QSize(38, 22) << QSize(37, 23);
}

void TestPageImage::sizeCorrection()
{
    QFETCH(QSize, rendered);
    QFETCH(QSize, wanted);
    const QImage source = asymmetric(rendered.width(), rendered.height());
    const QImage page = toPageImage(source, wanted);
    QCOMPARE(page.size(), wanted);
    QCOMPARE(page.format(), QImage::Format_RGB888);
    QCOMPARE(page.dotsPerMeterX(), 11811);

    // The top-left corner stays put; what the renderer did not cover is white.
    QImage expected(wanted, QImage::Format_RGB32);
    expected.fill(Qt::white);
    for (int y = 0; y < qMin(wanted.height(), rendered.height()); ++y)
        for (int x = 0; x < qMin(wanted.width(), rendered.width()); ++x)
            expected.setPixel(x, y, source.pixel(x, y));
    const QString diff = compareImages(page, expected);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

void TestPageImage::nullStaysNull()
{
    QVERIFY(toPageImage(QImage(), QSize(10, 10)).isNull());
    QVERIFY(toPageImage(asymmetric(4, 4), QSize()).isNull());
}

QTEST_MAIN(TestPageImage)
#include "test_page_image.moc"
