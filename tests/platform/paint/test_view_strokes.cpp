// Many strokes of random length, with random pauses between the pointer's
// moves, on a card face shown at several zooms: after every stroke and an idle
// event loop, what the viewport shows must be what a view made afresh shows of
// the same layer, pixel for pixel. A view that kept any part of a stale
// picture (a scaled copy, the stroke's tiles, an update lost between the two)
// fails here; so does one that, while a stroke runs, draws what the stroke has
// not reached otherwise than it draws it idle.
//
// The strokes are drawn from a seeded generator, the same in every run; the
// environment can ask for another seed (TESS_VIEW_STROKES_SEED) and more strokes
// per zoom (TESS_VIEW_STROKES).
#include "ImageCompare.h"
#include "PaintTestKit.h"

#include "platform/paint/PaintEngine.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QPainter>
#include <QRandomGenerator>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <thread>

using namespace tess;
using namespace tess::paint;

namespace {

constexpr int kDefaultStrokesPerZoom = 24; ///< 144 strokes: well under a minute with sanitizers
constexpr quint32 kDefaultSeed = 18;
constexpr QSize kFace(2477, 1376); ///< the face the stale view was seen on

int strokesPerZoom()
{
    bool ok = false;
    const int wanted = qEnvironmentVariableIntValue("TESS_VIEW_STROKES", &ok);
    return ok && wanted > 0 ? wanted : kDefaultStrokesPerZoom;
}

quint32 seed()
{
    bool ok = false;
    const int wanted = qEnvironmentVariableIntValue("TESS_VIEW_STROKES_SEED", &ok);
    return ok ? quint32(wanted) : kDefaultSeed;
}

// A face whose neighbouring pixels all differ, so that a stale pixel shows.
QImage face(QSize size)
{
    QImage image(size, QImage::Format_RGB888);
    for (int y = 0; y < size.height(); ++y) {
        uchar *row = image.scanLine(y);
        for (int x = 0; x < size.width(); ++x) {
            row[3 * x] = uchar(x * 7 + y);
            row[3 * x + 1] = uchar(y * 5 + (x >> 3));
            row[3 * x + 2] = uchar((x ^ y) * 3);
        }
    }
    return image;
}

// Runs what the event loop has queued, paints included, until nothing is left.
void idle()
{
    for (int round = 0; round < 100; ++round) {
        QCoreApplication::sendPostedEvents();
        if (!QCoreApplication::eventDispatcher()->processEvents(QEventLoop::AllEvents))
            return;
    }
}

// What the viewport shows: read back from the window's backing store (what
// went to the screen), not painted again.
QImage shownOnScreen(const views::ImageView &view)
{
    const QWidget *viewport = view.viewport();
    const QPoint at = viewport->mapTo(viewport->window(), QPoint(0, 0));
    return viewport->window()
        ->windowHandle()
        ->screen()
        ->grabWindow(viewport->window()->winId(), at.x(), at.y(), viewport->width(), viewport->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// The same layer in a view made afresh, with nothing cached, at the same zoom
// and scroll position.
QImage freshlyShown(views::ImageView &view)
{
    views::ImageView fresh;
    fresh.setImage(&view.image());
    fresh.setBackground(view.background());
    fresh.setChessboard(view.chessboard());
    fresh.resize(view.size());
    fresh.setZoom(view.zoom());
    fresh.setScrollPosition(view.scrollPosition());
    return fresh.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// `image` with the viewport pixels over `region` (bitmap pixels of a layer at
// the image's origin) and a pixel around them blanked, and those under what is
// drawn over the picture (the brush outline).
QImage outside(QImage image, const views::ImageView &view, const QRegion &region)
{
    QPainter painter(&image);
    for (const QRect &part : region)
        painter.fillRect(view.imageToScreen(QRectF(part)).toAlignedRect().adjusted(-2, -2, 2, 2), Qt::magenta);
    for (const QWidget *over : view.viewport()->findChildren<QWidget *>())
        if (over->isVisible())
            painter.fillRect(over->geometry(), Qt::magenta);
    return image;
}

// A face in a view at one zoom, as the editor shows it, with an engine bound
// to it and a second picture to clone from.
struct FaceUnderStrokes
{
    views::ImageView view;
    views::ImageView other;
    PaintEngine engine;
    QRandomGenerator random;

    FaceUnderStrokes(double zoom, quint32 seed)
        : random(seed)
    {
        view.resize(900, 600);
        view.setChessboard(true);
        view.image().currentLayer().setBitmap(face(kFace));
        view.image().notifyChanged();
        view.show();
        view.setZoom(zoom);
        other.image().currentLayer().setBitmap(face(QSize(300, 200)).mirrored(true, false));
        engine.Params_Paint.Precision = 0;
    }
    QWidget *viewport() { return view.viewport(); }

    // Every paint mode, blend and build-up mode, and brushes from one pixel to
    // broad and soft.
    void chooseStroke()
    {
        static const tpemode kModes[] = {pemColor,  pemClone,   pemClone,        pemEraseLayer,  pemRestoreLayer,
                                         pemHistory, pemRetouch, pemDeformations, pemTexture};
        const tpemode mode = kModes[random.bounded(int(std::size(kModes)))];
        PaintParams &p = engine.Params_Paint;
        p.Radius = random.bounded(3) == 0 ? random.bounded(3) : 2 + random.bounded(40);
        p.Feather = random.bounded(101);
        p.Step = std::max(1, p.Radius * (5 + random.bounded(40)) / 100);
        p.Transparence = random.bounded(4) == 0 ? random.bounded(256) : 0;
        p.SessionMode = BuildUp(random.bounded(3));
        p.BlendMode = Blend(random.bounded(8));
        p.EnableEditAlphaChannel = random.bounded(4) != 0;
        engine.Params_Color.Color = QColor::fromRgb(random.generate() | 0xff000000u);
        engine.Params_Cloning.SrcImageEn = random.bounded(2) ? &view : &other;
        engine.Params_Cloning.SrcPoint = QPoint(random.bounded(kFace.width()), random.bounded(kFace.height()));
        engine.Params_Cloning.TgtPoint = QPoint(random.bounded(kFace.width()), random.bounded(kFace.height()));
        engine.Params_History.HistoryBitmap = view.image().currentLayer().bitmap();
        engine.Params_Texture.TextureBitmap = other.image().currentLayer().bitmap();
        engine.Params_Retouch.Kind = RetouchKind(random.bounded(8));
        engine.Params_Retouch.Amount = 100;
        engine.Init(&view, mode);
    }

    // Now and then the operator scrolls between strokes.
    void maybeScroll()
    {
        const QPoint most = view.viewGeometry().scrollMaximum();
        if (random.bounded(4) == 0 && (most.x() > 0 || most.y() > 0))
            view.setScrollPosition(QPoint(random.bounded(most.x() + 1), random.bounded(most.y() + 1)));
    }

    // The window thread now and then lets the worker run ahead, or hands
    // everything over at once.
    void pause()
    {
        switch (random.bounded(4)) {
        case 0:
            break;
        case 1:
            idle();
            break;
        case 2:
            std::this_thread::sleep_for(std::chrono::milliseconds(random.bounded(8)));
            break;
        default:
            QTest::qWait(random.bounded(6));
            break;
        }
    }

    // While a stroke runs, the view shows the layer as it was wherever the
    // stroke has changed nothing: not the whole picture drawn another way.
    QString untouchedPartsDiffer()
    {
        idle();
        const QRegion changed = engine.liveRegion();
        return compareImages(outside(shownOnScreen(view), view, changed), outside(freshlyShown(view), view, changed));
    }

    // A press, up to 40 moves of random length, and the release, as the editor
    // hands them on; true once the stroke has ended. Now and then, while it
    // runs, what it has not reached is compared.
    bool stroke(QString &differs)
    {
        QSignalSpy finished(&engine, &BrushEngine::finishedPainting);
        const QRect inside = viewport()->rect().adjusted(8, 8, -8, -8);
        QPoint at(inside.left() + random.bounded(inside.width()), inside.top() + random.bounded(inside.height()));
        QTest::mousePress(viewport(), Qt::LeftButton, {}, at);
        engine.StartPainting(at);
        if (!engine.IsRunning()) {
            QTest::mouseRelease(viewport(), Qt::LeftButton, {}, at);
            return true; // refused (a prerequisite failed): nothing to see
        }
        const int moves = random.bounded(41);
        for (int m = 0; m < moves; ++m) {
            const int reach = 1 + random.bounded(40);
            at += QPoint(random.bounded(-reach, reach + 1), random.bounded(-reach, reach + 1));
            at = QPoint(std::clamp(at.x(), inside.left(), inside.right()),
                        std::clamp(at.y(), inside.top(), inside.bottom()));
            QTest::mouseMove(viewport(), at);
            pause();
            if (differs.isEmpty() && random.bounded(16) == 0)
                differs = untouchedPartsDiffer();
        }
        QTest::mouseRelease(viewport(), Qt::LeftButton, {}, at);
        engine.StopPainting();
        return finished.count() > 0 || finished.wait(20000);
    }
};

} // namespace

class TestViewStrokes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theViewShowsWhatTheLayerHoldsAfterEveryStroke_data()
    {
        QTest::addColumn<double>("zoom");
        // Shrunk (drawn from scaled copies), at its size and enlarged (drawn
        // from the pixels in sight); 71 % and more scroll.
        QTest::newRow("23 %") << 23.0;
        QTest::newRow("37 %") << 37.0;
        QTest::newRow("50 %") << 50.0;
        QTest::newRow("71 %") << 71.0;
        QTest::newRow("100 %") << 100.0;
        QTest::newRow("200 %") << 200.0;
    }

    void theViewShowsWhatTheLayerHoldsAfterEveryStroke()
    {
        QFETCH(double, zoom);
        const quint32 runSeed = seed() + quint32(zoom);
        FaceUnderStrokes f(zoom, runSeed);
        QVERIFY(QTest::qWaitForWindowExposed(&f.view));
        const int strokes = strokesPerZoom();
        for (int s = 0; s < strokes; ++s) {
            f.maybeScroll();
            f.chooseStroke();
            QString differs;
            QVERIFY2(f.stroke(differs), qPrintable(QString("stroke %1 did not end").arg(s)));
            QVERIFY2(differs.isEmpty(),
                     qPrintable(QString("during stroke %1 of seed %2: %3").arg(s).arg(runSeed).arg(differs)));
            idle();
            differs = compareImages(shownOnScreen(f.view), freshlyShown(f.view));
            QVERIFY2(differs.isEmpty(),
                     qPrintable(QString("after stroke %1 of seed %2: %3").arg(s).arg(runSeed).arg(differs)));
        }
    }
};

QTEST_MAIN(TestViewStrokes)
#include "test_view_strokes.moc"
