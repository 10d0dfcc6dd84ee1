// The engine bound to an image view, driven with the mouse as the editor drives
// it: strokes follow the pointer, show live in the view before the layer takes
// them, end when the view loses the mouse, scroll near the edge, and show the
// engine's information box.
#include "PaintTestKit.h"
#include "ScriptedDialogs.h"

#include "platform/paint/PaintEngine.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QTest>

using namespace tess;
using namespace tess::paint;
using namespace painttest;

namespace {

// A view at 100 % showing a white picture, with an engine bound to it.
struct ViewFixture
{
    views::ImageView view;
    PaintEngine engine;

    explicit ViewFixture(QSize picture = QSize(120, 80), QSize viewport = QSize(200, 150))
    {
        view.resize(viewport);
        view.image().currentLayer().setBitmap(solid(picture.width(), picture.height(), 0xffffffff));
        view.image().notifyChanged();
        view.show();
        view.setZoom(100);
        exactSettings(engine);
        engine.Params_Paint.Radius = 3;
        engine.Init(&view, pemColor);
    }
    QWidget *viewport() { return view.viewport(); }
    QPoint screenOf(QPoint pixel) { return view.imageToScreen(pixel); }
    const QImage &bitmap() { return view.image().currentLayer().bitmap(); }
    // What the viewport shows at a picture pixel.
    QRgb shown(QPoint pixel) { return viewport()->grab().toImage().pixel(screenOf(pixel)); }

    // Presses there and hands the press to the engine, as the editor's handler does.
    void press(QPoint pixel)
    {
        QTest::mousePress(viewport(), Qt::LeftButton, {}, screenOf(pixel));
        engine.StartPainting(screenOf(pixel));
    }
    void moveTo(QPoint pixel) { QTest::mouseMove(viewport(), screenOf(pixel)); }
    bool release(QPoint pixel)
    {
        QSignalSpy finished(&engine, &BrushEngine::finishedPainting);
        QTest::mouseRelease(viewport(), Qt::LeftButton, {}, screenOf(pixel));
        engine.StopPainting();
        return finished.wait();
    }
};

// The regions a widget is asked to repaint.
class PaintRecorder : public QObject
{
public:
    explicit PaintRecorder(QWidget *widget) { widget->installEventFilter(this); }
    std::vector<QRegion> regions;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            regions.push_back(static_cast<QPaintEvent *>(event)->region());
        return false;
    }
};

constexpr int kTile = 64; ///< the worker hands a stroke's changes over in square tiles of this side

} // namespace

class TestPaintEngine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aMouseStrokePaintsUnderThePointer()
    {
        ViewFixture f;
        f.press({10, 10});
        f.moveTo({30, 10});
        f.moveTo({30, 40});
        QVERIFY(f.release({30, 40}));
        for (QPoint p : {QPoint(10, 10), QPoint(20, 10), QPoint(30, 10), QPoint(30, 25), QPoint(30, 40)})
            QVERIFY2(qGray(f.bitmap().pixel(p)) == 0, qPrintable(QString("(%1, %2)").arg(p.x()).arg(p.y())));
        for (QPoint p : {QPoint(20, 20), QPoint(10, 40), QPoint(40, 10), QPoint(30, 45)})
            QCOMPARE(qGray(f.bitmap().pixel(p)), 255);
        const PaintRect r = f.engine.EditedRect();
        QCOMPARE(QRect(r.Left, r.Top, r.Right, r.Bottom), QRect(7, 7, 34, 44));
    }

    void theStrokeShowsLiveBeforeTheLayerTakesIt()
    {
        ViewFixture f;
        QSignalSpy painted(&f.engine, &BrushEngine::painted);
        f.press({20, 20});
        f.moveTo({40, 20});
        QVERIFY(painted.wait());
        QTRY_COMPARE(qGray(f.shown({40, 20})), 0);
        QCOMPARE(qGray(f.bitmap().pixel(40, 20)), 255);
        QVERIFY(f.release({40, 20}));
        QCOMPARE(qGray(f.bitmap().pixel(40, 20)), 0);
        QCOMPARE(qGray(f.shown({40, 20})), 0);
    }

    void aRunningStrokeRepaintsOnlyAroundItsDabs_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::newRow("shrunk") << 37.0;
        QTest::newRow("at its size") << 100.0;
    }

    // Neither its start nor its dabs repaint the whole picture: the press of a
    // stroke shows its first dab within a frame also on a large page.
    void aRunningStrokeRepaintsOnlyAroundItsDabs()
    {
        QFETCH(double, zoom);
        ViewFixture f(QSize(1600, 1000), QSize(600, 400));
        f.view.setZoom(zoom);
        f.engine.Params_Paint.Radius = 5;
        const QPoint from = f.view.screenToImage(QPoint(300, 200));
        const QPoint to = from + QPoint(30, 0);
        QVERIFY(QTest::qWaitForWindowExposed(&f.view));
        QCoreApplication::processEvents();
        PaintRecorder recorder(f.viewport());
        QSignalSpy painted(&f.engine, &BrushEngine::painted);
        f.press(from);
        f.moveTo(to);
        QVERIFY(painted.wait());
        QTest::qWait(20);
        QVERIFY(!recorder.regions.empty());
        QRegion repainted;
        for (const QRegion &region : recorder.regions)
            repainted += region;
        const int reach = f.engine.Params_Paint.Radius + kTile;
        const QRect around = f.view.imageToScreen(QRectF(QRect(from, to).adjusted(-reach, -reach, reach, reach)))
                                 .toAlignedRect()
                                 .adjusted(-4, -4, 4, 4);
        QVERIFY2(around.contains(repainted.boundingRect()),
                 qPrintable(QString("repainted %1,%2 %3x%4 of a %5x%6 viewport")
                                .arg(repainted.boundingRect().x())
                                .arg(repainted.boundingRect().y())
                                .arg(repainted.boundingRect().width())
                                .arg(repainted.boundingRect().height())
                                .arg(f.viewport()->width())
                                .arg(f.viewport()->height())));
        QVERIFY(f.release(to));
    }

    // Pressed against the edge of a view with nothing left to scroll, the
    // stroke keeps the view as it is instead of repainting it at every tick.
    void restingAtAnEdgeWithNothingToScrollRepaintsNothing()
    {
        ViewFixture f(QSize(120, 80), QSize(200, 150));
        f.engine.Params_Paint.EnableAutoScroll = true;
        QVERIFY(QTest::qWaitForWindowExposed(&f.view));
        const QPoint edge(f.viewport()->width() - 4, f.viewport()->height() / 2);
        QTest::mousePress(f.viewport(), Qt::LeftButton, {}, edge);
        f.engine.StartPainting(edge);
        QTest::mouseMove(f.viewport(), edge + QPoint(1, 0));
        QTest::qWait(20);
        PaintRecorder recorder(f.viewport());
        QTest::qWait(300); // what would be fifteen scroll ticks
        for (const QRegion &region : recorder.regions)
            QVERIFY2(region.boundingRect() != f.viewport()->rect(), "the whole view was repainted");
        QSignalSpy finished(&f.engine, &BrushEngine::finishedPainting);
        QTest::mouseRelease(f.viewport(), Qt::LeftButton, {}, edge);
        f.engine.StopPainting();
        QVERIFY(finished.wait());
    }

    void theStrokeEndsWhenTheViewLosesTheMouse_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("released where the view cannot see it") << 0;
        QTest::newRow("the view is hidden") << 1;
        QTest::newRow("the window is deactivated") << 2;
    }

    void theStrokeEndsWhenTheViewLosesTheMouse()
    {
        QFETCH(int, how);
        ViewFixture f;
        QSignalSpy finished(&f.engine, &BrushEngine::finishedPainting);
        f.press({10, 10});
        if (how == 0) {
            QMouseEvent move(QEvent::MouseMove, QPointF(f.screenOf({20, 10})), QPointF(f.screenOf({20, 10})),
                             Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(f.viewport(), &move);
        } else if (how == 1) {
            f.view.hide();
        } else {
            QEvent deactivate(QEvent::WindowDeactivate);
            QApplication::sendEvent(f.view.window(), &deactivate);
        }
        QVERIFY(finished.wait());
        QVERIFY(!f.engine.IsRunning());
    }

    void theBrushOutlineShowsOnlyWhilePainting()
    {
        ViewFixture f;
        f.engine.Params_Paint.Radius = 10;
        f.engine.Params_Paint.Transparence = 255; // nothing painted: the outline is all that shows
        f.press({50, 40});
        // The outline runs through (60, 40), inverting white to black.
        QTRY_VERIFY(qGray(f.shown({60, 40})) < 128);
        QCOMPARE(qGray(f.shown({50, 40})), 255);
        QVERIFY(f.release({50, 40}));
        QTRY_COMPARE(qGray(f.shown({60, 40})), 255);
    }

    void theViewScrollsNearItsEdge()
    {
        ViewFixture f(QSize(600, 100), QSize(200, 150));
        f.engine.Params_Paint.EnableAutoScroll = true;
        const QPoint start = f.view.scrollPosition();
        const QPoint edge = f.view.screenToImage(QPoint(f.viewport()->width() - 3, 50));
        f.press(edge);
        f.moveTo(edge);
        QTRY_VERIFY(f.view.scrollPosition().x() > start.x() + 30);
        QVERIFY(f.release(edge));
        // The stroke followed the picture moving under the resting pointer.
        QCOMPARE(qGray(f.bitmap().pixel(edge.x() + 25, edge.y())), 0);
    }

    void cloneFromAnotherView()
    {
        ViewFixture f;
        views::ImageView source;
        source.image().currentLayer().setBitmap(pattern(20, 20));
        f.engine.Init(&f.view, pemClone);
        f.engine.Params_Cloning.SrcImageEn = &source;
        f.engine.Params_Cloning.SrcPoint = {4, 6};
        f.engine.Params_Cloning.TgtPoint = {50, 50};
        f.engine.Params_Paint.Radius = 0;
        f.press({51, 52});
        QVERIFY(f.release({51, 52}));
        QCOMPARE(f.bitmap().pixel(51, 52), qRgb(50, 160, 100));
    }

    void theInformationBoxOfAnEmptyBrushPicture()
    {
        ScriptedDialogs dialogs;
        ViewFixture f;
        f.engine.Params_Paint.BrushBitmap = QImage();
        f.press({10, 10});
        QVERIFY(!f.engine.IsRunning());
        QCOMPARE(dialogs.messages, QStringList({"Brush Bitmap has one dimension = 0"}));
        QCOMPARE(dialogs.informations, dialogs.messages);
    }

    void pixelFormatNotSupportedForAViewWithoutAPicture()
    {
        views::ImageView view;
        view.image().addLayer(imaging::Layer());
        PaintEngine engine;
        QVERIFY_THROWS_EXCEPTION(PixelFormatError, engine.Init(&view, pemColor));
    }
};

QTEST_MAIN(TestPaintEngine)
#include "test_paint_engine.moc"
