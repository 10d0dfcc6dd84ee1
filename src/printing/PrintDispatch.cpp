#include "printing/PrintDispatch.h"

#include "platform/dialogs/Dialogs.h"
#include "platform/imaging/LayeredImage.h"
#include "printing/PrintPDFToForm.h"

#include <QDialog>

#include <memory>

namespace tess::printing {

PrintOutcome runPrintTarget(PrintTarget target, const CardSources &sources)
{
    return PrintJob(sources).run(printTargetInfo(target).routine(sources.window));
}

std::optional<PrintOutcome> runPrintTarget(int PrintTo, const CardSources &sources)
{
    const std::optional<PrintTarget> target = printTargetOfCode(PrintTo);
    if (!target)
        return std::nullopt;
    return runPrintTarget(*target, sources);
}

std::optional<PrintOutcome> pdfPrintClick(const CardSources &sources, int &PrintTo)
{
    // One loaded face is enough; with none there is nothing to print.
    if (sources.front.isEmpty() && sources.back.isEmpty()) {
        dialogs().message(sources.parent,
                          QStringLiteral("Please first load an Aadhar Card or any document to Print"));
        return std::nullopt;
    }

    sources.front.deselect();
    sources.back.deselect();
    PrintTo = 0;

    // The chooser belongs to the application, not to the window, and lives
    // until this click is over, whichever way it ends.
    const auto chooser = std::make_unique<TfrmPrintToFromPDF>();
    if (dialogs().exec(*chooser) != QDialog::Accepted)
        return std::nullopt;
    PrintTo = chooser->PrintTo;

    // Pasted and text layers become part of the cards, for good, whatever the
    // target then makes of them.
    sources.front.mergeAllAlpha();
    sources.back.mergeAllAlpha();
    return runPrintTarget(PrintTo, sources);
}

} // namespace tess::printing
