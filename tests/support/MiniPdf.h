#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>

#include <optional>

// A small PDF writer for fixtures that QPdfWriter cannot make: exact page
// boxes, a crop box apart from the media box, a page rotation, a page without
// a media box. Writes a classic cross-reference table with correct offsets.
namespace minipdf {

// A page box in points, as PDF writes it: lower-left and upper-right corner.
struct Box
{
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

inline constexpr Box kA4{0, 0, 595.28, 841.89};

struct Page
{
    std::optional<Box> mediaBox = kA4; ///< none: the page leaves it out
    std::optional<Box> cropBox;
    int rotate = 0;
    QByteArray content; ///< content-stream operators, in points from the lower-left corner
};

// Content operators filling a rectangle (in points) with an opaque colour.
QByteArray fill(const Box &box, const QColor &color);

QByteArray pdf(const QList<Page> &pages);
bool write(const QString &path, const QList<Page> &pages);

} // namespace minipdf
