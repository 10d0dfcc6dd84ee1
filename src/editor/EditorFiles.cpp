#include "editor/EditorFiles.h"

#include "platform/dialogs/Dialogs.h"
#include "platform/imaging/LayeredImage.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryFile>

#include <filesystem>

namespace tess::editor {

namespace {

// Every picture format that can be read.
QString pictureFilter()
{
    QStringList patterns;
    for (const QByteArray &format : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(format);
    return QStringLiteral("Pictures (%1);;All files (*)").arg(patterns.join(QLatin1Char(' ')));
}

} // namespace

QString findFileIgnoringCase(const QString &folder, const QString &name)
{
    const QDir dir(folder);
    if (QFileInfo(dir.filePath(name)).isFile())
        return dir.filePath(name);
    const QStringList files = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &file : files)
        if (file.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(file);
    return QString();
}

QImage readByExtension(const QString &path)
{
    QImageReader reader(path, QFileInfo(path).suffix().toLower().toLatin1());
    reader.setDecideFormatFromContent(false);
    reader.setAutoTransform(true);
    return reader.read();
}

bool loadByExtension(imaging::LayeredImage &image, const QString &path)
{
    QImage picture = readByExtension(path);
    if (picture.isNull())
        return false;
    image.currentLayer().setBitmap(std::move(picture));
    image.notifyChanged();
    return true;
}

QString askPictureFile(QWidget *parent)
{
    return dialogs().openFileName(parent, QString(), pictureFilter(), QStringLiteral("EditorPicture"));
}

QByteArray encodeJpeg(const QImage &picture)
{
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPEG");
    return encoded;
}

QString diagnosticFilePath(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("test.jpg"));
}

QString writeDiagnosticFile(const QByteArray &bytes, const QString &folder)
{
    // No folder (QDir::tempPath() gives none for a TMPDIR that does not
    // exist) would mean the current one: the file is not written then.
    if (folder.isEmpty() || QDir::isRelativePath(folder))
        return QString();
    const QString path = diagnosticFilePath(folder);
    // A new file beside it, renamed over the name: the rename replaces a link
    // instead of following it (QSaveFile would write to the link's target).
    QTemporaryFile file(path + QStringLiteral(".XXXXXX"));
    if (!file.open() || file.write(bytes) != bytes.size() || !file.flush())
        return QString();
    std::error_code failed;
    std::filesystem::rename(QFile::encodeName(file.fileName()).toStdString(), QFile::encodeName(path).toStdString(),
                            failed);
    if (failed)
        return QString();
    file.setAutoRemove(false);
    return path;
}

} // namespace tess::editor
