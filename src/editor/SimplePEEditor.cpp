/*
 * Builds the image editor window and wires it to the paint engine. The constructor makes the
 * engine, creates every control of the top bar, the editing view and the right panel, connects the
 * handlers, sizes and maximises the window, then runs FormCreate to set the pages, the modes and
 * the start picture. Many controls are built but hidden for good, so that the handlers and
 * settings that name them still have objects to work on. done() completes any running stroke
 * before the modal run ends, so the caller reads a finished picture.
 */
#include "editor/SimplePEEditor.h"

#include "editor/ControlMaking.h"
#include "editor/CursorShapes.h"
#include "editor/EditorFiles.h"
#include "editor/EditorImageView.h"
#include "editor/EditorWidgets.h"
#include "editor/StrokeSettings.h"
#include "platform/app/AppFolder.h"
#include "platform/app/Fonts.h"
#include "platform/paint/PaintEngine.h"
#include "platform/widgets/SpeedButton.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace tess {

namespace {

using editor::RadioGroup;
using namespace editor::controls;

// The client size the window was designed at, used for its normal geometry.
constexpr QSize kDesignClient(838, 701);
// The fixed height of the top bar.
constexpr int kTopBarHeight = 35;
// The fixed width of the right panel; the editing area takes the rest of the width.
constexpr int kRightPanelWidth = 334;
// The fixed size of the thumbnail view at the top of the right panel.
constexpr QSize kThumbnail(322, 137);
// The window was designed in MS Sans Serif 8 pt, which Linux lacks; Tahoma,
// its successor as the dialog face, stands in at the same 11 pixels.
constexpr int kFontPixels = 11;
// The size in pixels of the blank start picture that FormCreate puts in the main view.
const QSize kStartPicture(1250, 1250);


} // namespace

TSimple_PE_Editor::TSimple_PE_Editor(QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                          | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Simple_PE_Editor"));
    setWindowTitle(QStringLiteral("Edit Image/Photo"));
    setFont(app::tahoma(kFontPixels));
    // The engine is made first and parented to the window; the stroke handlers connected below
    // need it to exist.
    PE_MANAGER = named(new paint::PaintEngine(this), "PE_MANAGER");
    // The controls must exist before connectHandlers runs, since it connects through their
    // pointers.
    createControls();
    connectHandlers();

    // Centred on the desktop at its design size, which is also where it goes
    // back to from maximised.
    if (const QScreen *desktop = QGuiApplication::primaryScreen())
        setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, kDesignClient, desktop->availableGeometry()));
    else
        resize(kDesignClient);
    setWindowState(Qt::WindowMaximized);

    // FormCreate runs last, once every control and connection exists, since it sets pages, modes
    // and the start picture through them.
    FormCreate();
}

TSimple_PE_Editor::~TSimple_PE_Editor()
{
    // FormDestroy drops the three pictures the window holds.
    FormDestroy();
}

const QImage &TSimple_PE_Editor::IEBitmap() const
{
    // The bitmap of the main view's current layer, returned by reference from the layer itself.
    return ImageEnView1->image().currentLayer().bitmap();
}

void TSimple_PE_Editor::assignIEBitmap(const QImage &bitmap)
{
    imaging::LayeredImage &image = ImageEnView1->image();
    image.currentLayer().setBitmap(bitmap);
    // notifyChanged follows the change, as it does after every bitmap this window puts into a
    // view.
    image.notifyChanged();
}

void TSimple_PE_Editor::createControls()
{
    // The top bar runs across the full width, with the editing area and the right panel side by
    // side beneath it.
    auto *window = new QVBoxLayout(this);
    window->setContentsMargins(0, 0, 0, 0);
    window->setSpacing(0);
    window->addWidget(createTopBar());
    auto *body = new QHBoxLayout;
    body->setSpacing(0);
    // Stretch 1 gives the editing area all the width the fixed-width panel leaves.
    body->addWidget(createEditingArea(), 1);
    body->addWidget(createRightPanel());
    // Stretch 1 lets the body take all the height below the fixed-height bar.
    window->addLayout(body, 1);
}

QWidget *TSimple_PE_Editor::createTopBar()
{
    auto *bar = new QWidget;
    bar->setFixedHeight(kTopBarHeight);
    auto *line = new QHBoxLayout(bar);
    line->setContentsMargins(4, 2, 4, 2);

    Label2 = named(new QLabel(QStringLiteral("zoom")), "Label2");
    // Zoom in percent, from 5 to 4000 in steps of 25, starting at 100.
    SpinEdit_zoom = spinEdit("SpinEdit_zoom", 5, 4000, 100, 25);
    btnSaveAndClose = pushButton("btnSaveAndClose", QStringLiteral("Save And Close"));
    // The hints stay unshown, as everywhere on this window but "Reset".
    btn_undo = named(new widgets::SpeedButton, "btn_undo");
    // Standard style arrows serve as the undo and redo pictures; the accessible names carry what
    // the buttons do.
    btn_undo->setPicture(style()->standardIcon(QStyle::SP_ArrowBack));
    btn_undo->setAccessibleName(QStringLiteral("Undo Painting"));
    btn_redo = named(new widgets::SpeedButton, "btn_redo");
    btn_redo->setPicture(style()->standardIcon(QStyle::SP_ArrowForward));
    btn_redo->setAccessibleName(QStringLiteral("Redo Painting"));
    Button7 = pushButton("Button7", QStringLiteral("Deselect"));
    // The layer and merge buttons are built, laid out and connected like the rest, but never
    // shown.
    Button_NewBackgroundFomFile =
        hiddenForGood(pushButton("Button_NewBackgroundFomFile", QStringLiteral("Load Picture")));
    Button_NewLayerFromFile = hiddenForGood(pushButton("Button_NewLayerFromFile", QStringLiteral("New Layer")));
    Button_NewBlankTransparentLayer =
        hiddenForGood(pushButton("Button_NewBlankTransparentLayer", QStringLiteral("New Blank Layer")));
    Button_DeleteLayer = hiddenForGood(pushButton("Button_DeleteLayer", QStringLiteral("Delete Layer")));
    Button1 = hiddenForGood(pushButton("Button1", QStringLiteral("Merge All")));
    // Added left to right in this order; the hidden ones take no space in the layout.
    for (QWidget *control : std::initializer_list<QWidget *>{
             Label2, SpinEdit_zoom, btnSaveAndClose, btn_undo, btn_redo, Button7, Button_NewBackgroundFomFile,
             Button_NewLayerFromFile, Button_NewBlankTransparentLayer, Button_DeleteLayer, Button1})
        line->addWidget(control);
    // The stretch keeps the controls packed to the left.
    line->addStretch(1);
    return bar;
}

QWidget *TSimple_PE_Editor::createEditingArea()
{
    auto *area = new QWidget;
    auto *column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, 0, 0);
    ImageEnView1 = named(new editor::EditorImageView, "ImageEnView1");
    // The background takes the palette's button colour, with a chessboard under transparent
    // pixels.
    ImageEnView1->setBackground(QApplication::palette().color(QPalette::Button));
    ImageEnView1->setChessboard(true);
    // The wheel zooms around the pointer, and each zoom emits viewChanged, which reaches
    // ImageEnView1ViewChange.
    ImageEnView1->setWheelZooms(true);
    column->addWidget(ImageEnView1, 1);

    // The edit-mode tool bar is hidden, but its buttons are still connected to
    // ToolButton_paintClick.
    ToolBar1 = hiddenForGood(named(new QToolBar, "ToolBar1"));
    ToolBar1->setIconSize(QSize(24, 24));
    auto tool = [this](const char *name, QStyle::StandardPixmap icon) {
        auto *button = named(new QToolButton, name);
        // Checkable and auto-exclusive, so the four buttons act as one choice.
        button->setCheckable(true);
        button->setAutoExclusive(true);
        button->setIcon(style()->standardIcon(icon));
        ToolBar1->addWidget(button);
        return button;
    };
    ToolButton_paint = tool("ToolButton_paint", QStyle::SP_DialogResetButton);
    ToolButton_zoom = tool("ToolButton_zoom", QStyle::SP_FileDialogContentsView);
    ToolButton_Select = tool("ToolButton_Select", QStyle::SP_FileDialogDetailedView);
    ToolButton_MoveLayer = tool("ToolButton_MoveLayer", QStyle::SP_ArrowUp);
    // Paint is checked to match the empaint mode FormCreate sets.
    ToolButton_paint->setChecked(true);
    column->addWidget(ToolBar1);
    return area;
}

QWidget *TSimple_PE_Editor::createRightPanel()
{
    auto *panel = new QWidget;
    panel->setFixedWidth(kRightPanelWidth);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(4, 4, 4, 4);

    ImageEnView5 = named(new views::ImageView, "ImageEnView5");
    ImageEnView5->setFixedSize(kThumbnail);
    ImageEnView5->setChessboard(true);
    ImageEnView5->setBackground(QApplication::palette().color(QPalette::Button));
    column->addWidget(ImageEnView5);
    // The hidden layer list holds one row, the same text LayerCaption(0) gives, for the start
    // picture's one layer.
    ListBox1 = hiddenForGood(named(new QListWidget, "ListBox1"));
    ListBox1->addItem(QStringLiteral("Layer0"));
    column->addWidget(ListBox1);

    column->addWidget(createTabletStrip());
    column->addWidget(createBrushPanel());
    column->addWidget(createSessionGroup());
    // createPages builds PageControl1 and its pages, so it must run before PageControl1 is added
    // below.
    createPages();
    // Stretch 1 gives the page control all the panel's remaining height.
    column->addWidget(PageControl1, 1);
    return panel;
}

QWidget *TSimple_PE_Editor::createTabletStrip()
{
    // The whole tablet strip is hidden; its controls keep their start values, sensitivity 500 and
    // pressure on.
    auto *strip = hiddenForGood(new QWidget);
    auto *line = new QHBoxLayout(strip);
    Image1 = named(new QLabel, "Image1");
    Image1->setScaledContents(true);
    Image1->setAttribute(Qt::WA_TranslucentBackground);
    Image1->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(32, 32));
    Label9 = named(new QLabel(QStringLiteral("Tablet Sensitivity")), "Label9");
    SpinEdit_TabletSensitivity = spinEdit("SpinEdit_TabletSensitivity", 100, 1000, 500);
    checkbox_Sensitive = named(new QCheckBox(QStringLiteral("Pressure Sensitive")), "checkbox_Sensitive");
    checkbox_Sensitive->setChecked(true);
    for (QWidget *control : std::initializer_list<QWidget *>{Image1, Label9, SpinEdit_TabletSensitivity,
                                                             checkbox_Sensitive})
        line->addWidget(control);
    return strip;
}

QWidget *TSimple_PE_Editor::createBrushPanel()
{
    auto *panel = new QWidget;
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    // Radius from 0 to 400, starting at 15; opacity from 0 to 255, starting opaque; feather from 0
    // to 100, starting at 60.
    SpinEdit_BrushRadius = spinEdit("SpinEdit_BrushRadius", 0, 400, 15);
    SpinEdit_BrushOpacity = spinEdit("SpinEdit_BrushOpacity", 0, 255, 255);
    SpinEdit_BrushFeather = spinEdit("SpinEdit_BrushFeather", 0, 100, 60);
    column->addLayout(row({captioned(QStringLiteral("Brush Radius")), SpinEdit_BrushRadius,
                           captioned(QStringLiteral("Brush Opacity")), SpinEdit_BrushOpacity}));
    column->addLayout(row({captioned(QStringLiteral("Brush Feather")), SpinEdit_BrushFeather}));

    RadioGroup_BrushKind = named(
        new RadioGroup(QStringLiteral("Brush Kind"), {QStringLiteral("Default"), QStringLiteral("From File")}, 2),
        "RadioGroup_BrushKind");
    // Choosing the default kind emits itemClicked here, before connectStrokeHandlers has connected
    // RadioGroup_BrushKindClick, so no handler runs for it.
    RadioGroup_BrushKind->setItemIndex(0);
    btn_LoadBrush = pushButton("btn_LoadBrush", QStringLiteral("Load Brush.."));
    // Load Brush starts disabled, matching the default kind chosen above.
    btn_LoadBrush->setEnabled(false);
    ImageEnView3 = named(new views::ImageView, "ImageEnView3");
    ImageEnView3->setFixedSize(44, 44);
    CheckBox_LargeSteps = named(new QCheckBox(QStringLiteral("Large Steps")), "CheckBox_LargeSteps");
    Label11 = named(new QLabel(QStringLiteral("Step (% Radius)")), "Label11");
    SpinEdit_Step = spinEdit("SpinEdit_Step", 5, 400, 20);
    Label12 = named(new QLabel(QStringLiteral("Precision")), "Label12");
    SpinEdit_Precision = spinEdit("SpinEdit_Precision", 0, 100, 0);
    CheckBox_RotateBrush =
        named(new QCheckBox(QStringLiteral("Rotate Brush while painting")), "CheckBox_RotateBrush");
    btn_Handwriting = pushButton("btn_Handwriting", QStringLiteral("Optimize for Handwriting"));
    btn_NormalPainting = pushButton("btn_NormalPainting", QStringLiteral("Optimize for Normal Painting"));
    CheckBox_EnableAlpha =
        named(new QCheckBox(QStringLiteral("Enable Alpha Channel Editing")), "CheckBox_EnableAlpha");
    CheckBox_EnableAlpha->setChecked(true);
    // All these controls are hidden; only their values and handlers remain in use.
    for (QWidget *control : std::initializer_list<QWidget *>{
             RadioGroup_BrushKind, btn_LoadBrush, ImageEnView3, CheckBox_LargeSteps, Label11, SpinEdit_Step, Label12,
             SpinEdit_Precision, CheckBox_RotateBrush, btn_Handwriting, btn_NormalPainting, CheckBox_EnableAlpha})
        column->addWidget(hiddenForGood(control));
    return panel;
}

QWidget *TSimple_PE_Editor::createSessionGroup()
{
    auto *group = new QGroupBox(QStringLiteral("Session"));
    auto *line = new QHBoxLayout(group);
    // Tight, so that the three build-up items fit side by side in the panel.
    line->setContentsMargins(0, 2, 0, 2);
    line->setSpacing(2);
    RadioGroup_SessionMode = named(new RadioGroup(QStringLiteral("Build-up Mode"),
                                                  {QStringLiteral("Always"), QStringLiteral("At each next"),
                                                   QStringLiteral("Never (till reset)")},
                                                  3),
                                   "RadioGroup_SessionMode");
    // Starts at "At each next", item 1.
    RadioGroup_SessionMode->setItemIndex(1);
    Button_ResetSession = pushButton("Button_ResetSession", QStringLiteral("Reset"));
    Button_ResetSession->setToolTip(QStringLiteral(
        "Reset Current Session (allows new paint strokes on top of previous ones if \"Paint only once\" is enabled"));
    // Reset is its caption's width plus 16 pixels, so the radio group beside it gets the rest of
    // the line.
    const int resetWidth = Button_ResetSession->fontMetrics().horizontalAdvance(Button_ResetSession->text()) + 16;
    Button_ResetSession->setFixedWidth(resetWidth);
    line->addWidget(RadioGroup_SessionMode, 1);
    line->addWidget(Button_ResetSession);
    return group;
}

void TSimple_PE_Editor::connectHandlers()
{
    using T = TSimple_PE_Editor;
    // Button and click-handler pairs, each connected the same way below. The clone buttons and
    // Button5 come from createPages, which createControls has already run.
    const std::pair<QAbstractButton *, void (T::*)()> clicks[] = {
        {btnSaveAndClose, &T::btnSaveAndCloseClick},
        {btn_undo, &T::btn_undoClick},
        {btn_redo, &T::btn_redoClick},
        {Button7, &T::Button7Click},
        {Button_NewBackgroundFomFile, &T::Button_NewBackgroundFomFileClick},
        {Button1, &T::Button1Click},
        {Button_NewLayerFromFile, &T::Button_NewLayerFromFileClick},
        {Button_NewBlankTransparentLayer, &T::Button_NewBlankTransparentLayerClick},
        {Button_DeleteLayer, &T::Button_DeleteLayerClick},
        {Button_LoadCloneSource, &T::Button_LoadCloneSourceClick},
        {ButtonCloneResetTarget, &T::ButtonCloneResetTargetClick},
        {btn_LoadBrush, &T::btn_LoadBrushClick},
        {btn_Handwriting, &T::btn_HandwritingClick},
        {btn_NormalPainting, &T::btn_NormalPaintingClick},
        {Button_ResetSession, &T::Button_ResetSessionClick},
        {Button5, &T::Button5Click},
    };
    for (const auto &[button, handler] : clicks)
        connect(button, &QAbstractButton::clicked, this, handler);
    // The four tool buttons share one handler, which is given the clicked button to tell the modes
    // apart.
    for (QToolButton *tool : {ToolButton_paint, ToolButton_zoom, ToolButton_Select, ToolButton_MoveLayer})
        connect(tool, &QAbstractButton::clicked, this, [this, tool] { ToolButton_paintClick(tool); });

    // valueChanged fires for typed and programmatic changes alike.
    connect(SpinEdit_zoom, &QSpinBox::valueChanged, this, &T::SpinEdit_zoomChange);
    connect(ImageEnView1, &editor::EditorImageView::viewChanged, this, &T::ImageEnView1ViewChange);
    connect(HSVBox1, &editor::HsvBox::colourChanged, this, &T::HSVBox1Change);
    connect(ListBox1, &QListWidget::itemClicked, this, &T::ListBox1Click);
    connect(RadioGroup_CloneType, &RadioGroup::itemClicked, this, &T::RadioGroup_CloneTypeClick);
    connect(ImageEnView2, &editor::EditorImageView::mouseReleased, this, &T::ImageEnView2MouseUp);
    // The clone source view handles only the mouse release, and its overlay is drawn by
    // ImageEnView2Paint.
    ImageEnView2->setOverlay([this](QPainter &painter) { ImageEnView2Paint(painter); });
    connectStrokeHandlers();
}

void TSimple_PE_Editor::connectStrokeHandlers()
{
    using T = TSimple_PE_Editor;
    // The view emits these before its own handling, so the stroke handlers act on each event
    // first.
    connect(ImageEnView1, &editor::EditorImageView::mousePressed, this, &T::ImageEnView1MouseDown);
    connect(ImageEnView1, &editor::EditorImageView::mouseMoved, this, &T::ImageEnView1MouseMove);
    connect(ImageEnView1, &editor::EditorImageView::mouseReleased, this, &T::ImageEnView1MouseUp);
    connect(ImageEnView1, &editor::EditorImageView::mouseEntered, this, &T::ImageEnView1MouseEnter);
    connect(ImageEnView1, &editor::EditorImageView::mouseLeft, this, &T::ImageEnView1MouseLeave);
    ImageEnView1->setOverlay([this](QPainter &painter) { ImageEnView1Paint(painter); });
    // The engine's start and end of a stroke reach the window's handlers.
    connect(PE_MANAGER, &paint::BrushEngine::startedPainting, this, &T::PE_MANAGERStartedPainting);
    connect(PE_MANAGER, &paint::BrushEngine::finishedPainting, this, &T::PE_MANAGERFinishedPainting);
    connect(SpinEdit_BrushRadius, &QSpinBox::valueChanged, this, &T::SpinEdit_BrushRadiusChange);
    connect(SpinEdit_Step, &QSpinBox::valueChanged, this, &T::SpinEdit_StepChange);
    // Step and Precision share one handler.
    connect(SpinEdit_Precision, &QSpinBox::valueChanged, this, &T::SpinEdit_StepChange);
    // A check box's handler runs whenever its tick changes, by hand or by a preset.
    connect(CheckBox_LargeSteps, &QCheckBox::toggled, this, &T::CheckBox_LargeStepsClick);
    connect(RadioGroup_BrushKind, &RadioGroup::itemClicked, this, &T::RadioGroup_BrushKindClick);
}

void TSimple_PE_Editor::FormCreate()
{
    // Only "Clone" and "Erase Layer" show as tabs; the other pages keep their indexes.
    PageControl1->setCurrentIndex(editor::pages::kClone);
    // Hidden after Clone is made current, so no hidden page is ever current and PageControl's
    // hand-over is not needed.
    for (int page : {editor::pages::kColor, editor::pages::kTexture, editor::pages::kRetouch,
                     editor::pages::kHistory, editor::pages::kDeformations})
        PageControl1->setTabVisible(page, false);

    // The texture, history and brush pictures start empty.
    fpeTextureBmp = QImage();
    fpeHistoryBMP = QImage();
    fpeBrushBmp = QImage();
    fEditMode = editor::empaint;
    // UpdatePeMode runs once fEditMode is set to paint.
    UpdatePeMode();
    fpe_Cloning_ResetTarget = true;
    fpe_Cloning_SrcPoint = editor::kNoPosition;
    fCursorCanDraw = false;
    ResetBrushCursor();
    editor::applyDesignSettings(*PE_MANAGER);

    // The start picture: white and wholly transparent, replaced by the
    // caller's before the window shows.
    QImage start(kStartPicture, imaging::kAlphaFormat);
    // White with alpha 0 is wholly transparent, so the view's chessboard shows through it.
    start.fill(QColor(255, 255, 255, 0));
    ImageEnView1->image().currentLayer().setBitmap(std::move(start));
    ImageEnView1->image().notifyChanged();
    // Paint mode takes the view's own mouse handling away and gives it a cross cursor.
    editor::applyEditMode(fEditMode, *ImageEnView1);

    loadSamplePictures();
    // Each blend mode box starts at its first entry.
    for (QComboBox *combo : {ComboBox_BlendMode_Color, ComboBox_BlendMode_Texture, ComboBox_BlendMode_Clone})
        combo->setCurrentIndex(0);
    // The undo buttons are brought up to date last, once the start picture is in place.
    UpdateUndoButtons();
}

void TSimple_PE_Editor::loadSamplePictures()
{
    // Optional: a missing picture is simply not shown. Neither goes to the
    // engine here.
    const QString folder = app::applicationFolder();
    // The lookup ignores letter case and falls back to an empty path when the file is missing.
    const QString texture = editor::findFileIgnoringCase(folder, QStringLiteral("sampletexture.jpg"));
    // The texture sample is fitted to its view once loaded; the clone sample is loaded as it is.
    if (!texture.isEmpty() && editor::loadByExtension(ImageEnView4->image(), texture))
        ImageEnView4->fit();
    const QString clone = editor::findFileIgnoringCase(folder, QStringLiteral("sampleClone.jpg"));
    if (!clone.isEmpty())
        editor::loadByExtension(ImageEnView2->image(), clone);
}

void TSimple_PE_Editor::FormDestroy()
{
    // The engine ends a running stroke and its worker thread with the window;
    // the three pictures go with it too.
    fpeHistoryBMP = QImage();
    fpeTextureBmp = QImage();
    fpeBrushBmp = QImage();
}

void TSimple_PE_Editor::changeEvent(QEvent *event)
{
    // The base class handles the event first; only window state changes, such as maximising or
    // restoring, go on to FormResize.
    QDialog::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        FormResize();
}

void TSimple_PE_Editor::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // Every resize also goes to FormResize, after the base class.
    FormResize();
}

void TSimple_PE_Editor::FormResize()
{
    m_minimise.follow(*this);
}

void TSimple_PE_Editor::keyPressEvent(QKeyEvent *event)
{
    // Escape does not close the window: "Save And Close", the close box and
    // the system's close key do.
    if (event->matches(QKeySequence::Cancel)) {
        // Accepted so the key goes no further, since QDialog would otherwise answer it by calling
        // reject.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TSimple_PE_Editor::reject()
{
    // "Save And Close", the close box and the system's close key all end the
    // modal run as cancel: the editor reports no OK, whatever it kept.
    done(kModalCancel);
}

void TSimple_PE_Editor::done(int result)
{
    // The caller takes the picture back as soon as the modal run ends: a
    // stroke still under way when the window closes is finished into it first.
    PE_MANAGER->completeStroke();
    QDialog::done(result);
}

} // namespace tess
