#include "scan_capture/FaceTools.h"

#include "platform/dialogs/Dialogs.h"
#include "platform/effects/EffectDialog.h"
#include "platform/imagefile/ImageFileIO.h"
#include "platform/imagefile/ImageFormats.h"
#include "platform/imaging/LayeredImage.h"
#include "platform/imaging/Resolution.h"
#include "platform/scanner/Acquisition.h"
#include "platform/textlayer/TextLayer.h"
#include "platform/views/ImageView.h"

#include <QScopeGuard>

namespace tess::scancapture {

using imaging::LayeredImage;

namespace {

// Each dialog starts in the folder it was last used in.
const QString kOpenFolderKey = QStringLiteral("ScanOpenImage");
const QString kSaveFolderKey = QStringLiteral("ScanSaveImage");

// The picture replaces the whole view, as a freshly cleared view holding it.
void becomeFace(LayeredImage &face, const LayeredImage &scanned)
{
    const imaging::UpdateLock oneRepaint(face);
    face.clearAll();
    face.layer(0).setBitmap(scanned.currentLayer().bitmap());
    face.setDpi(scanned.dpiX(), scanned.dpiY());
    face.notifyChanged();
}

} // namespace

bool holdsFace(const LayeredImage &face)
{
    return !face.layer(0).isEmpty();
}

void showNewFace(views::ImageView &view)
{
    view.fit();
    view.setMouseInteractions(views::miSelect);
}

void showEmptyFace(views::ImageView &view)
{
    // Fitted, the blank pixel would be enlarged into a white square that looks
    // like a loaded white picture.
    view.setZoom(100.0);
    view.setMouseInteractions({});
}

bool scanFace(QWidget *parent, views::ImageView &view, scanner::Acquisition &scanner, bool &stamped)
{
    view.image().deselect();
    if (!scanner.SelectAcquireSource(parent))
        return false;
    // Scanned aside: a scan that brings nothing must not cost the operator the
    // face already there. The old stamp belongs to the old face and goes with it.
    LayeredImage scanned;
    if (!scanner.Acquire(parent, scanned))
        return false;
    stamped = false;
    becomeFace(view.image(), scanned);
    showNewFace(view);
    return true;
}

void openFace(QWidget *parent, views::ImageView &view, imagefile::ImageFileIO &files, bool &stamped)
{
    const QString file = dialogs().openFileName(parent, QStringLiteral("Open Photo/Image"),
                                                imagefile::openDialogFilter(), kOpenFolderKey);
    if (file.isEmpty())
        return;
    stamped = false;
    LayeredImage &face = view.image();
    bool loaded = false;
    {
        const imaging::UpdateLock oneRepaint(face);
        face.clearAll();
        loaded = files.LoadFromFile(face, file);
        face.layer(0).locked = true;
    }
    // A file that cannot be read leaves the cleared face, shown as no card at all.
    if (loaded)
        showNewFace(view);
    else
        showEmptyFace(view);
}

QImage faceAsShown(const LayeredImage &face)
{
    QImage shown;
    if (face.layerCount() == 1) {
        shown = face.layer(0).bitmap();
    } else {
        // Flattened in a copy of the layers, which share the view's pixels: the
        // stamp stays a layer of its own on screen.
        LayeredImage merged;
        merged.replaceLayers(face.layers());
        if (!merged.mergeAllAlpha())
            return QImage();
        shown = merged.layer(0).bitmap();
    }
    // Only a resolution that differs is written into the picture, which would
    // otherwise be copied for nothing.
    const int x = imaging::dotsPerMetre(face.dpiX());
    const int y = imaging::dotsPerMetre(face.dpiY());
    if (shown.dotsPerMeterX() != x)
        shown.setDotsPerMeterX(x);
    if (shown.dotsPerMeterY() != y)
        shown.setDotsPerMeterY(y);
    return shown;
}

void saveFace(QWidget *parent, const LayeredImage &face, imagefile::ImageFileIO &files)
{
    if (!holdsFace(face))
        return;
    const QString file = dialogs().saveFileName(parent, QStringLiteral("Save Photo/Image"),
                                                imagefile::saveDialogFilter(), kSaveFolderKey);
    if (file.isEmpty())
        return;
    QString error;
    if (!files.SaveToFile(faceAsShown(face), file, &error))
        dialogs().message(parent, QStringLiteral("The picture was not saved to %1.\r%2").arg(file, error));
}

void runFaceEffect(QWidget *parent, LayeredImage &face, effects::EffectPage page)
{
    if (!holdsFace(face))
        return;
    const imaging::UpdateLock oneRepaint(face);
    // The card is worked on, not the stamp, which stays current for dragging.
    // A selection is only ever drawn on the card.
    const int current = face.currentLayerIndex();
    if (page != effects::peContrast || current != 0)
        face.deselect();
    face.setCurrentLayer(0);
    const auto backToCurrent = qScopeGuard([&face, current] { face.setCurrentLayer(current); });
    const QSize sizeBefore = face.layer(0).rect().size();
    if (!effects::runEffectDialog(parent, face, page))
        return;
    // A stamp left where it was on a face cropped or turned to another size lies
    // partly or wholly off the card, and each way of flattening loses it or
    // widens the card to reach it: it goes back to its place on the new face.
    if (face.layerCount() > 1 && face.layer(0).rect().size() != sizeBefore)
        textlayer::placeTextLayer(face, face.layerCount() - 1);
}

void stampColorCopy(LayeredImage &face)
{
    textlayer::applyTextLayerRule(face, kColourCopyText, textlayer::TextOrientation::Vertical);
}

void showStamp(views::ImageView &view, bool &stamped)
{
    stamped = true;
    // From now on the mouse drags the stamp; it no longer draws a selection.
    view.setMouseInteractions({});
    view.setLayerInteractions(views::mlMoveLayers);
}

} // namespace tess::scancapture
