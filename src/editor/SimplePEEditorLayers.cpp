// The editor window's layers, edit modes and clone source.
#include "editor/SimplePEEditor.h"

#include "editor/CursorShapes.h"
#include "editor/EditorFiles.h"
#include "editor/EditorImageView.h"
#include "editor/EditorWidgets.h"
#include "editor/LayerList.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/paint/PaintEngine.h"

#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

#include <cmath>

namespace tess {

namespace {

const QString kSamePictureHelp = QStringLiteral(
    "Shift+click on the Editor display to choose the source point and then start cloning from the same Picture");

// Gives a picture an alpha channel (if it has none) holding `alpha` everywhere; colours stay.
void fillAlpha(QImage &bitmap, uchar alpha)
{
    bitmap = bitmap.convertToFormat(imaging::kAlphaFormat);
    const QRgb bits = QRgb(alpha) << 24;
    for (int y = 0; y < bitmap.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(bitmap.scanLine(y));
        for (int x = 0; x < bitmap.width(); ++x)
            line[x] = (line[x] & RGB_MASK) | bits;
    }
}

} // namespace

void TSimple_PE_Editor::RefreshLayerList()
{
    const imaging::LayeredImage &image = ImageEnView1->image();
    ListBox1->clear();
    ListBox1->addItems(editor::layerListRows(image.layerCount()));
    ShowLayerThumb(image.currentLayerIndex());
}

void TSimple_PE_Editor::SelectLayer(int index)
{
    imaging::LayeredImage &image = ImageEnView1->image();
    image.setCurrentLayer(index);
    ListBox1->setCurrentRow(editor::LayerToListIndex(index, image.layerCount()));
    // Strokes go to the layer chosen now, so the clone target is taken anew.
    if (PE_MANAGER->Params_Paint.Mode == paint::pemClone)
        NewCloning();
    ShowLayerThumb(index);
    PE_MANAGER->Session_Reset();
}

void TSimple_PE_Editor::InitAlphaFull(QImage &bitmap)
{
    // A real alpha channel, opaque everywhere: strokes that erase can then
    // make the layer see-through.
    fillAlpha(bitmap, 255);
}

void TSimple_PE_Editor::ListBox1Click()
{
    const int row = ListBox1->currentRow();
    if (row >= 0)
        SelectLayer(editor::ListIndexToLayer(row, ListBox1->count()));
}

void TSimple_PE_Editor::addLayerOnTop()
{
    // A layer like the current picture, at the picture's corner, filled with
    // the view's background colour; it becomes the current one, movable.
    imaging::LayeredImage &image = ImageEnView1->image();
    const QImage &current = image.currentLayer().bitmap();
    QImage blank(current.size(), current.format() == imaging::kAlphaFormat ? imaging::kAlphaFormat
                                                                          : imaging::kOpaqueFormat);
    blank.fill(ImageEnView1->background());
    image.addLayer(std::move(blank));
    ImageEnView1ImageChange();
    RefreshLayerList();
    SelectLayer(image.layerCount() - 1);
    image.currentLayer().locked = false;
}

void TSimple_PE_Editor::setCurrentAlpha(int alpha)
{
    imaging::LayeredImage &image = ImageEnView1->image();
    QImage bitmap = image.currentLayer().bitmap();
    if (alpha == 255)
        InitAlphaFull(bitmap);
    else
        fillAlpha(bitmap, uchar(alpha));
    image.currentLayer().replaceBitmapKeepingDisplay(std::move(bitmap));
    image.notifyChanged();
}

void TSimple_PE_Editor::paintOnNewLayer()
{
    // Back to the brush, and the history brush paints the new layer back.
    ToolButton_paint->setChecked(true);
    SetEditMode(ToolButton_paint);
    SetHistoryBitmap(IEBitmap());
}

void TSimple_PE_Editor::Button_NewBlankTransparentLayerClick()
{
    if (PE_MANAGER->IsRunning())
        return;
    addLayerOnTop();
    setCurrentAlpha(0);
    paintOnNewLayer();
}

void TSimple_PE_Editor::Button_NewLayerFromFileClick()
{
    if (PE_MANAGER->IsRunning())
        return;
    const QString file = editor::askPictureFile(this);
    if (file.isEmpty())
        return;
    // Read before the layer is added: a file that cannot be read must not
    // leave a blank layer over the card.
    QImage picture = editor::readByExtension(file);
    if (picture.isNull())
        return;
    addLayerOnTop();
    imaging::LayeredImage &image = ImageEnView1->image();
    image.currentLayer().setBitmap(std::move(picture));
    image.notifyChanged();
    ImageEnView1ImageChange();
    if (!IEBitmap().hasAlphaChannel())
        setCurrentAlpha(255);
    paintOnNewLayer();
}

void TSimple_PE_Editor::Button_DeleteLayerClick()
{
    if (PE_MANAGER->IsRunning())
        return;
    imaging::LayeredImage &image = ImageEnView1->image();
    // The picture the caller handed in is never removed.
    if (const int removed = image.currentLayerIndex(); removed > 0) {
        image.removeLayer(removed);
        m_history.layerRemoved(removed);
        UpdateUndoButtons();
        ImageEnView1ImageChange();
    }
    RefreshLayerList();
}

void TSimple_PE_Editor::ToolButton_paintClick(QObject *Sender)
{
    SetEditMode(Sender);
}

void TSimple_PE_Editor::SetEditMode(QObject *Sender)
{
    if (Sender == ToolButton_paint)
        fEditMode = editor::empaint;
    else if (Sender == ToolButton_zoom)
        fEditMode = editor::emzoom;
    else if (Sender == ToolButton_Select)
        fEditMode = editor::emselect;
    else if (Sender == ToolButton_MoveLayer)
        fEditMode = editor::emmovelayer;
    editor::applyEditMode(fEditMode, *ImageEnView1);
    ImageEnView1->viewport()->update();
}

void TSimple_PE_Editor::ImageEnView2MouseUp(QMouseEvent *event)
{
    // Any button sets the point here.
    fpe_Cloning_SrcPoint = ImageEnView2->viewGeometry().pixelAt(event->position().toPoint());
    Label_srcpoint->setText(editor::sourcePointCaption(fpe_Cloning_SrcPoint));
    fpe_Cloning_ResetTarget = true;
    ImageEnView2->viewport()->update();
}

void TSimple_PE_Editor::ImageEnView2Paint(QPainter &painter)
{
    // The mark stands wherever the point was taken, and keeps its size at any zoom.
    const QPointF centre = ImageEnView2->imageToScreen(QPointF(fpe_Cloning_SrcPoint) + QPointF(0.5, 0.5));
    const QRect mark = editor::sourceMarkRect(QPoint(int(std::floor(centre.x())), int(std::floor(centre.y()))));
    painter.setCompositionMode(QPainter::CompositionMode_Difference);
    painter.setPen(QPen(Qt::white, 0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(mark.adjusted(0, 0, -1, -1));
}

void TSimple_PE_Editor::Button_LoadCloneSourceClick()
{
    const QString file = editor::askPictureFile(this);
    if (file.isEmpty())
        return;
    if (editor::loadByExtension(ImageEnView2->image(), file))
        ImageEnView2->fit();
    SetCloneSource(ImageEnView2);
}

void TSimple_PE_Editor::ButtonCloneResetTargetClick()
{
    NewCloning();
}

void TSimple_PE_Editor::NewCloning()
{
    // The source point stays; the next stroke's start becomes the new target.
    fpe_Cloning_ResetTarget = true;
    ApplyCloneMode();
}

void TSimple_PE_Editor::RadioGroup_CloneTypeClick()
{
    ApplyCloneMode();
}

void TSimple_PE_Editor::ApplyCloneMode()
{
    const bool fromFile = RadioGroup_CloneType->itemIndex() == 1;
    Button_LoadCloneSource->setEnabled(fromFile);
    ImageEnView2->setVisible(fromFile);
    if (RadioGroup_CloneType->itemIndex() == 0) {
        SetCloneSource(ImageEnView1);
        dialogs().message(this, kSamePictureHelp);
    } else {
        SetCloneSource(ImageEnView2);
    }
}

} // namespace tess
