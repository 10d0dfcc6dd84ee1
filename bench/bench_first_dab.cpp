// From a press on the view to the view showing the stroke's first dab, with the
// touch-up editor's settings (a clone stroke from the same picture, radius 15,
// feather 60) on a 2477 x 1376 card face and on a 300 DPI A4 page, each fitted
// into a 1500 x 1000 view as the editor shows it. A dab is shown when a repaint
// of the viewport that covers it has ended with it in the stroke's picture.
// Median and worst of 100 strokes, against one display frame.
#include "platform/paint/PaintEngine.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QRandomGenerator>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace tess;
using namespace tess::paint;

namespace {

constexpr double kFrameMs = 1000.0 / 60.0;
constexpr int kStrokes = 100;
constexpr QPoint kCloneOffset(-37, -53);

// A picture whose neighbouring pixels differ, so that a clone dab shows.
QImage texturedPicture(QSize size)
{
    QImage image(size, QImage::Format_RGB888);
    for (int y = 0; y < size.height(); ++y) {
        uchar *row = image.scanLine(y);
        for (int x = 0; x < size.width(); ++x) {
            row[3 * x] = uchar(x * 3 + y);
            row[3 * x + 1] = uchar(y * 5 + x / 7);
            row[3 * x + 2] = uchar((x ^ y) * 2);
        }
    }
    return image;
}

// A view that tells when each repaint has ended and what it covered.
class TimedView : public views::ImageView
{
public:
    std::function<void(const QRect &)> painted;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        views::ImageView::paintEvent(event);
        if (painted)
            painted(event->rect());
    }
};

struct Result
{
    double medianMs = 0.0;
    double worstMs = 0.0;
};
std::vector<std::pair<std::string, Result>> g_results;

void send(QWidget *viewport, QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(at), viewport->mapToGlobal(QPointF(at)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(viewport, &event);
}

void firstDab(benchmark::State &state, const std::string &name, QSize picture)
{
    TimedView view;
    view.resize(1500, 1000);
    view.setChessboard(true);
    view.image().currentLayer().setBitmap(texturedPicture(picture));
    view.image().notifyChanged();
    view.show();
    view.fit();
    PaintEngine engine;
    // The editor's start values.
    engine.Params_Paint.Radius = 15;
    engine.Params_Paint.Feather = 60;
    engine.Params_Paint.Step = 3;
    engine.Params_Paint.Precision = 0;
    engine.Params_Paint.EnableAutoScroll = true;
    engine.Params_Cloning.SrcImageEn = &view;
    engine.Params_Cloning.SrcPoint = QPoint(0, 0) - kCloneOffset;
    engine.Params_Cloning.TgtPoint = QPoint(0, 0);
    QWidget *viewport = view.viewport();
    QCoreApplication::processEvents();

    QElapsedTimer clock;
    QPoint probeScreen;
    QPoint probe;
    QRgb before = 0;
    qint64 shownAt = -1;
    view.painted = [&](const QRect &rect) {
        if (shownAt >= 0 || !engine.IsRunning() || !rect.contains(probeScreen))
            return;
        if (engine.liveRegion().contains(probe) && engine.liveBitmap().pixel(probe) != before)
            shownAt = clock.nsecsElapsed();
    };

    QRandomGenerator random(18);
    const QRect shown = view.imageToScreen(QRectF(QPointF(0, 0), QSizeF(picture))).toAlignedRect();
    const QRect pressable = shown.adjusted(80, 80, -80, -80) & viewport->rect().adjusted(80, 80, -80, -80);
    std::vector<double> times;
    for (auto _ : state) {
        const QPoint at(pressable.left() + random.bounded(pressable.width()),
                        pressable.top() + random.bounded(pressable.height()));
        probeScreen = at;
        engine.Init(&view, pemClone);
        const QPointF bitmapAt = view.screenToImage(QPointF(at) + QPointF(0.5, 0.5));
        probe = QPoint(int(bitmapAt.x()), int(bitmapAt.y()));
        before = view.image().currentLayer().bitmap().pixel(probe);
        shownAt = -1;
        clock.start();
        send(viewport, QEvent::MouseButtonPress, at, Qt::LeftButton);
        engine.StartPainting(at);
        while (shownAt < 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const double ms = shownAt / 1e6;
        state.SetIterationTime(ms / 1e3);
        times.push_back(ms);

        // The rest of a short stroke, then the quiet between two strokes.
        for (int i = 1; i <= 8; ++i) {
            send(viewport, QEvent::MouseMove, at + QPoint(6 * i, 3 * i), Qt::LeftButton);
            QCoreApplication::processEvents();
            QThread::msleep(4);
        }
        send(viewport, QEvent::MouseButtonRelease, at + QPoint(48, 24), Qt::NoButton);
        engine.StopPainting();
        while (engine.IsRunning())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        for (int i = 0; i < 10; ++i) {
            QCoreApplication::processEvents();
            QThread::msleep(3);
        }
    }
    std::sort(times.begin(), times.end());
    Result result;
    if (!times.empty()) {
        result.medianMs = times[times.size() / 2];
        result.worstMs = times.back();
    }
    state.counters["median_ms"] = result.medianMs;
    state.counters["worst_ms"] = result.worstMs;
    g_results.emplace_back(name, result);
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const std::pair<std::string, QSize> pictures[] = {{"press to first dab, card face 2477 x 1376", QSize(2477, 1376)},
                                                      {"press to first dab, A4 page 2480 x 3508", QSize(2480, 3508)}};
    for (const auto &[name, size] : pictures)
        benchmark::RegisterBenchmark(name.c_str(), firstDab, name, size)
            ->UseManualTime()
            ->Iterations(kStrokes)
            ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const auto &[name, result] : g_results)
        std::printf("%s: median %.2f ms, worst %.2f ms; worst / one frame (%.1f ms): %.2f\n", name.c_str(),
                    result.medianMs, result.worstMs, kFrameMs, result.worstMs / kFrameMs);
    return 0;
}
