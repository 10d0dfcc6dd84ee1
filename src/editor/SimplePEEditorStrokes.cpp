// The editor window's brush strokes: the press on the editing view, the
// parameters every stroke hands the engine, the engine's started and finished
// events, the brush cursor and the brush controls.
#include "editor/SimplePEEditor.h"

#include "editor/CursorShapes.h"
#include "editor/EditorFiles.h"
#include "editor/EditorImageView.h"
#include "editor/EditorWidgets.h"
#include "editor/StrokeSettings.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/paint/PaintEngine.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>

#include <algorithm>

namespace tess {

namespace {

// Shown when a clone stroke is pressed while the source point's x coordinate still equals
// kNoPoint.
const QString kSourcePointFirst =
    QStringLiteral("Select Source Point first (Shift + Click on current picture or click on source image");

} // namespace

// A right press never paints. A press made while a stroke is still running ends that stroke
// instead of starting a new one, and Shift+press only sets the clone source. Any other press
// starts a stroke, but only in paint mode.
void TSimple_PE_Editor::ImageEnView1MouseDown(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton)
        return;
    if (PE_MANAGER->IsRunning()) {
        EndStroke();
        return;
    }
    const QPoint at = event->position().toPoint();
    if (event->modifiers() & Qt::ShiftModifier) {
        // The source point on the picture being edited, in every edit mode and on every page.
        SetCloneSource(ImageEnView1);
        {
            // The scoped blocker stops the group from sending signals while it is set to Same
            // Picture, so nothing connected to those signals runs here; the source has already
            // been set just above.
            const QSignalBlocker hold(RadioGroup_CloneType);
            RadioGroup_CloneType->setItemIndex(0);
        }
        // pixelAt turns the widget position into a picture pixel, so the point stays right at any
        // zoom or scroll.
        fpe_Cloning_SrcPoint = ImageEnView1->viewGeometry().pixelAt(at);
        Label_srcpoint->setText(editor::sourcePointCaption(fpe_Cloning_SrcPoint));
        // The flag makes BeginStroke take the next press as the new clone target.
        fpe_Cloning_ResetTarget = true;
        ImageEnView2->viewport()->update();
        return;
    }
    if (fEditMode != editor::empaint)
        return;
    // The page and the layer edit mode may fix the paint mode; a page that gives none falls back
    // to fpeMode.
    const paint::tpemode pageMode =
        editor::paintModeOfPage(PageControl1->currentIndex(), RadioGroup_LayerEditMode->itemIndex()).value_or(fpeMode);
    // kNoPoint in x means that no source point has been taken since the editor opened.
    if (pageMode == paint::pemClone && fpe_Cloning_SrcPoint.x() == editor::kNoPoint) {
        dialogs().information(this, kSourcePointFirst);
        return;
    }
    BeginStroke(at.x(), at.y());
}

void TSimple_PE_Editor::ImageEnView1MouseUp(QMouseEvent *event)
{
    if (event->button() != Qt::RightButton && fEditMode == editor::empaint)
        EndStroke();
}

// The target point is read before the engine is set up, and only while the reset flag is on.
// InitEngine must run before the parameters are applied, because applyModeParams reads the mode
// that Init sets. A pixel-format error is reported and the stroke never starts.
void TSimple_PE_Editor::BeginStroke(int X, int Y)
{
    if (PE_MANAGER->IsRunning())
        return;
    if (fpe_Cloning_ResetTarget)
        fpe_Cloning_TgtPoint = ImageEnView1->viewGeometry().pixelAt(QPoint(X, Y));
    try {
        InitEngine();
    } catch (const paint::PixelFormatError &error) {
        reportError(this, QString::fromUtf8(error.what()));
        return;
    }
    const editor::StrokeControls controls = strokeControls();
    editor::applyTabletParams(controls, *PE_MANAGER);
    editor::applyPaintParams(controls, *PE_MANAGER);
    // When no brush picture is in use, nothing is returned and fpeBrushBmp keeps its previous
    // picture.
    if (std::optional<QImage> brush = editor::applyBrushParams(controls, *PE_MANAGER))
        fpeBrushBmp = std::move(*brush);
    editor::applyModeParams(controls, *PE_MANAGER);
    PE_MANAGER->StartPainting(QPoint(X, Y));
}

void TSimple_PE_Editor::InitEngine()
{
    // fpeMode is brought up to date first, so Init receives the mode chosen now.
    UpdatePeMode();
    PE_MANAGER->Init(ImageEnView1, fpeMode);
}

// Copies every control that a stroke depends on. The brush picture is included only when brush
// kind 0 is not selected, and the target point only while the reset flag is on, so otherwise the
// engine keeps its earlier target and the clone offset stays the same.
editor::StrokeControls TSimple_PE_Editor::strokeControls() const
{
    editor::StrokeControls c;
    c.tabletActive = WinTab1.Active;
    c.penInProximity = WinTab1.penInProximity;
    c.tabletSensitivity = SpinEdit_TabletSensitivity->value();
    c.pressureSensitive = checkbox_Sensitive->isChecked();
    c.buildUpItem = RadioGroup_SessionMode->itemIndex();
    c.enableAlpha = CheckBox_EnableAlpha->isChecked();
    c.largeSteps = CheckBox_LargeSteps->isChecked();
    c.radius = SpinEdit_BrushRadius->value();
    if (RadioGroup_BrushKind->itemIndex() != 0)
        c.brushPicture = ImageEnView3->image().currentLayer().bitmap();
    c.stepPercent = SpinEdit_Step->value();
    c.rotateBrush = CheckBox_RotateBrush->isChecked();
    c.opacity = SpinEdit_BrushOpacity->value();
    c.feather = SpinEdit_BrushFeather->value();
    c.precision = SpinEdit_Precision->value();
    c.colourBlendItem = ComboBox_BlendMode_Color->currentIndex();
    c.cloneBlendItem = ComboBox_BlendMode_Clone->currentIndex();
    c.textureBlendItem = ComboBox_BlendMode_Texture->currentIndex();
    c.colour = Shape1->colour();
    c.texture = fpeTextureBmp;
    c.sourcePoint = fpe_Cloning_SrcPoint;
    if (fpe_Cloning_ResetTarget)
        c.targetPoint = fpe_Cloning_TgtPoint;
    c.warpItem = RadioGroup_Deformations->itemIndex();
    c.warpAmount = SpinEdit_WarpAmt->value();
    c.retouchItem = RadioGroup_Retouch->itemIndex();
    return c;
}

void TSimple_PE_Editor::EndStroke()
{
    if (PE_MANAGER->IsRunning())
        PE_MANAGER->StopPainting();
}

// Clearing the flag once the stroke has started makes later strokes reuse this stroke's target, so
// they clone with the same offset.
void TSimple_PE_Editor::PE_MANAGERStartedPainting()
{
    // The undo image holds the layer as it was before this stroke.
    SaveUndoPoint();
    ResetBrushCursor();
    fpe_Cloning_ResetTarget = false;
}

void TSimple_PE_Editor::PE_MANAGERFinishedPainting()
{
    ImageEnView1->viewport()->update();
    const paint::PaintRect edited = PE_MANAGER->EditedRect();
    setWindowTitle(QStringLiteral("Edited Rect: Rect(Left %1,Right %2,Top %3,Bottom %4)")
                       .arg(edited.Left)
                       .arg(edited.Right)
                       .arg(edited.Top)
                       .arg(edited.Bottom));
    // The title is set before AfterEdit runs, from the rectangle the engine reports as edited.
    AfterEdit(PE_MANAGER);
}

void TSimple_PE_Editor::SetCloneSource(views::ImageView *view)
{
    PE_MANAGER->Params_Cloning.SrcImageEn = view;
    // The session is reset only in clone mode, where a change of source would otherwise mix with
    // the memory of the stroke so far.
    if (PE_MANAGER->Params_Paint.Mode == paint::pemClone)
        PE_MANAGER->Session_Reset();
}

void TSimple_PE_Editor::SetTextureBitmap(const QImage &bitmap)
{
    // The texture is kept in the opaque format, both in fpeTextureBmp and in the engine's texture
    // parameter.
    fpeTextureBmp = bitmap.convertToFormat(imaging::kOpaqueFormat);
    PE_MANAGER->Params_Texture.TextureBitmap = fpeTextureBmp;
    if (PE_MANAGER->Params_Paint.Mode == paint::pemTexture)
        PE_MANAGER->Session_Reset();
}

// The brush cursor. The outline is drawn into every repaint of the editing
// view (ImageEnView1Paint) with an inverting pen, so a repaint does not wipe
// it; moving it repaints only the thin rings of its old and new place.

void TSimple_PE_Editor::ResetBrushCursor()
{
    // The radius is taken from the spin box again, and kNoPoint as the old position tells the next
    // move that no outline stands anywhere.
    fpeBrushRadius = SpinEdit_BrushRadius->value();
    fCursorOld_X = editor::kNoPoint;
    fCursorOld_Y = editor::kNoPoint;
    setBrushOutline(std::nullopt);
}

void TSimple_PE_Editor::ImageEnView1MouseEnter()
{
    fCursorCanDraw = true;
}

void TSimple_PE_Editor::ImageEnView1MouseLeave()
{
    fCursorCanDraw = false;
    // The outline goes, and with it the place it stood: coming back there must
    // draw it, not take it away.
    ResetBrushCursor();
}

void TSimple_PE_Editor::ImageEnView1MouseMove(QMouseEvent *event)
{
    if (PE_MANAGER->IsRunning() || !fCursorCanDraw)
        return;
    const QPoint at = event->position().toPoint();
    // The old position is drawn first, which takes the outline away there (or does nothing at
    // kNoPoint); the second call then draws it at the pointer.
    DrawBrushCursor(fCursorOld_X, fCursorOld_Y);
    DrawBrushCursor(at.x(), at.y());
    fCursorOld_X = at.x();
    fCursorOld_Y = at.y();
}

void TSimple_PE_Editor::DrawBrushCursor(int X, int Y)
{
    // Nothing is drawn outside paint mode, during a stroke, or for the kNoPoint position that
    // ResetBrushCursor leaves.
    if (fEditMode != editor::empaint || PE_MANAGER->IsRunning() || QPoint(X, Y) == editor::kNoPosition)
        return;
    const QRectF outline = editor::brushOutlineRect(ImageEnView1->viewGeometry(),
                                                    ImageEnView1->image().currentLayer(), QPoint(X, Y), fpeBrushRadius);
    // Drawing the outline where it already is takes it away again.
    if (m_brushOutline == outline)
        setBrushOutline(std::nullopt);
    else
        setBrushOutline(outline);
}

void TSimple_PE_Editor::redrawBrushCursor()
{
    // The view zoomed or scrolled under a resting pointer: the outline takes
    // the brush's size and place in the view as it is now.
    if (m_brushOutline)
        setBrushOutline(editor::brushOutlineRect(ImageEnView1->viewGeometry(), ImageEnView1->image().currentLayer(),
                                                 QPoint(fCursorOld_X, fCursorOld_Y), fpeBrushRadius));
}

void TSimple_PE_Editor::setBrushOutline(const std::optional<QRectF> &outline)
{
    // An unchanged outline needs no repaint; otherwise both the old ring and the new ring are
    // repainted, so no trace of the old outline is left.
    if (outline == m_brushOutline)
        return;
    QWidget *viewport = ImageEnView1->viewport();
    if (m_brushOutline)
        viewport->update(editor::outlineRing(*m_brushOutline));
    m_brushOutline = outline;
    if (m_brushOutline)
        viewport->update(editor::outlineRing(*m_brushOutline));
}

void TSimple_PE_Editor::ImageEnView1Paint(QPainter &painter)
{
    if (!m_brushOutline)
        return;
    // Difference with white inverts the pixels under the pen, so the outline shows on light and
    // dark pictures alike.
    painter.setCompositionMode(QPainter::CompositionMode_Difference);
    painter.setPen(QPen(Qt::white, 0));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(*m_brushOutline);
}

void TSimple_PE_Editor::SpinEdit_BrushRadiusChange()
{
    ResetBrushCursor();
}

void TSimple_PE_Editor::SpinEdit_StepChange()
{
    // m_stepTag remembers the step chosen by hand, but only while large steps are off, so the step
    // forced by large steps never replaces it.
    if (!CheckBox_LargeSteps->isChecked())
        m_stepTag = SpinEdit_Step->value();
}

void TSimple_PE_Editor::CheckBox_LargeStepsClick()
{
    // For example, with m_stepTag at 15, checking the box sets the step to the spin box's maximum
    // and unchecking it brings back 15.
    SpinEdit_Step->setValue(CheckBox_LargeSteps->isChecked() ? SpinEdit_Step->maximum() : m_stepTag);
}

void TSimple_PE_Editor::RadioGroup_BrushKindClick()
{
    btn_LoadBrush->setEnabled(RadioGroup_BrushKind->itemIndex() == 1);
}

void TSimple_PE_Editor::btn_LoadBrushClick()
{
    const QString file = editor::askPictureFile(this);
    // The view is refitted only after a successful load; a cancelled or failed load leaves the old
    // brush picture in place.
    if (!file.isEmpty() && editor::loadByExtension(ImageEnView3->image(), file))
        ImageEnView3->fit();
}

void TSimple_PE_Editor::btn_HandwritingClick()
{
    applyPreset(editor::kHandwriting);
}

void TSimple_PE_Editor::btn_NormalPaintingClick()
{
    applyPreset(editor::kNormalPainting);
}

void TSimple_PE_Editor::applyPreset(const editor::BrushPreset &preset)
{
    // Through the controls, whose handlers run as for a change by hand; the
    // values take effect at the next stroke.
    SpinEdit_BrushFeather->setValue(preset.feather);
    SpinEdit_BrushOpacity->setValue(preset.opacity);
    // The preset can only make the radius smaller: with a largest radius of 10, a radius of 30
    // becomes 10 and a radius of 5 stays 5.
    if (preset.largestRadius)
        SpinEdit_BrushRadius->setValue(std::min(SpinEdit_BrushRadius->value(), *preset.largestRadius));
    // Large steps are switched off before the step is set, so the preset's step is the value that
    // stays and SpinEdit_StepChange records it in m_stepTag.
    CheckBox_LargeSteps->setChecked(false);
    CheckBox_RotateBrush->setChecked(false);
    SpinEdit_Precision->setValue(preset.precision);
    SpinEdit_Step->setValue(preset.stepPercent);
    // The update priority has no control of its own, so it is set on the engine directly.
    PE_MANAGER->UpdatePriority = preset.priority;
}

void TSimple_PE_Editor::Button_ResetSessionClick()
{
    PE_MANAGER->Session_Reset();
}

void TSimple_PE_Editor::Button5Click()
{
    const QString file = editor::askPictureFile(this);
    if (!file.isEmpty() && editor::loadByExtension(ImageEnView4->image(), file))
        ImageEnView4->fit();
    // The texture is set again even after a cancelled load, from whatever ImageEnView4 holds.
    SetTextureBitmap(ImageEnView4->image().currentLayer().bitmap());
}

} // namespace tess
