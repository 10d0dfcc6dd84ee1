#pragma once

#include <QString>
#include <QStringList>

namespace testenv {

// A fixture file under tests/data.
QString dataPath(const QString &name);
// The build's application folder, holding the shipped data files.
QString appDir();
// Copies the named shipped data files (all of them when `names` is empty) into `folder`.
bool copyAppData(const QString &folder, const QStringList &names = {});

} // namespace testenv
