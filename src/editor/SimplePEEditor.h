#pragma once

#include "editor/EditModes.h"
#include "editor/UndoStores.h"
#include "platform/paint/PaintParams.h"
#include "platform/widgets/ProgramMinimise.h"

#include <QDialog>
#include <QImage>
#include <QPoint>
#include <QRectF>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QMouseEvent;
class QPainter;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QToolBar;
class QToolButton;

namespace tess {

namespace paint {
class PaintEngine;
}
namespace views {
class ImageView;
}
namespace widgets {
class SpeedButton;
}
namespace editor {
class ColourSwatch;
class EditorImageView;
class HsvBox;
class RadioGroup;
struct BrushPreset;
struct StrokeControls;
} // namespace editor

// The "Edit Image/Photo" window: retouches one card face with clone and erase
// brushes on layers, with undo and redo, and hands the picture back.
//
// The editor contract, as its one caller (the PDF window's "Stamp/Clone Front")
// uses it: create the window, assignIEBitmap() the picture, PrepareEditor(),
// run it modally, read IEBitmap() back whatever way the window was closed, and
// free the window.
//
// Handlers live in SimplePEEditor.cpp (creation and the window as a whole;
// its pages in SimplePEEditorPages.cpp),
// SimplePEEditorHistory.cpp (zoom, undo history, the after-edit refresh),
// SimplePEEditorStrokes.cpp (brush strokes, the brush cursor, the brush
// controls) and SimplePEEditorLayers.cpp (layers, edit modes, clone source);
// what they compute lives in plain classes beside the window.
class TSimple_PE_Editor : public QDialog
{
    Q_OBJECT
public:
    // The modal result of a window closed as cancel, however it was closed.
    static constexpr int kModalCancel = 2;

    explicit TSimple_PE_Editor(QWidget *parent = nullptr);
    ~TSimple_PE_Editor() override;

    // The picture being edited: the bitmap of the editing view's current layer.
    const QImage &IEBitmap() const;
    // Replaces that picture entirely: size, format, pixels, and the alpha
    // channel when the picture has one (none otherwise).
    void assignIEBitmap(const QImage &bitmap);
    void PrepareEditor();
    // Every way of closing the window ends its modal run with kModalCancel.
    void reject() override;

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void done(int result) override;

private:
    // --- Creation and the window as a whole (SimplePEEditor.cpp) ---
    void createControls();
    QWidget *createTopBar();
    QWidget *createEditingArea();
    QWidget *createRightPanel();
    QWidget *createTabletStrip();
    QWidget *createBrushPanel();
    QWidget *createSessionGroup();
    void createPages();
    QWidget *createColourPage();
    QWidget *createTexturePage();
    QWidget *createClonePage();
    QWidget *createDeformationsPage();
    void connectHandlers();
    void connectStrokeHandlers();
    void FormCreate();
    void FormDestroy();
    void FormResize();
    void loadSamplePictures();

    // --- Zoom, undo history, after-edit refresh (SimplePEEditorHistory.cpp) ---
    void UpdatePeMode();
    void SetHistoryBitmap(const QImage &bitmap);
    void SaveUndoPoint();
    void UndoStep();
    void RedoStep();
    using SaveReplaced = void (editor::UndoStores::*)(const QImage &, int);
    void stepThroughHistory(const editor::UndoStores::Entry &entry, SaveReplaced saveReplaced);
    void UpdateUndoButtons();
    void AfterEdit(QObject *Sender);
    void ShowLayerThumb(int index);
    void ImageEnView1ImageChange();
    void ImageEnView1ViewChange();
    void SpinEdit_zoomChange();
    void btn_undoClick();
    void btn_redoClick();
    void Button7Click();
    void btnSaveAndCloseClick();
    void Button_NewBackgroundFomFileClick();
    void Button1Click();
    void HSVBox1Change();

    // --- Brush strokes, brush cursor, brush controls (SimplePEEditorStrokes.cpp) ---
    void ImageEnView1MouseDown(QMouseEvent *event);
    void ImageEnView1MouseMove(QMouseEvent *event);
    void ImageEnView1MouseUp(QMouseEvent *event);
    void ImageEnView1MouseEnter();
    void ImageEnView1MouseLeave();
    void ImageEnView1Paint(QPainter &painter);
    void PE_MANAGERStartedPainting();
    void PE_MANAGERFinishedPainting();
    void BeginStroke(int X, int Y);
    void EndStroke();
    void InitEngine();
    editor::StrokeControls strokeControls() const;
    void SetCloneSource(views::ImageView *view);
    void SetTextureBitmap(const QImage &bitmap);
    void ResetBrushCursor();
    void DrawBrushCursor(int X, int Y);
    void redrawBrushCursor();
    void setBrushOutline(const std::optional<QRectF> &outline);
    void SpinEdit_BrushRadiusChange();
    void SpinEdit_StepChange();
    void CheckBox_LargeStepsClick();
    void RadioGroup_BrushKindClick();
    void btn_LoadBrushClick();
    void btn_HandwritingClick();
    void btn_NormalPaintingClick();
    void applyPreset(const editor::BrushPreset &preset);
    void Button_ResetSessionClick();
    void Button5Click();

    // --- Layers, edit modes, clone source (SimplePEEditorLayers.cpp) ---
    void RefreshLayerList();
    void SelectLayer(int index);
    static void InitAlphaFull(QImage &bitmap);
    void SetEditMode(QObject *Sender);
    void NewCloning();
    void ApplyCloneMode();
    void addLayerOnTop();
    void setCurrentAlpha(int alpha);
    void paintOnNewLayer();
    void ListBox1Click();
    void Button_NewBlankTransparentLayerClick();
    void Button_NewLayerFromFileClick();
    void Button_DeleteLayerClick();
    void ToolButton_paintClick(QObject *Sender);
    void ImageEnView2MouseUp(QMouseEvent *event);
    void ImageEnView2Paint(QPainter &painter);
    void Button_LoadCloneSourceClick();
    void ButtonCloneResetTargetClick();
    void RadioGroup_CloneTypeClick();

    // --- Fields ---
    editor::TEditmode fEditMode = editor::empaint;
    paint::tpemode fpeMode = paint::pemClone;
    QImage fpeTextureBmp;
    QImage fpeHistoryBMP;
    QImage fpeBrushBmp;
    int fpeBrushRadius = 0;
    QPoint fpe_Cloning_SrcPoint;
    QPoint fpe_Cloning_TgtPoint;
    bool fpe_Cloning_ResetTarget = true;
    int fCursorOld_X = 0;
    int fCursorOld_Y = 0;
    bool fCursorCanDraw = false;

    editor::UndoStores m_history; ///< the undo and redo stores of the editing view
    int m_stepTag = 30; ///< the step's tag: the last step chosen without "Large Steps"
    std::optional<QRectF> m_brushOutline; ///< the brush outline on screen, if any
    widgets::ProgramMinimise m_minimise;

    // The tablet component: never activated in this window, so the engine
    // always counts full pressure.
    struct Tablet
    {
        bool Active = false;
        bool Enabled = false;
        bool penInProximity = false;
        QString TabletID = QStringLiteral("No active Tablet found");
    } WinTab1;

    paint::PaintEngine *PE_MANAGER = nullptr;

    // --- Top bar ---
    QLabel *Label2 = nullptr;
    QSpinBox *SpinEdit_zoom = nullptr;
    QPushButton *btnSaveAndClose = nullptr;
    widgets::SpeedButton *btn_undo = nullptr;
    widgets::SpeedButton *btn_redo = nullptr;
    QPushButton *Button7 = nullptr;
    QPushButton *Button_NewBackgroundFomFile = nullptr;
    QPushButton *Button_NewLayerFromFile = nullptr;
    QPushButton *Button_NewBlankTransparentLayer = nullptr;
    QPushButton *Button_DeleteLayer = nullptr;
    QPushButton *Button1 = nullptr;

    // --- Editing area ---
    editor::EditorImageView *ImageEnView1 = nullptr;
    QToolBar *ToolBar1 = nullptr;
    QToolButton *ToolButton_paint = nullptr;
    QToolButton *ToolButton_zoom = nullptr;
    QToolButton *ToolButton_Select = nullptr;
    QToolButton *ToolButton_MoveLayer = nullptr;

    // --- Right-hand panel: thumbnail and layer list ---
    views::ImageView *ImageEnView5 = nullptr;
    QListWidget *ListBox1 = nullptr;

    // --- Tablet strip (hidden) ---
    QLabel *Image1 = nullptr;
    QLabel *Label9 = nullptr;
    QSpinBox *SpinEdit_TabletSensitivity = nullptr;
    QCheckBox *checkbox_Sensitive = nullptr;

    // --- Brush panel ---
    QSpinBox *SpinEdit_BrushRadius = nullptr;
    QSpinBox *SpinEdit_BrushOpacity = nullptr;
    QSpinBox *SpinEdit_BrushFeather = nullptr;
    editor::RadioGroup *RadioGroup_BrushKind = nullptr;
    QPushButton *btn_LoadBrush = nullptr;
    views::ImageView *ImageEnView3 = nullptr;
    QCheckBox *CheckBox_LargeSteps = nullptr;
    QLabel *Label11 = nullptr;
    QSpinBox *SpinEdit_Step = nullptr;
    QLabel *Label12 = nullptr;
    QSpinBox *SpinEdit_Precision = nullptr;
    QCheckBox *CheckBox_RotateBrush = nullptr;
    QPushButton *btn_Handwriting = nullptr;
    QPushButton *btn_NormalPainting = nullptr;
    QCheckBox *CheckBox_EnableAlpha = nullptr;

    // --- Session ---
    editor::RadioGroup *RadioGroup_SessionMode = nullptr;
    QPushButton *Button_ResetSession = nullptr;

    // --- Pages ---
    QTabWidget *PageControl1 = nullptr;
    editor::ColourSwatch *Shape1 = nullptr;
    editor::HsvBox *HSVBox1 = nullptr;
    QComboBox *ComboBox_BlendMode_Color = nullptr;
    QComboBox *ComboBox_BlendMode_Texture = nullptr;
    QPushButton *Button5 = nullptr;
    views::ImageView *ImageEnView4 = nullptr;
    editor::RadioGroup *RadioGroup_Retouch = nullptr;
    editor::EditorImageView *ImageEnView2 = nullptr;
    editor::RadioGroup *RadioGroup_CloneType = nullptr;
    QPushButton *Button_LoadCloneSource = nullptr;
    QPushButton *ButtonCloneResetTarget = nullptr;
    QComboBox *ComboBox_BlendMode_Clone = nullptr;
    QLabel *Label6 = nullptr;
    QLabel *Label_srcpoint = nullptr;
    editor::RadioGroup *RadioGroup_LayerEditMode = nullptr;
    editor::RadioGroup *RadioGroup_Deformations = nullptr;
    QSpinBox *SpinEdit_WarpAmt = nullptr;
};

} // namespace tess
