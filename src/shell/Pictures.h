#pragma once

#include <QIcon>

namespace tess::shell {

// The program's own pictures, drawn as SVG and bundled with the shell.
QIcon programIcon();
QIcon pdfPicture();
QIcon scannerPicture();

} // namespace tess::shell
