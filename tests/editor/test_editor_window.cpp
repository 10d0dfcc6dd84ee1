// The touch-up editor window as it opens, the press on the editing view, what
// a stroke start hands the engine, the stroke's caption and undo point, the
// brush controls and the hidden top-bar buttons.
#include "EditorTesting.h"
#include "TestEnv.h"

#include "editor/EditorImageView.h"
#include "editor/EditorWidgets.h"
#include "platform/app/AppFolder.h"
#include "platform/paint/PaintEngine.h"
#include "platform/widgets/SpeedButton.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

using namespace editortest;
using tess::editor::EditorImageView;
using tess::editor::RadioGroup;

namespace {

// The exact text a refused clone press must produce. It is compared whole, so any change in
// wording or punctuation fails pressWithoutSourcePoint.
const QString kSourcePointFirst =
    QStringLiteral("Select Source Point first (Shift + Click on current picture or click on source image");

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot that has a matching _data
// slot runs once for each row added there.
class TestEditorWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    // Resetting the editor after every test function and every data row means no spin value, layer
    // or engine mode set in one row carries into the next, since each slot builds its own editor
    // into m_w.
    void cleanup() { m_w.reset(); }

    void opensAsDesigned();
    void spinEditsStartAsDesigned_data();
    void spinEditsStartAsDesigned();
    void shiftPressSetsTheSourcePointEverywhere_data();
    void shiftPressSetsTheSourcePointEverywhere();
    void pressWithoutSourcePoint_data();
    void pressWithoutSourcePoint();
    void rightButtonDoesNothing();
    void strokeStartHandsTheControlsToTheEngine_data();
    void strokeStartHandsTheControlsToTheEngine();
    void largeStepsRemembersTheStep();
    void presets_data();
    void presets();
    void strokeSetsCaptionUndoPointAndHistory_data();
    void strokeSetsCaptionUndoPointAndHistory();
    void deselectRemovesTheSelection();
    void mergeAllWritesToTheTemporaryFolder_data();
    void mergeAllWritesToTheTemporaryFolder();
    void hiddenButtonsWaitForTheStroke_data();
    void hiddenButtonsWaitForTheStroke();
    void everyCloseEndsAsCancel_data();
    void everyCloseEndsAsCancel();
    void loadPictureLoadsAndPrepares();
    void samplePicturesShowWhateverTheirCase();
    void minimisingMinimisesTheProgram();

private:
    std::unique_ptr<EditorUnderTest> m_w;
};

void TestEditorWindow::initTestCase()
{
    // Set once for the whole run, before any test builds an editor.
    QApplication::setApplicationName(QStringLiteral("Tessaron"));
}

void TestEditorWindow::opensAsDesigned()
{
    // Checks the freshly opened editor: its title, its maximised state, which controls show, their
    // captions and starting values, the tab layout, the blend-mode lists, the tooltips, and that
    // opening shows no message.
    m_w = std::make_unique<EditorUnderTest>();
    const tess::TSimple_PE_Editor &w = *m_w->editor;
    QCOMPARE(w.windowTitle(), QStringLiteral("Edit Image/Photo"));
    // QTRY_VERIFY polls, because the maximised state may only take effect once events have been
    // processed.
    QTRY_VERIFY(w.isMaximized());

    // Visible and hidden controls, by the captions they carry.
    const std::pair<const char *, const char *> shown[] = {
        {"btnSaveAndClose", "Save And Close"}, {"Button7", "Deselect"}, {"Button_ResetSession", "Reset"},
        {"ButtonCloneResetTarget", "New Cloning"},
    };
    for (const auto &[name, caption] : shown) {
        auto *button = control<QAbstractButton>(w, name);
        // QVERIFY2 carries the object name, so a failure says which control was missing or not
        // visible. A null result fails the check as well.
        QVERIFY2(button && button->isVisible(), name);
        QCOMPARE(button->text(), QLatin1String(caption));
    }
    const char *hidden[] = {
        "Button_NewBackgroundFomFile", "Button_NewLayerFromFile", "Button_NewBlankTransparentLayer",
        "Button_DeleteLayer", "Button1", "ListBox1", "Image1", "Label9", "SpinEdit_TabletSensitivity",
        "checkbox_Sensitive", "RadioGroup_BrushKind", "btn_LoadBrush", "ImageEnView3", "CheckBox_LargeSteps",
        "Label11", "SpinEdit_Step", "Label12", "SpinEdit_Precision", "CheckBox_RotateBrush", "btn_Handwriting",
        "btn_NormalPainting", "CheckBox_EnableAlpha", "RadioGroup_CloneType", "Button_LoadCloneSource", "ToolBar1",
    };
    for (const char *name : hidden) {
        auto *widget = control<QWidget>(w, name);
        // isVisibleTo(&w) asks whether the widget would show if the window did. So it tells a
        // control hidden by itself apart from one that is only inside a hidden parent.
        QVERIFY2(widget && !widget->isVisibleTo(&w), name);
    }
    // Hidden controls still carry their captions and starting states, and those are checked here
    // too.
    QCOMPARE(control<QPushButton>(w, "Button1")->text(), QStringLiteral("Merge All"));
    QCOMPARE(control<QPushButton>(w, "Button_NewBackgroundFomFile")->text(), QStringLiteral("Load Picture"));
    QVERIFY(!control<QPushButton>(w, "btn_LoadBrush")->isEnabled());
    QVERIFY(control<QCheckBox>(w, "CheckBox_EnableAlpha")->isChecked());
    QVERIFY(control<QCheckBox>(w, "checkbox_Sensitive")->isChecked());
    QVERIFY(!control<QCheckBox>(w, "CheckBox_LargeSteps")->isChecked());

    // Only "Clone" and "Erase Layer" show as tabs, "Clone" active, every page at its index.
    auto *pages = control<QTabWidget>(w, "PageControl1");
    // Seven pages exist although only two tabs show.
    QCOMPARE(pages->count(), 7);
    QCOMPARE(pages->currentIndex(), 3);
    const char *pageNames[] = {"TabColor", "TabTexture", "TabRetouch", "TabClone",
                               "TabHistory", "Tab_EraseLayer", "Tab_Deformations"};
    for (int i = 0; i < 7; ++i) {
        QCOMPARE(pages->widget(i)->objectName(), QLatin1String(pageNames[i]));
        // isTabVisible must be true only for index 3 (Clone) and index 5 (Erase Layer). Every
        // other page stays hidden at its place.
        QCOMPARE(pages->isTabVisible(i), i == 3 || i == 5);
    }
    QCOMPARE(pages->tabText(5), QStringLiteral("Erase Layer"));

    // All three blend-mode lists open the same way: eight entries, the first one chosen, and
    // "Colorize" at index 2.
    for (const char *name : {"ComboBox_BlendMode_Color", "ComboBox_BlendMode_Texture", "ComboBox_BlendMode_Clone"}) {
        auto *combo = control<QComboBox>(w, name);
        QCOMPARE(combo->currentIndex(), 0);
        QCOMPARE(combo->count(), 8);
        QCOMPARE(combo->itemText(2), QStringLiteral("Colorize"));
    }
    QCOMPARE(control<RadioGroup>(w, "RadioGroup_SessionMode")->itemIndex(), 1);
    QCOMPARE(control<RadioGroup>(w, "RadioGroup_LayerEditMode")->itemIndex(), 0);
    // The label still shows its own object name as its text, which means no source point has been
    // set yet.
    QCOMPARE(control<QLabel>(w, "Label_srcpoint")->text(), QStringLiteral("Label_srcpoint"));
    QCOMPARE(control<QLabel>(w, "Label6")->text(),
             QStringLiteral("Click on the Source image below to set Clone Source"));
    QVERIFY(sourceView(w).isVisible());
    // Nothing has been painted yet, so neither undo nor redo is offered.
    QVERIFY(!control<QWidget>(w, "btn_undo")->isEnabled());
    QVERIFY(!control<QWidget>(w, "btn_redo")->isEnabled());
    QCOMPARE(control<QListWidget>(w, "ListBox1")->item(0)->text(), QStringLiteral("Layer0"));

    // Hints show only on "Reset".
    for (QWidget *widget : w.findChildren<QWidget *>())
        if (widget->objectName() != QLatin1String("Button_ResetSession"))
            QVERIFY2(widget->toolTip().isEmpty(), qPrintable(widget->objectName()));
    // Every other child must have an empty tooltip, and the failure message names the one that
    // does not.
    QVERIFY(control<QWidget>(w, "Button_ResetSession")->toolTip().startsWith(QStringLiteral("Reset Current Session")));

    // Until the first stroke the engine keeps its own starting mode.
    QCOMPARE(engine(w).Params_Paint.Mode, tess::paint::pemColor);
    // An empty messages list means opening the editor showed no message at all.
    QCOMPARE(m_w->dialogs.messages, QStringList());
}

void TestEditorWindow::spinEditsStartAsDesigned_data()
{
    // Each row gives a spin box's object name with its expected minimum, maximum and starting
    // value.
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("value");
    QTest::newRow("zoom") << "SpinEdit_zoom" << 5 << 4000 << 100;
    QTest::newRow("Brush Radius") << "SpinEdit_BrushRadius" << 0 << 400 << 15;
    QTest::newRow("Brush Opacity") << "SpinEdit_BrushOpacity" << 0 << 255 << 255;
    QTest::newRow("Brush Feather") << "SpinEdit_BrushFeather" << 0 << 100 << 60;
    QTest::newRow("Step (% Radius)") << "SpinEdit_Step" << 5 << 400 << 20;
    QTest::newRow("Precision") << "SpinEdit_Precision" << 0 << 100 << 0;
    QTest::newRow("Tablet Sensitivity") << "SpinEdit_TabletSensitivity" << 100 << 1000 << 500;
    QTest::newRow("Warp Amount") << "SpinEdit_WarpAmt" << 50 << 500 << 100;
}

void TestEditorWindow::spinEditsStartAsDesigned()
{
    QFETCH(QString, name);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, value);
    m_w = std::make_unique<EditorUnderTest>(pattern(QSize(240, 160)), false);
    // qPrintable gives the char pointer that control takes, and it stays valid until the end of
    // this full expression.
    auto *box = control<QSpinBox>(*m_w->editor, qPrintable(name));
    QVERIFY(box);
    QCOMPARE(box->minimum(), minimum);
    QCOMPARE(box->maximum(), maximum);
    QCOMPARE(box->value(), value);
}

void TestEditorWindow::shiftPressSetsTheSourcePointEverywhere_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<int>("page");
    QTest::addColumn<double>("zoom");
    // The rows cover every tool on both visible pages, at zooms of 50, 100 and 300 percent. A
    // Shift press must set the source point whatever the tool, page or zoom.
    QTest::newRow("paint, Clone") << "ToolButton_paint" << 3 << 100.0;
    QTest::newRow("paint, Erase Layer, 300 %") << "ToolButton_paint" << 5 << 300.0;
    QTest::newRow("zoom, Clone") << "ToolButton_zoom" << 3 << 100.0;
    QTest::newRow("select, Erase Layer") << "ToolButton_Select" << 5 << 100.0;
    QTest::newRow("move layer, Clone, 50 %") << "ToolButton_MoveLayer" << 3 << 50.0;
}

void TestEditorWindow::shiftPressSetsTheSourcePointEverywhere()
{
    QFETCH(QString, tool);
    QFETCH(int, page);
    QFETCH(double, zoom);
    m_w = std::make_unique<EditorUnderTest>();
    const tess::TSimple_PE_Editor &w = *m_w->editor;
    click(w, qPrintable(tool));
    showPage(w, page);
    EditorImageView &view = editingView(w);
    view.setZoom(zoom);
    QSignalSpy started(&engine(w), &tess::paint::BrushEngine::startedPainting);

    // Both the press and the release carry Shift.
    QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::ShiftModifier, screenOf(w, QPoint(37, 21)));
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::ShiftModifier, screenOf(w, QPoint(37, 21)));
    // The label must show the same picture point, 37,21, in every zoom row, so the press position
    // has to be mapped back through the zoom.
    QCOMPARE(control<QLabel>(w, "Label_srcpoint")->text(), QStringLiteral("Source Point: 37,21"));
    // The editing view itself becomes the clone source. SrcImageEn is compared as a QObject
    // pointer.
    QCOMPARE(engine(w).Params_Cloning.SrcImageEn.data(), static_cast<QObject *>(&view));
    // A Shift press only sets the point. It must not start a stroke: the engine stays idle and
    // startedPainting never fires.
    QVERIFY(!engine(w).IsRunning());
    QCOMPARE(started.count(), 0);
    // "Same Picture" is chosen quietly: the clone-source view stays and no message shows.
    QCOMPARE(control<RadioGroup>(w, "RadioGroup_CloneType")->itemIndex(), 0);
    QVERIFY(!sourceView(w).isHidden());
    QCOMPARE(m_w->dialogs.messages, QStringList());
}

void TestEditorWindow::pressWithoutSourcePoint_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("refused");
    QTest::newRow("Clone") << 3 << true;
    // The message belongs to the clone mode: erasing needs no source.
    QTest::newRow("Erase Layer") << 5 << false;
}

void TestEditorWindow::pressWithoutSourcePoint()
{
    QFETCH(int, page);
    QFETCH(bool, refused);
    m_w = std::make_unique<EditorUnderTest>();
    const tess::TSimple_PE_Editor &w = *m_w->editor;
    showPage(w, page);
    QSignalSpy started(&engine(w), &tess::paint::BrushEngine::startedPainting);
    // strokeAt's result must be the opposite of refused. There is no stroke on Clone without a
    // source point, and there is one on Erase Layer.
    QCOMPARE(strokeAt(w, QPoint(50, 40)), !refused);
    QCOMPARE(m_w->dialogs.messages, refused ? QStringList{kSourcePointFirst} : QStringList());
    // An information box, not the program's plain message.
    QCOMPARE(m_w->dialogs.informations, m_w->dialogs.messages);
    QCOMPARE(started.count(), refused ? 0 : 1);
}

// A right press and a right release do nothing at all, also while a stroke runs;
// a press of another button ends a running stroke.
void TestEditorWindow::rightButtonDoesNothing()
{
    m_w = std::make_unique<EditorUnderTest>();
    const tess::TSimple_PE_Editor &w = *m_w->editor;
    QWidget *viewport = editingView(w).viewport();
    tess::paint::PaintEngine &paint = engine(w);
    QSignalSpy started(&paint, &tess::paint::BrushEngine::startedPainting);
    QSignalSpy finished(&paint, &tess::paint::BrushEngine::finishedPainting);
    const QPoint at = screenOf(w, QPoint(60, 50));

    // The first right click is on the Clone page, where a left press with no source point would
    // show the message. The empty list shows the right button never reached that check.
    QTest::mouseClick(viewport, Qt::RightButton, {}, at);
    QCOMPARE(m_w->dialogs.messages, QStringList());
    showPage(w, 5);
    // On Erase Layer a left press would paint, but a right click must still start no stroke.
    QTest::mouseClick(viewport, Qt::RightButton, {}, at);
    QCOMPARE(started.count(), 0);

    // The left press is held, with no release, so the stroke keeps running while the right button
    // is pressed and released.
    QTest::mousePress(viewport, Qt::LeftButton, {}, at);
    QVERIFY(paint.IsRunning());
    QTest::mousePress(viewport, Qt::RightButton, {}, at);
    QTest::mouseRelease(viewport, Qt::RightButton, {}, at);
    QVERIFY(paint.IsRunning());
    QTest::mousePress(viewport, Qt::MiddleButton, {}, at);
    // finishedPainting may arrive later than the middle press, so the test either finds it already
    // counted or waits up to ten seconds for it.
    QVERIFY(finished.count() > 0 || finished.wait(10000));
    QCOMPARE(started.count(), 1);
    QTest::mouseRelease(viewport, Qt::MiddleButton, {}, at);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
    // Releasing the middle and left buttons after the stroke has ended must not start a second
    // stroke.
    QCOMPARE(started.count(), 1);
}

void TestEditorWindow::strokeStartHandsTheControlsToTheEngine_data()
{
    QTest::addColumn<int>("radius");
    QTest::addColumn<int>("opacity");
    QTest::addColumn<bool>("largeSteps");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("transparence");
    // Transparence is 255 minus opacity: 255 gives 0, 128 gives 127, 0 gives 255. Step is the
    // radius times the step spin's percentage: 15 × 20 / 100 = 3 and 40 × 20 / 100 = 8.
    QTest::newRow("start values") << 15 << 255 << false << 3 << 0;
    // With Large Steps ticked the step spin reads 400, so 15 × 400 / 100 = 60.
    QTest::newRow("large steps at radius 15") << 15 << 255 << true << 60 << 0;
    // At radius 0 the product is 0, yet the engine must get a step of 1.
    QTest::newRow("radius 0") << 0 << 128 << false << 1 << 127;
    QTest::newRow("opacity 0") << 40 << 0 << false << 8 << 255;
}

void TestEditorWindow::strokeStartHandsTheControlsToTheEngine()
{
    QFETCH(int, radius);
    QFETCH(int, opacity);
    QFETCH(bool, largeSteps);
    QFETCH(int, step);
    QFETCH(int, transparence);
    m_w = std::make_unique<EditorUnderTest>();
    const tess::TSimple_PE_Editor &w = *m_w->editor;
    showPage(w, 5);
    setSpin(w, "SpinEdit_BrushRadius", radius);
    setSpin(w, "SpinEdit_BrushOpacity", opacity);
    control<QCheckBox>(w, "CheckBox_LargeSteps")->setChecked(largeSteps);
    // Layer edit item 1 on the Erase Layer page must give the engine pemRestoreLayer.
    control<RadioGroup>(w, "RadioGroup_LayerEditMode")->setItemIndex(1);
    QVERIFY(strokeAt(w, QPoint(30, 30)));

    const tess::paint::PaintParams &p = engine(w).Params_Paint;
    QCOMPARE(p.Mode, tess::paint::pemRestoreLayer);
    QCOMPARE(int(p.Radius), radius);
    QCOMPARE(int(p.Step), step);
    QCOMPARE(int(p.Transparence), transparence);
    // Feather is never touched here, so the engine gets the spin's starting value of 60.
    QCOMPARE(int(p.Feather), 60);
    QCOMPARE(p.LargeSteps, largeSteps);
    // Session mode comes from RadioGroup_SessionMode, which starts at item 1.
    QCOMPARE(p.SessionMode, tess::paint::sm_KeepSessionMemory_UntilNext);
}

// Unticking "Large Steps" gives back the step chosen last without it; the
// step's tag starts at 30 while the step itself starts at 20.
void TestEditorWindow::largeStepsRemembersTheStep()
{
    m_w = std::make_unique<EditorUnderTest>(pattern(QSize(240, 160)), false);
    const tess::TSimple_PE_Editor &w = *m_w->editor;
    auto *large = control<QCheckBox>(w, "CheckBox_LargeSteps");
    large->setChecked(true);
    // Ticking Large Steps moves the step to its maximum, 400.
    QCOMPARE(spin(w, "SpinEdit_Step"), 400);
    large->setChecked(false);
    QCOMPARE(spin(w, "SpinEdit_Step"), 30);
    // A step of 45 chosen while unticked becomes the remembered value. It survives a tick and
    // untick, even with a Precision change made while ticked.
    setSpin(w, "SpinEdit_Step", 45);
    large->setChecked(true);
    setSpin(w, "SpinEdit_Precision", 10); // a change of "Precision" while ticked keeps the tag
    large->setChecked(false);
    QCOMPARE(spin(w, "SpinEdit_Step"), 45);
}

void TestEditorWindow::presets_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("radiusBefore");
    QTest::addColumn<int>("feather");
    QTest::addColumn<int>("opacity");
    QTest::addColumn<int>("radius");
    QTest::addColumn<int>("precision");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("priority");
    // Handwriting sets feather 20, opacity 255, precision 40 and step 10, and caps the radius at
    // 7. A radius of 15 becomes 7, while a radius of 4 stays 4.
    QTest::newRow("handwriting") << "btn_Handwriting" << 15 << 20 << 255 << 7 << 40 << 10 << int(tess::paint::upMedium);
    QTest::newRow("handwriting, small brush") << "btn_Handwriting" << 4 << 20 << 255 << 4 << 40 << 10
                                              << int(tess::paint::upMedium);
    // Normal painting leaves the radius as it was and sets feather 50, opacity 200, precision 0
    // and step 25.
    QTest::newRow("normal painting") << "btn_NormalPainting" << 15 << 50 << 200 << 15 << 0 << 25
                                     << int(tess::paint::upHigh);
}

void TestEditorWindow::presets()
{
    QFETCH(QString, button);
    QFETCH(int, radiusBefore);
    QFETCH(int, feather);
    QFETCH(int, opacity);
    QFETCH(int, radius);
    QFETCH(int, precision);
    QFETCH(int, step);
    QFETCH(int, priority);
    m_w = std::make_unique<EditorUnderTest>(pattern(QSize(240, 160)), false);
    const tess::TSimple_PE_Editor &w = *m_w->editor;
    setSpin(w, "SpinEdit_BrushRadius", radiusBefore);
    // Opacity 100 and both boxes ticked make every expected value differ from the state before the
    // click.
    setSpin(w, "SpinEdit_BrushOpacity", 100);
    control<QCheckBox>(w, "CheckBox_LargeSteps")->setChecked(true);
    control<QCheckBox>(w, "CheckBox_RotateBrush")->setChecked(true);
    // The priority starts at the other value, so the final compare proves the preset wrote it
    // rather than finding it already there.
    engine(w).UpdatePriority = priority == tess::paint::upHigh ? tess::paint::upMedium : tess::paint::upHigh;
    click(w, qPrintable(button));
    QCOMPARE(spin(w, "SpinEdit_BrushFeather"), feather);
    QCOMPARE(spin(w, "SpinEdit_BrushOpacity"), opacity);
    QCOMPARE(spin(w, "SpinEdit_BrushRadius"), radius);
    QCOMPARE(spin(w, "SpinEdit_Precision"), precision);
    QCOMPARE(spin(w, "SpinEdit_Step"), step);
    QVERIFY(!control<QCheckBox>(w, "CheckBox_LargeSteps")->isChecked());
    QVERIFY(!control<QCheckBox>(w, "CheckBox_RotateBrush")->isChecked());
    QCOMPARE(int(engine(w).UpdatePriority), priority);
    // The step set by the preset is the one remembered for "Large Steps".
    control<QCheckBox>(w, "CheckBox_LargeSteps")->setChecked(true);
    control<QCheckBox>(w, "CheckBox_LargeSteps")->setChecked(false);
    QCOMPARE(spin(w, "SpinEdit_Step"), step);
}

void TestEditorWindow::strokeSetsCaptionUndoPointAndHistory_data()
{
    QTest::addColumn<int>("opacity");
    QTest::newRow("full opacity") << 255;
    // Paints nothing, yet it is a stroke: an undo point and the caption.
    QTest::newRow("opacity 0") << 0;
}

void TestEditorWindow::strokeSetsCaptionUndoPointAndHistory()
{
    QFETCH(int, opacity);
    m_w = std::make_unique<EditorUnderTest>();
    const tess::TSimple_PE_Editor &w = *m_w->editor;
    showPage(w, 5);
    setSpin(w, "SpinEdit_BrushOpacity", opacity);
    // The picture is taken before the stroke, to be compared with the history picture and, at
    // opacity 0, with the result.
    const QImage before = w.IEBitmap();
    QVERIFY(strokeAt(w, QPoint(100, 70)));

    const tess::paint::PaintRect edited = engine(w).EditedRect();
    // The caption lists the engine's edited rectangle in the order Left, Right, Top, Bottom.
    QCOMPARE(w.windowTitle(), QStringLiteral("Edited Rect: Rect(Left %1,Right %2,Top %3,Bottom %4)")
                                  .arg(edited.Left).arg(edited.Right).arg(edited.Top).arg(edited.Bottom));
    QVERIFY(control<QWidget>(w, "btn_undo")->isEnabled());
    QVERIFY(!control<QWidget>(w, "btn_redo")->isEnabled());
    // The history picture is the picture as it was before the stroke.
    const QImage history = engine(w).Params_History.HistoryBitmap;
    // After conversion to RGB888 the history must equal the pre-stroke picture, so none of the
    // stroke's pixels reach it.
    QCOMPARE(history.convertToFormat(QImage::Format_RGB888), before);
    // At opacity 0 the picture is left unchanged. Otherwise the pixel under the stroke on Erase
    // Layer must have lost some alpha.
    if (opacity == 0)
        QCOMPARE(w.IEBitmap().convertToFormat(before.format()), before);
    else
        QVERIFY(w.IEBitmap().pixelColor(100, 70).alpha() < 255);
}

void TestEditorWindow::deselectRemovesTheSelection()
{
    m_w = std::make_unique<EditorUnderTest>();
    const tess::TSimple_PE_Editor &w = *m_w->editor;
    // The selection is set on the image directly, so only Button7 ("Deselect") can remove it.
    editingView(w).image().setSelection(QRect(10, 10, 50, 40));
    click(w, "Button7");
    QVERIFY(!editingView(w).image().hasSelection());
}

void TestEditorWindow::mergeAllWritesToTheTemporaryFolder_data()
{
    QTest::addColumn<QString>("tmpdir"); ///< TMPDIR, inside a fresh folder
    QTest::addColumn<bool>("written");
    // "." makes TMPDIR the fresh folder itself, "file" points it at a plain file, and "gone" at a
    // path that does not exist.
    QTest::newRow("temporary folder") << "." << true;
    // A write that fails is told, not passed over.
    QTest::newRow("temporary folder is a file") << "file" << false;
    // With no temporary folder the file does not go to the current one.
    QTest::newRow("temporary folder missing") << "gone" << false;
}

// "Merge All" flattens the layers and writes its JPEG into the system's
// temporary folder (TMPDIR here), never to a fixed drive path; its message
// gives the JPEG's size.
void TestEditorWindow::mergeAllWritesToTheTemporaryFolder()
{
    QFETCH(QString, tmpdir);
    QFETCH(bool, written);
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    // The plain file is made in every row. The "file" row needs it as its TMPDIR, and the final
    // entry check expects exactly it.
    QVERIFY(testenv::writeFile(temp.filePath(QStringLiteral("file")), "not a folder"));
    const QString folder = QDir::cleanPath(temp.filePath(tmpdir));
    const QByteArray before = qgetenv("TMPDIR");
    const QString current = QDir::currentPath();
    // Because the current folder is the temporary one, a write that fell back to the current
    // folder would land there and fail the entry check.
    qputenv("TMPDIR", QFile::encodeName(folder));
    QDir::setCurrent(temp.path());
    m_w = std::make_unique<EditorUnderTest>(pattern(QSize(240, 160)), false);
    const tess::TSimple_PE_Editor &w = *m_w->editor;
    // A blank layer is added so that Merge All has two layers to flatten.
    click(w, "Button_NewBlankTransparentLayer");
    QCOMPARE(editingView(w).image().layerCount(), 2);
    click(w, "Button1");
    // TMPDIR and the current folder are restored straight after the click, before any QCOMPARE can
    // return early and leave the process changed.
    qputenv("TMPDIR", before);
    QDir::setCurrent(current);

    // The layers are merged, and the layer list shrinks to one, even when the write fails.
    QCOMPARE(editingView(w).image().layerCount(), 1);
    QCOMPARE(control<QListWidget>(w, "ListBox1")->count(), 1);
    const QString file = QDir(folder).filePath(QStringLiteral("test.jpg"));
    if (!written) {
        // A failed write gives two messages, the last one being the failure notice.
        QCOMPARE(m_w->dialogs.messages.size(), 2);
        QVERIFY(m_w->dialogs.messages.last().startsWith(QStringLiteral("The picture was not saved to ")));
        if (tmpdir == QLatin1String("file"))
            QCOMPARE(m_w->dialogs.messages.last(), QStringLiteral("The picture was not saved to %1.").arg(file));
        // The fresh folder must still hold only "file", so no test.jpg was written into the
        // current folder.
        QCOMPARE(QDir(temp.path()).entryList(QDir::Files), QStringList{"file"});
        return;
    }
    const QByteArray jpeg = testenv::contentOf(file);
    QVERIFY(!jpeg.isEmpty());
    // On success the only message is the JPEG's byte count in decimal.
    QCOMPARE(m_w->dialogs.messages, QStringList{QString::number(jpeg.size())});
    const QImage read = QImage::fromData(jpeg, "JPEG");
    // The JPEG must decode at the flattened picture's size.
    QCOMPARE(read.size(), QSize(240, 160));
}

void TestEditorWindow::hiddenButtonsWaitForTheStroke_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("Load Picture") << "Button_NewBackgroundFomFile";
    QTest::newRow("Merge All") << "Button1";
    QTest::newRow("New Layer") << "Button_NewLayerFromFile";
    QTest::newRow("New Blank Layer") << "Button_NewBlankTransparentLayer";
    QTest::newRow("Delete Layer") << "Button_DeleteLayer";
}

// While a stroke paints a layer, the buttons that change the picture or its
// layers do nothing: not even their dialog opens.
void TestEditorWindow::hiddenButtonsWaitForTheStroke()
{
    QFETCH(QString, button);
    m_w = std::make_unique<EditorUnderTest>();
    const tess::TSimple_PE_Editor &w = *m_w->editor;
    // A second layer gives Delete Layer something to delete and leaves layer 1 current.
    click(w, "Button_NewBlankTransparentLayer");
    showPage(w, 5);
    const tess::imaging::LayeredImage &image = editingView(w).image();
    // Layer 1 is copied before the stroke, to be compared after the click.
    const QImage layer1 = image.layer(1).bitmap();
    QImage picture(50, 30, QImage::Format_RGB888);
    picture.fill(Qt::magenta);
    const QString file = m_w->folder.filePath(QStringLiteral("new.png"));
    QVERIFY(picture.save(file));
    // A real PNG is queued as the answer to an open-file dialog, so Load Picture or New Layer
    // would succeed if they ran.
    m_w->dialogs.openAnswers.push_back(file);

    tess::paint::PaintEngine &paint = engine(w);
    QSignalSpy finished(&paint, &tess::paint::BrushEngine::finishedPainting);
    QWidget *viewport = editingView(w).viewport();
    // The press is not released, so the stroke is still running when the button is clicked.
    QTest::mousePress(viewport, Qt::LeftButton, {}, screenOf(w, QPoint(40, 40)));
    QVERIFY(paint.IsRunning());
    click(w, qPrintable(button));
    QCOMPARE(image.layerCount(), 2);
    QCOMPARE(image.currentLayerIndex(), 1);
    QCOMPARE(image.layer(0).bitmap(), pattern(QSize(240, 160)));
    QCOMPARE(image.layer(1).bitmap(), layer1);
    // The queued answer is still there, so no open dialog took it.
    QCOMPARE(m_w->dialogs.openAnswers.size(), size_t(1));
    QCOMPARE(m_w->dialogs.messages, QStringList());
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, screenOf(w, QPoint(40, 40)));
    QVERIFY(finished.count() > 0 || finished.wait(10000));
    // After the stroke ends the layer count is still 2, so the click did not run later either.
    QCOMPARE(image.layerCount(), 2);
}

void TestEditorWindow::everyCloseEndsAsCancel_data()
{
    QTest::addColumn<bool>("closeBox");
    QTest::newRow("Save And Close") << false;
    QTest::newRow("close box") << true;
}

// The modal result is cancel, 2, however the window is closed; the caller
// takes the picture back all the same.
void TestEditorWindow::everyCloseEndsAsCancel()
{
    QFETCH(bool, closeBox);
    m_w = std::make_unique<EditorUnderTest>();
    tess::TSimple_PE_Editor &w = *m_w->editor;
    QSignalSpy finished(&w, &QDialog::finished);
    if (closeBox)
        w.close();
    else
        click(w, "btnSaveAndClose");
    // The window must be hidden, and finished emitted exactly once, whichever way it was closed.
    QVERIFY(!w.isVisible());
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().first().toInt(), 2);
    QCOMPARE(w.result(), 2);
}

void TestEditorWindow::loadPictureLoadsAndPrepares()
{
    m_w = std::make_unique<EditorUnderTest>(pattern(QSize(240, 160)), false);
    const tess::TSimple_PE_Editor &w = *m_w->editor;
    QImage picture(50, 30, QImage::Format_RGB888);
    picture.fill(Qt::magenta);
    const QString file = m_w->folder.filePath(QStringLiteral("new.png"));
    QVERIFY(picture.save(file));
    // An empty answer stands for a cancelled dialog, and it must leave the 240 by 160 picture in
    // place.
    m_w->dialogs.openAnswers.push_back(QString());
    click(w, "Button_NewBackgroundFomFile");
    QCOMPARE(w.IEBitmap().size(), QSize(240, 160));
    m_w->dialogs.openAnswers.push_back(file);
    click(w, "Button_NewBackgroundFomFile");
    QCOMPARE(w.IEBitmap().size(), QSize(50, 30));
    // The history picture is replaced along with the picture, and the first row of the layer list
    // is selected.
    QCOMPARE(engine(w).Params_History.HistoryBitmap.size(), QSize(50, 30));
    QCOMPARE(control<QListWidget>(w, "ListBox1")->currentRow(), 0);
}

void TestEditorWindow::samplePicturesShowWhateverTheirCase()
{
    QTemporaryDir folder;
    QImage clone(32, 24, QImage::Format_RGB888);
    clone.fill(Qt::yellow);
    // The clone sample has an upper-case extension and the texture sample an all-lower-case name,
    // and both must still be found.
    QVERIFY(clone.save(folder.filePath(QStringLiteral("SampleClone.JPG")), "JPEG"));
    QImage texture(16, 16, QImage::Format_RGB888);
    texture.fill(Qt::cyan);
    QVERIFY(texture.save(folder.filePath(QStringLiteral("sampletexture.jpg")), "JPEG"));

    // The folder override is cleared straight after the editor is built, so the samples are looked
    // up during construction and later editors do not see them.
    tess::app::setApplicationFolderForTesting(folder.path());
    ScriptedDialogs dialogs;
    tess::TSimple_PE_Editor w;
    tess::app::setApplicationFolderForTesting(QString());
    QCOMPARE(sourceView(w).image().currentLayer().bitmap().size(), QSize(32, 24));
    // ImageEnView4 holds the 16 by 16 texture sample.
    QCOMPARE(control<tess::views::ImageView>(w, "ImageEnView4")->image().currentLayer().bitmap().size(),
             QSize(16, 16));
    // Shown, not yet a clone source.
    QVERIFY(!engine(w).Params_Cloning.SrcImageEn);
    QCOMPARE(dialogs.messages, QStringList());

    // Without them nothing is shown and nothing is said.
    m_w = std::make_unique<EditorUnderTest>(pattern(QSize(240, 160)), false);
    QVERIFY(sourceView(*m_w->editor).image().isEmpty());
    QCOMPARE(m_w->dialogs.messages, QStringList());
}

void TestEditorWindow::minimisingMinimisesTheProgram()
{
    // Another top-level window is shown first. Minimising the editor must minimise it too, and
    // maximising must bring it back. QTRY polls because window states change only after events.
    QWidget other;
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    m_w = std::make_unique<EditorUnderTest>();
    tess::TSimple_PE_Editor &w = *m_w->editor;
    w.showMinimized();
    QTRY_VERIFY(other.isMinimized());
    w.showMaximized();
    QTRY_VERIFY(!other.isMinimized());
}

QTEST_MAIN(TestEditorWindow)
#include "test_editor_window.moc"
