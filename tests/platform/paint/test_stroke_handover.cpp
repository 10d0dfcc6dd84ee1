// What passes between the worker and the window thread: a stroke start copies
// and converts nothing of the picture, a 24-bit picture (and a 24-bit texture,
// history picture or clone source) is read as the worker needs it and paints
// exactly as its ARGB32 copy does, and the tiles a running stroke hands over are
// exactly the picture the layer holds once the stroke has ended, with nothing
// changed outside them.
#include "ImageCompare.h"
#include "PaintTestKit.h"

#include <QTest>

#include <functional>

using namespace tess;
using namespace tess::paint;
using namespace painttest;

namespace {

// Neighbours all differ, over a size that ends in part tiles both ways.
QImage picture24(QSize size, int salt = 0)
{
    QImage image(size, QImage::Format_RGB888);
    for (int y = 0; y < size.height(); ++y) {
        uchar *row = image.scanLine(y);
        for (int x = 0; x < size.width(); ++x) {
            row[3 * x] = uchar(x * 5 + y + salt);
            row[3 * x + 1] = uchar(y * 3 + x / 2);
            row[3 * x + 2] = uchar((x ^ y) + 7 * salt);
        }
    }
    return image;
}

constexpr QSize kPicture(300, 200);

// The same picture in the layer, and the same second picture as texture,
// history picture or clone source, in either format.
struct Stroke
{
    imaging::LayeredImage image;
    imaging::LayeredImage other;
    BrushEngine engine;

    Stroke(tpemode mode, bool wide, const std::function<void(Stroke &)> &setUp)
    {
        const auto as = [wide](const QImage &picture) {
            return wide ? picture.convertToFormat(QImage::Format_ARGB32) : picture;
        };
        image.currentLayer().setBitmap(as(picture24(kPicture)));
        other.currentLayer().setBitmap(as(picture24(QSize(90, 70), 3)));
        engine.Params_Paint.Precision = 100;
        engine.Params_Paint.Radius = 21;
        engine.Params_Paint.Feather = 60;
        engine.Params_Paint.Step = 4;
        engine.Params_Color.Color = QColor(200, 30, 90);
        engine.Params_Texture.TextureBitmap = other.currentLayer().bitmap();
        engine.Params_History.HistoryBitmap = as(picture24(kPicture, 9));
        engine.Params_Cloning.SrcImageEn = &image;
        engine.Params_Retouch.Amount = 100;
        engine.Params_Warp.StepTime = 1000000; // no stamps while the pointer rests
        setUp(*this);
        engine.Init(&image, mode);
    }
    const QImage &bitmap() const { return image.currentLayer().bitmap(); }
};

// Across tile borders both ways, and along the picture's edges.
const Path kPath = {QPointF(10.5, 12.5), QPointF(150.3, 40.7), QPointF(290.5, 190.5), QPointF(40.2, 170.9),
                    QPointF(130.5, 100.5)};

using SetUp = std::function<void(Stroke &)>;

} // namespace

Q_DECLARE_METATYPE(SetUp)

class TestStrokeHandover : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The press hands the worker the picture as it is; a 24-bit layer gains its
    // alpha channel from the worker's conversion, still before the started event.
    void aStrokeStartCopiesAndConvertsNothing()
    {
        Stroke s(pemColor, false, [](Stroke &) {});
        const QImage before = s.bitmap();
        QImage atStart;
        connect(&s.engine, &BrushEngine::startedPainting, this, [&] { atStart = s.bitmap(); });
        s.engine.movePointer(kPath.front());
        s.engine.StartPainting();
        QVERIFY(s.engine.IsRunning());
        QCOMPARE(s.bitmap().cacheKey(), before.cacheKey());
        QVERIFY2(s.engine.liveBitmap().isNull(), "no picture of the layer's size is made at the start");
        s.engine.StopPainting();
        QTRY_VERIFY(!s.engine.IsRunning());
        QCOMPARE(atStart.format(), QImage::Format_ARGB32);
        QCOMPARE(atStart, before.convertToFormat(QImage::Format_ARGB32));
        QCOMPARE(s.bitmap().format(), QImage::Format_ARGB32);
    }

    void everyMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<SetUp>("setUp");
        const SetUp nothing = [](Stroke &) {};
        QTest::newRow("colour") << int(pemColor) << nothing;
        QTest::newRow("colour, session over strokes") << int(pemColor) << SetUp([](Stroke &s) {
            s.engine.Params_Paint.SessionMode = sm_KeepSessionMemory_UntilManualReset;
        });
        QTest::newRow("clone from the same picture") << int(pemClone) << SetUp([](Stroke &s) {
            s.engine.Params_Cloning.SrcPoint = {70, 10};
            s.engine.Params_Cloning.TgtPoint = {0, 45};
        });
        QTest::newRow("clone from another picture") << int(pemClone) << SetUp([](Stroke &s) {
            s.engine.Params_Cloning.SrcImageEn = &s.other;
            s.engine.Params_Cloning.SrcPoint = {0, 0};
            s.engine.Params_Cloning.TgtPoint = {40, 30};
        });
        QTest::newRow("texture") << int(pemTexture) << nothing;
        QTest::newRow("history") << int(pemHistory) << nothing;
        QTest::newRow("blur") << int(pemRetouch) << SetUp([](Stroke &s) { s.engine.Params_Retouch.Kind = rk_blur; });
        QTest::newRow("whirl") << int(pemDeformations) << nothing;
        QTest::newRow("erase") << int(pemEraseLayer) << nothing;
    }

    // A 24-bit picture is read tile by tile as the worker reaches it; the
    // stroke must come out as it does on the same picture in ARGB32, read whole.
    void everyMode()
    {
        QFETCH(int, mode);
        QFETCH(SetUp, setUp);
        Stroke narrow(tpemode(mode), false, setUp);
        Stroke wide(tpemode(mode), true, setUp);
        QVERIFY(stroke(narrow.engine, kPath));
        QVERIFY(stroke(wide.engine, kPath));
        QCOMPARE(narrow.bitmap().format(), QImage::Format_ARGB32);
        const QString differs = compareImages(narrow.bitmap(), wide.bitmap());
        QVERIFY2(differs.isEmpty(), qPrintable(differs));
        QVERIFY2(narrow.bitmap() != picture24(kPicture).convertToFormat(QImage::Format_ARGB32), "the stroke painted");
    }

    void everyModesHandover_data() { everyMode_data(); }

    // What a view was shown of a running stroke is what the layer holds after
    // it: the last tiles handed over, and nothing changed beyond them.
    void everyModesHandover()
    {
        QFETCH(int, mode);
        QFETCH(SetUp, setUp);
        Stroke s(tpemode(mode), false, setUp);
        QImage shown;
        QRegion changed;
        connect(&s.engine, &BrushEngine::painted, this, [&] {
            shown = s.engine.liveBitmap().copy();
            changed = s.engine.liveRegion();
        });
        const QImage before = s.bitmap().convertToFormat(QImage::Format_ARGB32);
        QVERIFY(stroke(s.engine, kPath));
        QVERIFY(!changed.isEmpty());
        const QImage &after = s.bitmap();
        for (int y = 0; y < after.height(); ++y)
            for (int x = 0; x < after.width(); ++x) {
                const QRgb expected = changed.contains(QPoint(x, y)) ? shown.pixel(x, y) : before.pixel(x, y);
                if (after.pixel(x, y) != expected)
                    QFAIL(qPrintable(QString("pixel (%1, %2) is %3, the view was shown %4")
                                         .arg(x)
                                         .arg(y)
                                         .arg(after.pixel(x, y), 8, 16)
                                         .arg(expected, 8, 16)));
            }
    }
};

QTEST_MAIN(TestStrokeHandover)
#include "test_stroke_handover.moc"
