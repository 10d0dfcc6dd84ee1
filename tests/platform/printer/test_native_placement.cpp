/*
 * Checks nativePlacement, which takes an image's pixel size and resolution, the printer's
 * resolution and the print margins, and returns a rectangle in printer dots. The rows pin down the
 * rules by example. Size is pixels divided by ppi, times dpi. Only the left and top margins move
 * the rectangle. At 1 ppi or less, one pixel maps to one dot. Each of left, top, width and height
 * is truncated toward zero on its own.
 */
#include "platform/printer/NativePlacement.h"

#include <QTest>

using namespace tess::printer;

// Registering these types lets QTest keep them in data columns and hand them back through QFETCH.
Q_DECLARE_METATYPE(tess::printer::Resolution)
Q_DECLARE_METATYPE(tess::printer::PrintMargins)

class TestNativePlacement : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void placement_data();
    void placement();
};

void TestNativePlacement::placement_data()
{
    QTest::addColumn<QSize>("pixels");
    QTest::addColumn<Resolution>("ppi");
    QTest::addColumn<Resolution>("dpi");
    QTest::addColumn<PrintMargins>("margins");
    QTest::addColumn<QRect>("expected");

    const Resolution p300{300, 300};
    const Resolution d600{600, 600};

    // 1200 pixels at 300 ppi are 4 inches, and 4 x 600 gives 2400 dots; 750 pixels give 1500 the
    // same way.
    QTest::newRow("4 inches wide at 600 dpi") << QSize(1200, 750) << p300 << d600 << PrintMargins{}
                                              << QRect(0, 0, 2400, 1500);
    // A negative top margin gives a negative y: -0.1 x 600 is -60.
    QTest::newRow("top -0.1 inch lies above the printable area")
        << QSize(300, 300) << p300 << d600 << PrintMargins{0, -0.1, 0, 0} << QRect(0, -60, 600, 600);
    QTest::newRow("left 0.01 inch at 600 dpi") << QSize(300, 300) << p300 << d600 << PrintMargins{0.01, 0, 0, 0}
                                               << QRect(6, 0, 600, 600);
    QTest::newRow("left 0.01 inch at 1200 dpi") << QSize(300, 300) << p300 << Resolution{1200, 1200}
                                                << PrintMargins{0.01, 0, 0, 0} << QRect(12, 0, 1200, 1200);
    QTest::newRow("right and bottom margins move nothing")
        << QSize(300, 300) << p300 << d600 << PrintMargins{0, 0, 1.5, 2.5} << QRect(0, 0, 600, 600);

    // One template pixel per printer dot, whatever the printer's resolution.
    QTest::newRow("1 ppi template") << QSize(640, 480) << Resolution{1, 1} << d600 << PrintMargins{0.5, 0.25, 0, 0}
                                    << QRect(300, 150, 640, 480);
    // Zero and fractional resolutions are handled like 1 ppi, so the rectangle stays 640 x 480
    // dots.
    QTest::newRow("template without a resolution") << QSize(640, 480) << Resolution{0, 0} << d600 << PrintMargins{}
                                                   << QRect(0, 0, 640, 480);
    QTest::newRow("below 1 ppi") << QSize(640, 480) << Resolution{0.5, 0.5} << d600 << PrintMargins{}
                                 << QRect(0, 0, 640, 480);
    // Just above 1 ppi, scaling applies: 3 pixels at 1.5 ppi are 2 inches, which is 600 dots at
    // 300 dpi.
    QTest::newRow("just above 1 ppi scales") << QSize(3, 3) << Resolution{1.5, 1.5} << Resolution{300, 300}
                                             << PrintMargins{} << QRect(0, 0, 600, 600);

    // Each of left, top, width and height is truncated toward zero on its own:
    // left 2.94, top -2.94 (not -3), width 1993.36, height 2004.68 (not 2005).
    QTest::newRow("each value truncated toward zero")
        << QSize(1000, 999) << Resolution{301, 299} << d600 << PrintMargins{0.0049, -0.0049, 0, 0}
        << QRect(2, -2, 1993, 2004);
    // Decimal inches that binary floating point cannot hold exactly still give
    // their whole number of dots (0.29 x 100 is 28.999... in doubles).
    QTest::newRow("decimal inches land on whole dots")
        << QSize(100, 100) << p300 << Resolution{100, 100} << PrintMargins{0.29, 0.57, 0, 0}
        << QRect(29, 57, 33, 33);
    QTest::newRow("one third of an inch") << QSize(100, 100) << p300 << Resolution{300, 300} << PrintMargins{}
                                          << QRect(0, 0, 100, 100);

    // Each axis uses its own dpi. Width is 300 / 300 x 600 = 600 and height is 150 / 300 x 300 =
    // 150. The half-inch margins become 300 dots across but 150 down.
    QTest::newRow("printer with non-square dots")
        << QSize(300, 150) << p300 << Resolution{600, 300} << PrintMargins{0.5, 0.5, 0, 0}
        << QRect(300, 150, 600, 150);
    QTest::newRow("template with non-square pixels")
        << QSize(300, 600) << Resolution{300, 600} << d600 << PrintMargins{} << QRect(0, 0, 600, 600);
    // Only the vertical axis keeps one pixel per dot, so height stays 480 while the 300 pixels
    // across scale to 600.
    QTest::newRow("1 ppi on one axis only")
        << QSize(300, 480) << Resolution{300, 1} << d600 << PrintMargins{} << QRect(0, 0, 600, 480);
}

void TestNativePlacement::placement()
{
    QFETCH(QSize, pixels);
    QFETCH(Resolution, ppi);
    QFETCH(Resolution, dpi);
    QFETCH(PrintMargins, margins);
    QFETCH(QRect, expected);

    QCOMPARE(nativePlacement(pixels, ppi, dpi, margins), expected);
}

QTEST_APPLESS_MAIN(TestNativePlacement)
#include "test_native_placement.moc"
