#pragma once

#include <QIcon>

namespace tess::pdfcapture {

// The PDF window's own pictures, drawn as SVG and bundled with it.
QIcon zoomOneToOnePicture();
QIcon fitPicture();
QIcon moveToolPicture();
QIcon scrollToolPicture();
QIcon selectToolPicture();
// An identity card with a globe: the authority's web page for downloading the card.
QIcon identitySitePicture();

} // namespace tess::pdfcapture
