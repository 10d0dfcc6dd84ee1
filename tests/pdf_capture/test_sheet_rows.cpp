/*
 * Tests SheetRows, which places the front and back card faces into the left and right slots of
 * five sheet-row pictures built from a layered layout file. Each function starts from a temporary
 * application folder holding only that file: init loads it into m_file, copies its layers into
 * every row, and gives each card view a face plus one pasted layer. A SheetRows made over
 * references to these images then edits them directly, reporting problems through ScriptedDialogs.
 * After each step, checkRows compares every slot with the file, the front, the back or a blank.
 */
#include "pdf_capture/SheetRows.h"
#include "platform/app/AppFolder.h"
#include "platform/imaging/LayeredImage.h"
#include "platform/imaging/Resample.h"
#include "platform/imaging/psd/PsdFile.h"
#include "ImageCompare.h"
#include "ScriptedDialogs.h"
#include "TestEnv.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <cstdlib>
#include <map>
#include <memory>

using namespace tess;
using namespace tess::pdfcapture;
using imaging::LayeredImage;

namespace {

// The expected message texts are compared exactly with what ScriptedDialogs records.
const QString kNoFront = QStringLiteral("Please first load Front Card to Set in Layout");
const QString kNoBack = QStringLiteral("Please first load Back Card to Set in Layout");
const QString kNoActive = QStringLiteral("Please select Vavoruvarid Layout slot you want to modify");
const QString kNoLayout = QStringLiteral("Cannot prepare VavoruVarid Layout");
const QString kNoLayoutForActive = QStringLiteral("Cannot prepare VavoruVarid Layout for selected slot");
// Stands for the report that the layout file cannot be read, which names its path.
const QString kUnread = QStringLiteral("<layout cannot be read>");

// Distinct colours let isSolid tell which face a slot received.
const QColor kFrontColour(200, 30, 40);
const QColor kBackColour(20, 60, 210);

QImage solid(QSize size, const QColor &colour)
{
    QImage image(size, imaging::kOpaqueFormat);
    image.fill(colour);
    return image;
}

QImage gradient(QSize size)
{
    // Every pixel is derived from its position, with each channel wrapping at 256, so any
    // difference after resampling shows in compareImages.
    QImage image(size, imaging::kOpaqueFormat);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
    return image;
}

// A card view after extraction: the face as locked layer 0 at 0, 0.
void loadFace(LayeredImage &card, const QImage &face)
{
    // clearAll leaves a single empty layer, as checkRows expects of a row without layout, and the
    // face becomes that layer's bitmap.
    card.clearAll();
    card.currentLayer().setBitmap(face);
}

imaging::Layer layerAt(const QRect &rect, const QImage &bitmap)
{
    imaging::Layer layer(bitmap);
    layer.setPosX(rect.x());
    layer.setPosY(rect.y());
    layer.setWidth(rect.width());
    layer.setHeight(rect.height());
    return layer;
}

bool isSolid(const QImage &image, const QColor &colour)
{
    // Samples every 7th pixel in each direction and allows a difference of 1 per channel.
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) > 1 || std::abs(c.green() - colour.green()) > 1
                || std::abs(c.blue() - colour.blue()) > 1)
                return false;
        }
    return true;
}

} // namespace

class TestSheetRows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void buttons_data();
    void buttons();
    void faceFittedToSlot_data();
    void faceFittedToSlot();
    void pastedLayerMergedIntoSlot();
    void rowChangesOnceAndReportsItself();
    void rowClickPlacesFrame_data();
    void rowClickPlacesFrame();
    void loadsLayoutIntoEveryRow_data();
    void loadsLayoutIntoEveryRow();
    void cardThatCannotBeFlattenedIsNotSet();

private:
    SheetRows::Rows rowRefs();
    std::unique_ptr<SheetRows> makeRows();
    void runStep(SheetRows &rows, const QString &step);
    void checkRows(const QString &fills);
    QStringList shownMessages() const;
    bool writeJunkLayout() const;

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    // The layout file's path inside the temporary folder, used by the noFile and badFile steps and
    // to build the expected messages.
    QString m_layout;
    LayeredImage m_file; ///< the layout as the file gives it
    // The five rows SheetRows edits, handed over by reference in rowRefs().
    std::array<LayeredImage, SheetRows::kRowCount> m_rows;
    LayeredImage m_front;
    LayeredImage m_back;
    // Tells checkRows whether rows should hold the layout or a single empty layer. The noLayout
    // step clears it.
    bool m_withLayout = true;
};

void TestSheetRows::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Only the layout file is copied, so the folder holds nothing else.
    QVERIFY(testenv::copyAppData(m_dir->path(), {QString::fromLatin1(SheetRows::kLayoutFileName)}));
    app::setApplicationFolderForTesting(m_dir->path() + QLatin1Char('/'));
    m_layout = m_dir->filePath(QString::fromLatin1(SheetRows::kLayoutFileName));
    // m_file is the reference every untouched slot is compared with.
    QVERIFY(imaging::loadPsdLayers(m_file, m_layout));
    QCOMPARE(m_file.layerCount(), SheetRows::kLayoutLayers);
    // The rows share the file's pictures until a button changes them.
    for (LayeredImage &row : m_rows)
        row.replaceLayers(m_file.layers());
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_withLayout = true;

    // Each face carries a pasted layer of its own colour, so that flattening
    // shows only in the layer count.
    for (auto [card, colour] : {std::pair{&m_front, kFrontColour}, std::pair{&m_back, kBackColour}}) {
        loadFace(*card, solid(QSize(998, 615), colour));
        card->addLayer(layerAt(QRect(10, 10, 50, 40), solid(QSize(50, 40), colour)));
    }
}

void TestSheetRows::cleanup()
{
    m_dialogs.reset();
    app::setApplicationFolderForTesting(QString());
    m_dir.reset();
}

// The rows are handed over by reference, so every change SheetRows makes is visible in m_rows.
SheetRows::Rows TestSheetRows::rowRefs()
{
    return {m_rows[0], m_rows[1], m_rows[2], m_rows[3], m_rows[4]};
}

std::unique_ptr<SheetRows> TestSheetRows::makeRows()
{
    return std::make_unique<SheetRows>(rowRefs(), m_front, m_back);
}

// Scripts of button presses and set-ups, from the window just created (both card
// views holding a face with a pasted layer, five rows with the layout):
//   L1 R1 L2 R2 Set Unset clickN   the buttons and a click on row N (1-5)
//   noFront noBack                 clear that card view
//   noLayout                       every row without layout (a single empty layer)
//   noFile badFile                 the layout file removed, or replaced by junk
// `actives`: the active row (1-5, "-" for none) after each step. `fills`: the
// slots that no longer hold the file's picture, e.g. "1L=F 3R=B 2R=0" (front,
// back, blanked).
void TestSheetRows::buttons_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("actives");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("fills");
    QTest::addColumn<int>("frontLayers");
    QTest::addColumn<int>("backLayers");

    // Set L #1 flattens the front to its face, leaving 1 layer, and leaves the back's 2 untouched.
    QTest::newRow("Set L #1 fills row 1") << "L1" << "1" << QStringList() << "1L=F" << 1 << 2;
    QTest::newRow("Set R #1 and Set L #1") << "R1 L1" << "1 1" << QStringList() << "1L=F 1R=F" << 1 << 2;
    QTest::newRow("Set L #2 and Set R #2") << "L2 R2" << "2 2" << QStringList() << "2L=B 2R=B" << 2 << 1;
    QTest::newRow("Set L #1 without front keeps the active row")
        << "click4 noFront L1" << "4 4 4" << QStringList{kNoFront} << "" << 1 << 2;
    QTest::newRow("Set R #1 without front before any row") << "noFront R1" << "- -" << QStringList{kNoFront} << ""
                                                           << 1 << 2;
    QTest::newRow("Set L #2 without back still makes row 2 active")
        << "click5 noBack L2" << "5 5 2" << QStringList{kNoBack} << "" << 2 << 1;
    QTest::newRow("Set L #2 without back, then Unset reloads row 2")
        << "R2 noBack L2 Unset" << "2 2 2 2" << QStringList{kNoBack} << "" << 2 << 1;
    QTest::newRow("Set before any row") << "Set" << "-" << QStringList{kNoActive} << "" << 2 << 2;
    QTest::newRow("Unset before any row") << "Unset" << "-" << QStringList{kNoActive} << "" << 2 << 2;
    QTest::newRow("Set without front flattens nothing")
        << "click2 noFront Set" << "2 2 2" << QStringList{kNoFront} << "" << 1 << 2;
    QTest::newRow("Set without back flattens nothing")
        << "click2 noBack Set" << "2 2 2" << QStringList{kNoBack} << "" << 2 << 1;
    // R1 moves the active row from 4 to 1 even though row 4 was clicked, so Set then fills row 1
    // and flattens both cards.
    QTest::newRow("Set R #1 then Set fills row 1") << "click4 R1 Set" << "4 1 1" << QStringList() << "1L=F 1R=B"
                                                   << 1 << 1;
    QTest::newRow("click on row 3 then Set fills row 3 only") << "click3 Set" << "3 3" << QStringList()
                                                              << "3L=F 3R=B" << 1 << 1;
    QTest::newRow("Unset restores the file's pictures") << "click3 Set Unset" << "3 3 3" << QStringList() << ""
                                                        << 1 << 1;
    QTest::newRow("Unset acts on the active row only")
        << "click3 Set click1 Unset" << "3 3 1 1" << QStringList() << "3L=F 3R=B" << 1 << 1;
    QTest::newRow("Unset after Set reloads the whole row") << "L1 R1 Unset" << "1 1 1" << QStringList() << ""
                                                           << 1 << 2;
    // Set fills 3L and then 3R, so 3R is the current layer. Without the file, Unset can only blank
    // that layer and reports the unread layout.
    QTest::newRow("Unset without the file blanks the slot filled last")
        << "click3 Set noFile Unset" << "3 3 3 3" << QStringList{kUnread} << "3L=F 3R=0" << 1 << 1;
    QTest::newRow("Unset with an unreadable file") << "L1 R1 badFile Unset" << "1 1 1 1" << QStringList{kUnread}
                                                   << "1L=F 1R=0" << 1 << 2;
    QTest::newRow("Unset without the file blanks the only card set") << "R2 noFile Unset" << "2 2 2"
                                                                     << QStringList{kUnread} << "2R=0" << 2 << 1;
    QTest::newRow("Unset of row 2 keeps the card of row 1") << "L1 R2 Unset" << "1 2 2" << QStringList() << "1L=F"
                                                            << 1 << 1;
    // Without layout, L1 reports the problem but row 1 still becomes active.
    QTest::newRow("Set L #1 without layout") << "noLayout L1" << "- 1" << QStringList{kNoLayout} << "" << 1 << 2;
    QTest::newRow("Set R #2 without layout") << "noLayout R2" << "- 2" << QStringList{kNoLayout} << "" << 2 << 1;
    QTest::newRow("Set without layout") << "noLayout click4 Set" << "- 4 4" << QStringList{kNoLayoutForActive} << ""
                                        << 1 << 1;
}

void TestSheetRows::runStep(SheetRows &rows, const QString &step)
{
    if (step == u"L1")
        rows.setFrontIntoRow1(RowSlot::Left);
    else if (step == u"R1")
        rows.setFrontIntoRow1(RowSlot::Right);
    else if (step == u"L2")
        rows.setBackIntoRow2(RowSlot::Left);
    else if (step == u"R2")
        rows.setBackIntoRow2(RowSlot::Right);
    else if (step == u"Set")
        rows.setFrontAndBack();
    else if (step == u"Unset")
        rows.unset();
    else if (step.startsWith(u"click"))
        rows.clickRow(step.mid(5).toInt() - 1, QRect(736, 96, 217, 78));
    else if (step == u"noFront")
        m_front.clearAll();
    else if (step == u"noBack")
        m_back.clearAll();
    else if (step == u"noLayout") {
        for (LayeredImage &row : m_rows)
            row.clearAll();
        m_withLayout = false;
    } else if (step == u"noFile")
        QVERIFY(QFile::remove(m_layout));
    else if (step == u"badFile")
        QVERIFY(writeJunkLayout());
    else
        QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
}

// Slots named in `fills` hold the front (F), the back (B) or a blank (0);
// every other layer is the file's.
void TestSheetRows::checkRows(const QString &fills)
{
    std::map<QString, QChar> filled;
    // A fill such as 1L=F gives the key 1L and the value F, the character at index 3.
    for (const QString &fill : fills.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        filled[fill.left(2)] = fill.at(3);
    for (int r = 0; r < SheetRows::kRowCount; ++r) {
        const LayeredImage &row = m_rows[size_t(r)];
        if (!m_withLayout) {
            QCOMPARE(row.layerCount(), 1);
            QVERIFY(row.isEmpty());
            continue;
        }
        QCOMPARE(row.layerCount(), SheetRows::kLayoutLayers);
        for (int slot = 0; slot < SheetRows::kLayoutLayers; ++slot) {
            // Layer 1 is the left slot and layer 2 the right; layer 0 is never named in fills, so
            // it must always equal the file's.
            const QString key = QString::number(r + 1) + (slot == 1 ? u'L' : u'R');
            const imaging::Layer &layer = row.layer(slot);
            const imaging::Layer &original = m_file.layer(slot);
            const auto it = slot == 0 ? filled.end() : filled.find(key);
            const QByteArray where = key.toLatin1();
            if (it == filled.end()) {
                QVERIFY2(layer.bitmap() == original.bitmap(), where);
                QCOMPARE(layer.rect(), original.rect());
            } else if (it->second == u'0') {
                QVERIFY2(layer.isEmpty(), where);
                // A blanked slot is also the row's current layer.
                QCOMPARE(row.currentLayerIndex(), slot);
            } else {
                const QSize slotSize = original.rect().size();
                QCOMPARE(layer.rect(), original.rect());
                // The face is fitted to the slot's width, keeping the 998 x 615 shape; with a
                // 1011-wide slot, 615 * 1011 / 998 = 623 in integer arithmetic.
                QCOMPARE(layer.bitmap().size(), QSize(slotSize.width(), 615 * slotSize.width() / 998));
                QVERIFY2(isSolid(layer.bitmap(), it->second == u'F' ? kFrontColour : kBackColour), where);
            }
        }
    }
}

bool TestSheetRows::writeJunkLayout() const
{
    QFile junk(m_layout);
    // Truncate replaces the whole file, so the layout can no longer be read from it.
    return junk.open(QIODevice::WriteOnly | QIODevice::Truncate) && junk.write("8BPS this is no layered image") > 0;
}

// The messages shown, each report that the layout cannot be read as kUnread
// once it has been found to name the layout file and a reason.
QStringList TestSheetRows::shownMessages() const
{
    const QString unread = QStringLiteral("The sheet-row layout %1 cannot be read.\r").arg(m_layout);
    QStringList shown;
    for (const QString &message : m_dialogs->messages)
        shown << (message.startsWith(unread) && message.size() > unread.size() ? kUnread : message);
    return shown;
}

void TestSheetRows::buttons()
{
    QFETCH(QString, script);
    QFETCH(QString, actives);
    QFETCH(QStringList, messages);
    QFETCH(QString, fills);
    QFETCH(int, frontLayers);
    QFETCH(int, backLayers);

    const auto rows = makeRows();
    const QStringList steps = script.split(QLatin1Char(' '));
    const QStringList expectedActive = actives.split(QLatin1Char(' '));
    // The script and the list of active rows must pair up step for step.
    QCOMPARE(expectedActive.size(), steps.size());
    for (int i = 0; i < steps.size(); ++i) {
        // New spies for each step: any row may be changed at most once per step.
        std::vector<std::unique_ptr<QSignalSpy>> repaints;
        for (LayeredImage &row : m_rows)
            repaints.push_back(std::make_unique<QSignalSpy>(&row, &LayeredImage::changed));

        runStep(*rows, steps[i]);
        if (QTest::currentTestFailed())
            return;

        const int active = rows->activeRow();
        // kNoRow is written as - in the data.
        QCOMPARE(active == SheetRows::kNoRow ? QStringLiteral("-") : QString::number(active + 1), expectedActive[i]);
        for (const auto &spy : repaints)
            QVERIFY2(spy->count() <= 1, qPrintable(steps[i]));
    }

    QCOMPARE(shownMessages(), messages);
    QCOMPARE(m_front.layerCount(), frontLayers);
    QCOMPARE(m_back.layerCount(), backLayers);
    checkRows(fills);
    // "&Print" goes on with empty faces while a slot holds a face that was set
    // there; a blanked slot or the layout's own picture is no card.
    QCOMPARE(rows->holdsCard(), fills.contains(u'F') || fills.contains(u'B'));
}

// A face in the real layout's slot (a full-resolution card) and in a row made
// for the test whose slots are 400 x 250.
void TestSheetRows::faceFittedToSlot_data()
{
    QTest::addColumn<bool>("realLayout");
    QTest::addColumn<QSize>("face");
    QTest::addColumn<QSize>("expected");

    // Fitted by width: 615 * 1011 / 998 = 623, within the 638-pixel slot height.
    QTest::newRow("998 x 615 into the layout's slot") << true << QSize(998, 615) << QSize(1011, 623);
    // A landscape face is fitted by width even here: 760 * 1011 / 1200 = 640, against the slot's
    // 638.
    QTest::newRow("larger than the layout's slot") << true << QSize(1200, 760) << QSize(1011, 640);
    QTest::newRow("998 x 615 into 400 x 250") << false << QSize(998, 615) << QSize(400, 246);
    // 400 x 300 is wider than tall and already 400 wide, so it is kept unresampled, 300 high.
    QTest::newRow("as wide as the slot: no resample") << false << QSize(400, 300) << QSize(400, 300);
    QTest::newRow("portrait, as high as the slot") << false << QSize(200, 250) << QSize(200, 250);
    // A portrait face is fitted by height: 300 * 250 / 500 = 150 wide.
    QTest::newRow("portrait, fitted by height") << false << QSize(300, 500) << QSize(150, 250);
}

void TestSheetRows::faceFittedToSlot()
{
    QFETCH(bool, realLayout);
    QFETCH(QSize, face);
    QFETCH(QSize, expected);

    // A row made for the test: an 850 x 270 background and two 400 x 250 slots side by side.
    if (!realLayout) {
        std::vector<imaging::Layer> layers;
        layers.push_back(layerAt(QRect(0, 0, 850, 270), solid(QSize(850, 270), Qt::white)));
        layers.push_back(layerAt(QRect(10, 10, 400, 250), solid(QSize(400, 250), Qt::gray)));
        layers.push_back(layerAt(QRect(440, 10, 400, 250), solid(QSize(400, 250), Qt::gray)));
        m_rows[0].replaceLayers(std::move(layers));
    }
    const QRect slot = m_rows[0].layer(2).rect();
    if (realLayout)
        QCOMPARE(slot.size(), QSize(1011, 638));

    const QImage picture = gradient(face);
    loadFace(m_front, picture);
    const auto rows = makeRows();
    // The return value is the row that was changed, here index 0.
    QCOMPARE(rows->setFrontIntoRow1(RowSlot::Right), 0);

    const imaging::Layer &filled = m_rows[0].layer(2);
    QCOMPARE(filled.bitmap().size(), expected);
    QCOMPARE(filled.rect(), slot);
    // The expected picture is the source itself when the size is unchanged, and otherwise a
    // Lanczos3 resample to the expected size.
    const QImage fitted = expected == face ? picture : imaging::resample(picture, expected.width(), expected.height(),
                                                                         imaging::rfLanczos3);
    QVERIFY2(compareImages(filled.bitmap(), fitted).isEmpty(), qPrintable(compareImages(filled.bitmap(), fitted)));
    // The slot just filled becomes the row's current layer.
    QCOMPARE(m_rows[0].currentLayerIndex(), 2);
    // The card view keeps its full-size face.
    QVERIFY(compareImages(m_front.layer(0).bitmap(), picture).isEmpty());
}

void TestSheetRows::pastedLayerMergedIntoSlot()
{
    loadFace(m_front, solid(QSize(600, 400), Qt::white));
    m_front.addLayer(layerAt(QRect(30, 40, 100, 50), solid(QSize(100, 50), Qt::red)));
    const auto rows = makeRows();
    rows->setFrontIntoRow1(RowSlot::Left);

    // Setting flattens the front: the red layer pasted at 30, 40 now covers the face's point 80,
    // 65, and 300, 300 stays white.
    QCOMPARE(m_front.layerCount(), 1);
    QCOMPARE(m_front.layer(0).bitmap().pixelColor(80, 65), QColor(Qt::red));
    QCOMPARE(m_front.layer(0).bitmap().pixelColor(300, 300), QColor(Qt::white));

    // 600 x 400 into the 1011-pixel slot: a scale of 1011 / 600.
    const QImage &slot = m_rows[0].layer(1).bitmap();
    QCOMPARE(slot.size(), QSize(1011, 674));
    // Points scale by 1011 / 600: 80, 65 lands at 134, 109 in integer arithmetic.
    QCOMPARE(slot.pixelColor(80 * 1011 / 600, 65 * 1011 / 600), QColor(Qt::red));
    QCOMPARE(slot.pixelColor(300 * 1011 / 600, 300 * 1011 / 600), QColor(Qt::white));
}

void TestSheetRows::rowChangesOnceAndReportsItself()
{
    const auto rows = makeRows();
    QSignalSpy repaints(&m_rows[2], &LayeredImage::changed);
    // An empty rectangle is enough here, since only the activation of row 2 matters.
    rows->clickRow(2, QRect());
    // Set reports the row it filled and signals the change exactly once.
    QCOMPARE(rows->setFrontAndBack(), 2);
    QCOMPARE(repaints.count(), 1);
    QCOMPARE(rows->unset(), 2);
    QCOMPARE(repaints.count(), 2);

    // Nothing changed, nothing to fit.
    m_back.clearAll();
    QCOMPARE(rows->setBackIntoRow2(RowSlot::Left), SheetRows::kNoRow);
    // With the back cleared, or row 1 left without layout, nothing is set and kNoRow is returned.
    m_rows[0].clearAll();
    QCOMPARE(rows->setFrontIntoRow1(RowSlot::Left), SheetRows::kNoRow);
}

void TestSheetRows::rowClickPlacesFrame_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QRect>("frame");

    // 736, 96, 217, 78 becomes 733, 93, 224, 85: 3 pixels added on the left and top and 4 on the
    // right and bottom, so 7 pixels wider and taller.
    QTest::newRow("row 1") << 0 << QRect(736, 96, 217, 78) << QRect(733, 93, 224, 85);
    QTest::newRow("row 5") << 4 << QRect(736, 468, 217, 78) << QRect(733, 465, 224, 85);
    QTest::newRow("moved by resizing") << 2 << QRect(1500, 282, 217, 78) << QRect(1497, 279, 224, 85);
}

void TestSheetRows::rowClickPlacesFrame()
{
    QFETCH(int, row);
    QFETCH(QRect, geometry);
    QFETCH(QRect, frame);

    // The free function and clickRow must place the frame identically.
    QCOMPARE(rowFrameRect(geometry), frame);
    const auto rows = makeRows();
    QCOMPARE(rows->clickRow(row, geometry), frame);
    QCOMPARE(rows->activeRow(), row);
    // 3 pixels outside on the left and top, 4 on the right and bottom.
    QCOMPARE(geometry.left() - frame.left(), 3);
    QCOMPARE(frame.right() - geometry.right(), 4);
    QCOMPARE(frame.bottom() - geometry.bottom(), 4);
}

void TestSheetRows::loadsLayoutIntoEveryRow_data()
{
    QTest::addColumn<QString>("file"); // "layout", "none" or "junk"
    QTest::addColumn<int>("outcome");

    QTest::newRow("loaded") << "layout" << int(SheetRows::LayoutLoad::Loaded);
    QTest::newRow("missing") << "none" << int(SheetRows::LayoutLoad::Missing);
    QTest::newRow("cannot be read") << "junk" << int(SheetRows::LayoutLoad::Unreadable);
}

// When the window is made: every row holds the layout file, or every row stays
// empty and the operator is told why.
void TestSheetRows::loadsLayoutIntoEveryRow()
{
    QFETCH(QString, file);
    QFETCH(int, outcome);

    // Rows are cleared first, so a loaded result proves that loadLayout itself filled them.
    for (LayeredImage &row : m_rows)
        row.clearAll();
    if (file == u"none")
        QVERIFY(QFile::remove(m_layout));
    else if (file == u"junk")
        QVERIFY(writeJunkLayout());

    QCOMPARE(int(makeRows()->loadLayout()), outcome);

    const bool loaded = file == u"layout";
    // A missing file is named exactly; an unreadable one is matched through shownMessages as
    // kUnread.
    const QStringList expected = loaded ? QStringList()
        : file == u"none"               ? QStringList{QStringLiteral("Cannot locate VavoruVarid.dat\r") + m_layout}
                                        : QStringList{kUnread};
    QCOMPARE(shownMessages(), expected);
    m_withLayout = loaded;
    // With no fills, every slot must equal the file's picture, or every row must be one empty
    // layer.
    checkRows(QString());
    if (loaded) {
        for (const LayeredImage &row : m_rows)
            QCOMPARE(row.dpiX(), m_file.dpiX());
    }
}

// A front drawn far wider than any picture can be, with a layer pasted on it:
// flattening it cannot be done, and its pasted layer alone must not go into
// the row as if it were the card.
void TestSheetRows::cardThatCannotBeFlattenedIsNotSet()
{
    // Layer 0 is widened to 100000000 while the pasted layer stays, so flattening the two fails.
    m_front.layer(0).setWidth(100000000);
    const auto rows = makeRows();

    QCOMPARE(rows->setFrontIntoRow1(RowSlot::Left), SheetRows::kNoRow);

    QCOMPARE(m_dialogs->messages.size(), 1);
    // The single message must mention memory.
    QVERIFY2(m_dialogs->messages.front().contains(QStringLiteral("memory")), qPrintable(m_dialogs->messages.front()));
    // A failed set does not make row 1 active.
    QCOMPARE(rows->activeRow(), SheetRows::kNoRow);
    // The front keeps both layers, since it was not flattened.
    QCOMPARE(m_front.layerCount(), 2);
    // Every row still holds the file's pictures.
    checkRows(QString());
}

QTEST_MAIN(TestSheetRows)
#include "test_sheet_rows.moc"
