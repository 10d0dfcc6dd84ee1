#include "platform/app/Fonts.h"

#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QTest>

namespace {

// Dark pixels of a caption drawn black on white.
int ink(const QFont &font, const QString &text)
{
    QImage image(400, 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(5, 40, text);
    }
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
    void boldCaptionsLookBold_data();
    void boldCaptionsLookBold();
};

void TestFonts::boldCaptionsLookBold_data()
{
    QTest::addColumn<int>("pixels");
    QTest::newRow("main window title") << 19;
    QTest::newRow("dialog text") << 13;
}

void TestFonts::boldCaptionsLookBold()
{
    QFETCH(int, pixels);
    if (!tess::app::registerTahoma())
        QSKIP("fonts-wine's Tahoma is not installed");
    const QFont regular = tess::app::tahoma(pixels);
    const QFont bold = tess::app::tahoma(pixels, true);
    QCOMPARE(QFontInfo(bold).family(), QStringLiteral("Tahoma"));
    QVERIFY(QFontInfo(bold).bold());
    // Heavier strokes, not merely wider spacing.
    const int plain = ink(regular, QStringLiteral("Tessaron"));
    const int heavy = ink(bold, QStringLiteral("Tessaron"));
    QVERIFY2(heavy * 4 > plain * 5, qPrintable(QStringLiteral("bold %1, regular %2 dark pixels").arg(heavy).arg(plain)));
}

QTEST_MAIN(TestFonts)
#include "test_fonts.moc"
