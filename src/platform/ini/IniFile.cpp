#include "platform/ini/IniFile.h"

#include <QFile>
#include <QSaveFile>

namespace tess::ini {

namespace {

bool fail(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

} // namespace

IniDocument readIniFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return IniDocument();
    return IniDocument(file.readAll());
}

bool writeIniIntegers(const QString &path, QStringView section, const QList<IniInteger> &values, QString *error)
{
    IniDocument document;
    QFile existing(path);
    if (existing.exists()) {
        // A file nobody may write is read-only, also for root, who could replace it.
        constexpr QFileDevice::Permissions kAnyWrite = QFileDevice::WriteOwner | QFileDevice::WriteGroup
                                                       | QFileDevice::WriteOther;
        if (!(existing.permissions() & kAnyWrite))
            return fail(error, QStringLiteral("%1 is read-only").arg(path));
        if (!existing.open(QIODevice::ReadOnly))
            return fail(error, existing.errorString());
        const QByteArray bytes = existing.readAll();
        if (existing.error() != QFileDevice::NoError)
            return fail(error, existing.errorString());
        document = IniDocument(bytes);
        existing.close();
    }
    for (const IniInteger &entry : values)
        document.setInteger(section, entry.key, entry.value);

    const QByteArray bytes = document.toBytes();
    QSaveFile file(path);
    // A writable file in a folder that refuses new files (the program's folder
    // of a shared installation) is rewritten in place rather than not at all.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        return fail(error, file.errorString());
    if (file.write(bytes) != bytes.size()) {
        const QString message = file.errorString();
        file.cancelWriting();
        return fail(error, message);
    }
    if (!file.commit())
        return fail(error, file.errorString());
    return true;
}

} // namespace tess::ini
