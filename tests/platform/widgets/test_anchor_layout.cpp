/*
 * Checks anchoredGeometry, which places a control from a design-size window into a resized window
 * according to its anchors, and AnchorLayout, which applies that to child widgets. An anchored
 * edge keeps its distance to the matching window edge. A control anchored to neither edge of an
 * axis moves by half the growth.
 */
#include "platform/widgets/AnchorLayout.h"

#include <QTest>
#include <QWidget>

using namespace tess::widgets;

class TestAnchorLayout : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void geometry_data();
    void geometry();
    void widgetsFollowTheWindow();
};

// The window grows by 100 x 60. A right anchor adds 100 to x and a bottom anchor adds 60 to y.
// Anchors on both edges stretch the size by that much. No anchor moves the control by half, 50 and
// 30.
void TestAnchorLayout::geometry_data()
{
    QTest::addColumn<int>("anchors");
    QTest::addColumn<QRect>("expected");
    // A control at 10,20 60x30 in a 200x100 design, the window grown to 300x160.
    QTest::newRow("top-left stays") << int(AnchorTopLeft) << QRect(10, 20, 60, 30);
    QTest::newRow("top-right follows the right edge") << int(AnchorTopRight) << QRect(110, 20, 60, 30);
    QTest::newRow("bottom-right follows the corner") << int(AnchorBottomRight) << QRect(110, 80, 60, 30);
    QTest::newRow("bottom-left") << int(AnchorBottomLeft) << QRect(10, 80, 60, 30);
    QTest::newRow("all edges stretch") << int(AnchorAll) << QRect(10, 20, 160, 90);
    QTest::newRow("no edge keeps to the middle") << 0 << QRect(60, 50, 60, 30);
}

void TestAnchorLayout::geometry()
{
    QFETCH(int, anchors);
    QFETCH(QRect, expected);
    QCOMPARE(anchoredGeometry(QRect(10, 20, 60, 30), Anchors(anchors), QSize(200, 100), QSize(300, 160)), expected);
}

void TestAnchorLayout::widgetsFollowTheWindow()
{
    QWidget window;
    auto *layout = new AnchorLayout(QSize(200, 100), &window);
    auto *view = new QWidget;
    auto *button = new QWidget;
    layout->addWidget(view, QRect(5, 5, 100, 80), AnchorAll);
    layout->addWidget(button, QRect(150, 70, 40, 20), AnchorBottomRight);
    // Shown at the design size first, then grown by 200 x 200. activate applies the layout at
    // once, so geometries can be read without waiting for events.
    window.resize(200, 100);
    window.show();
    window.resize(400, 300);
    layout->activate();
    QCOMPARE(view->geometry(), QRect(5, 5, 300, 280));
    QCOMPARE(button->geometry(), QRect(350, 270, 40, 20));
}

QTEST_MAIN(TestAnchorLayout)
#include "test_anchor_layout.moc"
