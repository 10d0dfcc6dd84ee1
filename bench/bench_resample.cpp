#include "platform/imaging/Layer.h"
#include "platform/imaging/Resample.h"

#include <benchmark/benchmark.h>

#include <QImage>

#include <cstdint>

using namespace tess::imaging;

namespace {

// Busy content, so that nothing in the filter can take a shortcut on flat areas.
QImage busyPicture(int w, int h, QImage::Format format)
{
    QImage image(w, h, QImage::Format_ARGB32);
    std::uint32_t state = 12345;
    for (int y = 0; y < h; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            state = state * 1664525u + 1013904223u;
            line[x] = qRgba((x + (state >> 28)) & 255, (y + (state >> 24)) & 255, (state >> 16) & 255, 255);
        }
    }
    return image.convertToFormat(format);
}

void resampleTo(benchmark::State &state, QSize from, QSize to)
{
    const QImage source = busyPicture(from.width(), from.height(), QImage::Format(state.range(0)));
    for (auto _ : state) {
        QImage result = resample(source, to.width(), to.height());
        benchmark::DoNotOptimize(result.constBits());
    }
    state.SetLabel(state.range(0) == kOpaqueFormat ? "24-bit" : "32-bit alpha");
}

// An A4 page rendered at 300 dpi, halved.
void BM_PageToHalf(benchmark::State &state)
{
    resampleTo(state, QSize(2480, 3508), QSize(1240, 1754));
}

// A card face fitted by the slot rule to a 400 x 250 slot.
void BM_FaceIntoSlot(benchmark::State &state)
{
    resampleTo(state, QSize(1008, 668), QSize(400, 265));
}

} // namespace

BENCHMARK(BM_PageToHalf)->Arg(kOpaqueFormat)->Arg(kAlphaFormat)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FaceIntoSlot)->Arg(kOpaqueFormat)->Arg(kAlphaFormat)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
