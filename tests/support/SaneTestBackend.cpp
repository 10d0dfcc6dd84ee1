#include "SaneTestBackend.h"

#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QLibraryInfo>

#include <csignal>

#include <dlfcn.h>

namespace testenv {

namespace {

// SANE unloads its backends when it ends, after which the leak checker cannot
// name a leak of theirs (the test backend does not free its picture buffer
// when a scan is cancelled mid-transfer). Kept loaded, its leaks are named and
// tests/lsan.supp can pass over them.
void keepTestBackendLoaded()
{
    const QStringList folders{QLibraryInfo::path(QLibraryInfo::LibrariesPath) + QStringLiteral("/sane"),
                              QStringLiteral("/usr/lib/sane"), QStringLiteral("/usr/local/lib/sane")};
    for (const QString &folder : folders) {
        const QByteArray path = QFile::encodeName(folder + QStringLiteral("/libsane-test.so.1"));
        if (QFile::exists(QString::fromLocal8Bit(path)) && dlopen(path.constData(), RTLD_LAZY | RTLD_NODELETE))
            return;
    }
}

// Qt Test catches SIGPIPE as a fatal signal and answers it with a stack trace
// from a forked debugger. SANE's thread helper ignores SIGPIPE while a reader
// runs only when nobody handles it, so a reader writing into the pipe of a
// cancelled scan would run that handler on its own thread, and be cancelled
// inside it, fork half done, leaving the process's locks held. The program
// itself handles no SIGPIPE, so the helper's ignoring applies there.
void ignoreBrokenPipes()
{
    std::signal(SIGPIPE, SIG_IGN);
}

} // namespace

bool useSaneTestBackend(const QString &folder, const QByteArray &settings)
{
    keepTestBackendLoaded();
    ignoreBrokenPipes();
    const QDir dir(folder);
    if (!writeFile(dir.filePath(QStringLiteral("dll.conf")), "test\n")
        || !writeFile(dir.filePath(QStringLiteral("test.conf")), settings))
        return false;
    // Without a trailing colon SANE reads this folder alone, not the system's too.
    return qputenv("SANE_CONFIG_DIR", QFile::encodeName(folder));
}

bool useSaneStallBackend(const QString &folder)
{
    ignoreBrokenPipes();
    // SANE's dll backend looks for backends in these folders before its own.
    QByteArray libraryPath = TESS_SANE_STALL_DIR;
    if (const QByteArray before = qgetenv("LD_LIBRARY_PATH"); !before.isEmpty())
        libraryPath += ':' + before;
    return writeFile(QDir(folder).filePath(QStringLiteral("dll.conf")), "stall\n")
           && qputenv("SANE_CONFIG_DIR", QFile::encodeName(folder)) && qputenv("LD_LIBRARY_PATH", libraryPath);
}

bool useSaneWithoutScanners(const QString &folder)
{
    ignoreBrokenPipes();
    return writeFile(QDir(folder).filePath(QStringLiteral("dll.conf")), QByteArray())
           && qputenv("SANE_CONFIG_DIR", QFile::encodeName(folder));
}

QByteArray saneTestSettings()
{
    return "number_of_devices 2\n"
           "test-picture \"Color pattern\"\n"
           "enable-test-options true\n";
}

} // namespace testenv
