#include "printing/PrintDispatch.h"

#include "platform/dialogs/Dialogs.h"
#include "platform/imaging/LayeredImage.h"
#include "printing/PrintPDFToForm.h"
#include "printing/PrintScanToForm.h"

#include <QDialog>

#include <memory>

namespace tess::printing {

namespace {

const QString kNoCardToPrint = QStringLiteral("Please first load an Aadhar Card or any document to Print");

// One print at a time. The A4 sheet lets pending window events run once while
// it is made; a click on a print button queued meanwhile must not start a
// second print, with a chooser and a printer dialog of its own, inside the
// first one. Everything runs on the window thread.
bool g_printing = false;

class OnePrintAtATime
{
public:
    OnePrintAtATime() : m_first(!g_printing) { g_printing = true; }
    ~OnePrintAtATime()
    {
        if (m_first)
            g_printing = false;
    }
    OnePrintAtATime(const OnePrintAtATime &) = delete;
    OnePrintAtATime &operator=(const OnePrintAtATime &) = delete;

    // Another print was already running when this one was asked for.
    bool refused() const { return !m_first; }

private:
    bool m_first;
};

// Whether a slot of the window's routine for `target` takes its card from a
// face that `test` accepts.
template<typename FaceTest>
bool anyFacePrinted(PrintTarget target, PrintingWindow window, FaceTest test)
{
    for (const std::vector<SlotFill> &page : printTargetInfo(target).routine(window).pages) {
        for (const SlotFill &fill : page) {
            if (fill.from.kind == CardSource::Kind::Face && test(fill.from.side))
                return true;
        }
    }
    return false;
}

// Whether a face the target prints from the scan window holds a scanned or opened card.
bool printsACard(PrintTarget target, const CardSources &sources)
{
    return anyFacePrinted(target, PrintingWindow::Scan,
                          [&](CardSide side) { return !sources.face(side).layer(0).isEmpty(); });
}

// Whether the PDF window's routine for the target prints a face at all.
bool printsAFace(PrintTarget target)
{
    return anyFacePrinted(target, PrintingWindow::Pdf, [](CardSide) { return true; });
}

PrintOutcome runRoutine(PrintTarget target, const CardSources &sources)
{
    return PrintJob(sources).run(printTargetInfo(target).routine(sources.window));
}

} // namespace

PrintOutcome runPrintTarget(PrintTarget target, const CardSources &sources)
{
    const OnePrintAtATime one;
    if (one.refused())
        return {PrintOutcome::Status::AnotherPrintRunning, {}};
    return runRoutine(target, sources);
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
    const OnePrintAtATime one;
    if (one.refused())
        return std::nullopt;

    // One loaded face is enough. Without either, the sheet rows may still hold
    // the cards the operator set there before the faces were emptied (a failed
    // open empties them); only when they hold none is there nothing to print.
    const bool noFace = sources.front.isEmpty() && sources.back.isEmpty();
    if (noFace && !sources.sheetRowsHoldCard) {
        dialogs().message(sources.parent, kNoCardToPrint);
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
    const std::optional<PrintTarget> target = printTargetOfCode(PrintTo);
    // The rows print, but a target of the faces would print two blank cards.
    if (target && noFace && printsAFace(*target)) {
        dialogs().message(sources.parent, kNoCardToPrint);
        return std::nullopt;
    }

    // Pasted and text layers become part of the cards, for good, whatever the
    // target then makes of them; a card that cannot be flattened is not
    // printed, whichever views the target reads.
    if (!sources.front.mergeAllAlpha() || !sources.back.mergeAllAlpha())
        return PrintOutcome::cannotFlatten();
    if (!target)
        return std::nullopt;
    return runRoutine(*target, sources);
}

std::optional<PrintOutcome> scanPrintClick(const CardSources &sources, int &PrintTo)
{
    const OnePrintAtATime one;
    if (one.refused())
        return std::nullopt;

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
    return runRoutine(*target, sources);
}

void reportPrintFailure(QWidget *parent, const std::optional<PrintOutcome> &outcome)
{
    if (outcome && outcome->status == PrintOutcome::Status::Failed)
        reportError(parent, outcome->error);
}

} // namespace tess::printing
