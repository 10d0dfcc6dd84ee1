/*
 * Test helpers that take their locations from environment variables: TESS_TEST_DATA for fixtures
 * and TESS_APP_DIR for the build's application folder. They also read and write whole files,
 * reporting failure as an empty array or false rather than stopping the test.
 */
#include "TestEnv.h"

#include <QDir>
#include <QFile>

namespace testenv {

bool servicesRequired()
{
    return qEnvironmentVariable("TESS_REQUIRE_SERVICES") == QLatin1String("1")
        || qEnvironmentVariable("CI") == QLatin1String("true");
}

QString dataPath(const QString &name)
{
    return qEnvironmentVariable("TESS_TEST_DATA") + QLatin1Char('/') + name;
}

QString appDir()
{
    return qEnvironmentVariable("TESS_APP_DIR");
}

bool copyAppData(const QString &folder, const QStringList &names)
{
    const QDir source(appDir());
    const QStringList files = names.isEmpty() ? source.entryList(QDir::Files) : names;
    bool ok = true;
    for (const QString &name : files) {
        if (name == QLatin1String("tessaron"))
            continue;
        // QFile::copy does not overwrite an existing file, so a stale copy is removed first.
        QFile::remove(folder + QLatin1Char('/') + name);
        // One failed copy makes the result false, but the remaining files are still copied.
        ok &= QFile::copy(source.filePath(name), folder + QLatin1Char('/') + name);
    }
    return ok;
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace testenv
