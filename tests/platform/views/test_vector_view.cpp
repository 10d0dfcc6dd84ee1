/*
 * Drives a shown VectorView through Qt Test to check its boxes: setting and reading box geometry,
 * handle numbering, default styles, picking by click within the selection distance, dragging and
 * resizing boxes with the mouse at several zooms, turning object interaction off, and the hatch
 * fill as painted. init builds a fresh 500 x 400 view before each test function and cleanup
 * destroys it, so no box, style or zoom carries over between rows. Tests that click or paint first
 * call showPage to give the view a white page at a known zoom scrolled to the origin. They then
 * map image points to viewport points through the view's own mapping, so the same data rows hold
 * at every zoom.
 */
#include "platform/views/VectorView.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace tess;
using namespace tess::views;

namespace {

// Presses at from, moves in four equal steps and releases at to, so the view sees intermediate
// move events rather than one jump. From 10,10 to 50,34 the moves land at 20,16, then 30,22, then
// 40,28, then 50,34.
void drag(QWidget *target, QPoint from, QPoint to)
{
    QTest::mousePress(target, Qt::LeftButton, {}, from);
    for (int step = 1; step <= 4; ++step)
        QTest::mouseMove(target, from + (to - from) * step / 4);
    QTest::mouseRelease(target, Qt::LeftButton, {}, to);
}

} // namespace

class TestVectorView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void boxRoundTrip_data();
    void boxRoundTrip();
    void handlesCountInOrder();
    void newObjectsTakeTheDefaults();
    void pickWithinSelectionDistance_data();
    void pickWithinSelectionDistance();
    void nearestBoxWins();
    void dragBox_data();
    void dragBox();
    void resizeBoxByGrip_data();
    void resizeBoxByGrip();
    void objectInteractionOffLeavesBoxesAlone();
    void hatchRunsTopLeftToBottomRight();

private:
    void showPage(QSize page, double zoom);
    QWidget *vp() const { return m_view->viewport(); }
    QPoint screenOf(QPoint image) const { return m_view->imageToScreen(image); }

    // Owned by the test and rebuilt for every test function by init.
    std::unique_ptr<VectorView> m_view;
};

void TestVectorView::init()
{
    m_view = std::make_unique<VectorView>();
    m_view->resize(500, 400);
    m_view->show();
    // Mouse events and viewport grabs below assume a window that is already exposed.
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
}

void TestVectorView::cleanup()
{
    // Destroying the view resets everything, so the next function starts with no boxes and handle
    // 0 free.
    m_view.reset();
}

// Replaces the current layer with a plain white page of the given size and announces the change.
// It then sets the zoom, and resets the scroll to 0,0 afterwards, so whatever the zoom change did
// to the scroll, each test starts from the top-left.
void TestVectorView::showPage(QSize page, double zoom)
{
    QImage white(page, imaging::kOpaqueFormat);
    white.fill(Qt::white);
    m_view->image().currentLayer().setBitmap(white);
    m_view->image().notifyChanged();
    m_view->setZoom(zoom);
    m_view->setScrollPosition(QPoint(0, 0));
}

// Each row gives the rect written through the four setters and the rect expected back. Boxes may
// lie partly off the page, and a width or height below one reads back as one: 7,9 0x20 gives 7,9
// 1x20, and 7,9 20x-30 gives 7,9 20x1.
void TestVectorView::boxRoundTrip_data()
{
    QTest::addColumn<QRect>("set");
    QTest::addColumn<QRect>("read");
    QTest::newRow("crop memory default") << QRect(128, 1914, 998, 615) << QRect(128, 1914, 998, 615);
    QTest::newRow("Covid back") << QRect(1, 1464, 2564, 1836) << QRect(1, 1464, 2564, 1836);
    QTest::newRow("above and left of the page") << QRect(-5, -5, 10, 10) << QRect(-5, -5, 10, 10);
    QTest::newRow("one pixel") << QRect(7, 9, 1, 1) << QRect(7, 9, 1, 1);
    QTest::newRow("zero width becomes one") << QRect(7, 9, 0, 20) << QRect(7, 9, 1, 20);
    QTest::newRow("negative height becomes one") << QRect(7, 9, 20, -30) << QRect(7, 9, 20, 1);
}

void TestVectorView::boxRoundTrip()
{
    QFETCH(QRect, set);
    QFETCH(QRect, read);
    // Each setter returns true for a valid handle. This first box is given its position before its
    // size.
    const int box = m_view->addObject();
    // Left, top, width, height, in that order, as the crop boxes are placed.
    QVERIFY(m_view->setObjectLeft(box, set.x()));
    QVERIFY(m_view->setObjectTop(box, set.y()));
    QVERIFY(m_view->setObjectWidth(box, set.width()));
    QVERIFY(m_view->setObjectHeight(box, set.height()));
    QCOMPARE(m_view->objectRect(box), std::optional<QRect>(read));

    // Moving keeps the size, and the size keeps the corner, whatever the order.
    const int other = m_view->addObject();
    QVERIFY(m_view->setObjectWidth(other, set.width()));
    QVERIFY(m_view->setObjectHeight(other, set.height()));
    QVERIFY(m_view->setObjectLeft(other, set.x()));
    QVERIFY(m_view->setObjectTop(other, set.y()));
    QCOMPARE(m_view->objectRect(other), std::optional<QRect>(read));
}

// Handles are indices handed out from 0 in order. An out-of-range handle, 2 with two boxes or -1,
// yields an empty optional from objectRect and false from a setter. removeAllObjects restarts the
// numbering, so the next box is 0 again.
void TestVectorView::handlesCountInOrder()
{
    QCOMPARE(m_view->addObject(), 0);
    QCOMPARE(m_view->addObject(), 1);
    QCOMPARE(m_view->objectCount(), 2);
    QVERIFY(!m_view->objectRect(2));
    QVERIFY(!m_view->objectRect(-1));
    QVERIFY(!m_view->setObjectLeft(2, 10));
    m_view->removeAllObjects();
    QCOMPARE(m_view->objectCount(), 0);
    QVERIFY(!m_view->objectRect(0));
    QCOMPARE(m_view->addObject(), 0);
}

// New boxes default to the Box kind, a forward-diagonal hatch and a 2-pixel outline, with a
// 20-pixel pick distance. The fill colour is taken when addObject runs, so changing it afterwards
// leaves the earlier box with its own colour.
void TestVectorView::newObjectsTakeTheDefaults()
{
    const ObjectStyle defaults = m_view->newObjectStyle();
    QCOMPARE(defaults.kind, ObjectKind::Box);
    QCOMPARE(defaults.fillStyle, Qt::FDiagPattern);
    QCOMPARE(defaults.outlineWidth, 2);
    QCOMPARE(m_view->maxSelectionDistance(), 20);

    m_view->setNewObjectFillColor(QColor(255, 255, 212));
    const int front = m_view->addObject();
    m_view->setNewObjectFillColor(QColor(0, 0, 128));
    const int back = m_view->addObject();
    QCOMPARE(m_view->objectStyle(front)->fillColor, QColor(255, 255, 212));
    QCOMPARE(m_view->objectStyle(back)->fillColor, QColor(0, 0, 128));
    QCOMPARE(m_view->objectStyle(back)->fillStyle, Qt::FDiagPattern);
}

// Distances are screen pixels from the box's right edge. -10 lies inside the box, 20 is the last
// distance still picked and 21 the first refused. Repeating them at 50% and 200% shows the limit
// is measured on screen, not in image pixels.
void TestVectorView::pickWithinSelectionDistance_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<int>("distance");
    QTest::addColumn<bool>("picked");
    for (double zoom : {100.0, 50.0, 200.0}) {
        QTest::addRow("%g%%, inside", zoom) << zoom << -10 << true;
        QTest::addRow("%g%%, 20 px off", zoom) << zoom << 20 << true;
        QTest::addRow("%g%%, 21 px off", zoom) << zoom << 21 << false;
        QTest::addRow("%g%%, 40 px off", zoom) << zoom << 40 << false;
    }
}

void TestVectorView::pickWithinSelectionDistance()
{
    QFETCH(double, zoom);
    QFETCH(int, distance);
    QFETCH(bool, picked);
    showPage(QSize(600, 400), zoom);
    m_view->setObjectInteractions(oiSelectObjects);
    const int box = m_view->addObject();
    m_view->setObjectRect(box, QRect(100, 100, 100, 50));
    QSignalSpy clicks(m_view.get(), &VectorView::objectClicked);

    // Screen pixels right of the box's right edge, level with its middle.
    const QPointF edge = m_view->imageToScreen(QPointF(200, 125));
    const QPoint at(int(edge.x()) + distance, int(edge.y()));
    // objectAt and a real click must agree. A hit emits objectClicked with the handle and selects
    // the box; a miss leaves the selection at -1.
    QCOMPARE(m_view->objectAt(at), picked ? box : -1);
    QTest::mouseClick(vp(), Qt::LeftButton, {}, at);
    QCOMPARE(clicks.count(), picked ? 1 : 0);
    if (picked)
        QCOMPARE(clicks.at(0).at(0).toInt(), box);
    QCOMPARE(m_view->selectedObject(), picked ? box : -1);
    // A click, picked or not, must not move or resize the box.
    QCOMPARE(m_view->objectRect(box), std::optional<QRect>(QRect(100, 100, 100, 50)));
}

// The two 100 x 60 boxes span x 20..120 and 140..240 at 100%. Each click must pick the nearest
// box: x 125 is 5 from front and 15 from back, x 136 is 16 from front and 4 from back, and x 260
// is 20 past back, still within reach.
void TestVectorView::nearestBoxWins()
{
    showPage(QSize(600, 400), 100);
    m_view->setObjectInteractions(oiSelectObjects);
    const int front = m_view->addObject();
    m_view->setObjectRect(front, QRect(20, 20, 100, 60));
    const int back = m_view->addObject();
    m_view->setObjectRect(back, QRect(140, 20, 100, 60));
    QSignalSpy clicks(m_view.get(), &VectorView::objectClicked);

    const struct
    {
        QPoint image;
        int handle;
    } cases[] = {{{200, 50}, back}, {{50, 50}, front}, {{125, 50}, front}, {{136, 50}, back}, {{260, 50}, back}};
    for (const auto &c : cases) {
        QTest::mouseClick(vp(), Qt::LeftButton, {}, screenOf(c.image));
        QCOMPARE(clicks.last().at(0).toInt(), c.handle);
        QCOMPARE(m_view->selectedObject(), c.handle);
    }
    // Every click is within 20 pixels of some box, so each of the five emits exactly one signal.
    QCOMPARE(clicks.count(), 5);
}

// The same 40 x 24 screen drag moves the box by that amount divided by zoom/100. That is 80,48
// image pixels at 50% and 20,12 at 200%.
void TestVectorView::dragBox_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QPoint>("imageShift");
    // 40 x 24 screen pixels
    QTest::newRow("100%") << 100.0 << QPoint(40, 24);
    QTest::newRow("50%") << 50.0 << QPoint(80, 48);
    QTest::newRow("200%") << 200.0 << QPoint(20, 12);
}

void TestVectorView::dragBox()
{
    QFETCH(double, zoom);
    QFETCH(QPoint, imageShift);
    showPage(QSize(600, 400), zoom);
    m_view->setObjectInteractions(oiSelectObjects);
    // Scrolling is switched on as well, to show that a drag starting on a selectable box moves the
    // box instead of the view; the unchanged scrollPosition confirms it.
    m_view->setMouseInteractions(miScroll);
    // A first box is added so the dragged box has handle 1, which shows the drag acts on the box
    // under the pointer rather than on handle 0.
    m_view->addObject();
    const int box = m_view->addObject();
    m_view->setObjectRect(box, QRect(60, 50, 80, 40));
    const QPoint scroll = m_view->scrollPosition();
    QSignalSpy clicks(m_view.get(), &VectorView::objectClicked);

    const QPoint from = screenOf(QPoint(100, 70));
    drag(vp(), from, from + QPoint(40, 24));
    QCOMPARE(m_view->objectRect(box), std::optional<QRect>(QRect(QPoint(60, 50) + imageShift, QSize(80, 40))));
    // The press that starts the drag counts as one click on the box.
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(clicks.at(0).at(0).toInt(), box);
    QCOMPARE(m_view->scrollPosition(), scroll);
}

// At 200% the 20 x 10 screen drag is 10 x 5 image pixels. A corner grip moves both of its edges:
// top-left takes 60,50 to 70,55 and leaves 70 x 35, while the bottom-right corner stays at 140,90.
// An edge grip moves only its own side, so the left grip ignores dy.
void TestVectorView::resizeBoxByGrip_data()
{
    QTest::addColumn<QPoint>("grip");
    QTest::addColumn<QRect>("expected");
    // The box is 60,50 80 x 40; the view at 200%; the drag 20 x 10 screen pixels.
    QTest::newRow("bottom-right") << QPoint(140, 90) << QRect(60, 50, 90, 45);
    QTest::newRow("top-left") << QPoint(60, 50) << QRect(70, 55, 70, 35);
    QTest::newRow("left edge") << QPoint(60, 70) << QRect(70, 50, 70, 40);
    QTest::newRow("bottom edge") << QPoint(100, 90) << QRect(60, 50, 80, 45);
}

void TestVectorView::resizeBoxByGrip()
{
    QFETCH(QPoint, grip);
    QFETCH(QRect, expected);
    showPage(QSize(600, 400), 200);
    m_view->setObjectInteractions(oiSelectObjects);
    const int box = m_view->addObject();
    m_view->setObjectRect(box, QRect(60, 50, 80, 40));
    // Selects the box by clicking its middle before a grip is grabbed.
    QTest::mouseClick(vp(), Qt::LeftButton, {}, screenOf(QPoint(100, 70)));
    QCOMPARE(m_view->selectedObject(), box);
    // The spy starts after the selecting click, so the one signal expected comes from the press
    // that begins the resize.
    QSignalSpy clicks(m_view.get(), &VectorView::objectClicked);

    drag(vp(), screenOf(grip), screenOf(grip) + QPoint(20, 10));
    QCOMPARE(m_view->objectRect(box), std::optional<QRect>(expected));
    QCOMPARE(clicks.count(), 1);
}

void TestVectorView::objectInteractionOffLeavesBoxesAlone()
{
    // A 2000 x 1500 page at 100% overflows the 500 x 400 view, so there is room to scroll.
    showPage(QSize(2000, 1500), 100);
    m_view->setObjectInteractions(oiSelectObjects);
    const int box = m_view->addObject();
    m_view->setObjectRect(box, QRect(20, 20, 100, 60));
    QTest::mouseClick(vp(), Qt::LeftButton, {}, screenOf(QPoint(50, 50)));
    QCOMPARE(m_view->selectedObject(), box);

    // The scroll tool: boxes can no longer be picked, and the drag scrolls instead.
    m_view->setObjectInteractions({});
    m_view->setMouseInteractions(miScroll);
    // Turning object interactions off also drops the selection.
    QCOMPARE(m_view->selectedObject(), -1);
    QSignalSpy clicks(m_view.get(), &VectorView::objectClicked);
    drag(vp(), screenOf(QPoint(50, 50)), screenOf(QPoint(50, 50)) - QPoint(30, 20));
    QCOMPARE(clicks.count(), 0);
    QCOMPARE(m_view->objectRect(box), std::optional<QRect>(QRect(20, 20, 100, 60)));
    // Dragging up and left by 30,20 screen pixels scrolls by 30,20, which is the same in image
    // pixels at 100%. No click is reported.
    QCOMPARE(m_view->scrollPosition(), QPoint(30, 20));
}

// Paints a navy box with no outline and grabs the viewport. It scans the box's inner part, 10
// image pixels in from each side, away from the edges. Every navy pixel must continue down to the
// right and not down to the left, which tells a forward-diagonal hatch from a backward one. Every
// other pixel must be the white page.
void TestVectorView::hatchRunsTopLeftToBottomRight()
{
    showPage(QSize(400, 300), 100);
    m_view->setNewObjectFillColor(QColor(0, 0, 128));
    m_view->setNewObjectOutlineWidth(0);
    const int box = m_view->addObject();
    m_view->setObjectRect(box, QRect(40, 40, 120, 80));
    const QImage shot = m_view->viewport()->grab().toImage();

    const QRect inside = m_view->imageToScreen(QRectF(50, 50, 100, 60)).toRect();
    const QColor navy(0, 0, 128);
    int lines = 0;
    int page = 0;
    // The loops stop one short of bottom() and right(), so the x+1, y+1 neighbour probed below
    // still lies inside the box.
    for (int y = inside.top(); y < inside.bottom(); ++y)
        for (int x = inside.left(); x < inside.right(); ++x) {
            if (shot.pixelColor(x, y) == navy) {
                ++lines;
                // A line goes on down to the right, never down to the left.
                QCOMPARE(shot.pixelColor(x + 1, y + 1), navy);
                QVERIFY(shot.pixelColor(x - 1, y + 1) != navy);
            } else {
                QCOMPARE(shot.pixelColor(x, y), QColor(Qt::white));
                ++page;
            }
        }
    QVERIFY(lines > 0);
    QVERIFY(page > lines); // the page shows between the lines
}

// QTEST_MAIN creates a full application object, which the shown widget needs.
QTEST_MAIN(TestVectorView)
#include "test_vector_view.moc"
