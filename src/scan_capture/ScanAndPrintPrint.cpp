// Printing the two faces: "&Print" with its chooser, and the print targets'
// routines, which the dispatch and the hidden buttons reach the same way.
#include "scan_capture/ScanAndPrint.h"

#include "platform/views/ImageView.h"
#include "printing/PrintDispatch.h"

namespace tess {

using printing::PrintTarget;

printing::CardSources TfrmScanAndPrint::printSources()
{
    return printing::CardSources{printing::PrintingWindow::Scan, ieFront->image(), ieBack->image(),
                                 PrinterSetupDialog1, this};
}

void TfrmScanAndPrint::btnPrintScanClick()
{
    printing::reportPrintFailure(this, printing::scanPrintClick(printSources(), PrintTo));
}

// A target's routine: the road "&Print" takes once the operator has chosen it.
void TfrmScanAndPrint::printTarget(PrintTarget target)
{
    printing::reportPrintFailure(this, printing::runPrintTarget(target, printSources()));
}

void TfrmScanAndPrint::btnPrintFrontCanonClick()
{
    printTarget(PrintTarget::CanonFront);
}

void TfrmScanAndPrint::btnPrintBackCanonClick()
{
    printTarget(PrintTarget::CanonBack);
}

void TfrmScanAndPrint::btnPrintFrontEpsonClick()
{
    printTarget(PrintTarget::EpsonFront);
}

void TfrmScanAndPrint::btnPrintBackEpsonClick()
{
    printTarget(PrintTarget::EpsonBack);
}

void TfrmScanAndPrint::btnPrintOnRozovaFormatClick()
{
    printTarget(PrintTarget::RozovaA4);
}

void TfrmScanAndPrint::btnPrintClick()
{
    printTarget(PrintTarget::PhotoSheet4x6);
}

} // namespace tess
