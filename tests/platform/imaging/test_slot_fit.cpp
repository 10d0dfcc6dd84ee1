/*
 * Checks the two rules that bring a card picture into a slot on a layered page. applySlotFitRule
 * scales a landscape card to the slot's width and any other card to its height, truncating but
 * keeping at least one row or column, and then makes the slot the layer's display rectangle.
 * applyTwoStepSlotFit, for a layer that already sits at the slot's corner, may instead keep the
 * picture's own size drawn from that corner. One case flattens a page to show the fitted card
 * covering the whole slot. Another shows every entry point reporting failure and leaving the
 * picture untouched when the scaled picture cannot be made.
 */
#include "platform/imaging/LayeredImage.h"
#include "platform/imaging/SlotFit.h"
#include "ImageCompare.h"

#include <QTest>

using namespace tess::imaging;

namespace {

// Every pixel differs, so an image that was resampled when it should not have
// been cannot pass for the original.
QImage card(QSize size)
{
    QImage image(size, kOpaqueFormat);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x * 7 + y * 3) % 256));
    return image;
}

} // namespace

class TestSlotFit : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fitsCardToSlot_data();
    void fitsCardToSlot();
    void flattenedTemplateShowsCardOverSlot();
    void resampleWithoutRoomIsNoFit();
    void twoStepFit_data();
    void twoStepFit();
};

void TestSlotFit::fitsCardToSlot_data()
{
    QTest::addColumn<QSize>("cardSize");
    QTest::addColumn<QRect>("slot");
    QTest::addColumn<QSize>("imageSize");

    // Landscape cards fit by width: 1000x600 scaled by 500/1000 gives 500x300, which leaves 20
    // rows of the 320-high slot unused.
    QTest::newRow("landscape by width") << QSize(1000, 600) << QRect(40, 60, 500, 320) << QSize(500, 300);
    // By width, 615 * 400 / 998 = 246.49, which becomes 246.
    QTest::newRow("landscape, height truncated") << QSize(998, 615) << QRect(0, 0, 400, 250) << QSize(400, 246);
    // Being as high as the slot does not switch the rule: 800x320 is landscape, so its height
    // becomes 320 * 500 / 800 = 200.
    QTest::newRow("landscape as high as slot still by width")
        << QSize(800, 320) << QRect(10, 20, 500, 320) << QSize(500, 200);
    // A square card does not count as landscape and fits by height: 300x300 into a 250-high slot
    // becomes 250x250.
    QTest::newRow("square by height") << QSize(300, 300) << QRect(5, 5, 400, 250) << QSize(250, 250);
    // By height: 600 * 400 / 1000 = 240.
    QTest::newRow("turned card by height") << QSize(600, 1000) << QRect(30, 40, 250, 400) << QSize(240, 400);
    // When the fitting side already equals the slot's, the picture keeps its size and, as the test
    // checks, its exact pixels.
    QTest::newRow("landscape exactly slot width") << QSize(500, 280) << QRect(40, 60, 500, 320) << QSize(500, 280);
    QTest::newRow("portrait exactly slot height") << QSize(200, 320) << QRect(7, 9, 500, 320) << QSize(200, 320);
    // By width, 100x1 would scale to 10x0.1; the result keeps one row rather than none.
    QTest::newRow("tiny landscape keeps one row") << QSize(100, 1) << QRect(3, 4, 10, 10) << QSize(10, 1);
    QTest::newRow("tiny portrait keeps one column") << QSize(1, 100) << QRect(3, 4, 10, 10) << QSize(1, 10);
    // An empty picture stays empty, yet the layer still takes the slot's rectangle.
    QTest::newRow("layer without picture only takes the slot") << QSize(0, 0) << QRect(3, 4, 10, 10) << QSize(0, 0);
}

void TestSlotFit::fitsCardToSlot()
{
    QFETCH(QSize, cardSize);
    QFETCH(QRect, slot);
    QFETCH(QSize, imageSize);

    const QImage original = card(cardSize);
    Layer layer(original);
    // A position far from the slot, so the rectangle check shows that the fit moved the layer.
    layer.setPosX(123);
    layer.setPosY(45);
    QVERIFY(applySlotFitRule(layer, slot));

    QCOMPARE(layer.bitmap().size(), imageSize);
    QCOMPARE(layer.bitmap().format(), original.format());
    // The display rectangle is the whole slot even when the picture is smaller, for example
    // 500x300 in a 500x320 slot.
    QCOMPARE(layer.rect(), slot);
    // Rows whose size did not change must come through without resampling.
    if (imageSize == cardSize) {
        const QString difference = compareImages(layer.bitmap(), original);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }
}

void TestSlotFit::flattenedTemplateShowsCardOverSlot()
{
    // A page with one slot holding a placeholder picture, filled with a card of
    // other proportions that comes with a position of its own.
    LayeredImage page;
    QImage paper(200, 150, kOpaqueFormat);
    paper.fill(Qt::white);
    page.layer(0).setBitmap(paper);
    QImage placeholder(100, 64, kOpaqueFormat);
    placeholder.fill(Qt::green);
    Layer slotLayer(placeholder);
    slotLayer.setPosX(40);
    slotLayer.setPosY(60);
    page.addLayer(slotLayer);

    // The slot is read from the placeholder layer before Assign puts the card in its place.
    const QRect slot = page.layer(1).rect();
    QImage face(300, 150, kAlphaFormat);
    face.fill(Qt::red);
    Layer source(face);
    source.setPosX(5);
    source.setPosY(7);
    // After Assign the layer holds the 300x150 card; the fit scales it by width to 100x50 and
    // makes the 100x64 slot its display rectangle.
    page.layer(1).Assign(source);
    QVERIFY(applySlotFitRule(page.layer(1), slot));
    // The expected page below is red on every pixel of the slot, so flattening draws the 100x50
    // picture over the full 100x64 rectangle.
    page.mergeAllOpaque();

    QCOMPARE(page.layerCount(), 1);
    const QImage printed = page.layer(0).bitmap();
    QCOMPARE(printed.size(), QSize(200, 150));
    QImage expected(200, 150, kOpaqueFormat);
    expected.fill(Qt::white);
    // QRect's right() and bottom() are inclusive, hence the <= bounds.
    for (int y = slot.top(); y <= slot.bottom(); ++y)
        for (int x = slot.left(); x <= slot.right(); ++x)
            expected.setPixel(x, y, qRgb(255, 0, 0));
    const QString difference = compareImages(printed, expected);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestSlotFit::resampleWithoutRoomIsNoFit()
{
    // A slot wider than any picture can be: the card cannot be brought to it,
    // and saying so is all that keeps a blank slot from printing as a card.
    const QImage original = card(QSize(60, 40));
    Layer layer(original);
    // A 60x40 card is landscape, so fitting it by width would need a picture 100000000 wide and
    // about 66666666 high.
    const QRect slot(0, 0, 100000000, 40);

    QVERIFY(!applySlotFitRule(layer, slot));
    // A failed fit leaves the layer's picture exactly as it was.
    QVERIFY(compareImages(layer.bitmap(), original).isEmpty());

    LayeredImage layout;
    layout.addLayer(Layer(card(QSize(10, 10))));
    // Widening the slot layer gives placeCardInSlot the same impossible width to fit to.
    layout.layer(1).setWidth(slot.width());
    QVERIFY(!placeCardInSlot(layout, 1, Layer(original)));
    // After the refused placement the slot's layer is still the current one.
    QCOMPARE(layout.currentLayerIndex(), 1);

    Layer sheetSlot(original);
    QVERIFY(!applyTwoStepSlotFit(sheetSlot, slot));
    QVERIFY(compareImages(sheetSlot.bitmap(), original).isEmpty());
}

// The A4 sheet's fit of a picture copied into a slot layer, which keeps the
// slot's position and has no display size of its own.
void TestSlotFit::twoStepFit_data()
{
    QTest::addColumn<QSize>("cardSize");
    QTest::addColumn<QRect>("slot");
    QTest::addColumn<QSize>("imageSize");
    // drawn is the display rectangle after the fit: the whole slot when the first step scaled the
    // picture or the picture is empty, otherwise the picture's own size from the slot's top-left
    // corner.
    QTest::addColumn<QRect>("drawn");

    const QRect slot(40, 60, 500, 320);
    // The first step also enlarges: 400x300 scaled by 500/400 gives 500x375, taller than the
    // 320-high slot, and the layer is still drawn over the slot.
    QTest::newRow("landscape narrower: by width, then the slot")
        << QSize(400, 300) << slot << QSize(500, 375) << slot;
    QTest::newRow("landscape wider: by width, then the slot") << QSize(1000, 600) << slot << QSize(500, 300) << slot;
    // A width already equal to the slot's skips the first step; the second then fits the
    // overflowing height, 500x400 scaled by 320/400 to 400x320, drawn at that size from the
    // corner.
    QTest::newRow("landscape as wide, taller: by height, at the corner")
        << QSize(500, 400) << slot << QSize(400, 320) << QRect(40, 60, 400, 320);
    // Neither side overflows, so nothing is scaled and the picture is drawn at its own 500x280.
    QTest::newRow("landscape as wide, not taller: its own size")
        << QSize(500, 280) << slot << QSize(500, 280) << QRect(40, 60, 500, 280);
    QTest::newRow("landscape as wide, as high: its own size, the slot's")
        << QSize(500, 320) << slot << QSize(500, 320) << slot;
    // A square goes by height, as in applySlotFitRule, here 300 enlarged to 320.
    QTest::newRow("square: by height, then the slot") << QSize(300, 300) << slot << QSize(320, 320) << slot;
    QTest::newRow("portrait: by height, then the slot") << QSize(200, 400) << slot << QSize(160, 320) << slot;
    QTest::newRow("portrait as high, not wider: its own size")
        << QSize(200, 320) << slot << QSize(200, 320) << QRect(40, 60, 200, 320);
    // The mirror of the landscape case: the height already matches 320, and the width of 200
    // overflows the 100-wide slot, so 200x320 becomes 100x160.
    QTest::newRow("portrait as high, wider: by width, at the corner")
        << QSize(200, 320) << QRect(10, 20, 100, 320) << QSize(100, 160) << QRect(10, 20, 100, 160);
    QTest::newRow("tiny landscape keeps one row") << QSize(100, 1) << QRect(3, 4, 10, 10) << QSize(10, 1)
                                                  << QRect(3, 4, 10, 10);
    QTest::newRow("layer without picture takes the slot") << QSize(0, 0) << slot << QSize(0, 0) << slot;
}

void TestSlotFit::twoStepFit()
{
    QFETCH(QSize, cardSize);
    QFETCH(QRect, slot);
    QFETCH(QSize, imageSize);
    QFETCH(QRect, drawn);

    const QImage original = card(cardSize);
    // The layer starts with a 7x5 picture at the slot's corner, then takes the card through
    // replaceBitmapKeepingDisplay, as a picture copied into a slot layer would.
    Layer layer(card(QSize(7, 5)));
    layer.setPosX(slot.x());
    layer.setPosY(slot.y());
    layer.replaceBitmapKeepingDisplay(original);
    QVERIFY(applyTwoStepSlotFit(layer, slot));

    QCOMPARE(layer.bitmap().size(), imageSize);
    QCOMPARE(layer.bitmap().format(), original.format());
    QCOMPARE(layer.rect(), drawn);
    if (imageSize == cardSize) {
        const QString difference = compareImages(layer.bitmap(), original);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }
}

QTEST_GUILESS_MAIN(TestSlotFit)
#include "test_slot_fit.moc"
