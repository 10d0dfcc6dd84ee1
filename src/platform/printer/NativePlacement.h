#pragma once

#include <QRect>
#include <QSize>

namespace tess::printer {

// Pixels (or printer dots) per inch along each axis.
struct Resolution
{
    double x = 0;
    double y = 0;
};

// Margins in inches. At native size only left and top move the image; right and
// bottom are kept so that a caller can hand over all four as it knows them.
struct PrintMargins
{
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
};

// Where an image of `pixels` at `imagePpi` lands when printed at its native size
// on a printer of `printerDpi`: a rectangle in printer dots whose origin is the
// corner of the printable area. A negative top margin places the image above it.
//
// Each of left, top, width and height is converted from inches to dots on its own
// axis and truncated toward zero. An image resolution of 1 ppi or less (or none
// at all) means one image pixel per printer dot on that axis.
QRect nativePlacement(QSize pixels, Resolution imagePpi, Resolution printerDpi, const PrintMargins &margins);

} // namespace tess::printer
