// The Lanczos-3 resampler against libvips' vips_resize with the same kernel, in
// the same run: an A4 page halved and a card face fitted to a slot, 24-bit and
// 32-bit alpha, each with the default threads and on one thread. 32-bit pixels go
// through libvips premultiplied, as through ours, and also straight, its faster
// route. Both work from pixels in memory to pixels in memory and neither pays a
// conversion: ours takes and gives a QImage in a layer format; libvips reads the
// same QImage's pixels in place and gives a buffer that a QImage adopts without a
// copy. Afterwards, how far the two results lie apart.
#include "PdftoppmReference.h"
#include "VipsReference.h"

#include "platform/imaging/BandPool.h"
#include "platform/imaging/Layer.h"
#include "platform/imaging/Resample.h"

#include <benchmark/benchmark.h>

#include <QImage>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace tess::imaging;
using benchresample::Alpha;

namespace {

struct Case
{
    const char *what;
    QSize from;
    QSize to;
};

constexpr Case kCases[] = {
    {"A4 page to half", QSize(2480, 3508), QSize(1240, 1754)}, // rendered at 300 dpi
    {"card face into slot", QSize(1008, 668), QSize(400, 265)}, // fitted by the slot rule to 400 x 250
};

struct Format
{
    QImage::Format format;
    const char *name;
};

constexpr Format kFormats[] = {{kOpaqueFormat, "24-bit"}, {kAlphaFormat, "32-bit alpha"}};

// Busy content, so that nothing in the filter can take a shortcut on flat areas.
QImage busyPicture(QSize size, QImage::Format format)
{
    QImage image(size, QImage::Format_ARGB32);
    std::uint32_t state = 12345;
    for (int y = 0; y < size.height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            state = state * 1664525u + 1013904223u;
            line[x] = qRgba((x + (state >> 28)) & 255, (y + (state >> 24)) & 255, (state >> 16) & 255, 255);
        }
    }
    return image.convertToFormat(format);
}

// Holds the band pool with a run that waits, as another picture's resampling
// would: a resampling started meanwhile runs all its bands on the calling thread,
// still cut as for the whole pool. Ours has no other way to be kept to one thread.
class PoolHeld
{
public:
    PoolHeld()
        : m_thread([this] { BandPool::instance().run(1, [this](int) { hold(); }); })
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_held; });
    }
    ~PoolHeld()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_released = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    PoolHeld(const PoolHeld &) = delete;
    PoolHeld &operator=(const PoolHeld &) = delete;

private:
    void hold()
    {
        std::unique_lock lock(m_mutex);
        m_held = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_released; });
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_held = false;
    bool m_released = false;
    std::thread m_thread; // last: it starts once the members it uses are there
};

void ours(benchmark::State &state, Case job, QImage::Format format, bool oneThread)
{
    const QImage source = busyPicture(job.from, format);
    std::optional<PoolHeld> held;
    if (oneThread)
        held.emplace();
    for (auto _ : state) {
        QImage result = resample(source, job.to.width(), job.to.height());
        benchmark::DoNotOptimize(result.constBits());
    }
}

void libvips(benchmark::State &state, Case job, QImage::Format format, int threads, benchresample::Alpha alpha)
{
    const QImage source = busyPicture(job.from, format);
    benchresample::Vips::setThreads(threads);
    QString error;
    for (auto _ : state) {
        QImage result = benchresample::vipsResize(source, job.to, error, alpha);
        if (result.isNull()) {
            state.SkipWithError(qPrintable(error));
            break;
        }
        benchmark::DoNotOptimize(result.constBits());
    }
    benchresample::Vips::setThreads(0);
}

// How far our result lies from libvips', per byte on 0..255: Lanczos-3 variants
// differ in where they clamp and round, so this shows they compute the same kind
// of thing, not the same bytes.
void printDifference(const Case &job, const Format &format)
{
    const QImage source = busyPicture(job.from, format.format);
    QString error;
    const QImage theirs = benchresample::vipsResize(source, job.to, error);
    const QImage mine = resample(source, job.to.width(), job.to.height());
    if (theirs.isNull() || mine.isNull()) {
        std::printf("difference, %s, %s: libvips failed: %s\n", job.what, format.name, qPrintable(error));
        return;
    }
    const int bytes = job.to.width() * (format.format == kAlphaFormat ? 4 : 3);
    int most = 0;
    double sum = 0;
    for (int y = 0; y < job.to.height(); ++y) {
        const uchar *a = mine.constScanLine(y);
        const uchar *b = theirs.constScanLine(y);
        for (int x = 0; x < bytes; ++x) {
            const int d = std::abs(int(a[x]) - int(b[x]));
            most = std::max(most, d);
            sum += d;
        }
    }
    std::printf("difference, %s, %s, ours against libvips: max %d, mean %.2f (of 255)\n", job.what, format.name, most,
                sum / (double(bytes) * job.to.height()));
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<char *> args = benchdoc::withInterleavedRepetitions(argc, argv, 5);
    int count = int(args.size()) - 1;
    benchmark::Initialize(&count, args.data());
    const benchresample::Vips vips(argv[0]);
    if (QString error; !vips.isValid(error)) {
        std::fprintf(stderr, "libvips did not start: %s\n", qPrintable(error));
        return 1;
    }

    std::vector<benchdoc::RatioReporter::Pair> pairs;
    for (const Case &job : kCases) {
        for (const Format &format : kFormats) {
            const std::string what = std::string(job.what) + ", " + format.name;
            const auto add = [&](const std::string &name, auto run, auto... arguments) {
                benchmark::RegisterBenchmark((what + ", " + name).c_str(), run, job, format.format, arguments...)
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime();
            };
            add("ours", ours, false);
            add("ours on one thread", ours, true);
            add("libvips", libvips, 0, Alpha::Premultiplied);
            add("libvips on one thread", libvips, 1, Alpha::Premultiplied);
            pairs.push_back({what + ", ours", what + ", libvips", what + " / libvips"});
            pairs.push_back({what + ", ours on one thread", what + ", libvips on one thread",
                             what + ", one thread / libvips, one thread"});
            if (format.format != kAlphaFormat)
                continue;
            // The faster route a user could take, at the price of the colour of transparent pixels.
            add("libvips straight", libvips, 0, Alpha::Straight);
            add("libvips straight on one thread", libvips, 1, Alpha::Straight);
            pairs.push_back({what + ", ours", what + ", libvips straight", what + " / libvips, alpha not premultiplied"});
            pairs.push_back({what + ", ours on one thread", what + ", libvips straight on one thread",
                             what + ", one thread / libvips, alpha not premultiplied, one thread"});
        }
    }
    benchdoc::RatioReporter reporter(pairs);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    for (const Case &job : kCases)
        for (const Format &format : kFormats)
            printDifference(job, format);
    return 0;
}
