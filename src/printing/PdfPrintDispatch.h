#pragma once

#include "printing/PrintJob.h"

#include <optional>

class QPrinter;
class QWidget;

namespace tess::imaging {
class LayeredImage;
}

namespace tess::printing {

// What the PDF window hands to its printing: its card views, its printer (kept
// for the window's whole life, so the printer dialog's choices hold from one
// print to the next) and itself as the parent of the dialogs.
struct PdfPrintContext
{
    imaging::LayeredImage &front;  ///< ieFront
    imaging::LayeredImage &back;   ///< ieBack
    QPrinter &printer;
    QWidget *parent = nullptr;
};

// Runs the window's routine for a print target code. nullopt when the code has
// no routine here: 0, a value outside the chooser's codes, or a target whose
// routine is not in the dispatch table yet.
std::optional<PrintOutcome> runPdfPrintTarget(int code, const PdfPrintContext &context);

// The PDF window's "&Print": refuses when neither card view holds a card, clears
// both selections, lets the operator choose a target in "Print To...", and on a
// choice flattens both card views for good and runs the target's routine.
// `PrintTo` (the window's field) is 0 unless a target was chosen.
//
// Returns the job's outcome, or nullopt when no job ran. A Failed outcome is for
// the window to hand to tess::reportError.
std::optional<PrintOutcome> pdfPrintClick(const PdfPrintContext &context, int &PrintTo);

} // namespace tess::printing
