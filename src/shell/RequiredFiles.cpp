/*
 * Walks kRequiredFiles in table order and stops at the first file absent from the folder;
 * missingResourceMessage formats that entry's number.
 */
#include "shell/RequiredFiles.h"

#include "platform/app/AppFolder.h"

namespace tess::shell {

std::optional<RequiredFile> firstMissingRequiredFile(const QString &folder)
{
    for (const RequiredFile &file : kRequiredFiles) {
        if (!app::fileIsPresent(folder + file.name))
            return file;
    }
    return std::nullopt;
}

QString missingResourceMessage(int messageNumber)
{
    return QStringLiteral("Cannot Locate Required Resources # %1").arg(messageNumber);
}

} // namespace tess::shell
