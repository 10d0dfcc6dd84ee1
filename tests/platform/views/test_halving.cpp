// The halved copies the views zoom out from: each pixel the rounded average of
// its 2 x 2 block, the odd last row and column with themselves, the same
// whether one band makes the copy or the pool's threads make it in many.
#include "platform/views/Halving.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>

using tess::views::halvedBitmap;

namespace {

QImage noise(QSize size, QImage::Format format)
{
    QImage image(size, QImage::Format_ARGB32);
    QRandomGenerator random(3);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = random.generate() | (format == QImage::Format_ARGB32 ? 0 : 0xff000000);
    }
    return image.convertToFormat(format);
}

// The halved copy worked out pixel by pixel from the premultiplied bitmap.
QImage expectedHalf(const QImage &bitmap)
{
    const QImage pm = bitmap.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = pm.width();
    const int h = pm.height();
    QImage half((w + 1) / 2, (h + 1) / 2, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < half.height(); ++y) {
        for (int x = 0; x < half.width(); ++x) {
            const QRgb c[4] = {pm.pixel(2 * x, 2 * y), pm.pixel(std::min(2 * x + 1, w - 1), 2 * y),
                               pm.pixel(2 * x, std::min(2 * y + 1, h - 1)),
                               pm.pixel(std::min(2 * x + 1, w - 1), std::min(2 * y + 1, h - 1))};
            const auto mean = [&c](int (*channel)(QRgb)) {
                return (channel(c[0]) + channel(c[1]) + channel(c[2]) + channel(c[3]) + 2) / 4;
            };
            half.setPixel(x, y, qRgba(mean(qRed), mean(qGreen), mean(qBlue), mean(qAlpha)));
        }
    }
    return half;
}

} // namespace

class TestHalving : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void averagesEachBlock_data();
    void averagesEachBlock();
};

void TestHalving::averagesEachBlock_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QSize>("size");
    // A page at 300 DPI halves in many bands; its odd sides leave a last row
    // and column of their own in the last band.
    for (const auto &[name, format] : {std::pair{"24-bit", QImage::Format_RGB888}, std::pair{"32-bit", QImage::Format_RGB32},
                                       std::pair{"premultiplied", QImage::Format_ARGB32_Premultiplied},
                                       std::pair{"straight alpha", QImage::Format_ARGB32}}) {
        QTest::addRow("%s, A4 page", name) << int(format) << QSize(2480, 3508);
        QTest::addRow("%s, odd sides", name) << int(format) << QSize(1011, 2563);
        QTest::addRow("%s, one band", name) << int(format) << QSize(5, 3);
        QTest::addRow("%s, one pixel", name) << int(format) << QSize(1, 1);
    }
}

void TestHalving::averagesEachBlock()
{
    QFETCH(int, format);
    QFETCH(QSize, size);
    const QImage bitmap = noise(size, QImage::Format(format));
    const QImage half = halvedBitmap(bitmap);
    QCOMPARE(half.size(), QSize((size.width() + 1) / 2, (size.height() + 1) / 2));
    const QImage got = half.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage expected = expectedHalf(bitmap);
    for (int y = 0; y < got.height(); ++y) {
        if (std::equal(got.constScanLine(y), got.constScanLine(y) + 4 * got.width(), expected.constScanLine(y)))
            continue;
        for (int x = 0; x < got.width(); ++x)
            QVERIFY2(got.pixel(x, y) == expected.pixel(x, y),
                     qPrintable(QStringLiteral("pixel (%1, %2) is %3, expected %4")
                                    .arg(x).arg(y).arg(got.pixel(x, y), 8, 16).arg(expected.pixel(x, y), 8, 16)));
    }
}

QTEST_GUILESS_MAIN(TestHalving)
#include "test_halving.moc"
