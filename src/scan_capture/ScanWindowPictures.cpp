/*
 * Gives the scan buttons their picture, an SVG from the program's Qt resources.
 */
#include "scan_capture/ScanWindowPictures.h"

namespace tess::scancapture {

QIcon scannerPicture()
{
    return QIcon(QStringLiteral(":/scan_capture/scan_face.svg"));
}

} // namespace tess::scancapture
