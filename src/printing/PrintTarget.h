#pragma once

#include "platform/printer/NativePlacement.h"
#include "printing/CardSources.h"
#include "printing/TemplateList.h"

#include <QRect>
#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace tess::printing {

// The eleven print targets of the "Print To..." chooser. Each value is the
// target's print target code, the integer `PrintTo` that the chooser and the
// windows keep; 0 (no target) has no value here.
enum class PrintTarget {
    CanonFront = 1,
    CanonBack = 2,
    EpsonFront = 3,
    EpsonBack = 4,
    RozovaA4 = 5,
    PhotoSheet4x6 = 6,
    Duplex = 7,
    EpsonL3110Front = 8,
    EpsonL3110Back = 9,
    EpsonL8050Front = 10,
    EpsonL8050Back = 11,
};

inline constexpr int kPrintTargetCount = 11;

constexpr int printToCode(PrintTarget target)
{
    return int(target);
}
// The target of a print target code; nullopt for 0 and any value outside 1 to 11.
std::optional<PrintTarget> printTargetOfCode(int PrintTo);

// The group box of the chooser a target's button stands in.
enum class ChooserGroup { CanonPrinter, EpsonPrinter, AnyPrinter, DuplexPrinter };

// A target's button in the chooser, and on the windows that keep it hidden.
struct ChooserButton
{
    const char *name;     ///< e.g. "btnPrintFrontCanon"
    const char *caption;  ///< e.g. "Print Front Canon..."
    ChooserGroup group;
    QRect place;          ///< inside its group box, in design units
};

// When a print flattens the views it copies cards from. Flattening merges a
// view's pasted, text and stamp layers into its card for good.
enum class FlattenMoment {
    AtSlot,                     ///< each view just before its card is copied, with alpha compositing
    AfterPrinterDialog,         ///< every view, with alpha compositing, once the printer dialog has said OK
    OpaqueBeforePrinterDialog,  ///< right after deselecting, onto an opaque picture of the view's background colour
    Never,                      ///< the views keep their layers: sheet rows
};

// How a card copied into a slot is brought to the slot.
enum class SlotFit {
    Rule,     ///< the card's whole layer is copied and fitted by the slot fit rule
    TwoStep,  ///< only the card's picture is copied, then fitted in two steps (the A4 sheet from the sheet rows)
};

// One slot of a template and where its card comes from.
struct SlotFill
{
    int slot;         ///< template layer, 1 and up
    CardSource from;
};

// One window's routine for one print target: the values the print job runs with.
struct PrintRoutine
{
    TemplateInfo templ{};  ///< file, exact layer count, message when missing
    // The pages of one document, each filled from the template loaded afresh and
    // printed in turn; the printer dialog comes before the first page only. The
    // views a page's slots name are the ones it deselects, in their order.
    std::vector<std::vector<SlotFill>> pages{};
    bool turn = false;              ///< cards enter their slots a quarter turn counter-clockwise
    printer::PrintMargins margins{};  ///< inches from the printable area's corner
    FlattenMoment flatten = FlattenMoment::AtSlot;
    SlotFit fit = SlotFit::Rule;
    // Not empty: the sheet rows the slots read must hold the sheet-row layout's
    // layers, else this message is shown and the program ends. The check takes
    // the place of deselecting.
    QString rowCheckMessage{};
    // Pending window events run once between the last slot and the template's flatten.
    bool letEventsRunBeforeFlatten = false;
};

// One print target: its chooser button and the routine of each window.
struct PrintTargetInfo
{
    PrintTarget target;
    ChooserButton button;
    PrintRoutine pdf;   ///< the PDF window's routine
    PrintRoutine scan;  ///< the scan window's routine

    const PrintRoutine &routine(PrintingWindow window) const { return window == PrintingWindow::Pdf ? pdf : scan; }
};

// Every print target, in code order: the one table the chooser, the windows'
// dispatches and the print job read.
const std::array<PrintTargetInfo, kPrintTargetCount> &printTargets();
const PrintTargetInfo &printTargetInfo(PrintTarget target);

} // namespace tess::printing
