// "Print Rozova/A4...": the PDF window's ten cards from its five sheet rows
// through df001.dat, and the scan window's front and back through df001Old.dat,
// checked on the printed sheet.
#include "platform/dialogs/Dialogs.h"
#include "PrintJobFixture.h"
#include "PrintedPages.h"
#include "TargetValues.h"
#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <memory>

using namespace tess;
using namespace tess::printing;
using namespace printjobtest;
using imaging::Layer;
using imaging::LayeredImage;
using Status = PrintOutcome::Status;

namespace {

constexpr int kCode = 5;
const QString kSheet = QStringLiteral("df001.dat");
const QString kScanSheet = QStringLiteral("df001Old.dat");

// What a sheet row's layers are, to tell afterwards that nothing of them changed.
struct RowState
{
    std::vector<qint64> pictures;
    std::vector<QRect> places;
    bool operator==(const RowState &) const = default;
};

RowState stateOf(const LayeredImage &row)
{
    RowState state;
    for (const Layer &layer : row.layers()) {
        state.pictures.push_back(layer.bitmap().cacheKey());
        state.places.push_back(layer.rect());
    }
    return state;
}

} // namespace

class TestA4SheetPrint : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup() { m_t.reset(); }

    void fitsEachRowCard_data();
    void fitsEachRowCard();
    void rowsOfOtherLayerCounts();
    void otherSheetPrintsNothing_data();
    void otherSheetPrintsNothing();
    void eventsDuringPrintDoNotChangeSheet();
    void scanWindowSheet_data();
    void scanWindowSheet();

private:
    QImage printSheet(PrintingWindow window);
    std::unique_ptr<TargetRun> m_t;
    std::vector<TemplateSlot> m_sheet;      ///< df001.dat's layers
    std::vector<TemplateSlot> m_scanSheet;  ///< df001Old.dat's layers
};

void TestA4SheetPrint::initTestCase()
{
    // Read once: the tests print copies of the shipped files.
    m_sheet = templateSlots(QDir(testenv::appDir()).filePath(kSheet));
    m_scanSheet = templateSlots(QDir(testenv::appDir()).filePath(kScanSheet));
    QCOMPARE(m_sheet.size(), size_t(11));
    QCOMPARE(m_scanSheet.size(), size_t(3));
    // The sizes in the tables below are those of the sheet's card slots.
    for (int slot = 1; slot <= 10; ++slot)
        QCOMPARE(m_sheet[size_t(slot)].rect.size(), kRowSlot);
}

void TestA4SheetPrint::init()
{
    m_t = std::make_unique<TargetRun>(QStringList{kSheet, kScanSheet});
    QVERIFY(m_t->ready);
}

// Prints code 5 onto an A4 PDF and reads the sheet back; null when it did not print.
QImage TestA4SheetPrint::printSheet(PrintingWindow window)
{
    const QString pdf = m_t->outFile(QStringLiteral("sheet.pdf"));
    QFile::remove(pdf);
    m_t->dialogs.printerAnswers.push_back(choosePdfFile(pdf, kA4));
    const std::optional<PrintOutcome> outcome = m_t->run(kCode, window);
    if (!outcome || outcome->status != Status::Printed) {
        qWarning("%s", qPrintable(describe(outcome)));
        return {};
    }
    return printedpages::pageCount(pdf) == 1 ? printedpages::renderPage(pdf, 0, kRenderDpi) : QImage();
}

// Row 1's left card in each shape the sheet's fit tells apart; row 1's right
// card as "Set R #1 =>" leaves a 1000 x 600 face (1011 x 606); rows 2 to 5 as
// the layout gave them. Sizes against the sheet's slots of 1011 x 638.
void TestA4SheetPrint::fitsEachRowCard_data()
{
    QTest::addColumn<QSize>("card");
    QTest::addColumn<QSize>("drawn"); // at the slot's top-left corner; empty: over the whole slot

    QTest::newRow("landscape narrower than its slot") << QSize(800, 500) << QSize();
    QTest::newRow("landscape wider than its slot") << QSize(1200, 700) << QSize();
    QTest::newRow("landscape as wide, taller: shrunk to the slot's height") << QSize(1011, 700) << QSize(921, 638);
    QTest::newRow("landscape as wide, lower: its own size") << QSize(1011, 500) << QSize(1011, 500);
    QTest::newRow("square as high as the slot: portrait, its own size") << QSize(638, 638) << QSize(638, 638);
    QTest::newRow("small square: portrait, by height") << QSize(300, 300) << QSize();
    QTest::newRow("portrait") << QSize(400, 700) << QSize();
}

void TestA4SheetPrint::fitsEachRowCard()
{
    QFETCH(QSize, card);
    QFETCH(QSize, drawn);

    LayeredImage &row1 = m_t->rows[0];
    row1.layer(1).replaceBitmapKeepingDisplay(quarterCard(card, kFront));
    row1.layer(2).replaceBitmapKeepingDisplay(quarterCard(QSize(1011, 606), kBack));
    std::vector<RowState> before;
    for (LayeredImage &row : m_t->rows) {
        row.setSelection(QRect(0, 0, 5, 5));
        before.push_back(stateOf(row));
    }

    const QImage page = printSheet(PrintingWindow::Pdf);

    QVERIFY(!page.isNull());
    QCOMPARE(m_t->dialogs.printerDialogs, 1);
    QVERIFY(m_t->dialogs.messages.isEmpty());
    QString placed = checkSlot(page, m_sheet, 1, kFront, {}, drawn);
    QVERIFY2(placed.isEmpty(), qPrintable(placed));
    placed = checkSlot(page, m_sheet, 2, kBack, {}, QSize(1011, 606));
    QVERIFY2(placed.isEmpty(), qPrintable(placed));
    // Every placeholder is fitted like a card: no slot is skipped.
    for (int slot = 3; slot <= 10; ++slot) {
        placed = checkSlot(page, m_sheet, slot, slot % 2 ? kLeftPlaceholder : kRightPlaceholder);
        QVERIFY2(placed.isEmpty(), qPrintable(placed));
    }
    // The rows are as they were, deselected, so that the same sheet prints again.
    for (size_t i = 0; i < m_t->rows.size(); ++i) {
        const LayeredImage &row = m_t->rows[i];
        QVERIFY(stateOf(row) == before[i]);
        QVERIFY(!row.hasSelection());
        QCOMPARE(row.currentLayerIndex(), 2);
    }
}

// Rows that lack the sheet-row layout are printed all the same: a row without
// its right slot gives its left card twice, a row of one picture gives it to
// both slots, a row with a layer too many gives its layers 1 and 2.
void TestA4SheetPrint::rowsOfOtherLayerCounts()
{
    LayeredImage &leftOnly = m_t->rows[1];
    leftOnly.removeLayer(2);
    leftOnly.layer(1).replaceBitmapKeepingDisplay(quarterCard(kRowSlot, kFront));
    LayeredImage &onePicture = m_t->rows[2];
    onePicture.replaceLayers({Layer(quarterCard(QSize(400, 250), kBack))});
    LayeredImage &fourLayers = m_t->rows[3];
    fourLayers.addLayer(Layer(quarterCard(kRowSlot, kFront)));
    fourLayers.setCurrentLayer(0);

    const QImage page = printSheet(PrintingWindow::Pdf);

    QVERIFY(!page.isNull());
    QVERIFY(m_t->dialogs.messages.isEmpty());
    const std::pair<int, Quarters> expected[] = {
        {3, kFront}, {4, kFront}, {5, kBack}, {6, kBack}, {7, kLeftPlaceholder}, {8, kRightPlaceholder},
    };
    for (const auto &[slot, card] : expected) {
        const QString placed = checkSlot(page, m_sheet, slot, card);
        QVERIFY2(placed.isEmpty(), qPrintable(placed));
    }
    QCOMPARE(leftOnly.layerCount(), 2);
    QCOMPARE(onePicture.layerCount(), 1);
    QCOMPARE(fourLayers.layerCount(), 4);
}

void TestA4SheetPrint::otherSheetPrintsNothing_data()
{
    QTest::addColumn<int>("layers");

    QTest::newRow("10 layers") << 10;
    QTest::newRow("12 layers") << 12;
}

void TestA4SheetPrint::otherSheetPrintsNothing()
{
    QFETCH(int, layers);

    QVERIFY(rewriteWithLayers(m_t->appFile(kSheet), layers));
    std::vector<RowState> before;
    for (const LayeredImage &row : m_t->rows)
        before.push_back(stateOf(row));
    const QString pdf = m_t->outFile(QStringLiteral("sheet.pdf"));
    m_t->dialogs.printerAnswers.push_back(choosePdfFile(pdf, kA4));

    const std::optional<PrintOutcome> outcome = m_t->run(kCode, PrintingWindow::Pdf);

    QVERIFY2(outcome && outcome->status == Status::WrongLayerCount, qPrintable(describe(outcome)));
    QVERIFY(m_t->dialogs.messages.isEmpty());
    QCOMPARE(m_t->dialogs.terminateRequests, 0);
    QVERIFY(!QFile::exists(pdf));
    for (size_t i = 0; i < m_t->rows.size(); ++i) {
        QVERIFY(stateOf(m_t->rows[i]) == before[i]);
        QCOMPARE(m_t->rows[i].currentLayerIndex(), 0);
    }
}

// Window events run once while the sheet is made, after its ten cards are in:
// a handler that then changes a sheet row changes the row, not the sheet.
void TestA4SheetPrint::eventsDuringPrintDoNotChangeSheet()
{
    LayeredImage &row1 = m_t->rows[0];
    row1.layer(1).replaceBitmapKeepingDisplay(quarterCard(QSize(1011, 606), kFront));
    bool ran = false;
    QMetaObject::invokeMethod(
        this,
        [&] {
            ran = true;
            QImage other = row1.layer(1).bitmap();
            other.fill(Qt::black);
            row1.layer(1).replaceBitmapKeepingDisplay(other);
        },
        Qt::QueuedConnection);

    const QImage page = printSheet(PrintingWindow::Pdf);

    QVERIFY(ran);
    QVERIFY(!page.isNull());
    const QString placed = checkSlot(page, m_sheet, 1, kFront, {}, QSize(1011, 606));
    QVERIFY2(placed.isEmpty(), qPrintable(placed));
    QCOMPARE(row1.layer(1).bitmap().pixel(500, 300), qRgb(0, 0, 0));
}

// The scan window's sheet: front and back, each stamped, through df001Old.dat;
// the faces are merged with their stamps once the printer is confirmed.
void TestA4SheetPrint::scanWindowSheet_data()
{
    QTest::addColumn<QString>("ending"); // "printed", "cancelled", "missing" or "layers N"
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("flattened");

    QTest::newRow("printed") << "printed" << int(Status::Printed) << true;
    QTest::newRow("printer dialog cancelled") << "cancelled" << int(Status::Cancelled) << false;
    QTest::newRow("sheet missing") << "missing" << int(Status::TemplateMissing) << false;
    QTest::newRow("sheet of 2 layers") << "layers 2" << int(Status::WrongLayerCount) << true;
    QTest::newRow("sheet of 4 layers") << "layers 4" << int(Status::WrongLayerCount) << true;
}

void TestA4SheetPrint::scanWindowSheet()
{
    QFETCH(QString, ending);
    QFETCH(int, status);
    QFETCH(bool, flattened);

    const QString sheet = m_t->appFile(kScanSheet);
    if (ending == u"missing")
        QVERIFY(QFile::remove(sheet));
    else if (ending.startsWith(u"layers"))
        QVERIFY(rewriteWithLayers(sheet, ending.section(QLatin1Char(' '), 1).toInt()));
    for (LayeredImage *face : {&m_t->front, &m_t->back}) {
        face->addLayer(cornerStamp());
        face->setSelection(QRect(0, 0, 5, 5));
    }
    const QString pdf = m_t->outFile(QStringLiteral("sheet.pdf"));
    if (ending == u"cancelled")
        m_t->dialogs.printerAnswers.push_back([](QPrinter &) { return false; });
    else
        m_t->dialogs.printerAnswers.push_back(choosePdfFile(pdf, kA4));

    const std::optional<PrintOutcome> outcome = m_t->run(kCode, PrintingWindow::Scan);

    QVERIFY2(outcome && int(outcome->status) == status, qPrintable(describe(outcome)));
    const bool missing = ending == u"missing";
    const QString missingMessage = QString::fromLatin1(targetvalues::target(kCode).scan.missingMessage);
    QCOMPARE(m_t->dialogs.messages, missing ? QStringList{missingMessage} : QStringList());
    if (missing) {
        // One carriage return between its two lines, shown as two lines.
        QCOMPARE(messageText(m_t->dialogs.messages.front()).split(QLatin1Char('\n')),
                 (QStringList{QStringLiteral("Cannot Locate Required Resources # 6"),
                              QStringLiteral("Original Rozova Sheet layout missing")}));
    }
    QCOMPARE(m_t->dialogs.terminateRequests, missing ? 1 : 0);
    QCOMPARE(m_t->dialogs.printerDialogs, missing ? 0 : 1);
    for (LayeredImage *face : {&m_t->front, &m_t->back}) {
        QCOMPARE(face->layerCount(), flattened ? 1 : 2);
        QCOMPARE(face->layer(0).bitmap().pixel(5, 5) == kStamp, flattened);
        QCOMPARE(face->hasSelection(), missing);
    }
    QCOMPARE(QFile::exists(pdf), status == int(Status::Printed));
    if (status != int(Status::Printed))
        return;
    QCOMPARE(printedpages::pageCount(pdf), 1);
    const QImage page = printedpages::renderPage(pdf, 0, kRenderDpi);
    for (const auto &[slot, card] : {std::pair{1, kFront}, std::pair{2, kBack}}) {
        const QString placed = checkSlot(page, m_scanSheet, slot, card);
        QVERIFY2(placed.isEmpty(), qPrintable(placed));
    }
}

QTEST_MAIN(TestA4SheetPrint)
#include "test_a4_sheet_print.moc"
