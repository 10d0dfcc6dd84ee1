/*
 * Loads each of the shell's pictures from an SVG stored under :/shell in Qt's resource system.
 */
#include "shell/Pictures.h"

namespace tess::shell {

QIcon programIcon()
{
    return QIcon(QStringLiteral(":/shell/tessaron.svg"));
}

QIcon pdfPicture()
{
    return QIcon(QStringLiteral(":/shell/pdf.svg"));
}

QIcon scannerPicture()
{
    return QIcon(QStringLiteral(":/shell/scanner.svg"));
}

} // namespace tess::shell
