#pragma once

#include <QColor>
#include <QRect>
#include <QSize>
#include <QString>

// An identity document as the PDF window gets it: one page that renders at
// 300 DPI to exactly kPage pixels, with a front and a back card whose four
// quadrants differ (so a shift, a flip or a scaled cut shows) at the default
// crop boxes, and a few page features around them.
namespace cardpdf {

inline constexpr QSize kPage(2480, 3508);
inline constexpr QRect kFront(128, 1914, 998, 615);
inline constexpr QRect kBack(1192, 1914, 998, 615);

// Quadrant colours, top-left, top-right, bottom-left, bottom-right.
extern const QColor kFrontColours[4];
extern const QColor kBackColours[4];

bool write(const QString &path);
// A copy of `plain` that opens only with `password` (qpdf, AES-256).
bool encrypt(const QString &plain, const QString &encrypted, const QString &password);
bool haveQpdf();

} // namespace cardpdf
