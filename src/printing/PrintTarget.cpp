#include "printing/PrintTarget.h"

namespace tess::printing {

namespace {

using enum CardSide;
using Page = std::vector<SlotFill>;

constexpr bool kTurn = true;
constexpr bool kNoTurn = false;
constexpr printer::PrintMargins kNoMargins{};
// On the Epson card tray the picture starts a tenth of an inch above the
// printable area, which the page then clips.
constexpr printer::PrintMargins kEpsonTray{0, -0.1, 0, 0};
// Not 0: the 4x6 sheet is printed a hundredth of an inch in from the left.
constexpr printer::PrintMargins kPhotoSheet{0.01, 0, 0, 0};

// The chooser's buttons stand in two columns of their group box; the duplex one spans both.
constexpr QRect kLeft(17, 34, 264, 73);
constexpr QRect kRight(311, 34, 264, 73);
constexpr QRect kSecondRowLeft(17, 114, 264, 73);
constexpr QRect kSecondRowRight(311, 114, 264, 73);
constexpr QRect kThirdRowLeft(17, 195, 264, 73);
constexpr QRect kThirdRowRight(311, 195, 264, 73);
constexpr QRect kWhole(17, 34, 558, 73);

TemplateInfo listed(const char *file)
{
    const QString name = QString::fromLatin1(file);
    // Every file here is on the template list (a test holds it to that); a name
    // that were not would never pass the layer-count test.
    return templateInfo(name).value_or(TemplateInfo{name, -1, QString()});
}

Page into1(CardSide side)
{
    return {{1, CardSource::face(side)}};
}

Page frontAndBack()
{
    return {{1, CardSource::face(Front)}, {2, CardSource::face(Back)}};
}

// The two cards of one sheet row, left into slot `first`, right into the next.
void rowInto(Page &page, int row, int first)
{
    page.push_back({first, CardSource::sheetRow(row, 1)});
    page.push_back({first + 1, CardSource::sheetRow(row, 2)});
}

Page sheetRow(int row)
{
    Page page;
    rowInto(page, row, 1);
    return page;
}

// Ten slots, two from each of the five rows, top row first.
Page allSheetRows()
{
    Page page;
    for (int row = 0; row < CardSources::kSheetRowCount; ++row)
        rowInto(page, row, 2 * row + 1);
    return page;
}

// A target the two windows print alike but for the moment the scan window
// flattens its faces. The PDF window's "&Print" has flattened both before any
// routine runs, so that its flatten at the slot changes nothing.
PrintTargetInfo faces(PrintTarget target, ChooserButton button, const char *file, std::vector<Page> pages, bool turn,
                      printer::PrintMargins margins, FlattenMoment scanFlatten)
{
    const PrintRoutine pdf{.templ = listed(file), .pages = std::move(pages), .turn = turn, .margins = margins};
    PrintRoutine scan = pdf;
    scan.flatten = scanFlatten;
    return {target, button, pdf, std::move(scan)};
}

std::array<PrintTargetInfo, kPrintTargetCount> makeTargets()
{
    using enum PrintTarget;
    using enum ChooserGroup;
    using enum FlattenMoment;
    return {{
        faces(CanonFront, {"btnPrintFrontCanon", "Print Front Canon...", CanonPrinter, kLeft}, "cspf001.dat",
              {into1(Front)}, kTurn, kNoMargins, AfterPrinterDialog),
        faces(CanonBack, {"btnPrintBackCanon", "Print Back Canon...", CanonPrinter, kRight}, "cspf001.dat",
              {into1(Back)}, kTurn, kNoMargins, AfterPrinterDialog),
        faces(EpsonFront, {"btnPrintFront", "Print Epson Front...", EpsonPrinter, kLeft}, "psl800.dat",
              {into1(Front)}, kNoTurn, kEpsonTray, AfterPrinterDialog),
        faces(EpsonBack, {"btnPrintBack", "Print Epson Back...", EpsonPrinter, kRight}, "psl800.dat",
              {into1(Back)}, kNoTurn, kEpsonTray, AfterPrinterDialog),
        {RozovaA4, {"btnPrintOnRozovaFormat", "Print Rozova/A4...", AnyPrinter, kLeft},
         // The sheet rows' pictures as they are: nothing flattened, nothing turned.
         {.templ = listed("df001.dat"), .pages = {allSheetRows()}, .flatten = Never, .fit = SlotFit::TwoStep,
          .letEventsRunBeforeFlatten = true},
         {.templ = listed("df001Old.dat"), .pages = {frontAndBack()}, .flatten = AfterPrinterDialog}},
        faces(PhotoSheet4x6, {"btnPrintBoth", "Print 4x6...", AnyPrinter, kRight}, "psl8001.dat", {frontAndBack()},
              kNoTurn, kPhotoSheet, AfterPrinterDialog),
        // Two pages of one document: the back lands on the reverse of the front.
        faces(Duplex, {"btnPrintDuplex", "Print Duplex...", DuplexPrinter, kWhole}, "tdp1001.dat",
              {into1(Front), into1(Back)}, kTurn, kNoMargins, AtSlot),
        faces(EpsonL3110Front, {"btnPrintEpson3110Front", "Epson L3110 Front...", EpsonPrinter, kSecondRowLeft},
              "cspf001b.dat", {into1(Front)}, kTurn, kNoMargins, AtSlot),
        faces(EpsonL3110Back, {"btnPrintEpson3110Back", "Epson L3110 Back...", EpsonPrinter, kSecondRowRight},
              "cspf001b.dat", {into1(Back)}, kTurn, kNoMargins, AtSlot),
        // From the PDF window, the two fronts collected in the top sheet row (or
        // the two backs in the second one); from the scan window, the one face.
        {EpsonL8050Front, {"btnPrintEpson8050Front", "Epson L8050 Front...", EpsonPrinter, kThirdRowLeft},
         {.templ = listed("cspf001c.dat"), .pages = {sheetRow(0)}, .turn = kTurn, .flatten = Never,
          .rowCheckMessage = QStringLiteral("Input Layout #1 invalid")},
         {.templ = listed("cspf001c.dat"), .pages = {into1(Front)}, .turn = kTurn,
          .flatten = OpaqueBeforePrinterDialog}},
        {EpsonL8050Back, {"btnPrintEpson8050Back", "Epson L8050 Back...", EpsonPrinter, kThirdRowRight},
         {.templ = listed("cspf001c.dat"), .pages = {sheetRow(1)}, .turn = kTurn, .flatten = Never,
          .rowCheckMessage = QStringLiteral("Input Layout #2 invalid")},
         {.templ = listed("cspf001c.dat"), .pages = {into1(Back)}, .turn = kTurn,
          .flatten = OpaqueBeforePrinterDialog}},
    }};
}

} // namespace

std::optional<PrintTarget> printTargetOfCode(int PrintTo)
{
    if (PrintTo < 1 || PrintTo > kPrintTargetCount)
        return std::nullopt;
    return PrintTarget(PrintTo);
}

const std::array<PrintTargetInfo, kPrintTargetCount> &printTargets()
{
    static const std::array<PrintTargetInfo, kPrintTargetCount> targets = makeTargets();
    return targets;
}

const PrintTargetInfo &printTargetInfo(PrintTarget target)
{
    return printTargets()[size_t(printToCode(target) - 1)];
}

} // namespace tess::printing
