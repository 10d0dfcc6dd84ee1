#include "printing/PrintJob.h"

#include "platform/app/AppFolder.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/imaging/LayeredImage.h"
#include "platform/imaging/psd/PsdFile.h"
#include "platform/printer/PrintDocument.h"
#include "platform/imaging/SlotFit.h"

namespace tess::printing {

using imaging::Layer;
using imaging::LayeredImage;
using Status = PrintOutcome::Status;

namespace {

// A quarter turn that could not get memory for the turned picture leaves the
// layer's bitmap as it was; a turn that worked always makes a new one.
bool turnFailed(const Layer &before, const Layer &after)
{
    return !before.bitmap().isNull() && after.bitmap().cacheKey() == before.bitmap().cacheKey();
}

} // namespace

PrintJob::PrintJob(QPrinter &printer, QWidget *parent)
    : m_printer(printer)
    , m_parent(parent)
{
}

PrintOutcome PrintJob::run(const PrintJobValues &target)
{
    // 1. Template check, at this moment: the file may have gone since start-up.
    const QString path = app::applicationFolder() + target.templ.fileName;
    if (!templatePresent(target, path))
        return {Status::TemplateMissing, {}};

    // 2. Deselect.
    deselect(target);

    // 3. Printer dialog, over the window's printer and whatever was chosen in it before.
    if (!printerDialog())
        return {Status::Cancelled, {}};

    // 4. Template load, read afresh into a view of this job alone; 8. (release) is
    // the end of its scope, whichever way the job leaves.
    LayeredImage templ;
    const bool loaded = imaging::loadPsdLayers(templ, path);

    // 5. Layer-count test. A file that cannot be read is no template of this
    // target either: it prints nothing and says nothing, like another count.
    if (!loaded || templ.layerCount() != target.templ.layers)
        return {Status::WrongLayerCount, {}};

    // 6. Slot filling, in the target's order.
    for (const SlotFill &fill : target.fills) {
        if (fill.slot < 1 || fill.slot >= templ.layerCount())
            return {Status::Failed, QStringLiteral("The print template \"%1\" has no slot %2.")
                                        .arg(target.templ.fileName).arg(fill.slot)};
        const QString error = fillSlot(templ, fill, target.turn);
        if (!error.isEmpty())
            return {Status::Failed, error};
    }

    // 7. Printing.
    const QString error = print(templ, target.margins);
    if (!error.isEmpty())
        return {Status::Failed, error};
    return {Status::Printed, {}};
}

bool PrintJob::templatePresent(const PrintJobValues &target, const QString &path) const
{
    if (app::fileIsPresent(path))
        return true;
    // Without its template the program cannot print this target at all; the
    // start-up check treats the same files the same way.
    dialogs().message(m_parent, target.templ.missingMessage);
    dialogs().terminateApplication();
    return false;
}

void PrintJob::deselect(const PrintJobValues &target)
{
    for (LayeredImage *view : target.deselect)
        view->deselect();
}

bool PrintJob::printerDialog()
{
    return dialogs().printerSetup(m_parent, m_printer);
}

QString PrintJob::fillSlot(LayeredImage &templ, const SlotFill &fill, bool turn)
{
    LayeredImage &source = *fill.source;
    if (!turn) {
        // 6.2 Flatten the source; 6.1, 6.4 and 6.6 slot geometry, copy and fit.
        source.mergeAllAlpha();
        imaging::placeCardInSlot(templ, fill.slot, source.currentLayer());
        return {};
    }

    // 6.1 Slot geometry, kept for the fit: the copy overwrites the slot's rectangle.
    templ.setCurrentLayer(fill.slot);
    Layer &slotLayer = templ.currentLayer();
    const QRect slot = slotLayer.rect();
    {
        // The card view repaints once, after the turn back, showing the card as it was.
        imaging::UpdateLock lock(source);
        // 6.2 Flatten the source.
        source.mergeAllAlpha();
        // 6.3 - 6.5
        const QString error = copyTurned(slotLayer, source);
        if (!error.isEmpty())
            return error;
    }

    // 6.6 Fit the card to the slot.
    imaging::applySlotFitRule(slotLayer, slot);
    return {};
}

QString PrintJob::copyTurned(Layer &slotLayer, LayeredImage &source)
{
    // The card as it was; implicit sharing makes this no copy of its pixels.
    const Layer card = source.currentLayer();

    // 6.3 Turn a quarter turn counter-clockwise.
    source.rotateCurrentQuarterTurns(1);
    if (turnFailed(card, source.currentLayer()))
        return QStringLiteral("There is not enough memory to turn the card for printing.");

    // 6.4 Copy.
    slotLayer.Assign(source.currentLayer());

    // 6.5 Turn back. Putting back the card kept above is exactly what the quarter
    // turn clockwise gives, without another pass over its pixels and without a
    // second allocation that could fail and leave the card turned on screen.
    source.currentLayer() = card;
    source.notifyChanged();
    return {};
}

QString PrintJob::print(LayeredImage &templ, const printer::PrintMargins &margins)
{
    // 7.1 Flatten the template without alpha compositing: each slot is drawn
    // stretched to its rectangle over the page.
    templ.mergeAllOpaque();
    const QImage &sheet = templ.layer(0).bitmap();
    if (sheet.isNull())
        return QStringLiteral("There is not enough memory to prepare the page for printing.");

    // 7.2 Begin the document, 7.3 print at native size, 7.4 end the document.
    printer::PrintDocument document(m_printer);
    if (!document.begin() || !document.drawNative(sheet, {templ.dpiX(), templ.dpiY()}, margins)
        || !document.end())
        return document.errorString();
    return {};
}

} // namespace tess::printing
