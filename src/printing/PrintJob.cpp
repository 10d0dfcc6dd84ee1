#include "printing/PrintJob.h"

#include "platform/app/AppFolder.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/imaging/LayeredImage.h"
#include "platform/imaging/SlotFit.h"
#include "platform/imaging/psd/PsdFile.h"
#include "platform/printer/PrintDocument.h"

#include <QCoreApplication>

#include <algorithm>

namespace tess::printing {

using imaging::Layer;
using imaging::LayeredImage;
using Status = PrintOutcome::Status;

namespace {

const QString kNoMemoryToFlatten = QStringLiteral("There is not enough memory to flatten the card for printing.");
const QString kNoMemoryToTurn = QStringLiteral("There is not enough memory to turn the card for printing.");
const QString kNoMemoryToFit = QStringLiteral("There is not enough memory to fit the card into its slot for printing.");
const QString kNoMemoryForPage = QStringLiteral("There is not enough memory to prepare the page for printing.");

// A quarter turn that could not get memory for the turned picture leaves the
// layer's bitmap as it was; a turn that worked always makes a new one.
bool turnFailed(const Layer &before, const Layer &after)
{
    return !before.bitmap().isNull() && after.bitmap().cacheKey() == before.bitmap().cacheKey();
}

PrintOutcome failed(const QString &error)
{
    return {Status::Failed, error};
}

// A routine that names a sheet row the window does not hand over.
QString noSheetRow(const CardSource &source)
{
    return QStringLiteral("This window has no sheet row %1 to print from.").arg(source.row + 1);
}

// What a sheet row must hold to print from: the sheet-row layout's background
// and its two card slots.
int sheetRowLayers()
{
    return templateInfo(QStringLiteral("VavoruVarid.dat")).value_or(TemplateInfo{{}, 3, {}}).layers;
}

// Merges each view's layers into its card at the routine's moment: through
// their transparency, or, before the printer dialog, onto an opaque picture of
// the view's background colour that grows to every layer's reach. A view of one
// layer stays as it is either way.
bool flatten(const std::vector<LayeredImage *> &views, FlattenMoment moment)
{
    for (LayeredImage *view : views) {
        const bool merged = moment == FlattenMoment::OpaqueBeforePrinterDialog
                                ? view->layerCount() == 1 || view->mergeAllOpaque()
                                : view->mergeAllAlpha();
        if (!merged)
            return false;
    }
    return true;
}

// The card goes into its slot whole, with its position, size and display
// settings, which the slot fit rule then replaces; the A4 sheet's slots take only
// the picture and keep their own place.
void copyCard(Layer &slotLayer, const Layer &card, SlotFit fit)
{
    if (fit == SlotFit::TwoStep)
        slotLayer.replaceBitmapKeepingDisplay(card.bitmap());
    else
        slotLayer.Assign(card);
}

} // namespace

PrintOutcome PrintOutcome::cannotFlatten()
{
    return failed(kNoMemoryToFlatten);
}

PrintJob::PrintJob(const CardSources &sources)
    : m_sources(sources)
{
}

PrintOutcome PrintJob::run(const PrintRoutine &routine)
{
    // Every page goes into one document, which reaches the printer only when it
    // is whole: a page that stops drops the pages before it, and the pages after
    // it never run, so a duplex card never comes out with one side only.
    printer::PrintDocument document(m_sources.printer);
    for (size_t index = 0; index < routine.pages.size(); ++index) {
        const PrintOutcome outcome = runPage(routine, index, document);
        if (outcome.status != Status::Printed)
            return outcome;
    }
    if (!document.end())
        return failed(document.errorString());
    return {Status::Printed, {}};
}

// One page, from its template check to its place in the document. Only the
// first page asks for the printer; the others print where it said.
PrintOutcome PrintJob::runPage(const PrintRoutine &routine, size_t index, printer::PrintDocument &document)
{
    const Page &page = routine.pages[index];
    // The template is looked for now, not at start-up: the file may have gone
    // since, even while the page before was being made.
    const QString path = app::applicationFolder() + routine.templ.fileName;
    if (!templatePresent(routine, path))
        return {Status::TemplateMissing, {}};
    if (const std::optional<PrintOutcome> stopped = prepareViews(routine, page, index == 0))
        return *stopped;

    // Read afresh into a view of this page alone, released on every way out.
    LayeredImage templ;
    QString readError;
    if (!imaging::loadPsdLayers(templ, path, &readError))
        return failed(QStringLiteral("The print template %1 cannot be read.\r%2").arg(path, readError));
    // Another template's file under this name prints nothing, and says nothing.
    if (templ.layerCount() != routine.templ.layers)
        return {Status::WrongLayerCount, {}};

    for (const SlotFill &fill : page) {
        const QString error = fillSlot(templ, fill, routine);
        if (!error.isEmpty())
            return failed(error);
    }
    // The sheet's cards are copies by now: whatever a handler that runs here
    // does to the sheet rows, the sheet prints as it was.
    if (routine.letEventsRunBeforeFlatten)
        QCoreApplication::processEvents();

    const QString error = addPage(templ, routine.margins, document, index == 0);
    if (!error.isEmpty())
        return failed(error);
    return {Status::Printed, {}};
}

// The views a page reads, up to the printer dialog and just after it: the
// selections cleared (or, for sheet rows that must hold their layout, the rows
// checked instead), the printer asked for, and the faces flattened when the
// routine flattens them around the dialog. nullopt when the page goes on.
std::optional<PrintOutcome> PrintJob::prepareViews(const PrintRoutine &routine, const Page &page, bool first)
{
    const std::vector<LayeredImage *> sources = views(page);
    if (!routine.rowCheckMessage.isEmpty()) {
        if (const std::optional<PrintOutcome> refused = checkSheetRows(routine, page))
            return refused;
    } else {
        for (LayeredImage *view : sources)
            view->deselect();
    }
    // Merged for good before the operator is even asked for the printer.
    if (routine.flatten == FlattenMoment::OpaqueBeforePrinterDialog && !flatten(sources, routine.flatten))
        return PrintOutcome::cannotFlatten();

    if (first && !dialogs().printerSetup(m_sources.parent, m_sources.printer))
        return PrintOutcome{Status::Cancelled, {}};

    // Once the operator has confirmed the printer the faces are merged for good,
    // whatever the template turns out to be.
    if (routine.flatten == FlattenMoment::AfterPrinterDialog && !flatten(sources, routine.flatten))
        return PrintOutcome::cannotFlatten();
    return std::nullopt;
}

bool PrintJob::templatePresent(const PrintRoutine &routine, const QString &path) const
{
    if (app::fileIsPresent(path))
        return true;
    // Without its template the program cannot print this target at all; the
    // start-up check treats the same files the same way.
    dialogs().message(m_sources.parent, routine.templ.missingMessage);
    dialogs().terminateApplication();
    return false;
}

// Cards taken from a sheet row by layer number need the row to hold its layout;
// a row without it ends the program as a missing template does. Only the
// number of layers counts, not what the slots hold.
std::optional<PrintOutcome> PrintJob::checkSheetRows(const PrintRoutine &routine, const Page &page) const
{
    for (const SlotFill &fill : page) {
        const LayeredImage *row = m_sources.view(fill.from);
        if (!row)
            return failed(noSheetRow(fill.from));
        if (fill.from.kind == CardSource::Kind::SheetRow && row->layerCount() != sheetRowLayers()) {
            dialogs().message(m_sources.parent, routine.rowCheckMessage);
            dialogs().terminateApplication();
            return PrintOutcome{Status::SheetRowInvalid, {}};
        }
    }
    return std::nullopt;
}

// The views a page reads, each once, in the order its slots name them: the
// ones it deselects and flattens.
std::vector<LayeredImage *> PrintJob::views(const Page &page) const
{
    std::vector<LayeredImage *> views;
    for (const SlotFill &fill : page) {
        LayeredImage *view = m_sources.view(fill.from);
        if (view && std::find(views.begin(), views.end(), view) == views.end())
            views.push_back(view);
    }
    return views;
}

QString PrintJob::fillSlot(LayeredImage &templ, const SlotFill &fill, const PrintRoutine &routine) const
{
    if (fill.slot < 1 || fill.slot >= templ.layerCount())
        return QStringLiteral("The print template %1 has no slot %2.").arg(routine.templ.fileName).arg(fill.slot);
    LayeredImage *source = m_sources.view(fill.from);
    if (!source)
        return noSheetRow(fill.from);

    // The slot's rectangle is kept for the fit: the copy may overwrite it.
    templ.setCurrentLayer(fill.slot);
    Layer &slotLayer = templ.currentLayer();
    const QRect slot = slotLayer.rect();
    {
        // A turned card's view repaints once, after the turn back, showing the card as it was.
        std::optional<imaging::UpdateLock> oneRepaint;
        if (routine.turn)
            oneRepaint.emplace(*source);
        if (routine.flatten == FlattenMoment::AtSlot && !source->mergeAllAlpha())
            return kNoMemoryToFlatten;
        // A row lacking that layer gives its current one instead.
        if (fill.from.layer != CardSource::kCurrentLayer)
            source->setCurrentLayer(fill.from.layer);
        if (routine.turn) {
            const QString error = copyTurned(slotLayer, *source, routine.fit);
            if (!error.isEmpty())
                return error;
        } else {
            copyCard(slotLayer, source->currentLayer(), routine.fit);
        }
    }

    const bool fitted = routine.fit == SlotFit::TwoStep ? imaging::applyTwoStepSlotFit(slotLayer, slot)
                                                        : imaging::applySlotFitRule(slotLayer, slot);
    return fitted ? QString() : kNoMemoryToFit;
}

QString PrintJob::copyTurned(Layer &slotLayer, LayeredImage &source, SlotFit fit)
{
    // The card as it was; implicit sharing makes this no copy of its pixels.
    const Layer card = source.currentLayer();

    source.rotateCurrentQuarterTurns(1);
    if (turnFailed(card, source.currentLayer()))
        return kNoMemoryToTurn;
    copyCard(slotLayer, source.currentLayer(), fit);

    // Putting back the card kept above is exactly what the quarter turn
    // clockwise gives, without another pass over its pixels and without a
    // second allocation that could fail and leave the card turned on screen.
    source.currentLayer() = card;
    source.notifyChanged();
    return {};
}

QString PrintJob::addPage(const LayeredImage &templ, const printer::PrintMargins &margins,
                          printer::PrintDocument &document, bool first)
{
    // Flattened without alpha compositing: each slot is drawn stretched to its
    // rectangle over the page. The template goes with this page, so the
    // flattened picture is made straight in the form the printer takes.
    const QImage sheet = templ.renderOpaque(QImage::Format_RGB32);
    if (sheet.isNull())
        return kNoMemoryForPage;
    // At the template's own size; the document keeps the picture past the
    // template view.
    const bool added = (first ? document.begin() : document.newPage())
                       && document.drawNative(sheet, {templ.dpiX(), templ.dpiY()}, margins);
    return added ? QString() : document.errorString();
}

} // namespace tess::printing
