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

// A picture of a page's resources, stored as given.
struct Picture
{
    QByteArray data; ///< the stream's bytes
    int width = 0;
    int height = 0;
    QByteArray colorSpace = "/DeviceRGB";
    int bitsPerComponent = 8;
    QByteArray filter = "/DCTDecode"; ///< empty: plain samples
    QByteArray decodeParms;           ///< a dictionary, or empty for none
};

struct Page
{
    std::optional<Box> mediaBox = kA4; ///< none: the page leaves it out
    std::optional<Box> cropBox;
    int rotate = 0;
    QByteArray content; ///< content-stream operators, in points from the lower-left corner
    QList<Picture> pictures; ///< named /Im0, /Im1, ... in the page's resources
    QByteArray resources;    ///< further entries of its resource dictionary, as written
};

// Content operators filling a rectangle (in points) with an opaque colour.
QByteArray fill(const Box &box, const QColor &color);
// Content operators drawing picture `index` of the page into `box`, its first
// row along the box's second edge (y2): a box whose y2 lies below y1 turns it
// upside down.
QByteArray drawPicture(int index, const Box &box);

QByteArray pdf(const QList<Page> &pages);
bool write(const QString &path, const QList<Page> &pages);

} // namespace minipdf
