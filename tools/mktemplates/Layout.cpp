/*
 * Parses a line-based layout text into template specifications. Each line has everything from '#'
 * onward dropped and is split on whitespace, and its first word selects "template", "page" or
 * "slot". "page" and "slot" lines apply to the most recent "template". Any bad line raises a
 * LayoutError inside the parser; parseLayout catches it, reports the one-based line number, and
 * leaves the caller's list untouched.
 */
#include "Layout.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>
#include <stdexcept>

namespace tess::tools {

namespace {

struct LayoutError : std::runtime_error
{
    explicit LayoutError(const QString &text) : std::runtime_error(text.toStdString()) {}
};

// "1011" or "1011px" in pixels, "85.6mm" in millimetres, "4in" in inches;
// lengths become whole pixels at the template's resolution.
int toPixels(const QString &token, double ppi)
{
    // Allows a sign and a decimal part; no unit means pixels, the same as "px".
    static const QRegularExpression pattern(QStringLiteral("^(-?[0-9]+(?:\\.[0-9]+)?)(px|mm|in)?$"));
    const QRegularExpressionMatch m = pattern.match(token);
    if (!m.hasMatch())
        throw LayoutError(QStringLiteral("\"%1\" is not a length (pixels, or a number with mm or in)").arg(token));
    const double value = m.captured(1).toDouble();
    const QString unit = m.captured(2);
    if (unit == QLatin1String("mm"))
        return int(std::lround(value * ppi / 25.4));
    if (unit == QLatin1String("in"))
        return int(std::lround(value * ppi));
    // A bare or px length must be whole: "1011.5" is rejected, while "1011.0" passes because it
    // equals its floor.
    if (value != std::floor(value))
        throw LayoutError(QStringLiteral("\"%1\": pixels are whole numbers").arg(token));
    return int(value);
}

Look pageLook(const QString &word)
{
    if (word == QLatin1String("white"))
        return Look::White;
    if (word == QLatin1String("cutting-guides"))
        return Look::CuttingGuides;
    throw LayoutError(QStringLiteral("a page is \"white\" or \"cutting-guides\", not \"%1\"").arg(word));
}

Look slotLook(const QString &word)
{
    if (word == QLatin1String("card"))
        return Look::Card;
    if (word == QLatin1String("outlined"))
        return Look::Outlined;
    if (word == QLatin1String("clear"))
        return Look::Clear;
    throw LayoutError(QStringLiteral("a slot is \"card\", \"outlined\" or \"clear\", not \"%1\"").arg(word));
}

void expectWords(const QStringList &words, int least, const char *usage)
{
    if (words.size() < least)
        throw LayoutError(QStringLiteral("expected: %1").arg(QLatin1String(usage)));
}

TemplateSpec &current(std::vector<TemplateSpec> &templates)
{
    if (templates.empty())
        throw LayoutError(QStringLiteral("\"template\" must come first"));
    return templates.back();
}

void parseLine(const QStringList &words, int line, std::vector<TemplateSpec> &templates)
{
    const QString &keyword = words.front();
    if (keyword == QLatin1String("template")) {
        expectWords(words, 5, "template <file> <width> <height> <ppi>");
        // A template line takes exactly five words, unlike a slot line, whose extra words form its
        // name.
        if (words.size() > 5)
            throw LayoutError(QStringLiteral("too many words after \"template\""));
        TemplateSpec spec;
        spec.fileName = words[1];
        // The resolution is read before the page size because millimetre and inch sizes need it. A
        // non-number reads as 0, and the negated test also rejects NaN.
        spec.ppi = words[4].toDouble();
        if (!(spec.ppi > 0))
            throw LayoutError(QStringLiteral("\"%1\" is not a resolution").arg(words[4]));
        spec.page = QSize(toPixels(words[2], spec.ppi), toPixels(words[3], spec.ppi));
        // Rejects a zero or negative width or height.
        if (spec.page.isEmpty())
            throw LayoutError(QStringLiteral("the page has no area"));
        spec.line = line;
        templates.push_back(spec);
    } else if (keyword == QLatin1String("page")) {
        expectWords(words, 2, "page white|cutting-guides");
        current(templates).pageLook = pageLook(words[1]);
    } else if (keyword == QLatin1String("slot")) {
        expectWords(words, 6, "slot <left> <top> <width> <height> card|outlined|clear [name]");
        TemplateSpec &spec = current(templates);
        SlotSpec slot;
        slot.rect = QRect(toPixels(words[1], spec.ppi), toPixels(words[2], spec.ppi),
                          toPixels(words[3], spec.ppi), toPixels(words[4], spec.ppi));
        slot.look = slotLook(words[5]);
        // The words after the look, joined by single spaces, form the name. With no extra words
        // the name is empty.
        slot.name = words.mid(6).join(QLatin1Char(' '));
        // A slot must lie wholly on the page, so a negative position or one that overruns the page
        // fails here.
        if (slot.rect.isEmpty() || !QRect(QPoint(0, 0), spec.page).contains(slot.rect))
            throw LayoutError(QStringLiteral("the slot does not lie on the page"));
        spec.cardSlots.push_back(slot);
    } else {
        throw LayoutError(QStringLiteral("unknown keyword \"%1\"").arg(keyword));
    }
}

} // namespace

bool parseLayout(const QString &text, std::vector<TemplateSpec> &templates, QString *error)
{
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    const QStringList lines = text.split(QLatin1Char('\n'));
    std::vector<TemplateSpec> parsed;
    for (int i = 0; i < lines.size(); ++i) {
        // Only the text before the first '#' is kept, so a slot name cannot contain '#'.
        const QString content = lines[i].section(QLatin1Char('#'), 0, 0).trimmed();
        if (content.isEmpty())
            continue;
        try {
            parseLine(content.split(spaces), i + 1, parsed);
        } catch (const LayoutError &e) {
            if (error)
                *error = QStringLiteral("line %1: %2").arg(i + 1).arg(QString::fromStdString(e.what()));
            return false;
        }
    }
    // The caller's list is replaced only after every line has parsed.
    templates = std::move(parsed);
    return true;
}

} // namespace tess::tools
