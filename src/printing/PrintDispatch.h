#pragma once

#include "printing/PrintJob.h"

#include <optional>

namespace tess::printing {

// One print at a time: a print asked for, by any of these calls, while another
// one runs (a click queued while the A4 sheet lets window events run) does
// nothing: no message, no chooser, no printer dialog.

// Runs the sources' window's routine for a print target: the call behind each
// of a window's print routines.
PrintOutcome runPrintTarget(PrintTarget target, const CardSources &sources);
// The same for a print target code; 0 and any value outside the chooser's codes run nothing.
std::optional<PrintOutcome> runPrintTarget(int PrintTo, const CardSources &sources);

// The PDF window's "&Print": refuses when neither card view holds a card, nor
// any sheet row a card that was set there; clears both selections, lets the
// operator choose a target in "Print To...", and on a choice flattens both card
// views for good and runs the target's routine. With both card views empty it
// refuses, after the choice, a target that prints them, with the same message.
// `PrintTo` (the window's field) is 0 unless a target was chosen.
//
// Returns the job's outcome, or nullopt when no job ran. A Failed outcome (also
// a card view that could not be flattened) is for the window to hand to
// tess::reportError.
std::optional<PrintOutcome> pdfPrintClick(const CardSources &sources, int &PrintTo);

// The scan window's "&Print": clears both selections, lets the operator choose
// a target in "Print To..." and, whatever way the chooser closed, runs the
// routine of the code it holds; the routine flattens the faces at its own
// moment. `PrintTo` (the window's field) is 0 unless a target was chosen.
//
// A PVC card costs money: when no face that the chosen target prints holds a
// card (layer 0, the scanned or opened face; a stamp alone is no card), it says
// so and prints nothing, before the printer dialog.
//
// Returns the job's outcome, or nullopt when no job ran.
std::optional<PrintOutcome> scanPrintClick(const CardSources &sources, int &PrintTo);

// Hands a Failed outcome's error to the application's default error report;
// every other ending has told the operator whatever there was to tell.
void reportPrintFailure(QWidget *parent, const std::optional<PrintOutcome> &outcome);

} // namespace tess::printing
