#pragma once

#include <QImage>
#include <QPointF>
#include <QRect>

#include <array>
#include <cstdint>
#include <vector>

namespace tess::paint {

// The footprint of one dab: for each row, the pixels it reaches and the 8-bit
// strength (brush coverage times the stroke's strength) each one gets.
//
// The round brush of radius R and feather F covers a pixel by the distance d of
// its centre from the dab's centre. With a fade w = R * F / 100 of at least one
// pixel: full inside R - w, nothing from R on, and in between 1 - g(t) with
// t = (d - (R - w)) / w and g a mix, by Gradation G, of a straight ramp and
// smoothstep: g = (1 - G) t + G (3t^2 - 2t^3). A fade under one pixel (feather
// 0 included) is a hard edge antialiased over one pixel: clamp(R + 0.5 - d, 0, 1).
// Radius 0 is the one pixel under the centre at full coverage.
//
// Coverage is held in 1/65536ths; the strength is rounded to 8 bits with a bias
// that Dithering turns from a plain half into per-pixel noise, fixed by the
// pixel's position, so that a long soft edge shows no steps.
class BrushShape
{
public:
    BrushShape();

    // The round brush (Radius 0..400, Feather, Gradation, Dithering in percent).
    void setRound(int radius, int feather, int gradation, int dithering);
    // A picture replaces the round shape: it is scaled to 2 radius x 2 radius
    // (a radius of 0 gives one pixel) and its darkness (times its alpha) is the
    // coverage: black paints at full strength, white not at all.
    void setPicture(const QImage &picture, int radius);
    bool hasPicture() const { return !m_mask.empty(); }
    // Turns the picture about its centre (clockwise as seen, radians).
    void setAngle(double radians);

    // Pixels a dab centred at `centre` may reach.
    QRect bounds(QPointF centre) const;
    // One row of a dab, clipped to [clipLeft, clipRight): the strengths of
    // pixels [x0, x1) go to alpha[0 .. x1 - x0). False when the row is missed.
    bool row(QPointF centre, int y, int strength, int clipLeft, int clipRight, int &x0, int &x1,
             uint8_t *alpha) const;

private:
    void roundRow(double dy2, double cx, int y, int strength, int x0, int x1, uint8_t *alpha) const;
    bool pictureRow(QPointF centre, int y, int strength, int clipLeft, int clipRight, int &x0, int &x1,
                    uint8_t *alpha) const;
    double coverage(double d) const;

    static constexpr int kTableSize = 4096;
    int m_radius = 0;
    double m_inner = 0.0; ///< full coverage inside this distance
    double m_outer = 0.0; ///< no coverage from this distance on
    double m_fade = 0.0;
    double m_gradation = 0.5;
    double m_tableScale = 0.0; ///< table index per unit of d^2 beyond m_inner^2
    std::array<uint32_t, kTableSize + 1> m_table{}; ///< coverage by d^2, 0..65536
    std::array<uint16_t, 64 * 64> m_bias{};         ///< rounding bias by pixel position
    // The picture brush: its coverage as given and as turned.
    std::vector<uint8_t> m_mask;
    std::vector<uint8_t> m_turned;
    int m_maskSide = 0;
    double m_angle = 0.0;
};

} // namespace tess::paint
