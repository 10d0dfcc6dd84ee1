#include "printing/PdfPrintTargets.h"

#include <algorithm>

namespace tess::printing {

namespace {

constexpr bool kTurn = true;
constexpr bool kNoTurn = false;
constexpr printer::PrintMargins kNoMargins{};
// On the Epson card tray the picture starts a tenth of an inch above the
// printable area, which the page then clips.
constexpr printer::PrintMargins kEpsonTray{0, -0.1, 0, 0};
// Not 0: the 4x6 sheet is printed a hundredth of an inch in from the left.
constexpr printer::PrintMargins kPhotoSheet{0.01, 0, 0, 0};

PdfPrintTarget row(int code, const char *routine, const char *file, std::vector<CardSlot> cardSlots, bool turn,
                   printer::PrintMargins margins)
{
    const QString name = QString::fromLatin1(file);
    // Every file here is on the template list (a test holds it to that); a name
    // that were not would never pass the layer-count test.
    TemplateInfo templ = templateInfo(name).value_or(TemplateInfo{name, -1, QString()});
    return PdfPrintTarget{code, routine, std::move(templ), std::move(cardSlots), turn, margins};
}

std::vector<PdfPrintTarget> makeTargets()
{
    using enum CardFace;
    return {
        row(1, "btnPrintFrontCanonClick", "cspf001.dat", {{1, Front}}, kTurn, kNoMargins),
        row(2, "btnPrintBackCanonClick", "cspf001.dat", {{1, Back}}, kTurn, kNoMargins),
        row(3, "btnPrintFrontClick", "psl800.dat", {{1, Front}}, kNoTurn, kEpsonTray),
        row(4, "btnPrintBackClick", "psl800.dat", {{1, Back}}, kNoTurn, kEpsonTray),
        row(6, "btnPrintBothClick", "psl8001.dat", {{1, Front}, {2, Back}}, kNoTurn, kPhotoSheet),
        row(8, "PrintEpsonL3110Front", "cspf001b.dat", {{1, Front}}, kTurn, kNoMargins),
        row(9, "PrintEpsonL3110Back", "cspf001b.dat", {{1, Back}}, kTurn, kNoMargins),
    };
}

} // namespace

const std::vector<PdfPrintTarget> &pdfPrintTargets()
{
    static const std::vector<PdfPrintTarget> targets = makeTargets();
    return targets;
}

const PdfPrintTarget *findPdfPrintTarget(int code)
{
    const std::vector<PdfPrintTarget> &targets = pdfPrintTargets();
    const auto found = std::find_if(targets.begin(), targets.end(),
                                    [code](const PdfPrintTarget &target) { return target.code == code; });
    return found == targets.end() ? nullptr : &*found;
}

PrintJobValues jobValues(const PdfPrintTarget &target, imaging::LayeredImage &front, imaging::LayeredImage &back)
{
    PrintJobValues values{target.templ, {}, {}, target.turn, target.margins};
    for (const CardSlot &slot : target.cardSlots) {
        imaging::LayeredImage *view = slot.face == CardFace::Front ? &front : &back;
        values.fills.push_back(SlotFill{slot.slot, view});
        // A target deselects exactly the views it prints, in the order it prints them.
        if (std::find(values.deselect.begin(), values.deselect.end(), view) == values.deselect.end())
            values.deselect.push_back(view);
    }
    return values;
}

} // namespace tess::printing
