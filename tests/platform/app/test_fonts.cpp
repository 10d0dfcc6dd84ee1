#include "platform/app/Fonts.h"
#include "SkipOrFail.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <algorithm>
#include <cmath>

namespace {

QImage drawn(const QFont &font, const QString &text)
{
    QImage image(400, 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(5, 40, text);
    return image;
}

// Dark pixels of a caption drawn black on white.
int ink(const QImage &image)
{
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 128;
    return dark;
}

} // namespace

class TestFonts : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void boldLooksBold_data();
    void boldLooksBold();
    void boldIsEvenlySpaced_data();
    void boldIsEvenlySpaced();
};

void TestFonts::initTestCase()
{
    if (!tess::app::registerTahoma())
        TESS_SKIP_OR_FAIL("fonts-wine's Tahoma is not installed");
}

void TestFonts::boldLooksBold_data()
{
    QTest::addColumn<int>("pixels");
    QTest::newRow("window title") << 24;
    QTest::newRow("file name") << 13;
    QTest::newRow("open button") << 14;
}

void TestFonts::boldLooksBold()
{
    QFETCH(int, pixels);
    const QFont bold = tess::app::tahoma(pixels, true);
    QCOMPARE(QFontInfo(bold).family(), QStringLiteral("Tahoma"));
    // Heavier strokes, not merely wider spacing.
    const int plain = ink(drawn(tess::app::tahoma(pixels), QStringLiteral("Tessaron")));
    const int heavy = ink(drawn(bold, QStringLiteral("Tessaron")));
    QVERIFY2(heavy * 4 > plain * 5, qPrintable(QStringLiteral("bold %1, regular %2 dark pixels").arg(heavy).arg(plain)));
}

void TestFonts::boldIsEvenlySpaced_data()
{
    QTest::addColumn<int>("pixels");
    QTest::newRow("file name") << 13;
    QTest::newRow("window title") << 24;
}

// A path on the file-name label: a slash keeps as much room after it as before it
// (the bold file that comes with Tahoma sets it at the left of a wide advance).
void TestFonts::boldIsEvenlySpaced()
{
    QFETCH(int, pixels);
    const QFontMetricsF metrics(tess::app::tahoma(pixels, true));
    const QChar slash(u'/');
    const qreal before = metrics.leftBearing(slash);
    const qreal after = metrics.rightBearing(slash);
    QVERIFY2(std::abs(after - before) <= std::max(1, pixels / 8),
             qPrintable(QStringLiteral("%1 pixels before the slash, %2 after").arg(before).arg(after)));
}

QTEST_MAIN(TestFonts)
#include "test_fonts.moc"
