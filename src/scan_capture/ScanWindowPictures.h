#pragma once

#include <QIcon>

namespace tess::scancapture {

// The picture on "Scan Front" and "Scan Back".
QIcon scannerPicture();

} // namespace tess::scancapture
