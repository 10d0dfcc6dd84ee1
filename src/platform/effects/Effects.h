#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

#include <array>
#include <cstdint>

// Image effects as plain functions over layer bitmaps (Format_RGB888 or
// Format_ARGB32 with straight alpha). Other formats are brought to a layer
// format first. None of them touches an alpha channel unless it has to.
namespace tess::effects {

// Slider range of both brightness and contrast; 0 leaves the picture alone.
constexpr int kAdjustMin = -100;
constexpr int kAdjustMax = 100;

using ToneTable = std::array<std::uint8_t, 256>;

// The classic brightness-contrast curve of the GIMP (its "legacy" mode), with
// both values as slider positions in [-100, 100] read as b, c in [-1, 1] over
// levels v in [0, 1]:
//   brightness: v * (1 + b) when b < 0, v + (1 - v) * b otherwise, so that
//               darkening keeps black and lightening keeps white;
//   contrast:   (v - 0.5) * tan((c + 1) * pi / 4) + 0.5, a linear stretch about
//               mid-grey whose slope runs from 0 (flat grey) through 1 to a
//               threshold at the top of the range.
// Brightness is applied first. The same table serves the red, green and blue
// channels; 0 / 0 gives the identity exactly.
ToneTable brightnessContrastTable(int brightness, int contrast);

// Maps the colour channels of `area` (clipped to the image) through `table`
// in place; alpha is left as it is.
void applyToneTable(QImage &image, const QRect &area, const ToneTable &table);
void adjustBrightnessContrast(QImage &image, const QRect &area, int brightness, int contrast);
QImage brightnessContrast(const QImage &image, int brightness, int contrast);

// Turns the picture by `degrees`, positive counter-clockwise as seen, with
// bilinear sampling. The canvas grows to hold the whole turned picture and the
// corners it uncovers take `background` (its alpha counts on alpha bitmaps, so
// Qt::transparent leaves them clear). Multiples of 90 degrees are exact pixel
// moves with no fill. A null image when the canvas cannot be allocated.
QImage rotated(const QImage &image, double degrees, const QColor &background);
// Canvas size rotated() gives for a picture of `size`.
QSize rotatedSize(QSize size, double degrees);

// Exact mirror images: horizontal swaps left and right, vertical top and bottom.
QImage flipped(const QImage &image, bool horizontal, bool vertical);

// The part of the picture inside `rect`, clipped to the picture; a null image
// when nothing of `rect` lies on it.
QImage cropped(const QImage &image, const QRect &rect);

} // namespace tess::effects
