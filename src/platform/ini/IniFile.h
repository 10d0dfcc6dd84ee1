#pragma once

#include "platform/ini/IniDocument.h"

#include <QList>
#include <QString>

namespace tess::ini {

// The text of the INI file at `path`. A missing or unreadable file reads as an
// empty text, so that every key takes its default.
IniDocument readIniFile(const QString &path);

// Sets `values`, in their order, in `section` of the INI file at `path`, creating
// the file when there is none. The new text replaces the old one in a single
// atomic rename: the file holds either all of its old text or all of the new.
// Only where the folder refuses a new file but the file itself may be written is
// the file rewritten in place. Returns false, leaving the file as it was, when an
// existing file cannot be read (writing would lose what it holds) or the new text
// cannot be saved (a read-only file, no file in a read-only folder, a full disk);
// `error` then says why. A file without any write permission counts as read-only
// even for root.
bool writeIniIntegers(const QString &path, QStringView section, const QList<IniInteger> &values,
                      QString *error = nullptr);

} // namespace tess::ini
