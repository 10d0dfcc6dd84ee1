// The pages of the editor window's page control: the two shown ("Clone",
// "Erase Layer") and the hidden ones, each at its index.
#include "editor/SimplePEEditor.h"

#include "editor/ControlMaking.h"
#include "editor/EditModes.h"
#include "editor/EditorImageView.h"
#include "editor/EditorWidgets.h"
#include "editor/PageControl.h"
#include "platform/views/ImageView.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tess {

namespace {

using editor::RadioGroup;
using namespace editor::controls;

// The combo's current index is handed on to blendFor as a blend value, so the order of these eight
// names must match the order of the engine's blend values.
const QStringList kBlendItems = {
    QStringLiteral("Normal"),    QStringLiteral("Average"),  QStringLiteral("Colorize"), QStringLiteral("Overlay"),
    QStringLiteral("Hardlight"), QStringLiteral("Multiply"), QStringLiteral("Screen"),   QStringLiteral("Difference"),
};

// Each of the three blend combos is built here, so all of them offer the same items in the same
// order.
QComboBox *blendCombo(const char *name)
{
    auto *combo = named(new QComboBox, name);
    combo->addItems(kBlendItems);
    // Index -1 leaves no item chosen; blendFor turns any index outside the engine's blend range
    // into normal blending.
    combo->setCurrentIndex(-1);
    return combo;
}

// A page holding one control at its top.
QWidget *pageOf(QWidget *content)
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->addWidget(content);
    // The stretch takes up the spare height, which keeps the single control at the top of its
    // page.
    column->addStretch(1);
    return page;
}

} // namespace

// The tabs get their indices from the order of the page() calls below, and ImageEnView1MouseDown
// reads the current index through paintModeOfPage to choose the stroke's paint mode. Reordering,
// adding or removing a page therefore changes which mode each tab paints with.
void TSimple_PE_Editor::createPages()
{
    PageControl1 = named(new editor::PageControl, "PageControl1");
    // The lambda is called at once, so memo is the finished read-only box that the Undo page
    // shows.
    auto *memo = [](const QString &text) {
        auto *box = new QPlainTextEdit(text);
        box->setReadOnly(true);
        return box;
    }(QStringLiteral("The Undo brush paints the picture back as it was before the latest stroke, "
                     "wherever it goes: a way to take back part of a stroke."));

    // The items' positions are read by itemOf through kRetouchKinds in StrokeSettings.cpp, so this
    // list and that table must keep the same order.
    RadioGroup_Retouch = named(new RadioGroup(QStringLiteral("RadioGroup_Retouch"),
                                              {QStringLiteral("blur"), QStringLiteral("sharpen"),
                                               QStringLiteral("dodge"), QStringLiteral("burn"),
                                               QStringLiteral("Lighten"), QStringLiteral("Darken"),
                                               QStringLiteral("Saturate"), QStringLiteral("Desaturate"),
                                               QStringLiteral("Custom")},
                                              3),
                               "RadioGroup_Retouch");
    // Item 0 maps to rk_blur, so blur is what a stroke uses until another item is chosen.
    RadioGroup_Retouch->setItemIndex(0);
    RadioGroup_LayerEditMode = named(new RadioGroup(QStringLiteral("Layer Edit Mode"),
                                                    {QStringLiteral("Erase Layer"), QStringLiteral("Restore Layer")},
                                                    1),
                                     "RadioGroup_LayerEditMode");
    // paintModeOfPage receives this index together with the page index, and item 0 is Erase Layer.
    RadioGroup_LayerEditMode->setItemIndex(0);

    const QIcon tabIcon = style()->standardIcon(QStyle::SP_FileDialogListView);
    // The object name is set before the tab is added, and every tab shares the one icon.
    auto page = [&](QWidget *content, const char *name, const QString &caption) {
        content->setObjectName(QLatin1String(name));
        PageControl1->addTab(content, tabIcon, caption);
    };
    page(createColourPage(), "TabColor", QStringLiteral("Color"));
    page(createTexturePage(), "TabTexture", QStringLiteral("Texture"));
    page(pageOf(RadioGroup_Retouch), "TabRetouch", QStringLiteral("Retouch"));
    // Clone is the fourth tab, and its index is passed to paintModeOfPage on every press.
    page(createClonePage(), "TabClone", QStringLiteral("Clone"));
    page(pageOf(memo), "TabHistory", QStringLiteral("Undo"));
    page(pageOf(RadioGroup_LayerEditMode), "Tab_EraseLayer", QStringLiteral("Erase Layer"));
    page(createDeformationsPage(), "Tab_Deformations", QStringLiteral("Warp / deform"));
}

QWidget *TSimple_PE_Editor::createColourPage()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    // strokeControls reads this swatch's colour into each stroke's Params_Color, so green is what
    // colour strokes paint with until the colour is changed.
    Shape1 = named(new editor::ColourSwatch(Qt::green), "Shape1");
    Shape1->setFixedSize(40, 20);
    HSVBox1 = named(new editor::HsvBox, "HSVBox1");
    HSVBox1->setMinimumHeight(80);
    ComboBox_BlendMode_Color = blendCombo("ComboBox_BlendMode_Color");
    column->addLayout(row({Shape1, captioned(QStringLiteral("Color"))}));
    column->addWidget(HSVBox1, 1);
    column->addLayout(row({captioned(QStringLiteral("BlendMode")), ComboBox_BlendMode_Color}));
    return content;
}

QWidget *TSimple_PE_Editor::createTexturePage()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    // Its index becomes the blend mode only while the engine is in texture mode (see blendFor).
    ComboBox_BlendMode_Texture = blendCombo("ComboBox_BlendMode_Texture");
    Button5 = pushButton("Button5", QStringLiteral("Load Texture"));
    // Button5Click loads pictures into this view and hands its current layer's bitmap to
    // SetTextureBitmap.
    ImageEnView4 = named(new views::ImageView, "ImageEnView4");
    ImageEnView4->setFixedSize(130, 130);
    column->addLayout(row({captioned(QStringLiteral("BlendMode")), ComboBox_BlendMode_Texture}));
    column->addWidget(Button5);
    column->addWidget(ImageEnView4);
    column->addStretch(1);
    return content;
}

QWidget *TSimple_PE_Editor::createClonePage()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    ImageEnView2 = named(new editor::EditorImageView, "ImageEnView2");
    // "New Cloning" hides it for good: its place stays empty and the controls
    // below stay where the operator found them.
    QSizePolicy keepsPlace = ImageEnView2->sizePolicy();
    keepsPlace.setRetainSizeWhenHidden(true);
    ImageEnView2->setSizePolicy(keepsPlace);
    // The stretch factor of 1 gives the source view all the height the rows below it do not take.
    column->addWidget(ImageEnView2, 1);

    // ApplyCloneMode reads this index: item 1 shows ImageEnView2 and enables the load button, item
    // 0 hides the view and makes the picture being edited the clone source.
    RadioGroup_CloneType = hiddenForGood(named(
        new RadioGroup(QStringLiteral("Cloning Mode"),
                       {QStringLiteral("Same Picture"), QStringLiteral("From File")}, 2),
        "RadioGroup_CloneType"));
    RadioGroup_CloneType->setItemIndex(0);
    Button_LoadCloneSource = hiddenForGood(pushButton("Button_LoadCloneSource", QStringLiteral("Load Clone Source")));
    column->addLayout(row({RadioGroup_CloneType, Button_LoadCloneSource}));

    // Clicking it runs NewCloning, which keeps the source point and makes the next stroke's start
    // point the new target.
    ButtonCloneResetTarget = pushButton("ButtonCloneResetTarget", QStringLiteral("New Cloning"));
    ComboBox_BlendMode_Clone = blendCombo("ComboBox_BlendMode_Clone");
    column->addLayout(row({ButtonCloneResetTarget, ComboBox_BlendMode_Clone}));
    Label6 = named(new QLabel(QStringLiteral("Click on the Source image below to set Clone Source")), "Label6");
    // This placeholder text stays until a source point is taken, after which sourcePointCaption
    // replaces it.
    Label_srcpoint = named(new QLabel(QStringLiteral("Label_srcpoint")), "Label_srcpoint");
    column->addWidget(Label6);
    column->addWidget(Label_srcpoint);
    return content;
}

QWidget *TSimple_PE_Editor::createDeformationsPage()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    // Its items are read by itemOf through kDeformKinds, so both lists must keep the same order.
    RadioGroup_Deformations = named(new RadioGroup(QStringLiteral("Type"),
                                                   {QStringLiteral("Whirlpool ClockWise"),
                                                    QStringLiteral("Whirlpool AClockWise"), QStringLiteral("Pinch"),
                                                    QStringLiteral("Bulge")},
                                                   1),
                                    "RadioGroup_Deformations");
    RadioGroup_Deformations->setItemIndex(0);
    // strokeControls reads its value, and applyModeParams copies it unchanged into
    // Params_Warp.Amount at the start of each stroke.
    SpinEdit_WarpAmt = spinEdit("SpinEdit_WarpAmt", 50, 500, 100);
    auto *hints = new QPlainTextEdit(QStringLiteral(
        "Hold the button still to keep warping the picture under the brush; move it to warp along the way. "
        "A larger Warp Amount warps faster."));
    hints->setReadOnly(true);
    column->addWidget(RadioGroup_Deformations);
    column->addLayout(row({captioned(QStringLiteral("Warp Amount")), SpinEdit_WarpAmt}));
    column->addWidget(hints, 1);
    return content;
}

} // namespace tess
