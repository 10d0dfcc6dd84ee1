#pragma once

#include "platform/paint/StrokeSetup.h"

#include <QRgb>

#include <array>
#include <cstdint>

namespace tess::paint {

class PaintSurface;

// The retouch filters, each a function of a pixel (and, for blur and sharpen,
// its eight neighbours) that the stroke then mixes in by the dab's strength.
// With k = Amount / 100:
// - blur: 3 x 3 binomial kernel on premultiplied colour; sharpen: p + k (p - blur);
// - dodge: each channel v -> 255 (v / 255)^(1 / (1 + k)); burn: ^(1 + k);
// - lighten and darken: each channel +- 64 k;
// - saturate and desaturate: each channel moved from the luminance l
//   (0.30 R + 0.59 G + 0.11 B) to l + (v - l)(1 +- k / 2);
// - custom: the caller's function on the pixel as blue, green, red, alpha.
// Alpha stays, except what the custom function returns.
class Retoucher
{
public:
    explicit Retoucher(const StrokeSetup &setup);

    // The filtered pixel (x, y), reading the picture as the session first found
    // it, or as it is now when `current`.
    QRgb filtered(const PaintSurface &surface, bool current, int x, int y) const;

private:
    QRgb blurred(const PaintSurface &surface, bool current, int x, int y) const;

    RetouchKind m_kind;
    double m_k;
    int m_step;
    RetouchFunction m_custom;
    QSize m_size;
    std::array<uint8_t, 256> m_curve{};
};

} // namespace tess::paint
