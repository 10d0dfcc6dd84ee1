#pragma once

#include "printing/PrintJob.h"

#include <optional>

namespace tess::printing {

// Runs the sources' window's routine for a print target: the call behind each
// of a window's print routines.
PrintOutcome runPrintTarget(PrintTarget target, const CardSources &sources);
// The same for a print target code; 0 and any value outside the chooser's codes run nothing.
std::optional<PrintOutcome> runPrintTarget(int PrintTo, const CardSources &sources);

// The PDF window's "&Print": refuses when neither card view holds a card, clears
// both selections, lets the operator choose a target in "Print To...", and on a
// choice flattens both card views for good and runs the target's routine.
// `PrintTo` (the window's field) is 0 unless a target was chosen.
//
// Returns the job's outcome, or nullopt when no job ran. A Failed outcome is for
// the window to hand to tess::reportError.
std::optional<PrintOutcome> pdfPrintClick(const CardSources &sources, int &PrintTo);

} // namespace tess::printing
