// The brush engine: dab throughput on one core against libmypaint 1.6 in the
// same run (a normal-blend colour dab with feather 60, and a clone dab, at radius
// 15, 100 and 400), the time from a pointer sample to its dab shown in the view
// on a 300 DPI A4 page, and the memory of the paint session.
#include "MyPaintReference.h"
#include "PdftoppmReference.h"

#include "platform/paint/DabPainter.h"
#include "platform/paint/PaintEngine.h"
#include "platform/paint/PaintSurface.h"
#include "platform/paint/Warp.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

using namespace tess;
using namespace tess::paint;

namespace {

constexpr QSize kPage(2480, 3508);
constexpr QSize kCard(1000, 650);
constexpr int kFeather = 60;
constexpr int kRadii[] = {15, 100, 400};
constexpr QPoint kCloneOffset(-37, -53);

QImage whitePage(QSize size, QImage::Format format)
{
    QImage page(size, format);
    page.fill(Qt::white);
    return page;
}

// The dabs of strokes in rows across the page, a quarter of the radius apart, at
// fractional positions; both engines paint the same centres.
class DabPath
{
public:
    explicit DabPath(int radius)
        : m_radius(radius)
        , m_at(start())
    {
    }

    // The next centre; `newRow` when it starts a new row (a new stroke).
    QPointF next(bool &newRow)
    {
        newRow = false;
        m_at.rx() += 0.25 * m_radius + 0.137;
        if (m_at.x() > kPage.width() - m_radius - 1) {
            m_at.rx() = start().x();
            m_at.ry() += 2.2 * m_radius + 0.31;
            newRow = true;
        }
        if (m_at.y() > kPage.height() - m_radius - 1)
            m_at.ry() = start().y();
        return m_at;
    }

private:
    QPointF start() const { return QPointF(m_radius + 40.3, m_radius + 56.7); }

    int m_radius;
    QPointF m_at;
};

StrokeSetup dabSetup(tpemode mode, int radius)
{
    static const QImage page = whitePage(kPage, QImage::Format_ARGB32);
    StrokeSetup setup;
    setup.mode = mode;
    setup.radius = radius;
    setup.feather = kFeather;
    setup.gradation = 50;
    setup.dithering = 100;
    setup.base = page;
    setup.bounds = page.rect();
    setup.colour = qRgb(0, 0, 0);
    setup.cloneSamePicture = true;
    setup.cloneOffset = kCloneOffset;
    return setup;
}

// Our dab as a stroke paints it: in the editor's build-up mode "At each next"
// (the session's strength memory kept), each tile copied when first touched.
void ourDab(benchmark::State &state, tpemode mode, int radius)
{
    StrokeSetup setup = dabSetup(mode, radius);
    PaintSurface surface;
    Warper warper;
    std::optional<DabPainter> painter;
    auto newStroke = [&] {
        surface.endStroke();
        surface.beginStroke(setup);
        painter.emplace(setup, surface, warper);
    };
    newStroke();
    DabPath path(radius);
    for (auto _ : state) {
        bool newRow = false;
        const QPointF at = path.next(newRow);
        if (newRow)
            newStroke();
        painter->paint({at, 1.0, 0.0});
    }
    state.SetItemsProcessed(state.iterations());
}

void libmypaintDab(benchmark::State &state, int radius)
{
    benchpaint::MyPaintCanvas canvas(kPage.width(), kPage.height());
    const float hardness = benchpaint::MyPaintCanvas::hardnessForFeather(kFeather);
    DabPath path(radius);
    for (auto _ : state) {
        bool newRow = false;
        const QPointF at = path.next(newRow);
        canvas.dab(float(at.x()), float(at.y()), float(radius), hardness, 1.0f);
    }
    state.SetItemsProcessed(state.iterations());
}

std::string name(const char *kind, int radius)
{
    return std::string(kind) + " dab radius " + std::to_string(radius);
}

// From a pointer sample to the view showing its dab, with the editor's settings
// at radius 100 on a page fitted into the view; samples come at a mouse's 125 Hz.
double g_latencyMedianMs = 0.0;

struct PageInView
{
    static constexpr int kRadius = 100;
    views::ImageView view;
    PaintEngine engine;

    // The page fitted into the view, the engine set as the editor sets it.
    PageInView()
    {
        view.resize(1200, 800);
        view.image().currentLayer().setBitmap(whitePage(kPage, QImage::Format_RGB888));
        view.image().notifyChanged();
        view.show();
        view.fit();
        engine.Params_Paint.Radius = kRadius;
        engine.Params_Paint.Feather = kFeather;
        engine.Params_Paint.Step = 20; // 20 % of the radius
        engine.Params_Paint.Precision = 0;
        engine.Params_Paint.EnableAutoScroll = true;
        engine.Init(&view, pemColor);
    }
    void startAt(QPointF at)
    {
        engine.movePointer(at);
        engine.StartPainting();
        QCoreApplication::processEvents();
    }
    void stop()
    {
        engine.StopPainting();
        while (engine.IsRunning())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
};

void sampleToView(benchmark::State &state)
{
    constexpr int kRadius = PageInView::kRadius;
    constexpr auto kPaceNs = 8'500'000;
    PageInView page;
    views::ImageView &view = page.view;
    PaintEngine &engine = page.engine;

    // The dab of a sample is the first to reach 90 pixels ahead of its centre.
    QPoint probe;
    bool shown = false;
    QElapsedTimer clock;
    qint64 shownAt = 0;
    QObject::connect(&engine, &BrushEngine::painted, &view, [&](const QRect &rect) {
        if (shown || !rect.contains(probe) || qRed(engine.liveBitmap().pixel(probe)) == 255)
            return;
        view.viewport()->repaint(view.imageToScreen(QRectF(rect)).toAlignedRect());
        shownAt = clock.nsecsElapsed();
        shown = true;
    });

    std::vector<double> latencies;
    QPointF at(kRadius + 10.5, kRadius + 10.5);
    clock.start();
    page.startAt(at);
    for (auto _ : state) {
        at.rx() += 20;
        if (at.x() > kPage.width() - kRadius - 2) {
            page.stop();
            at = QPointF(kRadius + 10.5, at.y() + 2.5 * kRadius);
            page.startAt(at);
            continue;
        }
        probe = QPoint(int(at.x()) + 90, int(at.y()));
        shown = false;
        const qint64 sent = clock.nsecsElapsed();
        engine.movePointer(at);
        while (!shown)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const double seconds = (shownAt - sent) / 1e9;
        state.SetIterationTime(seconds);
        latencies.push_back(seconds * 1e3);
        QThread::usleep(ulong(std::max<qint64>(0, kPaceNs - (clock.nsecsElapsed() - sent)) / 1000));
    }
    page.stop();
    std::sort(latencies.begin(), latencies.end());
    if (!latencies.empty())
        g_latencyMedianMs = latencies[latencies.size() / 2];
    state.counters["median_ms"] = g_latencyMedianMs;
}

// The session's memory after a stroke over a card face, against one copy of the
// tiles the stroke changed.
double sessionShare(BuildUp mode)
{
    imaging::LayeredImage image;
    image.currentLayer().setBitmap(whitePage(kCard, QImage::Format_RGB888));
    BrushEngine engine;
    engine.Params_Paint.Radius = 15;
    engine.Params_Paint.Step = 3;
    engine.Params_Paint.Precision = 100;
    engine.Params_Paint.SessionMode = mode;
    engine.Init(&image, pemColor);
    engine.movePointer(QPointF(20, 20));
    engine.StartPainting();
    for (int i = 1; i <= 40; ++i)
        engine.movePointer(QPointF(20 + 24 * i, 20 + 15 * i));
    engine.StopPainting();
    while (engine.IsRunning())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const QImage &result = image.currentLayer().bitmap();
    int tiles = 0;
    for (int ty = 0; ty < result.height(); ty += 64)
        for (int tx = 0; tx < result.width(); tx += 64) {
            bool changed = false;
            for (int y = ty; y < std::min(ty + 64, result.height()) && !changed; ++y)
                for (int x = tx; x < std::min(tx + 64, result.width()) && !changed; ++x)
                    changed = result.pixel(x, y) != 0xffffffffu;
            tiles += changed;
        }
    return tiles ? double(engine.sessionMemory()) / (double(tiles) * 64 * 64 * 4) : 0.0;
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<char *> args = benchdoc::withInterleavedRepetitions(argc, argv, 9);
    argc = int(args.size()) - 1;
    argv = args.data();
    benchmark::Initialize(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    std::vector<benchdoc::RatioReporter::Pair> pairs;
    for (int radius : kRadii) {
        benchmark::RegisterBenchmark(name("colour", radius).c_str(), ourDab, pemColor, radius)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(name("clone", radius).c_str(), ourDab, pemClone, radius)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(name("libmypaint", radius).c_str(), libmypaintDab, radius)
            ->Unit(benchmark::kMicrosecond);
        for (const char *kind : {"colour", "clone"})
            pairs.push_back({name(kind, radius), name("libmypaint", radius), name(kind, radius) + " / libmypaint"});
    }
    benchmark::RegisterBenchmark("sample to visible dab, radius 100, A4 page", sampleToView)
        ->UseManualTime()
        ->Iterations(300)
        ->Unit(benchmark::kMillisecond);

    benchdoc::RatioReporter reporter(pairs);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (g_latencyMedianMs > 0)
        std::printf("sample to visible dab, radius 100, A4 page: median %.2f ms\n", g_latencyMedianMs);
    std::printf("session memory / one copy of the touched tiles, At each next: %.2f\n",
                sessionShare(sm_KeepSessionMemory_UntilNext));
    std::printf("session memory / one copy of the touched tiles, Never (till reset): %.2f\n",
                sessionShare(sm_KeepSessionMemory_UntilManualReset));
    return 0;
}
