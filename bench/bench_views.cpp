// Painting a 300 DPI A4 page the way the page view does: fitted, zoomed in,
// scrolled by a strip, and zoomed step by step (each step rescales the page).
#include "platform/imaging/LayeredImage.h"
#include "platform/views/LayerRenderer.h"
#include "platform/views/ViewGeometry.h"

#include <QGuiApplication>
#include <QPainter>

#include <benchmark/benchmark.h>

using namespace tess;
using namespace tess::views;

namespace {

// The page is filled only while its size differs from kPage, which in practice means on the first
// call. After that, every benchmark shares the same static image, so the cost of filling it never
// falls inside a timed loop.
constexpr QSize kPage(2480, 3508);
constexpr QSize kViewport(1200, 800);

imaging::LayeredImage &page()
{
    static imaging::LayeredImage image;
    if (image.imageSize() != kPage) {
        QImage bitmap(kPage, imaging::kOpaqueFormat);
        for (int y = 0; y < kPage.height(); ++y) {
            uchar *line = bitmap.scanLine(y);
            // Each row is filled as three bytes per pixel in kOpaqueFormat. The pattern changes
            // along both x and y, so no two neighbouring rows are identical.
            for (int x = 0; x < kPage.width() * 3; ++x)
                line[x] = uchar((x * 7 + y * 13) & 0xff);
        }
        image.currentLayer().setBitmap(bitmap);
    }
    return image;
}

ViewGeometry geometryAt(double zoom)
{
    ViewGeometry g;
    g.setContentSize(kPage);
    g.setArea(kViewport, 15);
    g.setZoom(zoom);
    return g;
}

void paintOnce(LayerRenderer &renderer, QImage &target, const ViewGeometry &g, const QRect &exposed)
{
    // The exposed rectangle is filled gray first, so any part the page does not cover shows gray
    // rather than what the previous iteration left there.
    QPainter painter(&target);
    painter.fillRect(exposed, Qt::gray);
    renderer.paint(painter, page(), g, exposed);
}

void BM_PaintFitted(benchmark::State &state)
{
    QImage target(kViewport, QImage::Format_RGB32);
    LayerRenderer renderer;
    const ViewGeometry g = geometryAt(ViewGeometry::fitZoom(kPage, kViewport));
    // One paint before the loop lets the renderer do its first work at this zoom outside the
    // timing, so the loop measures only repeated paints.
    paintOnce(renderer, target, g, target.rect());
    for (auto _ : state)
        paintOnce(renderer, target, g, target.rect());
}
BENCHMARK(BM_PaintFitted)->Unit(benchmark::kMillisecond);

void BM_PaintZoomedIn(benchmark::State &state)
{
    QImage target(kViewport, QImage::Format_RGB32);
    LayerRenderer renderer;
    ViewGeometry g = geometryAt(double(state.range(0)));
    g.setScrollPosition(QPointF(333, 777));
    // There is no paint before this loop, so the first paint at each zoom is counted in the
    // timing.
    for (auto _ : state)
        paintOnce(renderer, target, g, target.rect());
}
BENCHMARK(BM_PaintZoomedIn)->Arg(100)->Arg(200)->Arg(800)->Unit(benchmark::kMillisecond);

void BM_ScrollStrip(benchmark::State &state)
{
    QImage target(kViewport, QImage::Format_RGB32);
    LayerRenderer renderer;
    ViewGeometry g = geometryAt(double(state.range(0)));
    paintOnce(renderer, target, g, target.rect());
    int y = 0;
    for (auto _ : state) {
        // y steps 40, 80, …, 960, then wraps to 0, because 1000 % 1000 is 0. Only the 40-row strip
        // at the bottom is repainted, as after a 40-pixel scroll.
        g.setScrollPosition(QPointF(0, y = (y + 40) % 1000));
        paintOnce(renderer, target, g, QRect(0, kViewport.height() - 40, kViewport.width(), 40));
    }
}
BENCHMARK(BM_ScrollStrip)->Arg(30)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond);

void BM_ZoomStep(benchmark::State &state)
{
    // Every iteration is a new zoom level, so the page is rescaled each time.
    QImage target(kViewport, QImage::Format_RGB32);
    LayerRenderer renderer;
    double zoom = double(state.range(0));
    for (auto _ : state) {
        // The zoom alternates between the argument and 1.25 times it, for example 10, 12.5, 10,
        // 12.5. Each iteration's zoom therefore differs from the one before.
        zoom = zoom == double(state.range(0)) ? zoom * 1.25 : double(state.range(0));
        paintOnce(renderer, target, geometryAt(zoom), target.rect());
    }
}
BENCHMARK(BM_ZoomStep)->Arg(10)->Arg(30)->Arg(60)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // This must be set before QGuiApplication is constructed, so that the benchmarks run without a
    // display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
