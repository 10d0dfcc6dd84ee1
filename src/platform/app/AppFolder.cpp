/*
 * Finds the folder holding the running executable, which tests can replace with one of their own,
 * and answers two small questions about files: the executable's base name and whether a path names
 * a file.
 */
#include "platform/app/AppFolder.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace tess::app {

QString applicationFolderOf(const QString &executablePath)
{
    const qsizetype cut = executablePath.lastIndexOf(QLatin1Char('/'));
    // For "/opt/tess/bin/tess" the last '/' is at 13, giving "/opt/tess/bin/"; with no '/' at all
    // the folder starts empty.
    QString folder = cut < 0 ? QString() : executablePath.left(cut + 1);
    // Only the empty case gets here, so a path with no delimiter yields "/".
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

namespace {
QString g_testFolder;
}

QString applicationFolder()
{
    // An empty override means none is set.
    if (!g_testFolder.isEmpty())
        return g_testFolder;
    return applicationFolderOf(QCoreApplication::applicationFilePath());
}

void setApplicationFolderForTesting(const QString &folder)
{
    // The override gets the same single trailing '/' as computed folders; an empty path is stored
    // as it is and switches the override off.
    g_testFolder = folder.isEmpty() || folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

QString executableBaseName()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

bool fileIsPresent(const QString &path)
{
    const QFileInfo info(path); // follows links: a link to a file is a file
    return info.exists() && info.isFile();
}

} // namespace tess::app
