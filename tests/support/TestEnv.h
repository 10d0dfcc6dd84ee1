#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace testenv {

// True where a test must not skip for a missing service or tool: when
// TESS_REQUIRE_SERVICES=1 (.ci/run sets it) or CI=true. See TESS_SKIP_OR_FAIL.
bool servicesRequired();

// A fixture file under tests/data.
QString dataPath(const QString &name);
// The build's application folder, holding the shipped data files.
QString appDir();
// Copies the named shipped data files (all of them when `names` is empty) into `folder`.
bool copyAppData(const QString &folder, const QStringList &names = {});

// The bytes of a file; empty when it cannot be read.
QByteArray contentOf(const QString &path);
// Writes (replaces) a file; false when it could not be written whole.
bool writeFile(const QString &path, const QByteArray &bytes);

} // namespace testenv
