#pragma once

#include <QImage>

namespace tess::views {

// A bitmap at half its size, each 2 x 2 block averaged (premultiplied when it
// has alpha), an odd last row or column with itself; 32-bit. 24-bit RGB is read
// as it is, without a 32-bit copy of the whole bitmap first. A large bitmap is
// halved in bands on the band pool's threads.
QImage halvedBitmap(const QImage &bitmap);

} // namespace tess::views
