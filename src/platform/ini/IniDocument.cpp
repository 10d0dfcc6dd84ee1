/*
 * Parses INI text into one record per line, classified as blank, comment, section, key or other,
 * and rewrites it without disturbing bytes it did not change. Lookups go through findSection and
 * then findKey, each taking the first case-insensitive match. setInteger edits or inserts lines
 * through makeLine and insertLine, so every line stays classified. m_eol, the first line ending
 * seen, is the ending every inserted line uses.
 */
#include "platform/ini/IniDocument.h"

#include <QStringDecoder>

namespace tess::ini {

namespace {

bool isBlankByte(char c)
{
    // A CR can be left over from a CRLF file edited by hand or cut short.
    return c == ' ' || c == '\t' || c == '\r';
}

QByteArrayView trimmed(QByteArrayView s)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && isBlankByte(s[begin]))
        ++begin;
    while (end > begin && isBlankByte(s[end - 1]))
        --end;
    return s.sliced(begin, end - begin);
}

QString decodeName(QByteArrayView bytes)
{
    // Stateless decoding judges each name on its own bytes; any invalid UTF-8 falls back to
    // Latin-1, which accepts every byte.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString name = utf8.decode(bytes);
    if (utf8.hasError())
        name = QString::fromLatin1(bytes);
    return name;
}

bool sameName(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

int digitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::optional<int> parseInteger(QByteArrayView s)
{
    qsizetype i = 0;
    const qsizetype n = s.size();
    bool negative = false;
    if (i < n && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < n && s[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < n && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // A bare sign, "$" or "0x" leaves no digits, so it is not a number.
    if (i == n)
        return std::nullopt;
    // A negative number may reach 2^31 so that the minimum int parses: "-0x80000000" gives
    // magnitude 2147483648, equal to the limit. Checking after every digit keeps magnitude far
    // inside qint64.
    const qint64 limit = negative ? qint64(1) << 31 : (qint64(1) << 31) - 1;
    qint64 magnitude = 0;
    for (; i < n; ++i) {
        const int digit = digitValue(s[i]);
        if (digit < 0 || digit >= base)
            return std::nullopt;
        magnitude = magnitude * base + digit;
        if (magnitude > limit)
            return std::nullopt;
    }
    return int(negative ? -magnitude : magnitude);
}

} // namespace

IniDocument::IniDocument(QByteArrayView bytes)
{
    static constexpr char kBom[] = "\xEF\xBB\xBF";
    if (bytes.startsWith(QByteArrayView(kBom, 3))) {
        m_bom = true;
        bytes = bytes.sliced(3);
    }
    bool eolKnown = false;
    while (!bytes.isEmpty()) {
        // Each LF ends a line; a CR right before it makes the ending CRLF and is cut from the
        // text, while a CR anywhere else stays in the text.
        const qsizetype newline = bytes.indexOf('\n');
        if (newline < 0) {
            // A final line without LF keeps an empty ending, so toBytes adds none; text ending in
            // LF gives no extra empty line, and empty input gives no lines.
            m_lines.push_back(makeLine(bytes.toByteArray(), QByteArray()));
            break;
        }
        const bool crlf = newline > 0 && bytes[newline - 1] == '\r';
        QByteArray eol = crlf ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
        if (!eolKnown) {
            m_eol = eol;
            eolKnown = true;
        }
        m_lines.push_back(makeLine(bytes.first(newline - (crlf ? 1 : 0)).toByteArray(), std::move(eol)));
        bytes = bytes.sliced(newline + 1);
    }
}

IniDocument::Line IniDocument::makeLine(QByteArray text, QByteArray eol)
{
    Line line;
    line.text = std::move(text);
    line.eol = std::move(eol);
    const QByteArrayView content = trimmed(line.text);
    if (content.isEmpty()) {
        line.kind = Kind::Blank;
    } else if (content[0] == ';' || content[0] == '#') {
        line.kind = Kind::Comment;
    } else if (content[0] == '[') {
        const qsizetype close = content.indexOf(']');
        // content[0] is the bracket, so close > 0 whenever ']' is found; a line with '[' but no
        // ']' stays Other even if it holds '='.
        if (close > 0) {
            line.kind = Kind::Section;
            line.name = decodeName(trimmed(content.sliced(1, close - 1)));
        }
    } else if (const qsizetype eq = line.text.indexOf('='); eq >= 0) {
        const QByteArrayView key = trimmed(QByteArrayView(line.text).first(eq));
        if (!key.isEmpty()) {
            line.kind = Kind::Key;
            line.name = decodeName(key);
            line.eqPos = eq;
        }
    }
    return line;
}

QByteArray IniDocument::toBytes() const
{
    // The size is exact, so the reserve makes one allocation; an unchanged document gives back
    // exactly the bytes it was built from.
    qsizetype size = m_bom ? 3 : 0;
    for (const Line &line : m_lines)
        size += line.text.size() + line.eol.size();
    QByteArray bytes;
    bytes.reserve(size);
    if (m_bom)
        bytes += "\xEF\xBB\xBF";
    for (const Line &line : m_lines) {
        bytes += line.text;
        bytes += line.eol;
    }
    return bytes;
}

qsizetype IniDocument::findSection(QStringView section) const
{
    for (qsizetype i = 0; i < qsizetype(m_lines.size()); ++i) {
        if (m_lines[i].kind == Kind::Section && sameName(m_lines[i].name, section))
            return i;
    }
    return -1;
}

qsizetype IniDocument::findKey(qsizetype sectionLine, QStringView key) const
{
    // Starts below the section line and stops at the next section, so keys above the first section
    // are never found.
    for (qsizetype i = sectionLine + 1; i < qsizetype(m_lines.size()); ++i) {
        const Line &line = m_lines[i];
        if (line.kind == Kind::Section)
            break;
        if (line.kind == Kind::Key && sameName(line.name, key))
            return i;
    }
    return -1;
}

std::optional<QByteArray> IniDocument::value(QStringView section, QStringView key) const
{
    const qsizetype sectionLine = findSection(section);
    if (sectionLine < 0)
        return std::nullopt;
    const qsizetype keyLine = findKey(sectionLine, key);
    if (keyLine < 0)
        return std::nullopt;
    const Line &line = m_lines[keyLine];
    return trimmed(QByteArrayView(line.text).sliced(line.eqPos + 1)).toByteArray();
}

int IniDocument::readInteger(QStringView section, QStringView key, int defaultValue) const
{
    const std::optional<QByteArray> text = value(section, key);
    if (!text)
        return defaultValue;
    return parseInteger(*text).value_or(defaultValue);
}

void IniDocument::insertLine(qsizetype at, const QByteArray &text)
{
    // A last line without an ending gets m_eol first; otherwise toBytes would join the new line
    // onto it.
    if (at > 0 && m_lines[at - 1].eol.isEmpty())
        m_lines[at - 1].eol = m_eol;
    m_lines.insert(m_lines.begin() + at, makeLine(text, m_eol));
}

void IniDocument::setInteger(QStringView section, QStringView key, int value)
{
    const QByteArray number = QByteArray::number(value);
    const qsizetype sectionLine = findSection(section);
    if (sectionLine < 0) {
        // A blank line separates the new section from earlier text, unless the text is empty or
        // already ends in a blank line.
        if (!m_lines.empty() && m_lines.back().kind != Kind::Blank)
            insertLine(qsizetype(m_lines.size()), QByteArray());
        insertLine(qsizetype(m_lines.size()), '[' + section.toUtf8() + ']');
        insertLine(qsizetype(m_lines.size()), key.toUtf8() + '=' + number);
        return;
    }

    if (const qsizetype keyLine = findKey(sectionLine, key); keyLine >= 0) {
        Line &line = m_lines[keyLine];
        // Spaces and tabs after '=' are kept and everything after them is replaced, so in "Width =
        // 10 ; px" setting 42 gives "Width = 42".
        qsizetype valueStart = line.eqPos + 1;
        while (valueStart < line.text.size() && (line.text[valueStart] == ' ' || line.text[valueStart] == '\t'))
            ++valueStart;
        line = makeLine(line.text.left(valueStart) + number, line.eol);
        return;
    }

    // Trailing blank lines and comments usually introduce the next section, so
    // the new key goes before them.
    qsizetype last = sectionLine;
    for (qsizetype i = sectionLine + 1; i < qsizetype(m_lines.size()); ++i) {
        const Kind kind = m_lines[i].kind;
        if (kind == Kind::Section)
            break;
        // Other lines count as content, so the key lands after them; a section holding only blanks
        // and comments gets the key right below its header.
        if (kind != Kind::Blank && kind != Kind::Comment)
            last = i;
    }
    insertLine(last + 1, key.toUtf8() + '=' + number);
}

} // namespace tess::ini
