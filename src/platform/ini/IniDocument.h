#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace tess::ini {

// One section key and the whole number to store under it.
struct IniInteger
{
    QString key;
    int value = 0;
};

// The text of an INI file, kept line by line exactly as it was read so that
// writing one key leaves every other byte of the file as it was.
//
// Reading rules:
// - Lines end with LF or CRLF; a UTF-8 byte order mark at the start is skipped
//   (and written back). Spaces, tabs and a stray CR around names and values
//   do not count.
// - "[Name]" starts a section (text after the closing bracket is ignored);
//   "key=value" is a key of the current section, split at the first "=".
//   Lines starting with ";" or "#", blank lines and any other line are kept
//   but mean nothing. Keys above the first section belong to none.
// - Section and key names match without regard to case. Each name is decoded
//   as UTF-8, or as Latin-1 when its bytes are not valid UTF-8.
// - When a section name occurs more than once, only its first occurrence
//   counts, for reading and for writing alike; within it, the first of
//   several equal keys counts.
// - An integer value is an optional sign followed by decimal digits, or by
//   "0x" / "$" and hexadecimal digits. Anything else, an empty value, or a
//   number outside the signed 32-bit range is not a number.
//
// Writing rules: an existing key's value is replaced in place (the key's
// spelling and the spacing before the value are kept); a missing key is added
// after the last line of its section that is neither blank nor a comment; a
// missing section is added at the end of the text. New lines take the line
// ending the text already uses (LF for a text without line breaks).
class IniDocument
{
public:
    IniDocument() = default;
    explicit IniDocument(QByteArrayView bytes);

    QByteArray toBytes() const;

    // The value text of a key, trimmed; nothing when the section or key is missing.
    std::optional<QByteArray> value(QStringView section, QStringView key) const;
    // The key's integer, or `defaultValue` when it is missing or not a number.
    int readInteger(QStringView section, QStringView key, int defaultValue) const;

    // Stores `value` in decimal. Names must be non-empty, without line breaks,
    // "=" or "]", and not start with "[", ";" or "#": the program's own names.
    void setInteger(QStringView section, QStringView key, int value);

private:
    enum class Kind { Other, Blank, Comment, Section, Key };
    struct Line
    {
        QByteArray text; // without its line ending
        QByteArray eol;  // "\n", "\r\n", or empty for a last line without one
        Kind kind = Kind::Other;
        QString name;       // section or key name
        qsizetype eqPos = -1; // position of the "=" of a key line
    };

    static Line makeLine(QByteArray text, QByteArray eol);
    qsizetype findSection(QStringView section) const;
    qsizetype findKey(qsizetype sectionLine, QStringView key) const;
    void insertLine(qsizetype at, const QByteArray &text);

    std::vector<Line> m_lines;
    bool m_bom = false;
    QByteArray m_eol = QByteArrayLiteral("\n");
};

} // namespace tess::ini
