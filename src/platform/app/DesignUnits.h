#pragma once

#include <QRect>

namespace tess::app {

// Windows are laid out in design units at a given number of pixels per inch.
// A size designed at `ppi` becomes size x 96 / ppi logical pixels; Qt then scales
// logical pixels for the screen, so windows designed at 96 and at 120 ppi look alike.
constexpr int fromDesign(int value, int ppi = 96)
{
    return ppi == 96 ? value : (value * 96 + (value >= 0 ? ppi / 2 : -ppi / 2)) / ppi;
}

inline QRect fromDesign(const QRect &rect, int ppi = 96)
{
    return QRect(fromDesign(rect.x(), ppi), fromDesign(rect.y(), ppi), fromDesign(rect.width(), ppi),
                 fromDesign(rect.height(), ppi));
}

} // namespace tess::app
