// "Epson L8050 Front..." and "Epson L8050 Back...": two cards of a sheet row
// from the PDF window, one face from the scan window, through cspf001c.dat,
// checked on the printed page.
#include "platform/imaging/SlotFit.h"
#include "PrintJobFixture.h"
#include "PrintedPages.h"
#include "TargetValues.h"

#include <QApplication>
#include <QFile>
#include <QPalette>
#include <QTest>

#include <memory>

using namespace tess;
using namespace tess::printing;
using namespace printjobtest;
using imaging::Layer;
using imaging::LayeredImage;
using Status = PrintOutcome::Status;

namespace {

const QString kTemplate = QStringLiteral("cspf001c.dat");

// A row's slot filled as "Set L #1 =>" and its kin fill it, from a 1000 x 600 face.
void setIntoRow(LayeredImage &row, int slot, const Quarters &card)
{
    QVERIFY(imaging::placeCardInSlot(row, slot, Layer(quarterCard(QSize(1000, 600), card))));
}

// Everything of a row that printing could change, layer by layer.
QString differences(const LayeredImage &row, const LayeredImage &before)
{
    if (row.layerCount() != before.layerCount())
        return QStringLiteral("%1 layers, %2 before").arg(row.layerCount()).arg(before.layerCount());
    for (int i = 0; i < row.layerCount(); ++i) {
        const Layer &now = row.layer(i);
        const Layer &then = before.layer(i);
        if (now.rect() != then.rect() || now.hasDisplaySize() != then.hasDisplaySize()
            || now.bitmap() != then.bitmap())
            return QStringLiteral("layer %1 changed").arg(i);
    }
    return {};
}

void copyRow(const LayeredImage &row, LayeredImage &into)
{
    into.replaceLayers(row.layers());
    into.setCurrentLayer(row.currentLayerIndex());
}

} // namespace

class TestL8050Print : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup() { m_t.reset(); }

    void printsSheetRow_data();
    void printsSheetRow();
    void refusesRowWithoutLayout_data();
    void refusesRowWithoutLayout();
    void cancelledLeavesRowAlone();
    void scanFace_data();
    void scanFace();
    void scanFaceGrowsToItsStamp();

private:
    std::unique_ptr<TargetRun> m_t;
};

void TestL8050Print::init()
{
    m_t = std::make_unique<TargetRun>(QStringList{kTemplate});
    QVERIFY(m_t->ready);
}

void TestL8050Print::printsSheetRow_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("row1");     // what Set => put into its left and right slot: F, B or - (nothing)
    QTest::addColumn<QString>("row2");
    QTest::addColumn<bool>("row2Invalid"); // row 2 without the layout: one picture
    QTest::addColumn<QString>("printed");  // in slots 1 and 2: F, B, L (left placeholder), R (right placeholder)

    QTest::newRow("10: unfilled row prints the placeholders") << 10 << "--" << "--" << false << "LR";
    QTest::newRow("10: left slot filled") << 10 << "F-" << "--" << false << "FR";
    QTest::newRow("10: two fronts, whatever row 2 holds") << 10 << "FF" << "--" << true << "FF";
    QTest::newRow("11: a front and a back") << 11 << "FF" << "FB" << false << "FB";
    QTest::newRow("11: right slot filled") << 11 << "--" << "-B" << false << "LB";
}

// Both slots take the row's cards a quarter turn counter-clockwise; nothing is
// flattened, and the row shows the same cards afterwards with its right slot
// current. The other row is not read.
void TestL8050Print::printsSheetRow()
{
    QFETCH(int, code);
    QFETCH(QString, row1);
    QFETCH(QString, row2);
    QFETCH(bool, row2Invalid);
    QFETCH(QString, printed);

    for (const auto &[row, fills] : {std::pair{0, row1}, std::pair{1, row2}})
        for (int slot = 1; slot <= 2; ++slot)
            if (fills[slot - 1] != u'-')
                setIntoRow(m_t->rows[size_t(row)], slot, fills[slot - 1] == u'F' ? kFront : kBack);
    if (row2Invalid)
        m_t->rows[1].replaceLayers({Layer(quarterCard(QSize(50, 30), kBack))});
    const size_t printedRow = code == 10 ? 0 : 1;
    const size_t otherRow = 1 - printedRow;
    for (LayeredImage &row : m_t->rows)
        row.setCurrentLayer(0);
    LayeredImage before;
    copyRow(m_t->rows[printedRow], before);
    const QString pdf = m_t->outFile(QStringLiteral("page.pdf"));
    m_t->dialogs.printerAnswers.push_back(choosePdfFile(pdf));

    const std::optional<PrintOutcome> outcome = m_t->run(code, PrintingWindow::Pdf);

    QVERIFY2(outcome && outcome->status == Status::Printed, qPrintable(describe(outcome)));
    QVERIFY(m_t->dialogs.messages.isEmpty());
    QCOMPARE(printedpages::pageCount(pdf), 1);
    const QImage page = printedpages::renderPage(pdf, 0, kRenderDpi);
    const std::vector<TemplateSlot> layout = templateSlots(m_t->appFile(kTemplate));
    for (int slot = 1; slot <= 2; ++slot) {
        const QChar what = printed[slot - 1];
        const Quarters card = what == u'F' ? kFront : what == u'B' ? kBack : what == u'L' ? kLeftPlaceholder
                                                                                        : kRightPlaceholder;
        const QString placed = checkSlot(page, layout, slot, turnedCounterClockwise(card));
        QVERIFY2(placed.isEmpty(), qPrintable(placed));
    }
    const QString changed = differences(m_t->rows[printedRow], before);
    QVERIFY2(changed.isEmpty(), qPrintable(changed));
    QCOMPARE(m_t->rows[printedRow].currentLayerIndex(), 2);
    QCOMPARE(m_t->rows[otherRow].currentLayerIndex(), 0);
}

void TestL8050Print::refusesRowWithoutLayout_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("layers");        // of the printed row
    QTest::addColumn<bool>("templateThere");
    QTest::addColumn<QString>("message");

    // The sheet-row layout was missing when the window opened: one empty picture.
    QTest::newRow("10: row of one picture") << 10 << 1 << true << "Input Layout #1 invalid";
    QTest::newRow("11: row of one picture") << 11 << 1 << true << "Input Layout #2 invalid";
    QTest::newRow("10: row with a layer too many") << 10 << 4 << true << "Input Layout #1 invalid";
    QTest::newRow("11: row missing its right slot") << 11 << 2 << true << "Input Layout #2 invalid";
    QTest::newRow("10: template missing too") << 10 << 1 << false << "Cannot Locate Required Resources # 10";
}

// A row without the layout ends the program before the printer dialog, as a
// missing template does; the missing template is the one named when both fail.
void TestL8050Print::refusesRowWithoutLayout()
{
    QFETCH(int, code);
    QFETCH(int, layers);
    QFETCH(bool, templateThere);
    QFETCH(QString, message);

    LayeredImage &row = m_t->rows[code == 10 ? 0 : 1];
    if (layers == 1)
        row.clearAll();
    while (row.layerCount() > layers)
        row.removeLayer(row.layerCount() - 1);
    while (row.layerCount() < layers)
        row.addLayer(Layer(quarterCard(kRowSlot, kFront)));
    row.setSelection(QRect(0, 0, 1, 1));
    if (!templateThere)
        QVERIFY(QFile::remove(m_t->appFile(kTemplate)));
    LayeredImage before;
    copyRow(row, before);

    const std::optional<PrintOutcome> outcome = m_t->run(code, PrintingWindow::Pdf);

    const Status status = templateThere ? Status::SheetRowInvalid : Status::TemplateMissing;
    QVERIFY2(outcome && outcome->status == status, qPrintable(describe(outcome)));
    QCOMPARE(m_t->dialogs.messages, QStringList{message});
    QCOMPARE(m_t->dialogs.terminateRequests, 1);
    QCOMPARE(m_t->dialogs.printerDialogs, 0);
    const QString changed = differences(row, before);
    QVERIFY2(changed.isEmpty(), qPrintable(changed));
    QVERIFY(row.hasSelection());
}

void TestL8050Print::cancelledLeavesRowAlone()
{
    LayeredImage &row = m_t->rows[0];
    setIntoRow(row, 1, kFront);
    row.setCurrentLayer(0);
    LayeredImage before;
    copyRow(row, before);
    m_t->dialogs.printerAnswers.push_back([](QPrinter &) { return false; });

    const std::optional<PrintOutcome> outcome = m_t->run(10, PrintingWindow::Pdf);

    QVERIFY2(outcome && outcome->status == Status::Cancelled, qPrintable(describe(outcome)));
    const QString changed = differences(row, before);
    QVERIFY2(changed.isEmpty(), qPrintable(changed));
    QCOMPARE(row.currentLayerIndex(), 0);
}

// The scan window's face, stamped, goes into slot 1 alone, turned; slot 2
// prints what the template holds there (nothing). The face is merged onto an
// opaque picture before the printer dialog, so even a cancelled print leaves it
// merged; the other face is never touched.
void TestL8050Print::scanFace_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("ending"); // "printed", "cancelled", "other template" or "missing"

    QTest::newRow("10 printed") << 10 << "printed";
    QTest::newRow("11 printed") << 11 << "printed";
    QTest::newRow("10 cancelled") << 10 << "cancelled";
    QTest::newRow("11 other template") << 11 << "other template";
    QTest::newRow("10 missing") << 10 << "missing";
}

void TestL8050Print::scanFace()
{
    QFETCH(int, code);
    QFETCH(QString, ending);

    const QString path = m_t->appFile(kTemplate);
    if (ending == u"missing")
        QVERIFY(QFile::remove(path));
    else if (ending == u"other template")
        QVERIFY(rewriteWithLayers(path, 2));
    for (LayeredImage *face : {&m_t->front, &m_t->back}) {
        face->addLayer(cornerStamp());
        face->setSelection(QRect(0, 0, 5, 5));
    }
    LayeredImage &printedFace = code == 10 ? m_t->front : m_t->back;
    LayeredImage &otherFace = code == 10 ? m_t->back : m_t->front;
    const QSize faceSize = printedFace.layer(0).bitmap().size();
    const QString pdf = m_t->outFile(QStringLiteral("page.pdf"));
    if (ending == u"cancelled")
        m_t->dialogs.printerAnswers.push_back([](QPrinter &) { return false; });
    else
        m_t->dialogs.printerAnswers.push_back(choosePdfFile(pdf));

    const std::optional<PrintOutcome> outcome = m_t->run(code, PrintingWindow::Scan);

    const Status status = ending == u"printed"     ? Status::Printed
                          : ending == u"cancelled" ? Status::Cancelled
                          : ending == u"missing"   ? Status::TemplateMissing
                                                   : Status::WrongLayerCount;
    QVERIFY2(outcome && outcome->status == status, qPrintable(describe(outcome)));
    const bool missing = status == Status::TemplateMissing;
    QCOMPARE(m_t->dialogs.messages,
             missing ? QStringList{QStringLiteral("Cannot Locate Required Resources # 10")} : QStringList());
    QCOMPARE(printedFace.layerCount(), missing ? 2 : 1);
    QCOMPARE(printedFace.hasSelection(), missing);
    QCOMPARE(printedFace.layer(0).bitmap().size(), faceSize);
    QCOMPARE(printedFace.layer(0).bitmap().pixel(5, 5) == kStamp, !missing);
    QCOMPARE(otherFace.layerCount(), 2);
    QVERIFY(otherFace.hasSelection());
    QCOMPARE(QFile::exists(pdf), status == Status::Printed);
    if (status != Status::Printed)
        return;
    const QImage page = printedpages::renderPage(pdf, 0, kRenderDpi);
    const std::vector<TemplateSlot> layout = templateSlots(path);
    const QString placed = checkSlot(page, layout, 1, turnedCounterClockwise(code == 10 ? kFront : kBack));
    QVERIFY2(placed.isEmpty(), qPrintable(placed));
    // The template's second slot is clear: the page there is blank.
    const QRect second = printedSlot(layout.at(2), {});
    QCOMPARE(page.pixel(second.center()), qRgb(255, 255, 255));
}

// A stamp that reaches past the face's edge grows the face: the uncovered
// corner takes the view's background, the scan window's button-face colour,
// and prints with the face.
void TestL8050Print::scanFaceGrowsToItsStamp()
{
    const QColor buttonFace = QApplication::palette().color(QPalette::Button);
    m_t->front.setBackground(buttonFace);
    QImage stampPicture(300, 100, imaging::kOpaqueFormat);
    stampPicture.fill(QColor(kStamp));
    Layer stamp(stampPicture);
    stamp.setPosX(850);
    stamp.setPosY(550);
    m_t->front.addLayer(stamp);
    m_t->dialogs.printerAnswers.push_back([](QPrinter &) { return false; });

    const std::optional<PrintOutcome> outcome = m_t->run(10, PrintingWindow::Scan);

    QVERIFY2(outcome && outcome->status == Status::Cancelled, qPrintable(describe(outcome)));
    QCOMPARE(m_t->front.layerCount(), 1);
    const QImage face = m_t->front.layer(0).bitmap();
    QCOMPARE(face.size(), QSize(1150, 650));
    QCOMPARE(face.format(), imaging::kOpaqueFormat);
    QCOMPARE(face.pixel(1100, 100), buttonFace.rgb()); // right of the card, above the stamp
    QCOMPARE(face.pixel(100, 620), buttonFace.rgb());  // below the card, left of the stamp
    QCOMPARE(face.pixel(1100, 600), kStamp);
    QCOMPARE(face.pixel(100, 100), kFront.topLeft);

    // Printed, the grown face goes into the slot turned: its top-right corner,
    // background, at the slot's top left, and the stamp at its top right.
    const QString pdf = m_t->outFile(QStringLiteral("page.pdf"));
    m_t->dialogs.printerAnswers.push_back(choosePdfFile(pdf));
    const std::optional<PrintOutcome> printed = m_t->run(10, PrintingWindow::Scan);
    QVERIFY2(printed && printed->status == Status::Printed, qPrintable(describe(printed)));
    const QImage page = printedpages::renderPage(pdf, 0, kRenderDpi);
    const QRect slot = printedSlot(templateSlot(m_t->appFile(kTemplate), 1), {});
    const auto at = [&](double x, double y) {
        return page.pixel(slot.left() + int(slot.width() * x), slot.top() + int(slot.height() * y));
    };
    QCOMPARE(at(0.05, 0.05), buttonFace.rgb());
    QCOMPARE(at(600.0 / 650, 150.0 / 1150), kStamp);
}

QTEST_MAIN(TestL8050Print)
#include "test_l8050_print.moc"
