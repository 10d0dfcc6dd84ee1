/*
 * Checks fromDesign, which scales a design value by 96 / ppi and rounds half away from zero; it is
 * tested on single integers and on each of a QRect's values.
 */
#include "platform/app/DesignUnits.h"

#include <QTest>

using tess::app::fromDesign;

class TestDesignUnits : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void values_data();
    void values();
    void rectangleMapsEachEdgeValue();
};

void TestDesignUnits::values_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("ppi");
    QTest::addColumn<int>("logical");
    QTest::newRow("96 ppi is unchanged") << 452 << 96 << 452;
    QTest::newRow("zero") << 0 << 120 << 0;
    // Result = value × 96 / ppi: 120 × 96 / 120 = 96 exactly; the rows below show how the
    // fractions noted beside them round.
    QTest::newRow("120: exact") << 120 << 120 << 96;
    QTest::newRow("120: client width") << 484 << 120 << 387;   // 387.2
    QTest::newRow("120: client height") << 452 << 120 << 362;  // 361.6
    QTest::newRow("192: half rounds up") << 5 << 192 << 3;     // 2.5
    QTest::newRow("192: negative half rounds away") << -5 << 192 << -3;
    QTest::newRow("120: 13 px font") << 13 << 120 << 10;       // 10.4
    QTest::newRow("120: 24 px font") << 24 << 120 << 19;       // 19.2
    // 0.8 rounds to 1, not to 0.
    QTest::newRow("120: one pixel") << 1 << 120 << 1;          // 0.8
    QTest::newRow("120: negative rounds away") << -13 << 120 << -10;
    QTest::newRow("144 ppi") << 300 << 144 << 200;
    QTest::newRow("72 ppi enlarges") << 10 << 72 << 13;         // 13.3
    // 1000000 × 96 / 120 gives exactly 800000, with no rounding.
    QTest::newRow("large value") << 1000000 << 120 << 800000;
}

void TestDesignUnits::values()
{
    QFETCH(int, value);
    QFETCH(int, ppi);
    QFETCH(int, logical);
    QCOMPARE(fromDesign(value, ppi), logical);
}

void TestDesignUnits::rectangleMapsEachEdgeValue()
{
    // x, y, width and height are each scaled on their own: 8→6 (6.4), 72→58 (57.6), 468→374
    // (374.4), 97→78 (77.6); the right edge is not scaled separately.
    QCOMPARE(fromDesign(QRect(8, 72, 468, 97), 120), QRect(6, 58, 374, 78));
    QCOMPARE(fromDesign(QRect(8, 360, 468, 80), 96), QRect(8, 360, 468, 80));
}

QTEST_GUILESS_MAIN(TestDesignUnits)
#include "test_design_units.moc"
