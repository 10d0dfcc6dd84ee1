/*
 * Maps a front or back card rectangle to and from four integer INI keys, with one key table per
 * side shared by reading and writing so that the names always match.
 */
#include "pdf_capture/CardRect.h"

namespace tess::pdfcapture {

namespace {

struct SideKeys
{
    const char16_t *left;
    const char16_t *top;
    const char16_t *width;
    const char16_t *height;
};

constexpr SideKeys kFrontKeys{u"FLeft", u"FTop", u"FWidth", u"FHeight"};
constexpr SideKeys kBackKeys{u"BLeft", u"BTop", u"BWidth", u"BHeight"};

// Each field falls back on its own, so a section holding only FLeft changes just the front's left.
CardRect readSide(const ini::IniDocument &ini, QStringView section, const SideKeys &keys, const CardRect &defaults)
{
    return CardRect{ini.readInteger(section, keys.left, defaults.left),
                    ini.readInteger(section, keys.top, defaults.top),
                    ini.readInteger(section, keys.width, defaults.width),
                    ini.readInteger(section, keys.height, defaults.height)};
}

} // namespace

CardRectPair readCardRects(const ini::IniDocument &ini, QStringView section, const CardRectPair &defaults)
{
    // The front is read before the back, and both come from the same section.
    return CardRectPair{readSide(ini, section, kFrontKeys, defaults.front),
                        readSide(ini, section, kBackKeys, defaults.back)};
}

QList<ini::IniInteger> cardRectKeys(CardSide side, const CardRect &rect)
{
    // Any side other than Front takes the back keys.
    const SideKeys &keys = side == CardSide::Front ? kFrontKeys : kBackKeys;
    return {{QString::fromUtf16(keys.left), rect.left},
            {QString::fromUtf16(keys.top), rect.top},
            {QString::fromUtf16(keys.width), rect.width},
            {QString::fromUtf16(keys.height), rect.height}};
}

} // namespace tess::pdfcapture
