// Printing the card faces: "&Print" with its chooser, and the print targets'
// routines, which the dispatch and the hidden buttons reach the same way.
#include "pdf_capture/PrintFromPDF.h"

#include "pdf_capture/SheetRows.h"
#include "platform/views/ImageView.h"
#include "printing/PrintDispatch.h"

namespace tess {

using printing::PrintTarget;

printing::CardSources TfrmPrintFromPDF::printSources()
{
    printing::CardSources sources{printing::PrintingWindow::Pdf, ieFront->image(), ieBack->image(),
                                  PrinterSetupDialog1, this};
    const auto rows = sheetRowViews();
    for (size_t row = 0; row < rows.size(); ++row)
        sources.sheetRows[row] = &rows[row]->image();
    sources.sheetRowsHoldCard = m_sheetRows->holdsCard();
    return sources;
}

void TfrmPrintFromPDF::btnPrintClick()
{
    printing::reportPrintFailure(this, printing::pdfPrintClick(printSources(), PrintTo));
}

// A target's routine: the road "&Print" takes once the operator has chosen it.
void TfrmPrintFromPDF::printTarget(PrintTarget target)
{
    printing::reportPrintFailure(this, printing::runPrintTarget(target, printSources()));
}

void TfrmPrintFromPDF::btnPrintFrontCanonClick()
{
    printTarget(PrintTarget::CanonFront);
}

void TfrmPrintFromPDF::btnPrintBackCanonClick()
{
    printTarget(PrintTarget::CanonBack);
}

void TfrmPrintFromPDF::btnPrintFrontClick()
{
    printTarget(PrintTarget::EpsonFront);
}

void TfrmPrintFromPDF::btnPrintBackClick()
{
    printTarget(PrintTarget::EpsonBack);
}

void TfrmPrintFromPDF::btnPrintBothClick()
{
    printTarget(PrintTarget::PhotoSheet4x6);
}

void TfrmPrintFromPDF::btnPrintOnRozovaFormatClick()
{
    printTarget(PrintTarget::RozovaA4);
}

} // namespace tess
