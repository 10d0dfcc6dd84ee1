// Printing the card faces: "&Print" with its chooser, and the print targets'
// routines, which the dispatch and the hidden buttons reach the same way.
#include "pdf_capture/PrintFromPDF.h"

#include "platform/dialogs/Dialogs.h"
#include "platform/views/ImageView.h"
#include "printing/PdfPrintDispatch.h"

namespace tess {

printing::PdfPrintContext TfrmPrintFromPDF::printContext()
{
    return printing::PdfPrintContext{ieFront->image(), ieBack->image(), PrinterSetupDialog1, this};
}

void TfrmPrintFromPDF::reportPrintFailure(const std::optional<printing::PrintOutcome> &outcome)
{
    // Every other ending has told the operator what there was to tell.
    if (outcome && outcome->status == printing::PrintOutcome::Status::Failed)
        reportError(this, outcome->error);
}

void TfrmPrintFromPDF::btnPrintClick()
{
    reportPrintFailure(printing::pdfPrintClick(printContext(), PrintTo));
}

// A target's routine: the road "&Print" takes once the operator has chosen it.
void TfrmPrintFromPDF::printTarget(int code)
{
    reportPrintFailure(printing::runPdfPrintTarget(code, printContext()));
}

void TfrmPrintFromPDF::btnPrintFrontCanonClick()
{
    printTarget(1);
}

void TfrmPrintFromPDF::btnPrintBackCanonClick()
{
    printTarget(2);
}

void TfrmPrintFromPDF::btnPrintFrontClick()
{
    printTarget(3);
}

void TfrmPrintFromPDF::btnPrintBackClick()
{
    printTarget(4);
}

void TfrmPrintFromPDF::btnPrintBothClick()
{
    printTarget(6);
}

} // namespace tess
