// The plain pieces of the touch-up editor: what a stroke start hands the
// engine, the undo stores, the layer list, the paint mode of a page, the brush
// outline's geometry and the editor's files.
#include "editor/CursorShapes.h"
#include "editor/EditModes.h"
#include "editor/EditorFiles.h"
#include "editor/LayerList.h"
#include "editor/StrokeSettings.h"
#include "editor/UndoStores.h"
#include "platform/imaging/LayeredImage.h"
#include "platform/paint/BrushEngine.h"
#include "platform/views/ViewGeometry.h"

#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

using namespace tess;
using namespace tess::editor;

// Each slot drives one free function or small class of the editor directly, with no window built;
// a slot ending in _data only fills a table, and QtTest runs the slot of the same name once for
// each of its rows.
class TestEditorPieces : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void stepIsPercentOfRadiusRoundedHalfToEven_data();
    void stepIsPercentOfRadiusRoundedHalfToEven();
    void strokeStartHandsTheControlsOver();
    void listsWithNothingChosenLeaveTheEngineAlone();
    void blendFollowsThePageOfTheEngineMode_data();
    void blendFollowsThePageOfTheEngineMode();
    void brushPictureIsResampledToTheBrushSquare_data();
    void brushPictureIsResampledToTheBrushSquare();
    void customRetouchAddsToBlue_data();
    void customRetouchAddsToBlue();
    void undoStoresKeepTwentyWholePictures();
    void undoStoresFollowARemovedLayer_data();
    void undoStoresFollowARemovedLayer();
    void layerListShowsTopLayerFirst();
    void paintModeOfEachPage_data();
    void paintModeOfEachPage();
    void brushOutlineFollowsZoomAndLayerStretch_data();
    void brushOutlineFollowsZoomAndLayerStretch();
    void samplePicturesAreFoundWhateverTheirCase();
    void picturesLoadByTheirExtension();
    void diagnosticFileGoesToTheGivenFolderNeverThroughALink();
};

void TestEditorPieces::stepIsPercentOfRadiusRoundedHalfToEven_data()
{
    // Three columns: the step percentage, the brush radius, and the step expected from the two.
    QTest::addColumn<int>("percent");
    QTest::addColumn<int>("radius");
    QTest::addColumn<int>("step");
    // Halves go to the even neighbour (4.5 gives 4, 3.5 gives 4, 2.5 gives 2, 1.5 gives 2), while
    // any result under 1, such as 0.4, 0.5 or the 0 of radius 0, comes out as 1.
    QTest::newRow("start values: 20 % of 15") << 20 << 15 << 3;
    QTest::newRow("20 % of 2 is 0.4") << 20 << 2 << 1;
    QTest::newRow("radius 0") << 20 << 0 << 1;
    QTest::newRow("large steps: 400 % of 15") << 400 << 15 << 60;
    QTest::newRow("the tag: 30 % of 15 is 4.5") << 30 << 15 << 4;
    QTest::newRow("25 % of 10 is 2.5") << 25 << 10 << 2;
    QTest::newRow("25 % of 6 is 1.5") << 25 << 6 << 2;
    QTest::newRow("50 % of 7 is 3.5") << 50 << 7 << 4;
    QTest::newRow("10 % of 5 is 0.5") << 10 << 5 << 1;
    QTest::newRow("30 % of 5 is 1.5") << 30 << 5 << 2;
    QTest::newRow("largest: 400 % of 400") << 400 << 400 << 1600;
}

void TestEditorPieces::stepIsPercentOfRadiusRoundedHalfToEven()
{
    QFETCH(int, percent);
    QFETCH(int, radius);
    QFETCH(int, step);
    // The same step is checked twice: once from strokeStep itself, and once as applyBrushParams
    // writes it into Params_Paint.Step.
    QCOMPARE(strokeStep(percent, radius), step);
    StrokeControls controls;
    controls.stepPercent = percent;
    controls.radius = radius;
    paint::BrushEngine engine;
    applyBrushParams(controls, engine);
    QCOMPARE(int(engine.Params_Paint.Step), step);
}

// The start values of the window's controls, and a few changed, as the engine
// receives them.
void TestEditorPieces::strokeStartHandsTheControlsOver()
{
    paint::BrushEngine engine;
    StrokeControls controls;
    // Only these fields move off the start values of StrokeControls; every other value compared
    // below is what a fresh StrokeControls carries, such as radius 15 and feather 60.
    controls.opacity = 0;
    controls.sourcePoint = QPoint(12, 34);
    controls.targetPoint = QPoint(56, 78);
    controls.buildUpItem = 2;
    controls.warpItem = 3;
    controls.retouchItem = 4;
    // All four apply functions run, so each field of the engine's parameter groups is filled by
    // one of them before the checks.
    applyTabletParams(controls, engine);
    applyPaintParams(controls, engine);
    applyBrushParams(controls, engine);
    applyModeParams(controls, engine);

    const paint::PaintParams &p = engine.Params_Paint;
    // An opacity of 0 arrives as Transparence 255.
    QCOMPARE(int(p.Transparence), 255);
    QCOMPARE(int(p.Radius), 15);
    QCOMPARE(int(p.Feather), 60);
    QCOMPARE(int(p.Precision), 0);
    // Build-up item 2 gives this session mode, warp item 3 gives dk_Bulge and retouch item 4 gives
    // rk_Lighten, as set above.
    QCOMPARE(p.SessionMode, paint::sm_KeepSessionMemory_UntilManualReset);
    QVERIFY(p.EnableAutoScroll);
    QVERIFY(p.ShowBrushShape);
    QVERIFY(engine.Params_Cloning.ShowBrush);
    QVERIFY(!p.Selective);
    QCOMPARE(int(p.SelTolerance), 40);
    QVERIFY(p.EnableEditAlphaChannel);
    QVERIFY(!p.LargeSteps);
    QVERIFY(!p.BrushBitmap);
    // The points pass through unchanged into Params_Cloning.
    QCOMPARE(engine.Params_Cloning.SrcPoint, QPoint(12, 34));
    QCOMPARE(engine.Params_Cloning.TgtPoint, QPoint(56, 78));
    QCOMPARE(engine.Params_Warp.Kind, paint::dk_Bulge);
    QCOMPARE(int(engine.Params_Warp.Amount), 100);
    QCOMPARE(engine.Params_Retouch.Kind, paint::rk_Lighten);
    QCOMPARE(int(engine.Params_Retouch.Amount), 100);
    QVERIFY(engine.Params_Retouch.RetouchCustom);
    QCOMPARE(int(engine.Params_Tablet.PressureVar), 500);
    QVERIFY(engine.Params_Tablet.PressureSensitive);
    QVERIFY(!engine.Params_Tablet.Tablet);

    // A stroke that takes no new target leaves the last one; an active tablet
    // with its pen near samples as the tablet reports.
    controls.targetPoint.reset();
    // Only tablet and precision fields change here; the engine still holds what the first round of
    // calls wrote.
    controls.tabletActive = true;
    controls.penInProximity = true;
    controls.precision = 70;
    applyBrushParams(controls, engine);
    applyModeParams(controls, engine);
    // The target point was reset to empty, so applyModeParams kept the 56,78 written earlier.
    QCOMPARE(engine.Params_Cloning.TgtPoint, QPoint(56, 78));
    // With the tablet active and the pen near, the precision of 70 is not handed over and the
    // engine holds 0.
    QCOMPARE(int(engine.Params_Paint.Precision), 0);
    controls.penInProximity = false;
    applyBrushParams(controls, engine);
    // The pen out of reach is enough for the control's 70 to go through.
    QCOMPARE(int(engine.Params_Paint.Precision), 70);
}

void TestEditorPieces::listsWithNothingChosenLeaveTheEngineAlone()
{
    paint::BrushEngine engine;
    // The engine is primed with values that items 0 to 4 would not all give, so any overwrite by
    // an item of -1 would show.
    engine.Params_Paint.SessionMode = paint::sm_IgnoreSessionMemory;
    engine.Params_Warp.Kind = paint::dk_Pinch;
    engine.Params_Retouch.Kind = paint::rk_burn;
    StrokeControls controls;
    controls.buildUpItem = -1;
    controls.warpItem = -1;
    controls.retouchItem = -1;
    applyPaintParams(controls, engine);
    applyModeParams(controls, engine);
    // Each list at -1 leaves its engine field exactly as primed.
    QCOMPARE(engine.Params_Paint.SessionMode, paint::sm_IgnoreSessionMemory);
    QCOMPARE(engine.Params_Warp.Kind, paint::dk_Pinch);
    QCOMPARE(engine.Params_Retouch.Kind, paint::rk_burn);
}

void TestEditorPieces::blendFollowsThePageOfTheEngineMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("blend");
    // The Color page's combo says "Overlay" (3), the Clone page's "Screen" (6),
    // the Texture page's "Difference" (7).
    QTest::newRow("colour") << int(paint::pemColor) << int(paint::blmoverlay);
    QTest::newRow("clone") << int(paint::pemClone) << int(paint::blmscreen);
    QTest::newRow("texture") << int(paint::pemTexture) << int(paint::blmdifference);
    // Pages without a blend combo always blend normally, whatever the three combos hold.
    QTest::newRow("erase") << int(paint::pemEraseLayer) << int(paint::blmnormal);
    QTest::newRow("history") << int(paint::pemHistory) << int(paint::blmnormal);
    QTest::newRow("retouch") << int(paint::pemRetouch) << int(paint::blmnormal);
}

void TestEditorPieces::blendFollowsThePageOfTheEngineMode()
{
    QFETCH(int, mode);
    QFETCH(int, blend);
    StrokeControls controls;
    controls.colourBlendItem = 3;
    controls.cloneBlendItem = 6;
    controls.textureBlendItem = 7;
    paint::BrushEngine engine;
    // The mode is set on the engine first, because applyModeParams picks the combo from the
    // engine's current mode.
    engine.Params_Paint.Mode = paint::tpemode(mode);
    applyModeParams(controls, engine);
    QCOMPARE(int(engine.Params_Paint.BlendMode), blend);
    // A combo with nothing chosen blends normally.
    controls = StrokeControls();
    // blendFor is called directly here, since the engine's BlendMode was already written above.
    controls.colourBlendItem = controls.cloneBlendItem = controls.textureBlendItem = -1;
    QCOMPARE(blendFor(paint::tpemode(mode), controls), paint::blmnormal);
}

void TestEditorPieces::brushPictureIsResampledToTheBrushSquare_data()
{
    QTest::addColumn<int>("radius");
    QTest::addColumn<QSize>("brush");
    QTest::newRow("radius 15") << 15 << QSize(30, 30);
    // The brush square is twice the radius on each side: radius 15 gives 30 by 30, radius 1 gives
    // 2 by 2.
    QTest::newRow("radius 1") << 1 << QSize(2, 2);
    // Nothing to paint with: the engine refuses the stroke itself.
    QTest::newRow("radius 0") << 0 << QSize();
}

void TestEditorPieces::brushPictureIsResampledToTheBrushSquare()
{
    QFETCH(int, radius);
    QFETCH(QSize, brush);
    // A 40 by 10 picture is not square, so a size of 2r by 2r proves it was resampled, not copied.
    QImage picture(40, 10, imaging::kOpaqueFormat);
    picture.fill(Qt::black);
    StrokeControls controls;
    controls.radius = radius;
    controls.brushPicture = picture;
    paint::BrushEngine engine;
    const std::optional<QImage> handed = applyBrushParams(controls, engine);
    // Even at radius 0 a picture is handed over and BrushBitmap is set; only its size is empty.
    QVERIFY(handed && engine.Params_Paint.BrushBitmap);
    // An invalid QSize in the table stands for the 0 by 0 size the brush bitmap has at radius 0.
    QCOMPARE(engine.Params_Paint.BrushBitmap->size(), brush.isValid() ? brush : QSize(0, 0));
    // The returned image and the engine's bitmap have the same size.
    QCOMPARE(handed->size(), engine.Params_Paint.BrushBitmap->size());
}

void TestEditorPieces::customRetouchAddsToBlue_data()
{
    QTest::addColumn<int>("blue");
    QTest::addColumn<int>("amount");
    QTest::addColumn<int>("result");
    // The amount is added to blue and the sum is held at 255: 155 + 100 reaches 255 exactly, 200 +
    // 100 would be 300.
    QTest::newRow("10 + 100") << 10 << 100 << 110;
    QTest::newRow("155 + 100") << 155 << 100 << 255;
    QTest::newRow("200 + 100 is held at 255") << 200 << 100 << 255;
    QTest::newRow("nothing added") << 77 << 0 << 77;
}

void TestEditorPieces::customRetouchAddsToBlue()
{
    QFETCH(int, blue);
    QFETCH(int, amount);
    QFETCH(int, result);
    // Bgra lists blue, green, red, alpha in that order, so 20, 30 and 40 are green, red and alpha.
    const paint::Bgra out = RetouchCustomPixel(paint::Bgra{quint8(blue), 20, 30, 40}, amount);
    QCOMPARE(int(out.b), result);
    // The other three channels come back untouched.
    QCOMPARE(int(out.g), 20);
    QCOMPARE(int(out.r), 30);
    QCOMPARE(int(out.a), 40);
}

void TestEditorPieces::undoStoresKeepTwentyWholePictures()
{
    // Each picture carries its number in the red channel of its pixels, so an entry can be told
    // apart later by reading one pixel.
    auto picture = [](int shade) {
        QImage image(4, 3, imaging::kOpaqueFormat);
        image.fill(QColor(shade, 0, 0));
        return image;
    };
    UndoStores stores;
    // Twenty-one saves into each store, one past what it keeps, with layers cycling 0, 1, 2.
    for (int i = 0; i < 21; ++i) {
        stores.saveUndo(picture(i), i % 3);
        stores.saveRedo(picture(i), i % 3);
    }
    // Each store holds 20 after the 21st save, so the picture numbered 0 was dropped.
    QCOMPARE(stores.undoCount(), 20);
    QCOMPARE(stores.redoCount(), 20);
    // The oldest went: the store unwinds from the 21st back to the 2nd.
    for (int i = 20; i >= 1; --i) {
        QCOMPARE(stores.newestUndo().bitmap.pixelColor(0, 0).red(), i);
        QCOMPARE(stores.newestUndo().layer, i % 3);
        stores.removeNewestUndo();
    }
    QCOMPARE(stores.undoCount(), 0);

    // Pictures under 2 pixels either way are not kept.
    stores.saveUndo(QImage(1, 5, imaging::kOpaqueFormat), 0);
    // A 1 by 5, a 5 by 1 and a null image are each refused, so the count stays at 0.
    stores.saveUndo(QImage(5, 1, imaging::kOpaqueFormat), 0);
    stores.saveUndo(QImage(), 0);
    QCOMPARE(stores.undoCount(), 0);
    // clearRedo empties the 20 redo entries saved above.
    stores.clearRedo();
    QCOMPARE(stores.redoCount(), 0);
}

void TestEditorPieces::undoStoresFollowARemovedLayer_data()
{
    // Entries saved for layers 0, 1, 2, 3, 2, 1 (pictures numbered 0 to 5).
    QTest::addColumn<int>("removed");
    QTest::addColumn<QList<int>>("pictures"); ///< what is left, oldest first
    QTest::addColumn<QList<int>>("layers");   ///< the layer each goes back into
    // Entries for the removed layer go and entries above it shift down one: removing layer 1 drops
    // pictures 1 and 5 and turns layers 2, 3, 2 into 1, 2, 1, while layer 4 has no entries and
    // changes nothing.
    QTest::newRow("layer 0") << 0 << QList<int>{1, 2, 3, 4, 5} << QList<int>{0, 1, 2, 1, 0};
    QTest::newRow("layer 1") << 1 << QList<int>{0, 2, 3, 4} << QList<int>{0, 1, 2, 1};
    QTest::newRow("layer 2") << 2 << QList<int>{0, 1, 3, 5} << QList<int>{0, 1, 2, 1};
    QTest::newRow("the top layer") << 3 << QList<int>{0, 1, 2, 4, 5} << QList<int>{0, 1, 2, 2, 1};
    QTest::newRow("a layer without entries") << 4 << QList<int>{0, 1, 2, 3, 4, 5} << QList<int>{0, 1, 2, 3, 2, 1};
}

void TestEditorPieces::undoStoresFollowARemovedLayer()
{
    QFETCH(int, removed);
    QFETCH(QList<int>, pictures);
    QFETCH(QList<int>, layers);
    UndoStores stores;
    const int savedFor[] = {0, 1, 2, 3, 2, 1};
    // The same picture and layer go into undo and redo, so both stores must change in the same
    // way.
    for (int i = 0; i < 6; ++i) {
        QImage picture(4, 3, imaging::kOpaqueFormat);
        picture.fill(QColor(i, 0, 0));
        stores.saveUndo(picture, savedFor[i]);
        stores.saveRedo(picture, savedFor[i]);
    }
    stores.layerRemoved(removed);
    // Both stores alike, read from the newest entry back.
    QCOMPARE(stores.undoCount(), int(pictures.size()));
    QCOMPARE(stores.redoCount(), int(pictures.size()));
    // The table runs oldest first but the stores give the newest entry, so the index walks from
    // the end.
    for (qsizetype i = pictures.size() - 1; i >= 0; --i) {
        QCOMPARE(stores.newestUndo().bitmap.pixelColor(0, 0).red(), pictures[i]);
        QCOMPARE(stores.newestUndo().layer, layers[i]);
        QCOMPARE(stores.newestRedo().bitmap.pixelColor(0, 0).red(), pictures[i]);
        QCOMPARE(stores.newestRedo().layer, layers[i]);
        stores.removeNewestUndo();
        stores.removeNewestRedo();
    }
}

void TestEditorPieces::layerListShowsTopLayerFirst()
{
    // Rows list the top layer first: three layers give Layer2, Layer1, Layer0.
    QCOMPARE(layerListRows(3), QStringList({"Layer2", "Layer1", "Layer0"}));
    QCOMPARE(layerListRows(1), QStringList({"Layer0"}));
    QCOMPARE(LayerCaption(12), QStringLiteral("Layer12"));
    // List index and layer mirror each other as count - 1 - index: layer 2 of 3 is row 0, layer 0
    // of 3 is row 2.
    QCOMPARE(LayerToListIndex(2, 3), 0);
    QCOMPARE(LayerToListIndex(0, 3), 2);
    QCOMPARE(ListIndexToLayer(0, 3), 2);
    QCOMPARE(ListIndexToLayer(1, 3), 1);
}

void TestEditorPieces::paintModeOfEachPage_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("layerEditItem");
    QTest::addColumn<int>("mode"); ///< -1: none
    // Page numbers run 0 to 6; the layer-edit item only changes the result on page 5.
    QTest::newRow("Color") << 0 << 0 << int(paint::pemColor);
    QTest::newRow("Texture") << 1 << 0 << int(paint::pemTexture);
    QTest::newRow("Retouch") << 2 << 0 << int(paint::pemRetouch);
    // Item 1 on the Clone page still gives pemClone, so the item is ignored off the Erase Layer
    // page.
    QTest::newRow("Clone") << 3 << 1 << int(paint::pemClone);
    QTest::newRow("Undo") << 4 << 0 << int(paint::pemHistory);
    QTest::newRow("Erase Layer, erasing") << 5 << 0 << int(paint::pemEraseLayer);
    QTest::newRow("Erase Layer, restoring") << 5 << 1 << int(paint::pemRestoreLayer);
    // With nothing chosen on the Erase Layer page, erasing is the result.
    QTest::newRow("Erase Layer, nothing chosen") << 5 << -1 << int(paint::pemEraseLayer);
    QTest::newRow("Warp / deform") << 6 << 0 << int(paint::pemDeformations);
    // A page of -1 or 7 gives no mode, which the test writes as -1.
    QTest::newRow("no page") << -1 << 0 << -1;
    QTest::newRow("past the pages") << 7 << 0 << -1;
}

void TestEditorPieces::paintModeOfEachPage()
{
    QFETCH(int, page);
    QFETCH(int, layerEditItem);
    QFETCH(int, mode);
    const std::optional<paint::tpemode> got = paintModeOfPage(page, layerEditItem);
    // An empty optional is turned into -1 so that it compares with the table's -1.
    QCOMPARE(got ? int(*got) : -1, mode);
}

void TestEditorPieces::brushOutlineFollowsZoomAndLayerStretch_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QRect>("layer");  ///< where the layer is shown, in image pixels
    QTest::addColumn<QSize>("bitmap"); ///< the layer's own pixels
    QTest::addColumn<double>("side");  ///< the outline's width and height on screen
    // The side is twice the radius of 10 times zoom / 100 times the layer's shown width over its
    // bitmap width: 200 % gives 40, and a 100-pixel bitmap shown 200 wide at 100 % also gives 40.
    QTest::newRow("100 %") << 100.0 << QRect(0, 0, 200, 100) << QSize(200, 100) << 20.0;
    QTest::newRow("200 %") << 200.0 << QRect(0, 0, 200, 100) << QSize(200, 100) << 40.0;
    QTest::newRow("50 %") << 50.0 << QRect(0, 0, 200, 100) << QSize(200, 100) << 10.0;
    QTest::newRow("layer shown twice its size") << 100.0 << QRect(20, 10, 200, 100) << QSize(100, 50) << 40.0;
    // Here zoom 400 and a stretch of 100/200 cancel to 2, so the side is 20 × 2 = 40.
    QTest::newRow("layer shown at half its size, 400 %") << 400.0 << QRect(0, 0, 100, 50) << QSize(200, 100) << 40.0;
}

void TestEditorPieces::brushOutlineFollowsZoomAndLayerStretch()
{
    QFETCH(double, zoom);
    QFETCH(QRect, layer);
    QFETCH(QSize, bitmap);
    QFETCH(double, side);
    views::ViewGeometry geometry;
    geometry.setContentSize(QSize(400, 300));
    geometry.setArea(QSize(300, 200), 15);
    geometry.setZoom(zoom);
    // The layer's pixels are made at the bitmap size, then its place and shown size are set
    // separately, so the two can differ.
    imaging::Layer shown{QImage(bitmap, imaging::kOpaqueFormat)};
    shown.setPosX(layer.x());
    shown.setPosY(layer.y());
    shown.setWidth(layer.width());
    shown.setHeight(layer.height());

    // The pointer sits 30,25 image pixels into the layer, plus one screen pixel each way, so the
    // outline has to follow a point between bitmap pixels.
    const QPoint pointer = geometry.imageToScreen(QPoint(layer.x() + 30, layer.y() + 25)) + QPoint(1, 1);
    const QRectF outline = brushOutlineRect(geometry, shown, pointer, 10);
    QCOMPARE(outline.width(), side);
    QCOMPARE(outline.height(), side);
    // It sits around the pointer, within a bitmap pixel's width on screen.
    const double pixel = geometry.scale() * layer.width() / bitmap.width();
    QVERIFY2(qAbs(outline.center().x() - pointer.x()) <= pixel && qAbs(outline.center().y() - pointer.y()) <= pixel,
             qPrintable(QStringLiteral("centre %1,%2 for %3,%4")
                            .arg(outline.center().x()).arg(outline.center().y()).arg(pointer.x()).arg(pointer.y())));
    // The repainted ring holds the outline's edge but not its middle.
    const QRegion ring = outlineRing(outline);
    // The left edge at mid height and the bottom edge at mid width both lie inside the ring.
    QVERIFY(ring.contains(QPoint(int(outline.left()), int(outline.center().y()))));
    QVERIFY(ring.contains(QPoint(int(outline.center().x()), int(outline.bottom()) - 1)));
    // At side 10 the ring may reach the middle, so the hollow centre is only checked for larger
    // outlines.
    if (side > 10)
        QVERIFY(!ring.contains(outline.center().toPoint()));
}

void TestEditorPieces::samplePicturesAreFoundWhateverTheirCase()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The file on disk is in capitals and the name asked for is in mixed case, so only a
    // case-blind match finds it.
    QVERIFY(testenv::writeFile(dir.filePath(QStringLiteral("SAMPLECLONE.JPG")), "x"));
    // A folder is made under a matching name, to show that only files are taken.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sampletexture.jpg")));
    QCOMPARE(findFileIgnoringCase(dir.path(), QStringLiteral("sampleClone.jpg")),
             dir.filePath(QStringLiteral("SAMPLECLONE.JPG")));
    // A folder of that name is no picture.
    QCOMPARE(findFileIgnoringCase(dir.path(), QStringLiteral("sampletexture.jpg")), QString());
    // The exact name goes first.
    QVERIFY(testenv::writeFile(dir.filePath(QStringLiteral("sampleClone.jpg")), "y"));
    // Once a file of exactly that name exists, it is returned ahead of the capitalised one.
    QCOMPARE(findFileIgnoringCase(dir.path(), QStringLiteral("sampleClone.jpg")),
             dir.filePath(QStringLiteral("sampleClone.jpg")));
    QCOMPARE(findFileIgnoringCase(dir.path(), QStringLiteral("missing.jpg")), QString());
}

void TestEditorPieces::picturesLoadByTheirExtension()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A format with alpha is used so the pixel check below also covers the alpha of 40.
    QImage picture(6, 4, QImage::Format_ARGB32);
    picture.fill(QColor(10, 20, 30, 40));
    QVERIFY(picture.save(dir.filePath(QStringLiteral("layer.png"))));
    // PNG data is saved under a .jpg name, so only the extension points to the wrong decoder.
    QVERIFY(picture.save(dir.filePath(QStringLiteral("really-png.jpg")), "PNG"));

    imaging::LayeredImage image;
    QVERIFY(loadByExtension(image, dir.filePath(QStringLiteral("layer.png"))));
    // After the load the current layer holds the picture's 6 by 4 pixels, colour and alpha
    // included.
    QCOMPARE(image.currentLayer().bitmap().size(), QSize(6, 4));
    QCOMPARE(image.currentLayer().bitmap().pixelColor(2, 2), QColor(10, 20, 30, 40));
    // The extension says JPEG: the PNG inside is not read, and the layer keeps its picture.
    QVERIFY(!loadByExtension(image, dir.filePath(QStringLiteral("really-png.jpg"))));
    // A missing file also fails, and neither failure replaces the picture loaded first.
    QVERIFY(!loadByExtension(image, dir.filePath(QStringLiteral("missing.png"))));
    QCOMPARE(image.currentLayer().bitmap().size(), QSize(6, 4));
}

void TestEditorPieces::diagnosticFileGoesToTheGivenFolderNeverThroughALink()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QImage picture(30, 20, imaging::kOpaqueFormat);
    picture.fill(Qt::darkCyan);
    const QByteArray jpeg = encodeJpeg(picture);
    // The data begins with the JPEG start-of-image marker, and decodes back to the 30 by 20 size.
    QVERIFY(jpeg.startsWith("\xff\xd8"));
    QCOMPARE(QImage::fromData(jpeg, "JPEG").size(), QSize(30, 20));

    const QString written = writeDiagnosticFile(jpeg, dir.path());
    // The file is always named test.jpg inside the given folder.
    QCOMPARE(written, dir.filePath(QStringLiteral("test.jpg")));
    QCOMPARE(testenv::contentOf(written), jpeg);

    // Someone else's file under that name, reached through a link, is left alone.
    const QString other = dir.filePath(QStringLiteral("other.txt"));
    QVERIFY(testenv::writeFile(other, "keep me"));
    QVERIFY(QFile::remove(written));
    // test.jpg is replaced by a link to other.txt before writing again.
    QVERIFY(QFile::link(other, written));
    // The same path is returned, but the link is replaced by a plain file and the linked file
    // keeps its text.
    QCOMPARE(writeDiagnosticFile(jpeg, dir.path()), written);
    QCOMPARE(testenv::contentOf(other), QByteArray("keep me"));
    QVERIFY(!QFileInfo(written).isSymLink());
    QCOMPARE(testenv::contentOf(written), jpeg);

    // A folder that does not exist gives an empty path.
    QCOMPARE(writeDiagnosticFile(jpeg, dir.filePath(QStringLiteral("no/such/folder"))), QString());

    // No folder is not the current one.
    const QString current = QDir::currentPath();
    // The current folder is made the temporary one, so a write that fell back to it would land on
    // written.
    QVERIFY(QDir::setCurrent(dir.path()));
    QVERIFY(QFile::remove(written));
    // Both an empty folder and "." are refused with an empty path.
    QCOMPARE(writeDiagnosticFile(jpeg, QString()), QString());
    QCOMPARE(writeDiagnosticFile(jpeg, QStringLiteral(".")), QString());
    QDir::setCurrent(current);
    // With test.jpg removed before the two calls, its absence shows neither of them wrote into the
    // current folder.
    QVERIFY(!QFileInfo::exists(written));
}

// QTEST_MAIN supplies main(), which runs the private slots in the order they are declared.
QTEST_MAIN(TestEditorPieces)
#include "test_editor_pieces.moc"
