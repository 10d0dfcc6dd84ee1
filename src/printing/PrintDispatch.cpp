#include "printing/PrintDispatch.h"

#include "platform/dialogs/Dialogs.h"
#include "platform/imaging/LayeredImage.h"
#include "printing/PrintPDFToForm.h"
#include "printing/PrintScanToForm.h"

#include <QDialog>

#include <memory>

namespace tess::printing {

namespace {

// Whether a face the target prints from the scan window holds a scanned or opened card.
bool printsACard(PrintTarget target, const CardSources &sources)
{
    for (const std::vector<SlotFill> &page : printTargetInfo(target).scan.pages) {
        for (const SlotFill &fill : page) {
            if (fill.from.kind == CardSource::Kind::Face && !sources.face(fill.from.side).layer(0).isEmpty())
                return true;
        }
    }
    return false;
}

} // namespace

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

std::optional<PrintOutcome> scanPrintClick(const CardSources &sources, int &PrintTo)
{
    sources.front.deselect();
    sources.back.deselect();
    PrintTo = 0;
    {
        // The chooser belongs to the application and is gone before any job
        // runs. Its code alone decides, not the way it was closed.
        const auto chooser = std::make_unique<TfrmPrintToFromScan>();
        dialogs().exec(*chooser);
        PrintTo = chooser->PrintTo;
    }
    const std::optional<PrintTarget> target = printTargetOfCode(PrintTo);
    if (!target)
        return std::nullopt;
    if (!printsACard(*target, sources)) {
        dialogs().message(sources.parent, QStringLiteral("Please first scan or open the card to print"));
        return std::nullopt;
    }
    return runPrintTarget(*target, sources);
}

void reportPrintFailure(QWidget *parent, const std::optional<PrintOutcome> &outcome)
{
    if (outcome && outcome->status == PrintOutcome::Status::Failed)
        reportError(parent, outcome->error);
}

} // namespace tess::printing
