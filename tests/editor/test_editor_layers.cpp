// The touch-up editor's layers, edit modes and clone source: the layer list,
// new, loaded and deleted layers, the edit-mode tool buttons, the clone-source
// view with its mark, "New Cloning" and the cloning modes.
#include "EditorTesting.h"
#include "TestEnv.h"

#include "editor/EditorImageView.h"
#include "editor/EditorWidgets.h"
#include "platform/paint/PaintEngine.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using namespace editortest;
using tess::editor::EditorImageView;
using tess::editor::RadioGroup;
using tess::views::ImageView;

namespace {

const QString kSamePictureHelp = QStringLiteral(
    "Shift+click on the Editor display to choose the source point and then start cloning from the same Picture");

QListWidget &layerList(const QWidget &window)
{
    return *control<QListWidget>(window, "ListBox1");
}

QStringList rows(const QWidget &window)
{
    QStringList texts;
    for (int i = 0; i < layerList(window).count(); ++i)
        texts << layerList(window).item(i)->text();
    return texts;
}

// A click on a row of the (hidden) layer list.
void clickRow(const QWidget &window, int row)
{
    QListWidget &list = layerList(window);
    list.setCurrentRow(row);
    Q_EMIT list.itemClicked(list.item(row));
}

bool alphaEverywhere(const QImage &bitmap, int alpha)
{
    if (!bitmap.hasAlphaChannel())
        return false;
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x)
            if (qAlpha(bitmap.pixel(x, y)) != alpha)
                return false;
    return true;
}

// Alpha of the editing view's layer `layer` at `pixel`.
int alphaOf(const QWidget &window, int layer, QPoint pixel)
{
    return qAlpha(editingView(window).image().layer(layer).bitmap().pixel(pixel));
}

void shiftClick(const QWidget &window, QPoint pixel)
{
    QWidget *viewport = editingView(window).viewport();
    QTest::mousePress(viewport, Qt::LeftButton, Qt::ShiftModifier, screenOf(window, pixel));
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::ShiftModifier, screenOf(window, pixel));
}

} // namespace

class TestEditorLayers : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup() { m_w.reset(); }

    void layerListShowsTopLayerFirst();
    void layerZeroIsNeverDeleted();
    void newBlankLayerIsTransparentAndCurrent();
    void newLayerFromFile_data();
    void newLayerFromFile();
    void selectingALayerWhileCloningTakesANewTarget();
    void editModesSetOnlyTheirOwnInteraction();
    void releaseOnTheSourceViewSetsThePoint_data();
    void releaseOnTheSourceViewSetsThePoint();
    void sourceMarkKeepsItsSize_data();
    void sourceMarkKeepsItsSize();
    void newCloningTakesANewTargetOnly();
    void cloningModes();
    void loadCloneSource();
    void sourcePointWithoutSourceViewStartsNothing();
    void undoIntoADeletedLayerChangesNothing();
    void deletingALayerRenumbersTheHistory();
    void redoGivesBackWhatTheUndoReplaced();
    void historyBrushPaintsStrokeAfterStroke_data();
    void historyBrushPaintsStrokeAfterStroke();

private:
    tess::TSimple_PE_Editor &w() { return *m_w->editor; }

    std::unique_ptr<EditorUnderTest> m_w;
};

void TestEditorLayers::initTestCase()
{
    QApplication::setApplicationName(QStringLiteral("Tessaron"));
}

void TestEditorLayers::init()
{
    m_w = std::make_unique<EditorUnderTest>();
}

void TestEditorLayers::layerListShowsTopLayerFirst()
{
    click(w(), "Button_NewBlankTransparentLayer");
    click(w(), "Button_NewBlankTransparentLayer");
    QCOMPARE(rows(w()), QStringList({"Layer2", "Layer1", "Layer0"}));
    QCOMPARE(layerList(w()).currentRow(), 0);

    clickRow(w(), 2);
    QCOMPARE(editingView(w()).image().currentLayerIndex(), 0);
    QCOMPARE(w().IEBitmap().size(), QSize(240, 160));
    QVERIFY(!w().IEBitmap().hasAlphaChannel());
    clickRow(w(), 0);
    QCOMPARE(editingView(w()).image().currentLayerIndex(), 2);
    clickRow(w(), 1);
    QCOMPARE(editingView(w()).image().currentLayerIndex(), 1);
    // Before any stroke the engine is not cloning: selecting asks nothing.
    QCOMPARE(m_w->dialogs.messages, QStringList());
}

void TestEditorLayers::layerZeroIsNeverDeleted()
{
    click(w(), "Button_NewBlankTransparentLayer");
    click(w(), "Button_NewBlankTransparentLayer");
    clickRow(w(), 2);
    layerList(w()).addItem(QStringLiteral("stale"));
    click(w(), "Button_DeleteLayer");
    QCOMPARE(editingView(w()).image().layerCount(), 3);
    QCOMPARE(rows(w()), QStringList({"Layer2", "Layer1", "Layer0"}));

    clickRow(w(), 0);
    click(w(), "Button_DeleteLayer");
    QCOMPARE(editingView(w()).image().layerCount(), 2);
    QCOMPARE(rows(w()), QStringList({"Layer1", "Layer0"}));
    QCOMPARE(editingView(w()).image().layer(0).bitmap(), pattern(QSize(240, 160)));
}

void TestEditorLayers::newBlankLayerIsTransparentAndCurrent()
{
    click(w(), "ToolButton_zoom");
    click(w(), "Button_NewBlankTransparentLayer");
    const tess::imaging::LayeredImage &image = editingView(w()).image();
    QCOMPARE(image.layerCount(), 2);
    QCOMPARE(image.currentLayerIndex(), 1);
    QVERIFY(!image.currentLayer().locked);
    QCOMPARE(image.currentLayer().bitmap().size(), QSize(240, 160));
    QVERIFY(alphaEverywhere(image.currentLayer().bitmap(), 0));
    // Back in the paint mode, and the history brush paints the new layer back.
    QVERIFY(control<QToolButton>(w(), "ToolButton_paint")->isChecked());
    QCOMPARE(editingView(w()).mouseInteractions(), tess::views::MouseInteractions());
    QCOMPARE(engine(w()).Params_History.HistoryBitmap, image.currentLayer().bitmap());
}

void TestEditorLayers::newLayerFromFile_data()
{
    QTest::addColumn<bool>("transparent");
    QTest::addColumn<bool>("cancelled");
    QTest::addColumn<bool>("unreadable");
    QTest::newRow("opaque picture") << false << false << false;
    QTest::newRow("picture with alpha") << true << false << false;
    QTest::newRow("cancelled") << false << true << false;
    // No blank layer is left over the card, where undo could not reach it.
    QTest::newRow("file that cannot be read") << false << false << true;
}

void TestEditorLayers::newLayerFromFile()
{
    QFETCH(bool, transparent);
    QFETCH(bool, cancelled);
    QFETCH(bool, unreadable);
    QImage picture(30, 20, transparent ? QImage::Format_ARGB32 : QImage::Format_RGB888);
    picture.fill(transparent ? QColor(0, 128, 0, 77) : QColor(0, 128, 0));
    const QString file = m_w->folder.filePath(QStringLiteral("layer.png"));
    QVERIFY(unreadable ? testenv::writeFile(file, "not a picture") : picture.save(file));
    m_w->dialogs.openAnswers.push_back(cancelled ? QString() : file);
    click(w(), "Button_NewLayerFromFile");

    const tess::imaging::LayeredImage &image = editingView(w()).image();
    QCOMPARE(image.layerCount(), cancelled || unreadable ? 1 : 2);
    if (cancelled || unreadable) {
        QCOMPARE(rows(w()), QStringList{"Layer0"});
        QCOMPARE(w().IEBitmap(), pattern(QSize(240, 160)));
        return;
    }
    QCOMPARE(image.currentLayerIndex(), 1);
    QCOMPARE(rows(w()), QStringList({"Layer1", "Layer0"}));
    QCOMPARE(w().IEBitmap().size(), QSize(30, 20));
    // A picture without transparency gets an alpha channel, opaque everywhere.
    QVERIFY(alphaEverywhere(w().IEBitmap(), transparent ? 77 : 255));
    QCOMPARE(w().IEBitmap().pixelColor(5, 5).green(), 128);
    QCOMPARE(engine(w()).Params_History.HistoryBitmap, w().IEBitmap());
}

// Once a stroke has put the engine in the clone mode, selecting a layer makes
// the picture being edited the clone source again and says how to pick a point.
void TestEditorLayers::selectingALayerWhileCloningTakesANewTarget()
{
    click(w(), "Button_NewBlankTransparentLayer");
    shiftClick(w(), QPoint(20, 20));
    QVERIFY(strokeAt(w(), QPoint(60, 60)));
    QCOMPARE(engine(w()).Params_Paint.Mode, tess::paint::pemClone);
    engine(w()).Params_Cloning.SrcImageEn = &sourceView(w());

    clickRow(w(), 1);
    QCOMPARE(editingView(w()).image().currentLayerIndex(), 0);
    QCOMPARE(m_w->dialogs.messages, QStringList{kSamePictureHelp});
    QCOMPARE(engine(w()).Params_Cloning.SrcImageEn.data(), static_cast<QObject *>(&editingView(w())));
    QVERIFY(sourceView(w()).isHidden());
    // The next stroke takes its start as the new target.
    QVERIFY(strokeAt(w(), QPoint(90, 70)));
    QCOMPARE(engine(w()).Params_Cloning.TgtPoint, QPoint(90, 70));
}

void TestEditorLayers::editModesSetOnlyTheirOwnInteraction()
{
    EditorImageView &view = editingView(w());
    QCOMPARE(view.toolCursor(), Qt::CrossCursor);
    click(w(), "ToolButton_zoom");
    QCOMPARE(view.mouseInteractions(), tess::views::miZoom | tess::views::miScroll);
    click(w(), "ToolButton_MoveLayer");
    QCOMPARE(view.layerInteractions(), tess::views::mlMoveLayers | tess::views::mlResizeLayers);
    QCOMPARE(view.mouseInteractions(), tess::views::miZoom | tess::views::miScroll);
    click(w(), "ToolButton_Select");
    QCOMPARE(view.mouseInteractions(), tess::views::MouseInteractions(tess::views::miSelect));
    QCOMPARE(view.layerInteractions(), tess::views::mlMoveLayers | tess::views::mlResizeLayers);

    // Outside the paint mode a press starts no stroke.
    QSignalSpy started(&engine(w()), &tess::paint::BrushEngine::startedPainting);
    showPage(w(), 5);
    QVERIFY(!strokeAt(w(), QPoint(50, 50)));
    click(w(), "ToolButton_paint");
    QCOMPARE(view.mouseInteractions(), tess::views::MouseInteractions());
    QVERIFY(strokeAt(w(), QPoint(50, 50)));
    QCOMPARE(started.count(), 1);
}

void TestEditorLayers::releaseOnTheSourceViewSetsThePoint_data()
{
    QTest::addColumn<int>("button");
    QTest::newRow("left") << int(Qt::LeftButton);
    QTest::newRow("right") << int(Qt::RightButton);
    QTest::newRow("middle") << int(Qt::MiddleButton);
}

void TestEditorLayers::releaseOnTheSourceViewSetsThePoint()
{
    QFETCH(int, button);
    EditorImageView &source = sourceView(w());
    source.image().currentLayer().setBitmap(pattern(QSize(300, 200)));
    source.image().notifyChanged();
    source.setZoom(200);
    const QPoint at = source.imageToScreen(QPoint(44, 33)) + QPoint(1, 1);
    QTest::mouseClick(source.viewport(), Qt::MouseButton(button), {}, at);
    QCOMPARE(control<QLabel>(w(), "Label_srcpoint")->text(), QStringLiteral("Source Point: 44,33"));
    // The engine's clone source is not set by this.
    QVERIFY(!engine(w()).Params_Cloning.SrcImageEn);
}

void TestEditorLayers::sourceMarkKeepsItsSize_data()
{
    QTest::addColumn<double>("zoom");
    QTest::newRow("100 %") << 100.0;
    QTest::newRow("300 %") << 300.0;
}

// The mark is a 10 x 10 square outline centred on the source point that
// inverts what lies under it, at every zoom.
void TestEditorLayers::sourceMarkKeepsItsSize()
{
    QFETCH(double, zoom);
    EditorImageView &source = sourceView(w());
    QImage plain(300, 200, QImage::Format_RGB888);
    plain.fill(QColor(30, 60, 90));
    source.image().currentLayer().setBitmap(plain);
    source.image().notifyChanged();
    source.setZoom(zoom);
    const QPoint pixel(150, 100); // in sight at every zoom: the view zooms around its centre
    const QPointF centre = source.imageToScreen(QPointF(pixel) + QPointF(0.5, 0.5));
    QTest::mouseClick(source.viewport(), Qt::LeftButton, {}, centre.toPoint());

    const QImage shot = source.viewport()->grab().toImage();
    const QColor inverted(255 - 30, 255 - 60, 255 - 90);
    QRect marked;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (shot.pixelColor(x, y) == inverted)
                marked |= QRect(x, y, 1, 1);
    QCOMPARE(marked.size(), QSize(10, 10));
    const QPointF middle = QRectF(marked).center();
    QVERIFY2(qAbs(middle.x() - centre.x()) <= 1 && qAbs(middle.y() - centre.y()) <= 1,
             qPrintable(QStringLiteral("mark at %1,%2").arg(marked.x()).arg(marked.y())));
    QCOMPARE(shot.pixelColor(marked.center()), QColor(30, 60, 90));
}

void TestEditorLayers::newCloningTakesANewTargetOnly()
{
    shiftClick(w(), QPoint(30, 30));
    QVERIFY(strokeAt(w(), QPoint(100, 60)));
    QCOMPARE(engine(w()).Params_Cloning.TgtPoint, QPoint(100, 60));
    // The offset carries over to the next stroke.
    QVERIFY(strokeAt(w(), QPoint(150, 90)));
    QCOMPARE(engine(w()).Params_Cloning.TgtPoint, QPoint(100, 60));

    click(w(), "ButtonCloneResetTarget");
    QCOMPARE(m_w->dialogs.messages, QStringList{kSamePictureHelp});
    QCOMPARE(m_w->dialogs.informations, QStringList()); // a plain message box
    QVERIFY(sourceView(w()).isHidden());
    QCOMPARE(control<QLabel>(w(), "Label_srcpoint")->text(), QStringLiteral("Source Point: 30,30"));
    QVERIFY(strokeAt(w(), QPoint(150, 90)));
    QCOMPARE(engine(w()).Params_Cloning.SrcPoint, QPoint(30, 30));
    QCOMPARE(engine(w()).Params_Cloning.TgtPoint, QPoint(150, 90));
}

void TestEditorLayers::cloningModes()
{
    auto *mode = control<RadioGroup>(w(), "RadioGroup_CloneType");
    auto *load = control<QPushButton>(w(), "Button_LoadCloneSource");
    mode->setItemIndex(1);
    QVERIFY(load->isEnabled());
    QVERIFY(!sourceView(w()).isHidden());
    QCOMPARE(engine(w()).Params_Cloning.SrcImageEn.data(), static_cast<QObject *>(&sourceView(w())));
    QCOMPARE(m_w->dialogs.messages, QStringList());
    mode->setItemIndex(0);
    QVERIFY(!load->isEnabled());
    QVERIFY(sourceView(w()).isHidden());
    QCOMPARE(engine(w()).Params_Cloning.SrcImageEn.data(), static_cast<QObject *>(&editingView(w())));
    QCOMPARE(m_w->dialogs.messages, QStringList{kSamePictureHelp});
}

void TestEditorLayers::loadCloneSource()
{
    m_w->dialogs.openAnswers.push_back(QString());
    click(w(), "Button_LoadCloneSource");
    QVERIFY(!engine(w()).Params_Cloning.SrcImageEn);

    QImage picture(400, 300, QImage::Format_RGB888);
    picture.fill(Qt::darkYellow);
    const QString file = m_w->folder.filePath(QStringLiteral("source.jpg"));
    QVERIFY(picture.save(file));
    m_w->dialogs.openAnswers.push_back(file);
    click(w(), "Button_LoadCloneSource");
    EditorImageView &source = sourceView(w());
    QCOMPARE(source.image().currentLayer().bitmap().size(), QSize(400, 300));
    QCOMPARE(engine(w()).Params_Cloning.SrcImageEn.data(), static_cast<QObject *>(&source));
    // Fitted: the whole picture shows in the view.
    const QRectF shown = source.imageToScreen(QRectF(0, 0, 400, 300));
    QVERIFY(QRectF(source.viewport()->rect()).adjusted(-1, -1, 1, 1).contains(shown));
}

// A source point taken on the clone-source view, with no clone source given to
// the engine yet: the press is not refused with a message, and no stroke starts.
void TestEditorLayers::sourcePointWithoutSourceViewStartsNothing()
{
    EditorImageView &source = sourceView(w());
    source.image().currentLayer().setBitmap(pattern(QSize(100, 100)));
    source.image().notifyChanged();
    QTest::mouseClick(source.viewport(), Qt::LeftButton, {}, source.imageToScreen(QPoint(10, 10)));
    QSignalSpy started(&engine(w()), &tess::paint::BrushEngine::startedPainting);
    QVERIFY(!strokeAt(w(), QPoint(50, 50)));
    QCOMPARE(started.count(), 0);
    QCOMPARE(m_w->dialogs.messages, QStringList());
    QVERIFY(!control<QWidget>(w(), "btn_undo")->isEnabled());
}

// An undo image whose layer has since been deleted has nowhere to go: the step
// drops it and leaves the remaining layers as they are.
void TestEditorLayers::undoIntoADeletedLayerChangesNothing()
{
    showPage(w(), 5);
    click(w(), "Button_NewBlankTransparentLayer");
    click(w(), "Button_NewBlankTransparentLayer");
    QVERIFY(strokeAt(w(), QPoint(40, 40)));
    click(w(), "Button_DeleteLayer");
    const tess::imaging::LayeredImage &image = editingView(w()).image();
    QCOMPARE(image.layerCount(), 2);
    const QImage layer1 = image.layer(1).bitmap();
    click(w(), "btn_undo");
    QCOMPARE(image.layerCount(), 2);
    QCOMPARE(image.layer(1).bitmap(), layer1);
    QCOMPARE(image.layer(0).bitmap(), pattern(QSize(240, 160)));
    QVERIFY(!control<QWidget>(w(), "btn_undo")->isEnabled());
}

// Deleting a layer drops its undo and redo images and moves those of the
// layers above it down with their layers: each step then goes back into the
// layer it was taken from.
void TestEditorLayers::deletingALayerRenumbersTheHistory()
{
    const QPoint onLayer1(80, 80);
    const QPoint onLayer2(40, 40);
    showPage(w(), 5);
    control<RadioGroup>(w(), "RadioGroup_LayerEditMode")->setItemIndex(1); // "Restore Layer": the strokes show
    click(w(), "Button_NewBlankTransparentLayer");
    click(w(), "Button_NewBlankTransparentLayer");
    clickRow(w(), 1);
    QVERIFY(strokeAt(w(), onLayer1));
    clickRow(w(), 0);
    QVERIFY(strokeAt(w(), onLayer2));
    QCOMPARE(alphaOf(w(), 2, onLayer2), 255);
    click(w(), "btn_undo"); // the redo store now holds layer 2's stroke
    QCOMPARE(alphaOf(w(), 2, onLayer2), 0);

    clickRow(w(), 1);
    click(w(), "Button_DeleteLayer");
    const tess::imaging::LayeredImage &image = editingView(w()).image();
    QCOMPARE(image.layerCount(), 2);
    // Layer 1's stroke went with its layer; layer 2's is now layer 1's.
    QVERIFY(!control<QWidget>(w(), "btn_undo")->isEnabled());
    QVERIFY(control<QWidget>(w(), "btn_redo")->isEnabled());
    click(w(), "btn_redo");
    QCOMPARE(alphaOf(w(), 1, onLayer2), 255);
    click(w(), "btn_undo");
    QCOMPARE(alphaOf(w(), 1, onLayer2), 0);
    QCOMPARE(image.layer(0).bitmap(), pattern(QSize(240, 160)));
}

// An undo image goes back into the layer it was taken from, current or not:
// the redo image is that layer's picture, so the redo puts the stroke back
// there and leaves the current layer alone.
void TestEditorLayers::redoGivesBackWhatTheUndoReplaced()
{
    showPage(w(), 5);
    control<RadioGroup>(w(), "RadioGroup_LayerEditMode")->setItemIndex(1);
    click(w(), "Button_NewBlankTransparentLayer");
    QVERIFY(strokeAt(w(), QPoint(40, 40)));
    clickRow(w(), 1); // layer 0
    click(w(), "btn_undo");
    QCOMPARE(alphaOf(w(), 1, QPoint(40, 40)), 0);
    click(w(), "btn_redo");
    QCOMPARE(alphaOf(w(), 1, QPoint(40, 40)), 255);
    QCOMPARE(editingView(w()).image().layer(0).bitmap(), pattern(QSize(240, 160)));
}

void TestEditorLayers::historyBrushPaintsStrokeAfterStroke_data()
{
    QTest::addColumn<int>("firstPage");
    QTest::newRow("Undo strokes only") << 4;
    QTest::newRow("after an erasing stroke") << 5;
    QTest::newRow("after a clone stroke") << 3;
}

// On an opaque face the history ("Undo") brush takes every stroke, not only
// the first: the face gains its alpha channel when a stroke starts, so the
// history picture, taken before, matches it. The page is hidden today; it is
// shown here as it would be the day it is offered.
void TestEditorLayers::historyBrushPaintsStrokeAfterStroke()
{
    QFETCH(int, firstPage);
    QVERIFY(!w().IEBitmap().hasAlphaChannel());
    auto &pages = *control<QTabWidget>(w(), "PageControl1");
    pages.setTabVisible(4, true);
    if (firstPage == 3)
        shiftClick(w(), QPoint(10, 10));
    showPage(w(), firstPage);
    QSignalSpy started(&engine(w()), &tess::paint::BrushEngine::startedPainting);
    QVERIFY(strokeAt(w(), QPoint(60, 50)));
    QVERIFY(w().IEBitmap().hasAlphaChannel());

    showPage(w(), 4);
    for (const QPoint at : {QPoint(60, 50), QPoint(150, 100), QPoint(100, 120)})
        QVERIFY2(strokeAt(w(), at), qPrintable(QStringLiteral("the history stroke at %1,%2 was refused")
                                                   .arg(at.x())
                                                   .arg(at.y())));
    QCOMPARE(started.count(), 4);
    QCOMPARE(engine(w()).Params_Paint.Mode, tess::paint::pemHistory);
    // The first stroke is painted back: the face is as it was there.
    QCOMPARE(w().IEBitmap().pixel(60, 50), pattern(QSize(240, 160)).pixel(60, 50));
}

QTEST_MAIN(TestEditorLayers)
#include "test_editor_layers.moc"
