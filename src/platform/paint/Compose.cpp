/*
 * Composites one run of a dab's pixels for the stroke worker. paintRun picks a blend functor from
 * the Blend value and, through memoryOf(run), a Memory variant. It then goes to a loop built once
 * for runs with per-pixel paint and once for one colour. Each pixel with non-zero alpha that
 * takePixel lets through is blended and written to run.out. alphaRun changes only alpha bytes, for
 * erasing and restoring. lerpPixel moves all four channels.
 */
#include "platform/paint/Compose.h"

#include <algorithm>
#include <cstdlib>
#include <type_traits>

namespace tess::paint::compose {

namespace {

// One channel moved from `from` toward `to` by a (0..255).
inline int mix(uint32_t from, uint32_t to, uint32_t a)
{
    // From 0 to 255 at a = 128: div255(255 * 128) = 128.
    return int(div255(from * (255 - a) + to * a));
}

inline int screen(int b, int s)
{
    // b + s - b*s/255: 128 and 128 give about 192; 255 with anything stays 255.
    return b + s - int(div255(uint32_t(b * s)));
}

// Per-channel blends of W3C Compositing and Blending Level 1 on 0..255 values;
// each maps picture channels b and paint channels s to the blended channels.
struct Normal
{
    // Normal ignores the picture's channels: the paint replaces them before the alpha mix.
    static void apply(const int *, const int *s, int *o) { o[0] = s[0], o[1] = s[1], o[2] = s[2]; }
};
struct Average
{
    static void apply(const int *b, const int *s, int *o)
    {
        for (int c = 0; c < 3; ++c)
            o[c] = (b[c] + s[c] + 1) >> 1;
    }
};
struct Multiply
{
    static void apply(const int *b, const int *s, int *o)
    {
        for (int c = 0; c < 3; ++c)
            o[c] = int(div255(uint32_t(b[c] * s[c])));
    }
};
struct Screen
{
    static void apply(const int *b, const int *s, int *o)
    {
        for (int c = 0; c < 3; ++c)
            o[c] = screen(b[c], s[c]);
    }
};
struct Difference
{
    static void apply(const int *b, const int *s, int *o)
    {
        for (int c = 0; c < 3; ++c)
            o[c] = std::abs(b[c] - s[c]);
    }
};
inline int hardLight(int b, int s)
{
    // Below 128 it multiplies by 2s; from 128 up it screens with 2s - 255, so s = 255 gives 255.
    return s < 128 ? int(div255(uint32_t(2 * b * s))) : screen(b, 2 * s - 255);
}
struct HardLight
{
    static void apply(const int *b, const int *s, int *o)
    {
        for (int c = 0; c < 3; ++c)
            o[c] = hardLight(b[c], s[c]);
    }
};
struct Overlay
{
    static void apply(const int *b, const int *s, int *o)
    {
        // Overlay is hard light with picture and paint swapped.
        for (int c = 0; c < 3; ++c)
            o[c] = hardLight(s[c], b[c]);
    }
};
// W3C "color": the paint's hue and saturation with the picture's luminosity.
struct Colorize
{
    static double lum(const double *c) { return 0.3 * c[0] + 0.59 * c[1] + 0.11 * c[2]; }
    static void apply(const int *b, const int *s, int *o)
    {
        const double bc[3] = {b[0] / 255.0, b[1] / 255.0, b[2] / 255.0};
        double c[3] = {s[0] / 255.0, s[1] / 255.0, s[2] / 255.0};
        // The paint is shifted by the luminosity difference; the loop below pulls any channel out
        // of 0..1 back toward l, keeping the luminosity.
        const double d = lum(bc) - lum(c);
        for (double &v : c)
            v += d;
        const double l = lum(c);
        const double n = std::min({c[0], c[1], c[2]});
        const double x = std::max({c[0], c[1], c[2]});
        for (double &v : c) {
            // n and x were taken before the loop, so each channel is scaled by the same factors.
            if (n < 0.0)
                v = l + (v - l) * l / (l - n);
            if (x > 1.0)
                v = l + (v - l) * (1.0 - l) / (x - l);
        }
        for (int i = 0; i < 3; ++i)
            o[i] = std::clamp(int(c[i] * 255.0 + 0.5), 0, 255);
    }
};

inline void channels(QRgb p, int *c)
{
    c[0] = qRed(p);
    c[1] = qGreen(p);
    c[2] = qBlue(p);
}

// Straight lerp of two opaque pixels, two channels per multiply.
inline QRgb lerpOpaque(QRgb from, QRgb to, uint32_t a)
{
    const uint32_t na = 255 - a;
    // Red and blue each sit in their own 16-bit lane, so 255 * 255 + 128 per lane cannot carry
    // into the other. Adding the lane shifted by 8, then shifting by 8, divides each lane by 255.
    uint32_t rb = (from & 0xff00ffu) * na + (to & 0xff00ffu) * a + 0x800080u;
    rb = ((rb + ((rb >> 8) & 0xff00ffu)) >> 8) & 0xff00ffu;
    uint32_t g = ((from >> 8) & 0xffu) * na + ((to >> 8) & 0xffu) * a;
    g = div255(g);
    return 0xff000000u | rb | (g << 8);
}

template<class B>
QRgb mixPixel(QRgb base, QRgb paint, uint32_t a, bool alphaEdit)
{
    const uint32_t ab = qAlpha(base);
    const uint32_t as = qAlpha(paint);
    int b[3], s[3], blended[3];
    channels(base, b);
    channels(paint, s);
    B::apply(b, s, blended);
    // Both alphas 255: a plain mix, and the result stays opaque.
    if ((ab & as) == 255)
        return qRgb(mix(b[0], blended[0], a), mix(b[1], blended[1], a), mix(b[2], blended[2], a));
    // Over alpha 0 the blended colour becomes the paint itself; over alpha 255 this step leaves it
    // as it is.
    if (ab != 255) // W3C: over a transparent picture the paint shows as it is
        for (int c = 0; c < 3; ++c)
            blended[c] = int(div255((255 - ab) * uint32_t(s[c]) + ab * uint32_t(blended[c])));
    // The picture's alpha is kept, and the paint's alpha only weakens the colour's move.
    if (!alphaEdit) {
        const uint32_t w = div255(a * as);
        return qRgba(mix(b[0], blended[0], w), mix(b[1], blended[1], w), mix(b[2], blended[2], w), int(ab));
    }
    // For ab = as = 255 and a = 128: wb = 32385, wp = 32640, sum = 65025, alpha 255.
    const uint32_t wb = ab * (255 - a);
    const uint32_t wp = as * a;
    const uint32_t sum = wb + wp; // the new alpha times 255
    // Zero weight on both sides: the base colour is kept, now fully transparent.
    if (sum == 0)
        return base & 0x00ffffffu;
    int out[3];
    for (int c = 0; c < 3; ++c)
        out[c] = int((uint32_t(b[c]) * wb + uint32_t(blended[c]) * wp + sum / 2) / sum);
    return qRgba(out[0], out[1], out[2], int(div255(sum)));
}

template<class B, Memory M, bool OnePaint>
void paintLoop(const Run &run, bool alphaEdit)
{
    const QRgb colour = run.colour;
    for (int i = 0; i < run.n; ++i) {
        const uint32_t a = run.alpha[i];
        // Pixels outside the dab's coverage leave run.out as it was.
        if (a == 0)
            continue;
        QRgb base;
        // takePixel gives the pixel to blend from, or skips it.
        if (!takePixel<M>(run, i, a, base))
            continue;
        const QRgb paint = OnePaint ? colour : run.paint[i];
        if constexpr (std::is_same_v<B, Normal>) {
            // The common case, an opaque picture under opaque paint, needs no division.
            if ((base & paint) >= 0xff000000u) {
                run.out[i] = lerpOpaque(base, paint, a);
                continue;
            }
        }
        run.out[i] = mixPixel<B>(base, paint, a, alphaEdit);
    }
}

template<class B, Memory M>
void paintWith(bool alphaEdit, const Run &run)
{
    // A null paint array means the run paints its one colour.
    if (run.paint)
        paintLoop<B, M, false>(run, alphaEdit);
    else
        paintLoop<B, M, true>(run, alphaEdit);
}

template<class B>
void paintWith(bool alphaEdit, const Run &run)
{
    switch (memoryOf(run)) {
    case Memory::None: return paintWith<B, Memory::None>(alphaEdit, run);
    case Memory::Split: return paintWith<B, Memory::Split>(alphaEdit, run);
    case Memory::Packed: return paintWith<B, Memory::Packed>(alphaEdit, run);
    }
}

template<Memory M>
void alphaLoop(bool restore, const Run &run)
{
    for (int i = 0; i < run.n; ++i) {
        const uint32_t a = run.alpha[i];
        QRgb base;
        if (a == 0 || !takePixel<M>(run, i, a, base))
            continue;
        const uint32_t from = qAlpha(base);
        // Restoring moves alpha toward 255 and erasing toward 0, by a: from 100 with a = 255 gives
        // 255 or 0.
        const uint32_t to = restore ? from + div255((255 - from) * a) : div255(from * (255 - a));
        // Only the alpha byte of run.out changes; its colour channels stay.
        run.out[i] = (run.out[i] & 0x00ffffffu) | (to << 24);
    }
}

} // namespace

void paintRun(Blend blend, bool alphaEdit, const Run &run)
{
    switch (blend) {
    case blmnormal: return paintWith<Normal>(alphaEdit, run);
    case blmaverage: return paintWith<Average>(alphaEdit, run);
    case blmredeye: return paintWith<Colorize>(alphaEdit, run);
    case blmoverlay: return paintWith<Overlay>(alphaEdit, run);
    case blmhardlight: return paintWith<HardLight>(alphaEdit, run);
    case blmmultiply: return paintWith<Multiply>(alphaEdit, run);
    case blmscreen: return paintWith<Screen>(alphaEdit, run);
    case blmdifference: return paintWith<Difference>(alphaEdit, run);
    }
}

void alphaRun(bool restore, const Run &run)
{
    switch (memoryOf(run)) {
    case Memory::None: return alphaLoop<Memory::None>(restore, run);
    case Memory::Split: return alphaLoop<Memory::Split>(restore, run);
    case Memory::Packed: return alphaLoop<Memory::Packed>(restore, run);
    }
}

QRgb lerpPixel(QRgb from, QRgb target, uint32_t a)
{
    // Unlike the blend loops, alpha is mixed too, on the same 0..255 scale.
    return qRgba(mix(qRed(from), qRed(target), a), mix(qGreen(from), qGreen(target), a),
                 mix(qBlue(from), qBlue(target), a), mix(qAlpha(from), qAlpha(target), a));
}

} // namespace tess::paint::compose
