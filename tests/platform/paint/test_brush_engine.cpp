// The engine's contract with its caller: events and their order, refused
// prerequisites, pixel formats, the edited rectangle, when a paint session
// starts anew, its memory, and the deformations.
#include "ImageCompare.h"
#include "PaintTestKit.h"

#include <QTest>

#include <functional>

using namespace tess;
using namespace tess::paint;
using namespace painttest;

namespace {

// Holds a picture on the current layer of image, a second image other for rows that need another
// target or a clone source, and an engine already initialised on image in the given mode with
// exact settings.
struct Engine
{
    imaging::LayeredImage image;
    imaging::LayeredImage other;
    BrushEngine engine;

    explicit Engine(QImage picture = solid(16, 16, 0xffffffff), tpemode mode = pemColor)
    {
        exactSettings(engine);
        // The picture must be on the layer before Init, since Init throws PixelFormatError for a
        // layer without one.
        image.currentLayer().setBitmap(std::move(picture));
        engine.Init(&image, mode);
    }
    // Read after a stroke; the engine writes its result back into this layer.
    const QImage &bitmap() const { return image.currentLayer().bitmap(); }
};

using Change = std::function<void(Engine &)>;

// A horizontal ramp: red 8 x, so a sideways shift shows in the red channel.
QImage ramp(int w, int h)
{
    // Every x from 32 up clamps to 255, so probes stay left of that to see a shift.
    QImage image(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(std::min(255, 8 * x), 0, 0));
    return image;
}

} // namespace

// Registered so that QTest rows can carry these functions.
Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(std::function<int(const BrushEngine &)>)

// The editor hands over the index of a list item as the mode or blend number.
static_assert(pemColor == 0 && pemRetouch == 1 && pemHistory == 2 && pemClone == 3 && pemTexture == 4 &&
              pemDeformations == 5 && pemEraseLayer == 6 && pemRestoreLayer == 7 && pemObjectStamp == 8);
static_assert(blmnormal == 0 && blmaverage == 1 && blmredeye == 2 && blmoverlay == 3 && blmhardlight == 4 &&
              blmmultiply == 5 && blmscreen == 6 && blmdifference == 7);
static_assert(sm_IgnoreSessionMemory == 0 && sm_KeepSessionMemory_UntilNext == 1 &&
              sm_KeepSessionMemory_UntilManualReset == 2);
static_assert(dk_WhirlCW == 0 && dk_WhirlACW == 1 && dk_Pinch == 2 && dk_Bulge == 3);
static_assert(rk_blur == 0 && rk_Sharpen == 1 && rk_dodge == 2 && rk_burn == 3 && rk_Lighten == 4 && rk_Darken == 5 &&
              rk_Saturate == 6 && rk_Desaturate == 7 && rk_Custom == 8);

class TestBrushEngine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The engine's design-time settings that the editor relies on.
    void designTimeValues()
    {
        // The values of a freshly built engine, before any Init.
        const BrushEngine e;
        const PaintParams &p = e.Params_Paint;
        QCOMPARE(p.Mode, pemColor);
        QCOMPARE(p.SessionMode, sm_KeepSessionMemory_UntilNext);
        QVERIFY(p.ShowBrushShape);
        QCOMPARE(int(p.Precision), 50);
        QCOMPARE(int(p.Step), 15);
        QVERIFY(p.EnableEditAlphaChannel);
        QCOMPARE(int(p.Transparence), 0);
        QCOMPARE(int(p.Radius), 10);
        QCOMPARE(int(p.Feather), 55);
        QCOMPARE(p.BlendMode, blmnormal);
        QVERIFY(!p.EnableAutoScroll);
        QVERIFY(!p.LargeSteps);
        QVERIFY(!p.Selective);
        QCOMPARE(int(p.SelTolerance), 20);
        QVERIFY(!p.RotateBrush);
        QVERIFY(!p.ContinuousPainting);
        QCOMPARE(int(p.Gradation), 50);
        QCOMPARE(int(p.Dithering), 100);
        QVERIFY(!p.BrushBitmap);
        QCOMPARE(e.Params_Color.Color, QColor(Qt::black));
        QVERIFY(!e.Params_Cloning.ShowBrush);
        QCOMPARE(e.Params_Warp.Kind, dk_WhirlCW);
        QCOMPARE(int(e.Params_Warp.Amount), 100);
        QCOMPARE(int(e.Params_Warp.Step), 10);
        QCOMPARE(int(e.Params_Warp.StepTime), 200);
        QCOMPARE(e.Params_Retouch.Kind, rk_Custom);
        QCOMPARE(int(e.Params_Retouch.Amount), 0);
        QCOMPARE(int(e.Params_Tablet.PressureVar), 800);
        QVERIFY(e.Params_Tablet.PressureSensitive);
        QCOMPARE(e.Params_Tablet.PressureMode, pmLinear);
        QCOMPARE(int(e.Params_Tablet.PressureUnlinearStrength), 20);
        QCOMPARE(e.UpdateMode, umEachStroke);
        QCOMPARE(e.UpdatePriority, upHigh);
    }

    void rangesHold_data()
    {
        QTest::addColumn<Change>("set");
        QTest::addColumn<std::function<int(const BrushEngine &)>>("read");
        QTest::addColumn<int>("expected");
        using Read = std::function<int(const BrushEngine &)>;
        const Read radius = [](const BrushEngine &e) { return int(e.Params_Paint.Radius); };
        const Read pressure = [](const BrushEngine &e) { return int(e.Params_Tablet.PressureVar); };
        const Read warp = [](const BrushEngine &e) { return int(e.Params_Warp.Amount); };
        // An out-of-range assignment is clamped to the nearest bound, which reading the field back
        // shows.
        QTest::newRow("radius above 400") << Change([](Engine &e) { e.engine.Params_Paint.Radius = 401; }) << radius << 400;
        QTest::newRow("radius below 0") << Change([](Engine &e) { e.engine.Params_Paint.Radius = -1; }) << radius << 0;
        QTest::newRow("pressure variance below 100")
            << Change([](Engine &e) { e.engine.Params_Tablet.PressureVar = 99; }) << pressure << 100;
        QTest::newRow("pressure variance above 1000")
            << Change([](Engine &e) { e.engine.Params_Tablet.PressureVar = 1001; }) << pressure << 1000;
        QTest::newRow("warp amount below 50") << Change([](Engine &e) { e.engine.Params_Warp.Amount = 49; }) << warp << 50;
        QTest::newRow("warp amount above 500") << Change([](Engine &e) { e.engine.Params_Warp.Amount = 501; }) << warp
                                               << 500;
    }

    void rangesHold()
    {
        QFETCH(Change, set);
        QFETCH(std::function<int(const BrushEngine &)>, read);
        QFETCH(int, expected);
        // The default 16x16 white picture; only the assignment under test differs.
        Engine e;
        set(e);
        QCOMPARE(read(e.engine), expected);
    }

    // Full opacity from pressure PressureVar / 1000 up: at 800, pressure 0.4 is
    // half strength (128: white -> 127); the unlinear curve squares that (64 -> 191).
    void penPressure_data()
    {
        QTest::addColumn<bool>("tablet");
        QTest::addColumn<int>("curve");
        QTest::addColumn<double>("pressure");
        QTest::addColumn<int>("expected");
        QTest::newRow("half way to full") << true << int(pmLinear) << 0.4 << 127;
        QTest::newRow("beyond full") << true << int(pmLinear) << 0.9 << 0;
        QTest::newRow("unlinear") << true << int(pmUnlinear) << 0.4 << 191;
        // Without a tablet the pressure is not used and the paint is at full strength, so white
        // becomes 0.
        QTest::newRow("no tablet: full") << false << int(pmLinear) << 0.4 << 0;
    }

    void penPressure()
    {
        QFETCH(bool, tablet);
        QFETCH(int, curve);
        QFETCH(double, pressure);
        QFETCH(int, expected);
        Engine e;
        e.engine.Params_Tablet.Tablet = tablet;
        e.engine.Params_Tablet.PressureMode = PressureCurve(curve);
        QSignalSpy finished(&e.engine, &BrushEngine::finishedPainting);
        // The pressure comes with each pointer move; both ends of the stroke are checked, so the
        // first sample and a later one must get the same strength.
        e.engine.movePointer(px(2, 2), pressure);
        e.engine.StartPainting();
        e.engine.movePointer(px(6, 2), pressure);
        e.engine.StopPainting();
        QVERIFY(finished.wait());
        QCOMPARE(qGray(e.bitmap().pixel(2, 2)), expected);
        QCOMPARE(qGray(e.bitmap().pixel(6, 2)), expected);
    }

    void eventsComeQueuedInOrder_data()
    {
        QTest::addColumn<bool>("completeAtOnce");
        QTest::newRow("stopped, through the event loop") << false;
        // A window closing mid-stroke: the events still come, in order, before the call returns.
        QTest::newRow("completed at once") << true;
    }

    void eventsComeQueuedInOrder()
    {
        QFETCH(bool, completeAtOnce);
        Engine e;
        QStringList log;
        const QImage before = e.bitmap();
        // Runs when startedPainting arrives; comparing in the original format checks that nothing
        // was painted yet.
        connect(&e.engine, &BrushEngine::startedPainting, this, [&] {
            // The undo point a caller saves here is the picture before the stroke.
            log << (e.bitmap().convertToFormat(before.format()) == before ? "started, picture untouched"
                                                                          : "started late");
        });
        // Runs when finishedPainting arrives, checking that the engine has stopped and the stroke
        // is already in the layer.
        connect(&e.engine, &BrushEngine::finishedPainting, this, [&] {
            log << (e.engine.IsRunning() ? "finished while running" : "finished, not running");
            log << (qGray(e.bitmap().pixel(3, 3)) == 0 ? "result in the layer" : "no result");
        });
        // A one-pixel-wide stroke from (3,3) to (9,3).
        e.engine.movePointer(px(3, 3));
        e.engine.StartPainting();
        QVERIFY(e.engine.IsRunning());
        QVERIFY2(log.isEmpty(), "events are delivered through the event loop, not from StartPainting");
        e.engine.movePointer(px(9, 3));
        if (completeAtOnce) {
            // completeStroke finishes the stroke inside the call and delivers the queued events
            // before returning, unlike StopPainting.
            e.engine.completeStroke();
            QVERIFY(!e.engine.IsRunning());
            QCOMPARE(log.size(), 3);
        } else {
            e.engine.StopPainting();
        }
        // In the stopped case the events arrive only once the event loop runs, which QTRY_COMPARE
        // lets it do.
        QTRY_COMPARE(log.size(), 3);
        QCOMPARE(log, QStringList({"started, picture untouched", "finished, not running", "result in the layer"}));
        QCOMPARE(qGray(e.bitmap().pixel(9, 3)), 0);
        // EditedRect gives left, top, and one past right and bottom: radius 0 along x 3 to 9 at y
        // 3 makes 3, 3, 10, 4.
        QCOMPARE(e.engine.EditedRect(), (PaintRect{3, 3, 10, 4}));
    }

    void theViewsOwnChangeComesWhileRunning()
    {
        Engine e;
        bool runningAtChange = false;
        // Records whether the engine still counted as running when the image announced the
        // written-back stroke.
        connect(&e.image, &imaging::LayeredImage::changed, this, [&] { runningAtChange = e.engine.IsRunning(); });
        QVERIFY(stroke(e.engine, {px(2, 2)}));
        QVERIFY2(runningAtChange, "the write-back announces itself while the engine still counts as running");
    }

    void opaqueLayerGainsItsAlphaBeforeTheStart_data()
    {
        QTest::addColumn<int>("firstMode");
        QTest::newRow("history strokes only") << int(pemHistory);
        QTest::newRow("an erasing stroke first") << int(pemEraseLayer);
    }

    // So the undo picture a caller saves at the start has the form of the
    // result, and a history picture taken from the opaque layer keeps matching
    // it: history strokes follow one another instead of being refused.
    void opaqueLayerGainsItsAlphaBeforeTheStart()
    {
        QFETCH(int, firstMode);
        // pattern() is RGB888, so the layer starts without alpha.
        Engine e(pattern(16, 16), tpemode(firstMode));
        const QImage before = e.bitmap();
        e.engine.Params_History.HistoryBitmap = solid(16, 16, qRgb(0x20, 0x40, 0x60));
        QImage atStart;
        connect(&e.engine, &BrushEngine::startedPainting, this, [&] { atStart = e.bitmap(); });
        e.engine.Params_Paint.Transparence = 255; // the first stroke leaves every pixel as it was
        QVERIFY(stroke(e.engine, {px(3, 3)}));
        QVERIFY(atStart.hasAlphaChannel());
        // The start picture differs from the original only in its format.
        QCOMPARE(atStart.convertToFormat(QImage::Format_ARGB32), before.convertToFormat(QImage::Format_ARGB32));

        e.engine.Params_Paint.Transparence = 0;
        // Re-initialising sets history mode for the second part, which for the erase row is a
        // change of mode.
        e.engine.Init(&e.image, pemHistory);
        for (const QPoint at : {QPoint(8, 8), QPoint(12, 4)}) {
            QVERIFY2(stroke(e.engine, {px(at.x(), at.y())}), "a history stroke after the first is refused");
            // At full strength the history pixel replaces the layer's pixel.
            QCOMPARE(e.bitmap().pixel(at), qRgb(0x20, 0x40, 0x60));
        }
    }

    void refusedPrerequisites_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<Change>("setup");
        QTest::addColumn<QString>("information");
        // Points the clone source at the fixture's other image.
        auto clone = [](Engine &e) { e.engine.Params_Cloning.SrcImageEn = &e.other; };
        // Rows with an empty information text check that the refusal sends no message.
        QTest::newRow("clone without a source") << int(pemClone) << Change([](Engine &) {}) << QString();
        // other is given an added layer without a picture before becoming the clone source.
        QTest::newRow("clone source of size 0") << int(pemClone) << Change([=](Engine &e) {
            e.other.addLayer(imaging::Layer());
            clone(e);
        }) << QString();
        QTest::newRow("texture missing") << int(pemTexture) << Change([](Engine &) {}) << QString();
        QTest::newRow("texture of another format") << int(pemTexture) << Change([](Engine &e) {
            e.engine.Params_Texture.TextureBitmap = solid(4, 4, 0xff102030).convertToFormat(QImage::Format_Indexed8);
        }) << QString();
        // One column short of the 16x16 picture.
        QTest::newRow("history of another size") << int(pemHistory) << Change([](Engine &e) {
            e.engine.Params_History.HistoryBitmap = solid(15, 16, 0xff000000);
        }) << QString();
        // The fixture's picture is RGB888, so an ARGB32 history picture does not match it.
        QTest::newRow("history with alpha, picture without") << int(pemHistory) << Change([](Engine &e) {
            e.engine.Params_History.HistoryBitmap = solid(16, 16, 0xff000000, QImage::Format_ARGB32);
        }) << QString();
        QTest::newRow("custom retouch without its function") << int(pemRetouch) << Change([](Engine &e) {
            e.engine.Params_Retouch.Kind = rk_Custom;
        }) << QString();
        QTest::newRow("object stamp") << int(pemObjectStamp) << Change([](Engine &) {}) << QString();
        // Only this refusal also sends information, with the text checked below.
        QTest::newRow("brush picture of size 0") << int(pemColor) << Change([](Engine &e) {
            e.engine.Params_Paint.BrushBitmap = QImage();
        }) << QString("Brush Bitmap has one dimension = 0");
    }

    void refusedPrerequisites()
    {
        QFETCH(int, mode);
        QFETCH(Change, setup);
        QFETCH(QString, information);
        Engine e(solid(16, 16, 0xffffffff), tpemode(mode));
        setup(e);
        QSignalSpy started(&e.engine, &BrushEngine::startedPainting);
        QSignalSpy finished(&e.engine, &BrushEngine::finishedPainting);
        QSignalSpy told(&e.engine, &BrushEngine::information);
        const QImage before = e.bitmap();
        e.engine.movePointer(px(4, 4));
        e.engine.StartPainting();
        QVERIFY(!e.engine.IsRunning());
        e.engine.StopPainting();
        // Gives any queued event time to arrive before the counts are taken.
        QTest::qWait(50);
        QCOMPARE(started.count(), 0);
        QCOMPARE(finished.count(), 0);
        // A refused start leaves both the pixels and the format as they were.
        QCOMPARE(e.bitmap(), before);
        QCOMPARE(e.bitmap().format(), before.format());
        QCOMPARE(told.count(), information.isEmpty() ? 0 : 1);
        if (!information.isEmpty())
            QCOMPARE(told.first().first().toString(), information);
    }

    void pixelFormatNotSupported()
    {
        imaging::LayeredImage image;
        image.addLayer(imaging::Layer()); // a layer without a picture is current
        BrushEngine engine;
        try {
            engine.Init(&image, pemColor);
            QFAIL("Init took a layer without a picture");
        } catch (const PixelFormatError &error) {
            QCOMPARE(QString(error.what()), QString("Pixel Format not supported"));
        }
        QSignalSpy started(&engine, &BrushEngine::startedPainting);
        // After the failed Init, starting does nothing and sends no event.
        engine.StartPainting();
        QVERIFY(!engine.IsRunning());
        QTest::qWait(20);
        QCOMPARE(started.count(), 0);
    }

    void editedRect_data()
    {
        QTest::addColumn<int>("radius");
        QTest::addColumn<int>("transparence");
        QTest::addColumn<QRect>("selection");
        QTest::addColumn<QList<QPointF>>("path");
        QTest::addColumn<QRect>("expected"); ///< left, top, right, bottom (one past)
        // Hard radius 2: pixel centres closer than 2.5 to the dab's centre.
        QTest::newRow("one dab") << 2 << 0 << QRect() << QList<QPointF>{px(5, 5)} << QRect(3, 3, 8, 8);
        // Radius 0 touches just the pixel under the pointer.
        QTest::newRow("one pixel") << 0 << 0 << QRect() << QList<QPointF>{px(9, 4)} << QRect(9, 4, 10, 5);
        // From x 5 to 10 with radius 2 the pixels run from 3 to 12, so right is 13.
        QTest::newRow("a line") << 2 << 0 << QRect() << QList<QPointF>{px(5, 5), px(10, 5)} << QRect(3, 3, 13, 8);
        // QRect(5, 5, 3, 3) keeps pixels 5 to 7, giving one past at 8 on both axes.
        QTest::newRow("cut by the selection") << 2 << 0 << QRect(5, 5, 3, 3) << QList<QPointF>{px(5, 5)}
                                              << QRect(5, 5, 8, 8);
        // Radius 2 around (0,15) would span x -2 to 2 and y 13 to 17; the picture keeps x 0 to 2
        // and y 13 to 15.
        QTest::newRow("cut by the picture") << 2 << 0 << QRect() << QList<QPointF>{px(0, 15)} << QRect(0, 13, 3, 16);
        // Transparence 255 paints nothing visible, yet the dab's pixels still count as edited.
        QTest::newRow("opacity 0 still touches") << 2 << 255 << QRect() << QList<QPointF>{px(5, 5)}
                                                 << QRect(3, 3, 8, 8);
        // A dab wholly outside the picture gives a rectangle of all zeros.
        QTest::newRow("beside the picture") << 2 << 0 << QRect() << QList<QPointF>{QPointF(-10, -10)}
                                            << QRect(0, 0, 0, 0);
    }

    void editedRect()
    {
        QFETCH(int, radius);
        QFETCH(int, transparence);
        QFETCH(QRect, selection);
        QFETCH(QList<QPointF>, path);
        QFETCH(QRect, expected);
        Engine e;
        e.engine.Params_Paint.Radius = radius;
        e.engine.Params_Paint.Transparence = transparence;
        if (!selection.isNull())
            e.image.setSelection(selection);
        QVERIFY(stroke(e.engine, Path(path.begin(), path.end())));
        const PaintRect r = e.engine.EditedRect();
        // The expected column's QRect holds the four edges in its x, y, width and height places,
        // so the result is packed the same way for the comparison.
        QCOMPARE(QRect(r.Left, r.Top, r.Right, r.Bottom), expected);
    }

    // With "Never (till reset)" a second stroke over the same pixel does not build
    // up, unless something that fixes the paint changed in between.
    void sessionStartsAnewByItself_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<int>("expected");
        // Strength 128 black on white: 127 once, 63 twice.
        QTest::newRow("nothing changed") << Change([](Engine &) {}) << 127;
        QTest::newRow("blend") << Change([](Engine &e) { e.engine.Params_Paint.BlendMode = blmaverage; })
                               << 95; // average(127, 0) = 64, 127 -> 64 by 128: 95
        QTest::newRow("opacity") << Change([](Engine &e) { e.engine.Params_Paint.Transparence = 155; })
                                 << 77; // 127 * 155 / 255
        QTest::newRow("alpha editing") << Change([](Engine &e) { e.engine.Params_Paint.EnableEditAlphaChannel = false; })
                                       << 63;
        QTest::newRow("mode") << Change([](Engine &e) {
            // Switching mode away and back still counts as a change, though the mode ends where it
            // began.
            e.engine.Init(&e.image, pemEraseLayer);
            e.engine.Init(&e.image, pemColor);
        }) << 63;
        QTest::newRow("target") << Change([](Engine &e) {
            // Likewise for the target: pointed at other, then back at image.
            e.engine.Init(&e.other, pemColor);
            e.engine.Init(&e.image, pemColor);
        }) << 63;
        QTest::newRow("clone point") << Change([](Engine &e) { e.engine.Params_Cloning.TgtPoint = {1, 1}; }) << 63;
        QTest::newRow("the picture changed by someone else") << Change([](Engine &e) {
            // Replacing the layer's picture with an equal copy is enough.
            e.image.currentLayer().setBitmap(e.bitmap().copy());
        }) << 63;
        QTest::newRow("a reset") << Change([](Engine &e) { e.engine.Session_Reset(); }) << 63;
    }

    void sessionStartsAnewByItself()
    {
        QFETCH(Change, change);
        QFETCH(int, expected);
        Engine e;
        // other gets a picture so that the target row's Init on it succeeds.
        e.other.currentLayer().setBitmap(solid(4, 4, 0xffffffff));
        e.engine.Params_Paint.SessionMode = sm_KeepSessionMemory_UntilManualReset;
        // Transparence 127 gives strength 128, the figure the row values are based on.
        e.engine.Params_Paint.Transparence = 127;
        // The first stroke, then the row's change, then the same stroke again over pixel (2,2).
        QVERIFY(stroke(e.engine, {px(2, 2)}));
        change(e);
        QVERIFY(stroke(e.engine, {px(2, 2)}));
        QCOMPARE(qGray(e.bitmap().pixel(2, 2)), expected);
    }

    void resetWhileRunningIsIgnored()
    {
        Engine e;
        e.engine.Params_Paint.SessionMode = sm_KeepSessionMemory_UntilManualReset;
        e.engine.Params_Paint.Transparence = 127;
        QVERIFY(stroke(e.engine, {px(2, 2)}));
        QSignalSpy finished(&e.engine, &BrushEngine::finishedPainting);
        e.engine.movePointer(px(2, 2));
        e.engine.StartPainting();
        // The reset comes while the stroke runs and is ignored, so the memory from the first
        // stroke still holds.
        e.engine.Session_Reset();
        e.engine.StopPainting();
        QVERIFY(finished.wait());
        QVERIFY(stroke(e.engine, {px(2, 2)}));
        // Three strokes over (2,2) in one session still leave the single stroke's 127.
        QCOMPARE(qGray(e.bitmap().pixel(2, 2)), 127);
    }

    // The session's memory is allocated tile by tile (64 x 64) where strokes go:
    // one byte of strength per pixel, plus the tile as first found (four bytes a
    // pixel) when the session spans strokes; a tile found wholly opaque keeps the
    // strength in place of its alpha.
    void sessionMemoryFollowsTheTouchedTiles_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QRgb>("colour");
        QTest::addColumn<int>("bytesPerPixel");
        const QRgb opaque = 0xffffffff;
        const QRgb seeThrough = 0x80ffffff;
        QTest::newRow("Always") << int(sm_IgnoreSessionMemory) << opaque << 0;
        QTest::newRow("At each next") << int(sm_KeepSessionMemory_UntilNext) << opaque << 1;
        QTest::newRow("Never (till reset), opaque") << int(sm_KeepSessionMemory_UntilManualReset) << opaque << 4;
        QTest::newRow("Never (till reset), see-through")
            << int(sm_KeepSessionMemory_UntilManualReset) << seeThrough << 5;
    }

    void sessionMemoryFollowsTheTouchedTiles()
    {
        QFETCH(int, mode);
        QFETCH(QRgb, colour);
        QFETCH(int, bytesPerPixel);
        // A page-sized picture, so the memory measured below clearly depends on the tiles the
        // stroke touches rather than on the whole picture.
        Engine e(solid(2480, 3508, colour, QImage::Format_ARGB32));
        e.engine.Params_Paint.SessionMode = BuildUp(mode);
        e.engine.Params_Paint.Radius = 10;
        // Nothing is allocated before the first stroke.
        QCOMPARE(e.engine.sessionMemory(), size_t(0));
        // Radius 10 around (64, 160) reaches two tile columns in one tile row.
        QVERIFY(stroke(e.engine, {QPointF(64, 160)}));
        // Two 64x64 tiles times the row's bytes per pixel, for example 2 * 4096 * 5 = 40960 for
        // the see-through row.
        QCOMPARE(e.engine.sessionMemory(), size_t(2 * 64 * 64 * bytesPerPixel));
    }

    // A session spanning strokes paints a stroke as a session of one stroke does,
    // and the same stroke once more adds nothing, in every mode that keeps
    // strengths, on opaque tiles and on see-through ones. The stroke crosses a
    // tile border; the second picture's right tile is see-through.
    void aSessionSpanningStrokesPaintsOnce_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<Change>("setup");
        QTest::addColumn<QImage>("picture");
        // 100 pixels wide, so x 64 to 99 lie in the second tile column.
        QImage opaque = pattern(100, 24);
        QImage mixed = opaque.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < mixed.height(); ++y)
            for (int x = 64; x < mixed.width(); ++x)
                mixed.setPixel(x, y, (mixed.pixel(x, y) & 0x00ffffffu) | (uint32_t(40 + x) << 24));
        const Change nothing = [](Engine &) {};
        const Change cloneFromSelf = [](Engine &e) {
            e.engine.Params_Cloning.SrcImageEn = &e.image;
            e.engine.Params_Cloning.SrcPoint = {40, 12};
            e.engine.Params_Cloning.TgtPoint = {60, 10};
        };
        const Change blur = [](Engine &e) { e.engine.Params_Retouch.Kind = rk_blur; };
        const Change selective = [](Engine &e) {
            e.engine.Params_Paint.Selective = true;
            e.engine.Params_Paint.SelTolerance = 100;
        };
        // Each mode that keeps strengths, with the setup it needs to have an effect, runs on both
        // pictures.
        const struct
        {
            const char *name;
            tpemode mode;
            Change setup;
        } modes[] = {{"colour", pemColor, nothing},         {"erase", pemEraseLayer, nothing},
                     {"restore", pemRestoreLayer, nothing}, {"clone from itself", pemClone, cloneFromSelf},
                     {"blur", pemRetouch, blur},            {"selective colour", pemColor, selective}};
        for (const auto &m : modes) {
            QTest::addRow("%s, opaque", m.name) << int(m.mode) << m.setup << opaque;
            QTest::addRow("%s, partly see-through", m.name) << int(m.mode) << m.setup << mixed;
        }
    }

    void aSessionSpanningStrokesPaintsOnce()
    {
        QFETCH(int, mode);
        QFETCH(Change, setup);
        QFETCH(QImage, picture);
        // From x 56 to 72 with radius 6 the stroke spans both sides of the tile border at x 64.
        const Path path{px(56, 10), px(60, 11), px(66, 12), px(72, 12)};
        const auto prepare = [&](Engine &e, BuildUp buildUp) {
            e.engine.Params_Paint.SessionMode = buildUp;
            e.engine.Params_Paint.Radius = 6;
            e.engine.Params_Paint.Feather = 60;
            e.engine.Params_Paint.Transparence = 100;
            e.engine.Params_Color.Color = QColor(200, 30, 60);
            setup(e);
        };
        Engine once(picture, tpemode(mode));
        // The reference: the same stroke in a session that lasts one stroke.
        prepare(once, sm_KeepSessionMemory_UntilNext);
        QVERIFY(stroke(once.engine, path));
        // The stroke must change the picture; restore mode is exempt from this check.
        QVERIFY(once.bitmap() != picture.convertToFormat(once.bitmap().format()) || mode == pemRestoreLayer);

        Engine spanning(picture, tpemode(mode));
        prepare(spanning, sm_KeepSessionMemory_UntilManualReset);
        QVERIFY(stroke(spanning.engine, path));
        QCOMPARE(spanning.bitmap(), once.bitmap());
        // Repeating the stroke inside the kept session must not build up.
        QVERIFY(stroke(spanning.engine, path));
        QCOMPARE(spanning.bitmap(), once.bitmap());
    }

    void destroyedWhileRunningKeepsThePaint()
    {
        imaging::LayeredImage image;
        image.currentLayer().setBitmap(solid(8, 8, 0xffffffff));
        {
            // The engine is destroyed while its stroke runs, with no event loop turn; image is
            // declared outside and outlives it.
            BrushEngine engine;
            exactSettings(engine);
            engine.Init(&image, pemColor);
            engine.movePointer(px(1, 1));
            engine.StartPainting();
            engine.movePointer(px(3, 1));
        }
        // The part of the stroke made before destruction is in the layer.
        QCOMPARE(qGray(image.currentLayer().bitmap().pixel(3, 1)), 0);
    }

    void theLastPositionIsPaintedEvenWhenHeldBack()
    {
        Engine e;
        e.engine.Params_Paint.Precision = 0; // one sample per 8 ms at most
        // The jump to (12,1) is the last move, right before the stop.
        QVERIFY(stroke(e.engine, {px(1, 1), px(2, 1), px(3, 1), px(12, 1)}));
        QCOMPARE(qGray(e.bitmap().pixel(12, 1)), 0);
    }

    void stopBeforeTheStartedEventStillSendsBoth()
    {
        Engine e;
        QStringList log;
        connect(&e.engine, &BrushEngine::startedPainting, this, [&] { log << "started"; });
        connect(&e.engine, &BrushEngine::finishedPainting, this, [&] { log << "finished"; });
        // No pointer move and no event loop turn come between start and stop.
        e.engine.StartPainting();
        e.engine.StopPainting();
        QTRY_COMPARE(log, QStringList({"started", "finished"}));
    }

    // Pinch draws the picture in: right of the centre a pixel shows what lay
    // further right (more red on the ramp); bulge the other way. The whirls turn
    // opposite ways: above the centre one shows more red, the other less.
    void deformations_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QPoint>("probe");
        QTest::addColumn<int>("sign");
        QTest::newRow("pinch") << int(dk_Pinch) << QPoint(24, 20) << 1;
        QTest::newRow("bulge") << int(dk_Bulge) << QPoint(24, 20) << -1;
        QTest::newRow("whirl clockwise") << int(dk_WhirlCW) << QPoint(20, 15) << -1;
        QTest::newRow("whirl anticlockwise") << int(dk_WhirlACW) << QPoint(20, 15) << 1;
    }

    void deformations()
    {
        QFETCH(int, kind);
        QFETCH(QPoint, probe);
        QFETCH(int, sign);
        // The centre (20,20) sits on the ramp where red is 160; the probes read 192 at (24,20) and
        // 160 at (20,15) before the stroke.
        Engine e(ramp(40, 40), pemDeformations);
        e.engine.Params_Paint.Radius = 10;
        e.engine.Params_Paint.Feather = 100;
        e.engine.Params_Warp.Kind = DeformKind(kind);
        // The strongest warp, at the top of its 50 to 500 range.
        e.engine.Params_Warp.Amount = 500;
        const int before = qRed(e.bitmap().pixel(probe));
        QVERIFY(stroke(e.engine, {QPointF(20, 20)}));
        const int after = qRed(e.bitmap().pixel(probe));
        // sign says which way red must move; a rise means the pixel now shows what lay further
        // right.
        QVERIFY2((after - before) * sign > 0, qPrintable(QString("%1 -> %2").arg(before).arg(after)));
    }

    void deformationRepeatsWhileThePointerRests()
    {
        // Returns how far red at (24,20) rose above the unwarped ramp after the pointer rested
        // restMs at the centre.
        auto shiftAfter = [](int restMs) {
            Engine e(ramp(40, 40), pemDeformations);
            e.engine.Params_Paint.Radius = 10;
            e.engine.Params_Paint.Feather = 100;
            e.engine.Params_Warp.Kind = dk_Pinch;
            // A warp step every 20 ms, so a 200 ms rest allows several steps.
            e.engine.Params_Warp.StepTime = 20;
            QSignalSpy finished(&e.engine, &BrushEngine::finishedPainting);
            e.engine.movePointer(QPointF(20, 20));
            e.engine.StartPainting();
            QTest::qWait(restMs);
            e.engine.StopPainting();
            finished.wait();
            return qRed(e.bitmap().pixel(24, 20)) - qRed(ramp(40, 40).pixel(24, 20));
        };
        // Resting longer must pinch further.
        QVERIFY(shiftAfter(200) > shiftAfter(0));
    }
};

QTEST_MAIN(TestBrushEngine)
#include "test_brush_engine.moc"
