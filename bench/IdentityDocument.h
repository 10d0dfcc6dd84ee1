#pragma once

#include <QRect>
#include <QString>

// An identity document as operators download it: an A4 page of text with the
// card's front and back side by side, a photo, security lines and a 2D code.
namespace benchdoc {

// Where the two card faces lie on page 1 rendered at 300 DPI.
inline constexpr QRect kFront(150, 2000, 1011, 638);
inline constexpr QRect kBack(1318, 2000, 1011, 638);

bool makeIdentityPdf(const QString &path);

} // namespace benchdoc
