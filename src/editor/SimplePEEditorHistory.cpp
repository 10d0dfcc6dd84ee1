// The editor window's zoom, undo history and after-edit refresh, and the
// buttons of the top bar.
#include "editor/SimplePEEditor.h"

#include "editor/EditorFiles.h"
#include "editor/EditorImageView.h"
#include "editor/EditorWidgets.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/paint/PaintEngine.h"
#include "platform/widgets/SpeedButton.h"

#include <QDir>
#include <QListWidget>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>

#include <cmath>

namespace tess {

void TSimple_PE_Editor::PrepareEditor()
{
    ImageEnView1->image().setCurrentLayer(0);
    SetHistoryBitmap(IEBitmap());
    ListBox1->setCurrentRow(0);
}

void TSimple_PE_Editor::UpdatePeMode()
{
    if (const auto mode = editor::paintModeOfPage(PageControl1->currentIndex(), RadioGroup_LayerEditMode->itemIndex()))
        fpeMode = *mode;
}

void TSimple_PE_Editor::SetHistoryBitmap(const QImage &bitmap)
{
    fpeHistoryBMP = bitmap;
    PE_MANAGER->Params_History.HistoryBitmap = fpeHistoryBMP;
    if (PE_MANAGER->Params_Paint.Mode == paint::pemHistory)
        PE_MANAGER->Session_Reset();
}

void TSimple_PE_Editor::UpdateUndoButtons()
{
    btn_redo->setEnabled(m_history.redoCount() > 0);
    btn_undo->setEnabled(m_history.undoCount() > 0);
}

void TSimple_PE_Editor::SaveUndoPoint()
{
    const imaging::LayeredImage &image = ImageEnView1->image();
    m_history.saveUndo(image.currentLayer().bitmap(), image.currentLayerIndex());
    m_history.clearRedo();
    UpdateUndoButtons();
}

void TSimple_PE_Editor::UndoStep()
{
    // Nothing changes the picture under a running stroke.
    if (PE_MANAGER->IsRunning() || m_history.undoCount() == 0)
        return;
    stepThroughHistory(m_history.newestUndo(), &editor::UndoStores::saveRedo);
    m_history.removeNewestUndo();
    UpdateUndoButtons();
}

void TSimple_PE_Editor::RedoStep()
{
    if (PE_MANAGER->IsRunning() || m_history.redoCount() == 0)
        return;
    stepThroughHistory(m_history.newestRedo(), &editor::UndoStores::saveUndo);
    m_history.removeNewestRedo();
    UpdateUndoButtons();
}

void TSimple_PE_Editor::stepThroughHistory(const editor::UndoStores::Entry &entry, SaveReplaced saveReplaced)
{
    imaging::LayeredImage &image = ImageEnView1->image();
    // An entry whose layer is gone has nowhere to go: nothing is saved for it.
    if (entry.layer < 0 || entry.layer >= image.layerCount())
        return;
    // What the step replaces is that layer's picture, current or not, so that
    // a step the other way puts it back there.
    imaging::Layer &layer = image.layer(entry.layer);
    (m_history.*saveReplaced)(layer.bitmap(), entry.layer);
    layer.replaceBitmapKeepingDisplay(entry.bitmap);
    image.notifyChanged();
    // The refresh this sets off still sees the entry as the store's newest;
    // after an undo it takes it as the history picture.
    ImageEnView1ImageChange();
}

void TSimple_PE_Editor::AfterEdit(QObject *Sender)
{
    // A stroke leaves the session to the build-up mode; any other change starts a new one.
    if (Sender != PE_MANAGER)
        PE_MANAGER->Session_Reset();
    ShowLayerThumb(ImageEnView1->image().currentLayerIndex());
    if (PE_MANAGER->Params_Paint.Mode == paint::pemHistory)
        return;
    // The history brush paints back the picture as it was before the latest stroke.
    if (m_history.undoCount() > 0)
        SetHistoryBitmap(m_history.newestUndo().bitmap);
    else
        SetHistoryBitmap(IEBitmap());
}

void TSimple_PE_Editor::ShowLayerThumb(int index)
{
    const imaging::LayeredImage &image = ImageEnView1->image();
    if (index < 0 || index >= image.layerCount())
        return;
    imaging::LayeredImage &thumb = ImageEnView5->image();
    thumb.layer(0).setBitmap(image.layer(index).bitmap());
    thumb.layer(0).opacity = image.layer(index).opacity;
    thumb.notifyChanged();
    ImageEnView5->fit();
}

void TSimple_PE_Editor::ImageEnView1ImageChange()
{
    AfterEdit(ImageEnView1);
}

void TSimple_PE_Editor::ImageEnView1ViewChange()
{
    // Blocked while the spin edit follows the view, so that it does not zoom
    // the view back; the spin edit holds the value within its range.
    {
        const QSignalBlocker hold(SpinEdit_zoom);
        SpinEdit_zoom->setValue(int(std::nearbyint(ImageEnView1->zoom())));
    }
    redrawBrushCursor();
}

void TSimple_PE_Editor::SpinEdit_zoomChange()
{
    ImageEnView1->setZoom(SpinEdit_zoom->value());
}

void TSimple_PE_Editor::btn_undoClick()
{
    UndoStep();
}

void TSimple_PE_Editor::btn_redoClick()
{
    RedoStep();
}

void TSimple_PE_Editor::Button7Click()
{
    ImageEnView1->image().deselect();
}

void TSimple_PE_Editor::btnSaveAndCloseClick()
{
    // The caller takes the picture back however the window closes.
    ImageEnView1->viewport()->update();
    close();
}

void TSimple_PE_Editor::Button_NewBackgroundFomFileClick()
{
    if (PE_MANAGER->IsRunning())
        return;
    const QString file = editor::askPictureFile(this);
    if (file.isEmpty())
        return;
    if (editor::loadByExtension(ImageEnView1->image(), file))
        ImageEnView1ImageChange();
    PrepareEditor();
}

void TSimple_PE_Editor::Button1Click()
{
    if (PE_MANAGER->IsRunning())
        return;
    imaging::LayeredImage &image = ImageEnView1->image();
    const int layersBefore = image.layerCount();
    if (image.mergeAllAlpha()) {
        // The layers above the first are gone, and with them what their
        // undo and redo images would go back into.
        for (int layer = layersBefore - 1; layer > 0; --layer)
            m_history.layerRemoved(layer);
        UpdateUndoButtons();
    }
    ImageEnView1ImageChange();
    RefreshLayerList();
    const QByteArray jpeg = editor::encodeJpeg(IEBitmap());
    dialogs().message(this, QString::number(jpeg.size()));
    const QString folder = QDir::tempPath();
    if (editor::writeDiagnosticFile(jpeg, folder).isEmpty())
        dialogs().message(this, QStringLiteral("The picture was not saved to %1.")
                                    .arg(QDir::toNativeSeparators(editor::diagnosticFilePath(folder))));
}

void TSimple_PE_Editor::HSVBox1Change()
{
    Shape1->setColour(HSVBox1->colour());
}

} // namespace tess
