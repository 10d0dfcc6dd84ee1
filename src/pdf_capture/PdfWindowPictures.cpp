/*
 * Hands out the PDF window's icons, each built afresh as a QIcon from an SVG in the Qt resource
 * system.
 */
#include "pdf_capture/PdfWindowPictures.h"

namespace tess::pdfcapture {

// The path's leading colon selects Qt's compiled-in resources rather than the file system.
QIcon zoomOneToOnePicture()
{
    return QIcon(QStringLiteral(":/pdf_capture/zoom_one.svg"));
}

QIcon fitPicture()
{
    return QIcon(QStringLiteral(":/pdf_capture/fit.svg"));
}

QIcon moveToolPicture()
{
    return QIcon(QStringLiteral(":/pdf_capture/move_tool.svg"));
}

QIcon scrollToolPicture()
{
    return QIcon(QStringLiteral(":/pdf_capture/scroll_tool.svg"));
}

QIcon selectToolPicture()
{
    return QIcon(QStringLiteral(":/pdf_capture/select_tool.svg"));
}

QIcon identitySitePicture()
{
    return QIcon(QStringLiteral(":/pdf_capture/identity_site.svg"));
}

} // namespace tess::pdfcapture
