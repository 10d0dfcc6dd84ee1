#include "platform/imaging/Resample.h"

#include "platform/imaging/BandPool.h"
#include "platform/imaging/Layer.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <numbers>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tess::imaging {

namespace {

// One pixel as four float lanes holding its bytes in memory order: R, G, B, 0 for
// 24-bit and B, G, R, A for 32-bit pixels, so alpha is always the last lane.
// Colours of images with alpha are premultiplied while they are filtered.
using V4 = float __attribute__((vector_size(16)));
static_assert(std::endian::native == std::endian::little, "32-bit pixels are read as B, G, R, A bytes");

// Four bytes, the first in the low bits, to four float lanes.
inline V4 unpackBytes(std::uint32_t bytes)
{
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i words = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(bytes)), zero);
    return _mm_cvtepi32_ps(_mm_unpacklo_epi16(words, zero));
#else
    return V4{float(bytes & 255), float((bytes >> 8) & 255), float((bytes >> 16) & 255), float(bytes >> 24)};
#endif
}

// Four lanes already within 0..255, rounded, back to four bytes.
inline std::uint32_t packBytes(V4 v)
{
#if defined(__SSE2__)
    __m128i ints = _mm_cvttps_epi32(v + 0.5f);
    ints = _mm_packs_epi32(ints, ints);
    return std::uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(ints, ints)));
#else
    std::uint32_t bytes = 0;
    for (int i = 0; i < 4; ++i)
        bytes |= std::uint32_t(std::min(int(v[i] + 0.5f), 255)) << (8 * i);
    return bytes;
#endif
}

inline V4 clampLanes(V4 v, V4 high)
{
#if defined(__SSE2__)
    return _mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), high);
#else
    for (int i = 0; i < 4; ++i)
        v[i] = std::min(std::max(v[i], 0.0f), high[i]);
    return v;
#endif
}

// Ringing can push a filtered value out of range; clamping after the first pass
// keeps the second pass from amplifying it and keeps colour within alpha.
inline V4 clampFiltered(V4 v, bool alpha)
{
    if (!alpha)
        return clampLanes(v, V4{255.f, 255.f, 255.f, 0.f});
    const float a = std::min(std::max(v[3], 0.0f), 255.0f);
    return clampLanes(v, V4{a, a, a, 255.f});
}

constexpr int kLobes = 3;

double lanczos3(double x)
{
    x = std::abs(x);
    if (x < 1e-9)
        return 1.0;
    if (x >= kLobes)
        return 0.0;
    const double px = std::numbers::pi * x;
    return kLobes * std::sin(px) * std::sin(px / kLobes) / (px * px);
}

// The filter taps of every output pixel along one axis: output i reads `count[i]`
// source pixels from `start[i]` with the weights at row i of `weights` (`stride`
// wide). Weights are normalised per output pixel, so taps cut off by the image
// edge give their share to the taps that remain.
struct AxisTaps
{
    std::vector<int> start;
    std::vector<int> count;
    std::vector<float> weights;
    int stride = 1;
    bool identity = false;

    const float *weightsOf(int i) const { return weights.data() + size_t(i) * size_t(stride); }
};

AxisTaps makeTaps(int sourceSize, int targetSize)
{
    AxisTaps taps;
    taps.start.resize(size_t(targetSize));
    taps.count.resize(size_t(targetSize));
    if (sourceSize == targetSize) {
        taps.identity = true;
        taps.weights.assign(size_t(targetSize), 1.0f);
        for (int i = 0; i < targetSize; ++i) {
            taps.start[size_t(i)] = i;
            taps.count[size_t(i)] = 1;
        }
        return taps;
    }

    // Shrinking stretches the kernel over 1/factor source pixels so that it also
    // smooths away what the smaller grid cannot hold.
    const double factor = double(targetSize) / sourceSize;
    const double scale = std::max(1.0 / factor, 1.0);
    const double support = kLobes * scale;
    taps.stride = std::min(sourceSize, int(std::ceil(2.0 * support)) + 2);
    taps.weights.assign(size_t(targetSize) * size_t(taps.stride), 0.0f);

    std::vector<double> raw(size_t(taps.stride));
    for (int i = 0; i < targetSize; ++i) {
        const double centre = (i + 0.5) / factor;
        int first = std::max(int(std::floor(centre - support + 0.5)), 0);
        int last = std::min(int(std::floor(centre + support + 0.5)), sourceSize) - 1;
        last = std::min(last, first + taps.stride - 1);
        double sum = 0.0;
        for (int n = first; n <= last; ++n) {
            raw[size_t(n - first)] = lanczos3((n + 0.5 - centre) / scale);
            sum += raw[size_t(n - first)];
        }
        // The lobes' zero crossings at the window's ends contribute nothing.
        while (last > first && raw[size_t(last - first)] == 0.0)
            --last;
        int skip = 0;
        while (first + skip < last && raw[size_t(skip)] == 0.0)
            ++skip;
        float *w = taps.weights.data() + size_t(i) * size_t(taps.stride);
        if (sum == 0.0 || first > last) {
            taps.start[size_t(i)] = std::clamp(int(centre), 0, sourceSize - 1);
            taps.count[size_t(i)] = 1;
            w[0] = 1.0f;
            continue;
        }
        taps.start[size_t(i)] = first + skip;
        taps.count[size_t(i)] = last - first - skip + 1;
        for (int n = 0; n < taps.count[size_t(i)]; ++n)
            w[n] = float(raw[size_t(n + skip)] / sum);
    }
    return taps;
}

// Reads one scanline into float pixels, premultiplying colour by alpha.
void loadRow(const uchar *line, int width, bool alpha, V4 *out)
{
    if (!alpha) {
        // Reading four bytes takes the next pixel's first one along; it is masked
        // off, and the last pixel, whose fourth byte may lie past the image, is read
        // byte by byte.
        int x = 0;
        for (; x + 1 < width; ++x) {
            std::uint32_t bytes;
            std::memcpy(&bytes, line + 3 * x, 4);
            out[x] = unpackBytes(bytes & 0xffffffu);
        }
        const uchar *last = line + 3 * x;
        out[x] = unpackBytes(std::uint32_t(last[0]) | std::uint32_t(last[1]) << 8 | std::uint32_t(last[2]) << 16);
        return;
    }
    const std::uint32_t *px = reinterpret_cast<const std::uint32_t *>(line);
    for (int x = 0; x < width; ++x) {
        const V4 v = unpackBytes(px[x]);
        const float f = v[3] * (1.0f / 255.0f);
        out[x] = v * V4{f, f, f, 1.0f};
    }
}

void filterRow(const V4 *in, const AxisTaps &taps, int width, bool alpha, V4 *out)
{
    for (int x = 0; x < width; ++x) {
        const V4 *p = in + taps.start[size_t(x)];
        const float *w = taps.weightsOf(x);
        const int n = taps.count[size_t(x)];
        // Two running sums halve the chain of dependent additions.
        V4 even = p[0] * w[0];
        V4 odd = V4{0.f, 0.f, 0.f, 0.f};
        int k = 1;
        for (; k + 1 < n; k += 2) {
            odd += p[k] * w[k];
            even += p[k + 1] * w[k + 1];
        }
        if (k < n)
            odd += p[k] * w[k];
        out[x] = clampFiltered(even + odd, alpha);
    }
}

// Sums the ring rows of one vertical window.
void sumRows(const V4 *const *rows, const float *w, int n, int width, V4 *out)
{
    // Four pixels at a time keep four independent chains of additions going.
    int x = 0;
    for (; x + 4 <= width; x += 4) {
        V4 s0 = rows[0][x] * w[0];
        V4 s1 = rows[0][x + 1] * w[0];
        V4 s2 = rows[0][x + 2] * w[0];
        V4 s3 = rows[0][x + 3] * w[0];
        for (int k = 1; k < n; ++k) {
            const V4 *r = rows[k] + x;
            s0 += r[0] * w[k];
            s1 += r[1] * w[k];
            s2 += r[2] * w[k];
            s3 += r[3] * w[k];
        }
        out[x] = s0;
        out[x + 1] = s1;
        out[x + 2] = s2;
        out[x + 3] = s3;
    }
    for (; x < width; ++x) {
        V4 sum = rows[0][x] * w[0];
        for (int k = 1; k < n; ++k)
            sum += rows[k][x] * w[k];
        out[x] = sum;
    }
}

// Writes one scanline, rounding to 0..255 and taking the premultiplication back out.
void storeRow(const V4 *in, int width, bool alpha, uchar *line)
{
    if (!alpha) {
        // Writing four bytes spills into the next pixel, which is written after;
        // the last pixel is written byte by byte.
        for (int x = 0; x < width; ++x) {
            const std::uint32_t bytes = packBytes(clampFiltered(in[x], false));
            if (x + 1 < width) {
                std::memcpy(line + 3 * x, &bytes, 4);
            } else {
                line[3 * x] = uchar(bytes);
                line[3 * x + 1] = uchar(bytes >> 8);
                line[3 * x + 2] = uchar(bytes >> 16);
            }
        }
        return;
    }
    std::uint32_t *px = reinterpret_cast<std::uint32_t *>(line);
    for (int x = 0; x < width; ++x) {
        const V4 v = clampFiltered(in[x], true);
        if (v[3] < 0.5f) {
            px[x] = 0;
            continue;
        }
        const float s = 255.0f / v[3];
        px[x] = packBytes(clampLanes(v * V4{s, s, s, 1.0f}, V4{255.f, 255.f, 255.f, 255.f}));
    }
}

// What the bands share. The pixels are reached through plain pointers taken before
// any band starts: QImage's non-const scanLine() detaches, which is not safe to call
// from several threads on one image.
struct Job
{
    const uchar *sourceBits;
    qsizetype sourceStride;
    int sourceWidth;
    int sourceHeight;
    uchar *targetBits;
    qsizetype targetStride;
    int width;
    int height;
    AxisTaps across;
    AxisTaps down;
    bool alpha;
    // Which pass runs first decides where ringing is clamped between the passes.
    // Like the common reference resizers, the axis that keeps more of the picture
    // (the larger scale factor) goes first, so results agree with theirs.
    bool acrossFirst;

    const uchar *sourceLine(int y) const { return sourceBits + y * sourceStride; }
    uchar *targetLine(int y) const { return targetBits + y * targetStride; }
};

// Makes output rows [first, end). Each source row the band needs is prepared once
// (loaded, and filtered across when that pass goes first) into a ring of rows as
// deep as the widest vertical window: the windows only move down, so a row that
// falls out of the ring is never needed again.
void runBand(const Job &job, int first, int end)
{
    const int sourceWidth = job.sourceWidth;
    const int width = job.width;
    const bool filterAcross = !job.across.identity;
    const int ringWidth = job.acrossFirst ? width : sourceWidth;
    const int depth = job.down.stride;
    std::vector<V4> ring(size_t(depth) * size_t(ringWidth));
    std::vector<V4> loaded(job.acrossFirst && filterAcross ? size_t(sourceWidth) : 0);
    std::vector<V4> summed(static_cast<size_t>(ringWidth));
    std::vector<V4> across(!job.acrossFirst && filterAcross ? size_t(width) : 0);
    std::vector<const V4 *> rows(static_cast<size_t>(depth));
    const auto ringRow = [&](int row) { return ring.data() + size_t(row % depth) * size_t(ringWidth); };

    int next = job.down.start[size_t(first)];
    for (int y = first; y < end; ++y) {
        const int top = job.down.start[size_t(y)];
        const int n = job.down.count[size_t(y)];
        for (; next < top + n; ++next) {
            const uchar *line = job.sourceLine(next);
            if (job.acrossFirst && filterAcross) {
                loadRow(line, sourceWidth, job.alpha, loaded.data());
                filterRow(loaded.data(), job.across, width, job.alpha, ringRow(next));
            } else {
                loadRow(line, sourceWidth, job.alpha, ringRow(next));
            }
        }
        for (int k = 0; k < n; ++k)
            rows[size_t(k)] = ringRow(top + k);
        sumRows(rows.data(), job.down.weightsOf(y), n, ringWidth, summed.data());
        if (!job.acrossFirst && filterAcross) {
            for (V4 &v : summed)
                v = clampFiltered(v, job.alpha);
            filterRow(summed.data(), job.across, width, job.alpha, across.data());
            storeRow(across.data(), width, job.alpha, job.targetLine(y));
        } else {
            storeRow(summed.data(), width, job.alpha, job.targetLine(y));
        }
    }
}

// Below about this many multiply-adds a second thread costs more than it saves.
constexpr double kWorkPerThread = 1 << 19;

// False when a band could not get the memory it works in.
bool run(const Job &job)
{
    const double sourceWidth = job.sourceWidth;
    const double sourceHeight = job.sourceHeight;
    const double width = job.width;
    const int height = job.height;
    const double work = job.acrossFirst
        ? sourceHeight * width * job.across.stride + height * width * job.down.stride
        : height * sourceWidth * job.down.stride + height * width * job.across.stride;
    BandPool &pool = BandPool::instance();
    const int bands = std::max(std::min({pool.helpers() + 1, height, int(work / kWorkPerThread) + 1}), 1);
    std::atomic<bool> failed = false;
    pool.run(bands, [&](int i) {
        try {
            runBand(job, int(qint64(height) * i / bands), int(qint64(height) * (i + 1) / bands));
        } catch (const std::bad_alloc &) {
            failed = true;
        }
    });
    return !failed;
}

} // namespace

QImage resample(const QImage &source, int width, int height, ResampleFilter)
{
    if (source.isNull() || width < 1 || height < 1)
        return QImage();
    const QImage input = toLayerFormat(source);
    if (input.size() == QSize(width, height))
        return input;
    QImage target(width, height, input.format());
    if (target.isNull())
        return QImage();

    const bool acrossFirst = qint64(width) * input.height() > qint64(height) * input.width();
    const Job job{input.constBits(), input.bytesPerLine(), input.width(), input.height(),
                  target.bits(), target.bytesPerLine(), width, height,
                  makeTaps(input.width(), width), makeTaps(input.height(), height),
                  input.format() == kAlphaFormat, acrossFirst};
    if (!run(job))
        return QImage();
    return target;
}

} // namespace tess::imaging
