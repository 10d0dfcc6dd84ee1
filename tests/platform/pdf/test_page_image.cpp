/*
 * Checks that page sizes in points become 300-DPI pixel sizes, and that a new page image has the
 * asked size, RGB888 format and 300-DPI resolution; a size with no area gives a null image.
 */
#include "platform/pdf/PageImage.h"

#include <QTest>

#include <limits>

using tess::pdf::pageImageSize;


class TestPageImage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sizeRounding_data();
    void sizeRounding();
    void newPageImage();
};

void TestPageImage::sizeRounding_data()
{
    QTest::addColumn<QSizeF>("points");
    QTest::addColumn<QSize>("pixels");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each side is points × 300 / 72, rounded to the nearest pixel: 595.28 gives 2480.33, so 2480,
    // and 841.89 gives 3507.875, so 3508.
    QTest::newRow("A4") << QSizeF(595.28, 841.89) << QSize(2480, 3508);
    QTest::newRow("A4 as QPdfWriter writes it") << QSizeF(595, 842) << QSize(2479, 3508);
    QTest::newRow("US Letter") << QSizeF(612, 792) << QSize(2550, 3300);
    // 24.12 points is exactly 100.5 pixels and rounds up; 24.11 (100.46) and 23.99 (99.96) both
    // round to 100.
    QTest::newRow("half a pixel rounds up") << QSizeF(24.12, 24.0) << QSize(101, 100);
    QTest::newRow("just under half") << QSizeF(24.11, 23.99) << QSize(100, 100);
    // Sides under one pixel, NaN and negative sides become one pixel; huge sides are capped at a
    // million.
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

void TestPageImage::newPageImage()
{
    const QImage page = tess::pdf::newPageImage(QSize(37, 23));
    QCOMPARE(page.size(), QSize(37, 23));
    QCOMPARE(page.format(), QImage::Format_RGB888);
    QCOMPARE(page.dotsPerMeterX(), 11811); // 300 DPI
    QCOMPARE(page.dotsPerMeterY(), 11811);
    QVERIFY(tess::pdf::newPageImage(QSize(0, 10)).isNull());
}

QTEST_MAIN(TestPageImage)
#include "test_page_image.moc"
