/*
 * Tests the card-editing helpers on bare LayeredImage and view objects, without the PDF window. It
 * covers adjustCard and rotateCard with their dialogs, addSelectedToCard copying a page selection
 * onto a card, applyPageTool and applyCardTool setting a view's interactions, and the mobile
 * number text. Each test gets a fresh ScriptedDialogs from init. Its execAnswers script the
 * Contrast and Rotate dialogs, and execTitles shows which dialogs ran. gradient gives every pixel
 * a colour that depends on its position, so a pixel that is moved, copied from the wrong offset or
 * changed shows up in an image comparison.
 */
#include "pdf_capture/CardTools.h"
#include "platform/app/Fonts.h"
#include "platform/effects/Effects.h"
#include "platform/imaging/LayeredImage.h"
#include "platform/views/ImageView.h"
#include "platform/views/VectorView.h"
#include "ImageCompare.h"
#include "ScriptedDialogs.h"

#include <QClipboard>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QGuiApplication>
#include <QSlider>
#include <QTest>

#include <memory>

using namespace tess;
using namespace tess::pdfcapture;
using imaging::LayeredImage;

namespace {

QImage gradient(QSize size)
{
    // Each channel varies with x and y; for example pixel (10, 4) is (30, 20, 74).
    QImage image(size, imaging::kOpaqueFormat);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb((x * 3) % 256, (y * 5) % 256, 60 + (x + y) % 120));
    return image;
}

// A card view after extraction: the face as locked layer 0 at 0, 0.
void loadFace(LayeredImage &card, QSize size = QSize(200, 120))
{
    card.clearAll();
    card.currentLayer().setBitmap(gradient(size));
}

template<typename T>
T *control(QDialog &dialog, const char *name)
{
    // Returns null when the dialog has no child of that type and name.
    return dialog.findChild<T *>(QLatin1String(name));
}

} // namespace

class TestCardTools : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void dialogsSkipEmptyCard_data();
    void dialogsSkipEmptyCard();
    void lightDarkChangesOnlyTheSelection_data();
    void lightDarkChangesOnlyTheSelection();
    void rotateTurnsWholeLayer_data();
    void rotateTurnsWholeLayer();
    void lightDarkSelectionOffTheCurrentLayer();
    void addSelectedTwice();
    void addSelectedNeedsPageAndSelection_data();
    void addSelectedNeedsPageAndSelection();
    void pageTools_data();
    void pageTools();
    void cardTools_data();
    void cardTools();
    void backMoveToolLetsMouseMoveLayers();
    void mobileNumber_data();
    void mobileNumber();

private:
    // Created in init and dropped in cleanup, so queued answers and recorded titles never carry
    // over from one test row to the next.
    std::unique_ptr<ScriptedDialogs> m_dialogs;
};

void TestCardTools::initTestCase()
{
    // Runs once, before the first test.
    app::registerTahoma();
}

void TestCardTools::init()
{
    m_dialogs = std::make_unique<ScriptedDialogs>();
}

void TestCardTools::cleanup()
{
    m_dialogs.reset();
}

void TestCardTools::dialogsSkipEmptyCard_data()
{
    QTest::addColumn<bool>("rotate");
    QTest::newRow("Light/Dark") << false;
    QTest::newRow("Rotate") << true;
}

void TestCardTools::dialogsSkipEmptyCard()
{
    QFETCH(bool, rotate);
    LayeredImage card;
    // Round 0 uses a card that never received a bitmap, round 1 a 1x1 face; in both rounds no
    // dialog may open and no layer may be added.
    for (int round = 0; round < 2; ++round) {
        // Never extracted, then a failed extraction's blank 1 x 1 face.
        if (round == 1)
            card.currentLayer().setBitmap(gradient(QSize(1, 1)));
        rotate ? rotateCard(nullptr, card) : adjustCard(nullptr, card);
        QVERIFY(m_dialogs->execTitles.isEmpty());
        QCOMPARE(card.layerCount(), 1);
    }
}

void TestCardTools::lightDarkChangesOnlyTheSelection_data()
{
    QTest::addColumn<bool>("ok");
    QTest::newRow("OK") << true;
    QTest::newRow("Cancel") << false;
}

void TestCardTools::lightDarkChangesOnlyTheSelection()
{
    QFETCH(bool, ok);
    LayeredImage card;
    loadFace(card);
    const QImage before = card.currentLayer().bitmap();
    const QRect selection(20, 10, 50, 30);
    card.setSelection(selection);
    // Captured by reference, so ok decides inside the scripted exec whether the dialog is
    // accepted.
    m_dialogs->execAnswers.push_back([&](QDialog &dialog) {
        // Moving the slider gives an accepted dialog something to apply.
        control<QSlider>(dialog, "sldBrightness")->setValue(40);
        ok ? dialog.accept() : dialog.reject();
        return dialog.result();
    });

    adjustCard(nullptr, card);

    QCOMPARE(m_dialogs->execTitles, QStringList{QStringLiteral("Contrast")});
    const QImage &after = card.currentLayer().bitmap();
    QCOMPARE(after.size(), before.size());
    // With Cancel the allowed region is empty, so no pixel may differ; with OK only pixels inside
    // 20,10 50x30 may differ.
    const QString difference = changedOnlyIn(after, before, ok ? selection : QRect());
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestCardTools::rotateTurnsWholeLayer_data()
{
    QTest::addColumn<bool>("ok");
    QTest::newRow("OK") << true;
    QTest::newRow("Cancel") << false;
}

void TestCardTools::rotateTurnsWholeLayer()
{
    QFETCH(bool, ok);
    LayeredImage card;
    loadFace(card);
    const QImage before = card.currentLayer().bitmap();
    card.setSelection(QRect(20, 10, 50, 30));
    bool selectionInDialog = true;
    m_dialogs->execAnswers.push_back([&](QDialog &dialog) {
        // Read while the dialog is open, which shows that rotateCard drops the selection before
        // the dialog runs, not after it.
        selectionInDialog = card.hasSelection();
        control<QDoubleSpinBox>(dialog, "spnAngle")->setValue(90.0);
        ok ? dialog.accept() : dialog.reject();
        return dialog.result();
    });

    rotateCard(nullptr, card);

    QCOMPARE(m_dialogs->execTitles, QStringList{QStringLiteral("Rotate")});
    QVERIFY(!selectionInDialog);
    QVERIFY(!card.hasSelection());
    const QImage &after = card.currentLayer().bitmap();
    // After OK only the size is checked, against effects::rotatedSize for a 90-degree turn; after
    // Cancel the bitmap must match pixel for pixel.
    if (ok)
        QCOMPARE(after.size(), effects::rotatedSize(before.size(), 90.0));
    else
        QVERIFY(compareImages(after, before).isEmpty());
}

// A selection drawn on the face stays when the mouse then picks a pasted layer
// elsewhere; Light/Dark, now on the pasted layer, finds nothing of it selected
// and changes nothing rather than the whole pasted layer.
void TestCardTools::lightDarkSelectionOffTheCurrentLayer()
{
    LayeredImage card;
    loadFace(card);
    card.setSelection(QRect(120, 70, 60, 40));
    // The added 50x30 layer lies nowhere under the face's selection at 120,70.
    card.addLayer(gradient(QSize(50, 30)));
    const QImage face = card.layer(0).bitmap();
    const QImage pasted = card.layer(1).bitmap();
    m_dialogs->execAnswers.push_back([](QDialog &dialog) {
        control<QSlider>(dialog, "sldBrightness")->setValue(40);
        dialog.accept();
        return dialog.result();
    });

    adjustCard(nullptr, card);

    // No dialog runs at all, so the queued answer is left unused and neither layer changes.
    QCOMPARE(m_dialogs->execTitles, QStringList());
    QVERIFY(compareImages(card.layer(1).bitmap(), pasted).isEmpty());
    QVERIFY(compareImages(card.layer(0).bitmap(), face).isEmpty());
}

void TestCardTools::addSelectedTwice()
{
    LayeredImage page;
    // Only the page's selection decides which region is copied from its 600x400 bitmap.
    page.currentLayer().setBitmap(gradient(QSize(600, 400)));
    LayeredImage card;
    loadFace(card);
    const QRect first(100, 50, 80, 40);
    const QRect second(300, 200, 30, 60);

    page.setSelection(first);
    addSelectedToCard(page, card);
    page.setSelection(second);
    addSelectedToCard(page, card);

    // The face plus one layer per call; the newest layer is current and the only one marked
    // selected.
    QCOMPARE(card.layerCount(), 3);
    QCOMPARE(card.currentLayerIndex(), 2);
    const QRect regions[] = {first, second};
    for (int i = 1; i <= 2; ++i) {
        const imaging::Layer &pasted = card.layer(i);
        const QImage expected = page.layer(0).bitmap().copy(regions[i - 1]);
        QVERIFY2(compareImages(pasted.bitmap(), expected).isEmpty(), qPrintable(compareImages(pasted.bitmap(), expected)));
        // Each pasted layer starts at 0,0 on the card, whatever its position on the page was.
        QCOMPARE(pasted.rect(), QRect(QPoint(0, 0), regions[i - 1].size()));
        QVERIFY(!pasted.locked);
        QCOMPARE(pasted.selected, i == 2);
    }
    QVERIFY(card.layer(0).locked);
    // The page keeps its last selection and gains no layer, and the clipboard ends up holding the
    // second region's pixels.
    QCOMPARE(page.selection(), second);
    QCOMPARE(page.layerCount(), 1);
    QVERIFY(compareImages(QGuiApplication::clipboard()->image(), page.layer(0).bitmap().copy(second)).isEmpty());
}

void TestCardTools::addSelectedNeedsPageAndSelection_data()
{
    QTest::addColumn<bool>("page");
    QTest::addColumn<bool>("selection");
    QTest::newRow("no selection") << true << false;
    QTest::newRow("empty page") << false << true;
}

void TestCardTools::addSelectedNeedsPageAndSelection()
{
    QFETCH(bool, page);
    QFETCH(bool, selection);
    LayeredImage pageImage;
    // A 1x1 bitmap is the row's empty page; the 1x1 selection in that row covers all of it.
    pageImage.currentLayer().setBitmap(gradient(page ? QSize(600, 400) : QSize(1, 1)));
    if (selection)
        pageImage.setSelection(QRect(0, 0, 1, 1));
    const QImage marker = gradient(QSize(3, 3));
    // The marker on the clipboard shows whether addSelectedToCard touched it: it must still be
    // there afterwards.
    QGuiApplication::clipboard()->setImage(marker);
    LayeredImage card;
    loadFace(card);

    addSelectedToCard(pageImage, card);

    QCOMPARE(card.layerCount(), 1);
    QVERIFY(compareImages(QGuiApplication::clipboard()->image(), marker).isEmpty());
}

// The page view starts as the window creates it (zoom, scroll and crop boxes),
// the card view as the front starts (selection and layer moves, one option);
// both with two layers, the upper current, and a selection.
void TestCardTools::pageTools_data()
{
    QTest::addColumn<int>("tool");
    QTest::addColumn<bool>("empty");
    QTest::addColumn<int>("mouse");
    QTest::addColumn<int>("objects");
    QTest::addColumn<bool>("selection");
    QTest::addColumn<int>("current");

    // The page view's starting mouse set, which an empty page must keep whatever the tool.
    const int startMouse = views::miZoom | views::miScroll;
    // On a loaded page, Move gives the mouse to the crop boxes only and drops the selection.
    // Scroll and Select keep only their own mouse mode, turn object picking off and keep the
    // selection, and Select also makes layer 0 current.
    QTest::newRow("Move Tool") << int(MouseTool::Move) << false << 0 << int(views::oiSelectObjects) << false << 1;
    QTest::newRow("Scroll Tool") << int(MouseTool::Scroll) << false << int(views::miScroll) << 0 << true << 1;
    QTest::newRow("Selection Tool") << int(MouseTool::Select) << false << int(views::miSelect) << 0 << true << 0;
    // On an empty page every tool leaves the starting interactions, no selection and layer 0
    // current.
    for (MouseTool tool : {MouseTool::Move, MouseTool::Scroll, MouseTool::Select})
        QTest::addRow("empty page, tool %d", int(tool)) << int(tool) << true << startMouse
                                                        << int(views::oiSelectObjects) << false << 0;
}

void TestCardTools::pageTools()
{
    QFETCH(int, tool);
    QFETCH(bool, empty);
    QFETCH(int, mouse);
    QFETCH(int, objects);
    QFETCH(bool, selection);
    QFETCH(int, current);

    views::VectorView page;
    page.setMouseInteractions(views::miZoom | views::miScroll);
    page.setObjectInteractions(views::oiSelectObjects);
    if (!empty) {
        page.image().currentLayer().setBitmap(gradient(QSize(400, 300)));
        page.image().addLayer(gradient(QSize(400, 300)));
        page.image().setSelection(QRect(10, 10, 50, 50));
    }

    applyPageTool(page, MouseTool(tool));

    QCOMPARE(int(page.mouseInteractions()), mouse);
    QVERIFY(!(page.mouseInteractions() & views::miZoom) || empty);
    QCOMPARE(int(page.objectInteractions()), objects);
    QCOMPARE(page.image().hasSelection(), selection);
    QCOMPARE(page.image().currentLayerIndex(), current);
}

void TestCardTools::cardTools_data()
{
    QTest::addColumn<int>("tool");
    QTest::addColumn<bool>("empty");
    QTest::addColumn<int>("mouse");
    QTest::addColumn<int>("layers");
    QTest::addColumn<int>("options");
    QTest::addColumn<int>("cursor");

    // Every tool on a loaded card sets both auto-fix options, and only Move enables moving,
    // resizing and rotating layers.
    const int both = views::loAutoFixBorders | views::loAutoFixRotation;
    const int allLayerMoves = views::mlMoveLayers | views::mlResizeLayers | views::mlRotateLayers;
    QTest::newRow("Move Tool") << int(MouseTool::Move) << false << 0 << allLayerMoves << both
                               << int(views::cursors::kMove);
    QTest::newRow("Scroll Tool") << int(MouseTool::Scroll) << false << int(views::miScroll) << 0 << both
                                 << int(views::cursors::kScroll);
    QTest::newRow("Selection Tool") << int(MouseTool::Select) << false << int(views::miSelect) << 0 << both
                                    << int(views::cursors::kSelect);
    // On an empty card every tool keeps the starting interactions and options and shows the arrow
    // cursor.
    for (MouseTool tool : {MouseTool::Move, MouseTool::Scroll, MouseTool::Select})
        QTest::addRow("empty card, tool %d", int(tool))
            << int(tool) << true << int(views::miSelect) << int(views::mlMoveLayers)
            << int(views::loAutoFixRotation) << int(views::cursors::kArrow);
}

void TestCardTools::cardTools()
{
    QFETCH(int, tool);
    QFETCH(bool, empty);
    QFETCH(int, mouse);
    QFETCH(int, layers);
    QFETCH(int, options);
    QFETCH(int, cursor);

    views::ImageView card;
    card.setMouseInteractions(views::miSelect);
    card.setLayerInteractions(views::mlMoveLayers);
    card.setLayerOptions(views::loAutoFixRotation);
    if (!empty) {
        loadFace(card.image());
        card.image().addLayer(gradient(QSize(40, 30)));
        card.image().setSelection(QRect(5, 5, 20, 20));
    }

    applyCardTool(card, MouseTool(tool));

    QCOMPARE(int(card.mouseInteractions()), mouse);
    QCOMPARE(int(card.layerInteractions()), layers);
    QCOMPARE(int(card.layerOptions()), options);
    QCOMPARE(int(card.toolCursor()), cursor);
    // The cursor is also checked on the viewport, because that is the widget under the mouse.
    QCOMPARE(int(card.viewport()->cursor().shape()), cursor);
    // Every tool drops the selection, even on an empty card, and no tool adds or removes a layer.
    QVERIFY(!card.image().hasSelection());
    QCOMPARE(card.image().layerCount(), empty ? 1 : 2);
}

// The back card view starts with selections only; its Move Tool lets the mouse
// drag a pasted layer, and the locked face stays where it is.
void TestCardTools::backMoveToolLetsMouseMoveLayers()
{
    views::ImageView back;
    // No frame, 100 % zoom and scroll at 0,0 keep image and viewport pixels one to one, so a 50,30
    // screen drag should move a layer 50,30 image pixels.
    back.setFrameShape(QFrame::NoFrame);
    back.setMouseInteractions(views::miSelect);
    back.resize(400, 300);
    back.show();
    QVERIFY(QTest::qWaitForWindowExposed(&back));
    loadFace(back.image(), QSize(300, 200));
    back.setZoom(100);
    back.setScrollPosition(QPoint(0, 0));
    LayeredImage page;
    page.currentLayer().setBitmap(gradient(QSize(600, 400)));
    page.setSelection(QRect(100, 100, 60, 40));
    // The pasted 60x40 layer lands at 0,0 as layer 1, on top of the 300x200 face.
    addSelectedToCard(page, back.image());
    QCOMPARE(back.image().layerCount(), 2);

    const auto drag = [&](QPoint from, QPoint by) {
        QWidget *viewport = back.viewport();
        const QPoint start = back.imageToScreen(from);
        QTest::mousePress(viewport, Qt::LeftButton, {}, start);
        // Four moves in quarter steps; QPoint division rounds, so a drag by 50,30 passes through
        // 13,8, 25,15 and 38,23 to 50,30.
        for (int step = 1; step <= 4; ++step)
            QTest::mouseMove(viewport, start + by * step / 4);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, start + by);
    };

    // Before the Move Tool only selection is on, so this drag must leave the pasted layer at 0,0.
    drag(QPoint(30, 20), QPoint(50, 30));
    QCOMPARE(back.image().layer(1).rect(), QRect(0, 0, 60, 40));

    applyCardTool(back, MouseTool::Move);
    drag(QPoint(30, 20), QPoint(50, 30));
    QCOMPARE(back.image().layer(1).rect(), QRect(50, 30, 60, 40));
    // 250,150 lies on the face only, outside the pasted layer, and the locked face must not move.
    drag(QPoint(250, 150), QPoint(20, 20));
    QCOMPARE(back.image().layer(0).rect(), QRect(0, 0, 300, 200));
}

void TestCardTools::mobileNumber_data()
{
    QTest::addColumn<bool>("front");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");

    QTest::newRow("plain") << true << "9876543210" << "9876543210";
    // A leading space and tab and a trailing CR, LF and DEL are trimmed, while the inner space
    // stays.
    QTest::newRow("spaces and controls around") << true << " \t98765 43210\r\n\x7f" << "98765 43210";
    QTest::newRow("only spaces") << true << "     " << "";
    QTest::newRow("nothing typed") << true << "" << "";
    // mobileNumberText does not look at the card, but mobileNumberToAdd gives an empty string when
    // there is no front face.
    QTest::newRow("no front card") << false << "9876543210" << "9876543210";
}

void TestCardTools::mobileNumber()
{
    QFETCH(bool, front);
    QFETCH(QString, typed);
    QFETCH(QString, text);

    QCOMPARE(mobileNumberText(typed), text);
    LayeredImage card;
    if (front)
        loadFace(card, QSize(998, 615));
    QCOMPARE(mobileNumberToAdd(card, typed), front ? text : QString());
}

QTEST_MAIN(TestCardTools)
#include "test_card_tools.moc"
