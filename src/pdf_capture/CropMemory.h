#pragma once

#include "pdf_capture/CardRect.h"

#include <QString>

namespace tess::pdfcapture {

// The crop boxes of the last successful extraction of each side, kept across
// windows and runs in section "Loc" of the INI file named after the executable.
class CropMemory
{
public:
    static constexpr CardRectPair kDefaults{{128, 1914, 998, 615}, {1192, 1914, 998, 615}};

    // The running program's crop memory.
    CropMemory();
    explicit CropMemory(QString path);

    // <application folder><executable's base name>.ini
    static QString defaultPath();
    const QString &path() const { return m_path; }

    // The remembered rectangles; a missing file, section or key, or a value that
    // is not a number, gives that key's default.
    CardRectPair read() const;

    // Stores one side's rectangle, creating the file at the first write. The
    // side's four keys change together or not at all; false, with the reason in
    // `error`, when the file could not be written.
    bool write(CardSide side, const CardRect &rect, QString *error = nullptr) const;

private:
    QString m_path;
};

} // namespace tess::pdfcapture
