#pragma once

#include "platform/ini/IniDocument.h"
#include "printing/CardSide.h"

#include <QList>
#include <QStringView>

#include <cstdint>

namespace tess::pdfcapture {

// Where a card face lies on page 1 rendered at 300 DPI, in pixels from the page
// image's top-left corner. It may reach past the page, or lie wholly outside it.
struct CardRect
{
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;

    friend bool operator==(const CardRect &, const CardRect &) = default;
};

struct CardRectPair
{
    CardRect front;
    CardRect back;

    friend bool operator==(const CardRectPair &, const CardRectPair &) = default;
};

using printing::CardSide;

// Reads a front and back rectangle stored under FLeft, FTop, FWidth, FHeight and
// BLeft, BTop, BWidth, BHeight; every key that is missing or not a number keeps
// its value from `defaults`.
CardRectPair readCardRects(const ini::IniDocument &ini, QStringView section, const CardRectPair &defaults);

// One side's four keys with the rectangle's values, in the order left, top, width, height.
QList<ini::IniInteger> cardRectKeys(CardSide side, const CardRect &rect);

} // namespace tess::pdfcapture
