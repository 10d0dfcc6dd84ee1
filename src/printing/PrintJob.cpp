#include "printing/PrintJob.h"

#include "platform/app/AppFolder.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/imaging/LayeredImage.h"
#include "platform/imaging/SlotFit.h"
#include "platform/imaging/psd/PsdFile.h"
#include "platform/printer/PrintDocument.h"

#include <algorithm>
#include <optional>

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

} // namespace

PrintJob::PrintJob(const CardSources &sources)
    : m_sources(sources)
{
}

bool PrintJob::canRun(const PrintRoutine &routine)
{
    return routine.pages.size() == 1 && routine.fit == SlotFit::Rule && routine.rowCheckMessage.isEmpty()
        && routine.flatten != FlattenMoment::OpaqueBeforePrinterDialog && !routine.letEventsRunBeforeFlatten;
}

PrintOutcome PrintJob::run(const PrintRoutine &routine)
{
    if (!canRun(routine))
        return failed(QStringLiteral("Printing through %1 is not supported yet.").arg(routine.templ.fileName));
    const std::vector<SlotFill> &page = routine.pages.front();

    // The template is looked for now, not at start-up: the file may have gone since.
    const QString path = app::applicationFolder() + routine.templ.fileName;
    if (!templatePresent(routine, path))
        return {Status::TemplateMissing, {}};

    const std::vector<LayeredImage *> sources = views(page);
    for (LayeredImage *view : sources)
        view->deselect();

    if (!printerDialog())
        return {Status::Cancelled, {}};

    // Once the operator has confirmed the printer the faces are merged for good,
    // whatever the template turns out to be.
    if (routine.flatten == FlattenMoment::AfterPrinterDialog) {
        for (LayeredImage *view : sources)
            if (!view->mergeAllAlpha())
                return failed(kNoMemoryToFlatten);
    }

    // Read afresh into a view of this job alone, released on every way out.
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

    const QString error = print(templ, routine.margins);
    if (!error.isEmpty())
        return failed(error);
    return {Status::Printed, {}};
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

// The views a page reads, each once, in the order its slots name them: the
// ones it deselects and flattens.
std::vector<LayeredImage *> PrintJob::views(const std::vector<SlotFill> &page) const
{
    std::vector<LayeredImage *> views;
    for (const SlotFill &fill : page) {
        LayeredImage *view = m_sources.view(fill.from);
        if (view && std::find(views.begin(), views.end(), view) == views.end())
            views.push_back(view);
    }
    return views;
}

bool PrintJob::printerDialog()
{
    return dialogs().printerSetup(m_sources.parent, m_sources.printer);
}

QString PrintJob::fillSlot(LayeredImage &templ, const SlotFill &fill, const PrintRoutine &routine) const
{
    if (fill.slot < 1 || fill.slot >= templ.layerCount())
        return QStringLiteral("The print template %1 has no slot %2.").arg(routine.templ.fileName).arg(fill.slot);
    LayeredImage *source = m_sources.view(fill.from);
    if (!source)
        return QStringLiteral("This window has no sheet row %1 to print from.").arg(fill.from.row + 1);

    // The slot's rectangle is kept for the fit: the copy overwrites it.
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
        if (fill.from.layer != CardSource::kCurrentLayer)
            source->setCurrentLayer(fill.from.layer);
        if (routine.turn) {
            const QString error = copyTurned(slotLayer, *source);
            if (!error.isEmpty())
                return error;
        } else {
            slotLayer.Assign(source->currentLayer());
        }
    }

    if (!imaging::applySlotFitRule(slotLayer, slot))
        return kNoMemoryToFit;
    return {};
}

QString PrintJob::copyTurned(Layer &slotLayer, LayeredImage &source)
{
    // The card as it was; implicit sharing makes this no copy of its pixels.
    const Layer card = source.currentLayer();

    source.rotateCurrentQuarterTurns(1);
    if (turnFailed(card, source.currentLayer()))
        return kNoMemoryToTurn;
    slotLayer.Assign(source.currentLayer());

    // Putting back the card kept above is exactly what the quarter turn
    // clockwise gives, without another pass over its pixels and without a
    // second allocation that could fail and leave the card turned on screen.
    source.currentLayer() = card;
    source.notifyChanged();
    return {};
}

QString PrintJob::print(LayeredImage &templ, const printer::PrintMargins &margins)
{
    // Flattened without alpha compositing: each slot is drawn stretched to its
    // rectangle over the page.
    templ.mergeAllOpaque();
    const QImage &sheet = templ.layer(0).bitmap();
    if (sheet.isNull())
        return kNoMemoryForPage;

    // One page at the template's own size, in a document of its own.
    printer::PrintDocument document(m_sources.printer);
    if (!document.begin() || !document.drawNative(sheet, {templ.dpiX(), templ.dpiY()}, margins)
        || !document.end())
        return document.errorString();
    return {};
}

} // namespace tess::printing
