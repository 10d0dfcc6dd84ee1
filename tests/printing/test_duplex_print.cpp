// "Print Duplex...": front and back as one document of two pages through
// tdp1001.dat, from both windows, checked on the printed document.
#include "PrintJobFixture.h"
#include "PrintedPages.h"
#include "TargetValues.h"

#include <QFile>
#include <QTest>

#include <functional>
#include <memory>

using namespace tess;
using namespace tess::printing;
using namespace printjobtest;
using imaging::Layer;
using imaging::LayeredImage;
using Status = PrintOutcome::Status;

namespace {

constexpr int kCode = 7;
const QString kTemplate = QStringLiteral("tdp1001.dat");

PrintingWindow windowNamed(const QString &name)
{
    return name == u"scan" ? PrintingWindow::Scan : PrintingWindow::Pdf;
}

} // namespace

class TestDuplexPrint : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup() { m_t.reset(); }

    void printsFrontThenBack_data();
    void printsFrontThenBack();
    void printsNothing_data();
    void printsNothing();

private:
    std::unique_ptr<TargetRun> m_t;
};

void TestDuplexPrint::init()
{
    m_t = std::make_unique<TargetRun>(QStringList{kTemplate});
    QVERIFY(m_t->ready);
}

void TestDuplexPrint::printsFrontThenBack_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<bool>("frontBlank");

    QTest::newRow("PDF window") << "pdf" << false;
    QTest::newRow("scan window") << "scan" << false;
    // A front never scanned is its blank pixel, stretched over page 1's slot.
    QTest::newRow("scan window, front never filled") << "scan" << true;
}

// One document of two pages, the printer asked for once: page 1 the front,
// page 2 the back, each a quarter turn counter-clockwise in the template's slot;
// both faces upright again afterwards, merged with their stamps for good.
void TestDuplexPrint::printsFrontThenBack()
{
    QFETCH(QString, window);
    QFETCH(bool, frontBlank);

    // Stamped, but for a front never filled, which a stamp would cover whole.
    if (frontBlank)
        m_t->front.currentLayer().setBitmap(onePixel(kBlankPixel));
    else
        m_t->front.addLayer(cornerStamp());
    m_t->back.addLayer(cornerStamp());
    const QSize frontSize = m_t->front.layer(0).bitmap().size();
    const QString pdf = m_t->outFile(QStringLiteral("duplex.pdf"));
    m_t->dialogs.printerAnswers.push_back(choosePdfFile(pdf));

    const std::optional<PrintOutcome> outcome = m_t->run(kCode, windowNamed(window));

    QVERIFY2(outcome && outcome->status == Status::Printed, qPrintable(describe(outcome)));
    QCOMPARE(m_t->dialogs.printerDialogs, 1);
    QVERIFY(m_t->dialogs.messages.isEmpty());
    QCOMPARE(printedpages::pageCount(pdf), 2);
    const Quarters front = frontBlank ? plain(kBlankPixel) : kFront;
    const Quarters pages[] = {turnedCounterClockwise(front), turnedCounterClockwise(kBack)};
    const std::vector<TemplateSlot> layout = templateSlots(m_t->appFile(kTemplate));
    for (int page = 0; page < 2; ++page) {
        const QString placed = checkSlot(printedpages::renderPage(pdf, page, kRenderDpi), layout, 1, pages[page]);
        QVERIFY2(placed.isEmpty(), qPrintable(QStringLiteral("page %1, %2").arg(page + 1).arg(placed)));
    }
    for (LayeredImage *face : {&m_t->front, &m_t->back}) {
        QCOMPARE(face->layerCount(), 1);
        QCOMPARE(face->layer(0).bitmap().size(), face == &m_t->front ? frontSize : QSize(900, 560));
    }
    if (!frontBlank)
        QCOMPARE(m_t->front.layer(0).bitmap().pixel(5, 5), kStamp);
}

// Every way a duplex print stops prints nothing at all: no lone front, no lone
// back. "during page 1" changes the template while the front goes into its
// slot, after page 1's template was read and before page 2's is looked for.
void TestDuplexPrint::printsNothing_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("change"); // to the template: "missing", "layers N", "cancelled", or "… during page 1"
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("printerDialogs");
    QTest::addColumn<int>("frontLayers"); // each face carries a stamp of its own before the print
    QTest::addColumn<int>("backLayers");
    QTest::addColumn<bool>("backDeselected");

    const int missing = int(Status::TemplateMissing);
    const int wrong = int(Status::WrongLayerCount);
    QTest::newRow("scan: missing") << "scan" << "missing" << missing << 0 << 2 << 2 << false;
    QTest::newRow("scan: cancelled") << "scan" << "cancelled" << int(Status::Cancelled) << 1 << 2 << 2 << false;
    QTest::newRow("scan: 1 layer") << "scan" << "layers 1" << wrong << 1 << 2 << 2 << false;
    QTest::newRow("PDF: 3 layers") << "pdf" << "layers 3" << wrong << 1 << 2 << 2 << false;
    QTest::newRow("scan: missing before page 2") << "scan" << "missing during page 1" << missing << 1 << 1 << 2
                                                 << false;
    QTest::newRow("PDF: missing before page 2") << "pdf" << "missing during page 1" << missing << 1 << 1 << 2
                                                << false;
    QTest::newRow("scan: 3 layers on page 2") << "scan" << "layers 3 during page 1" << wrong << 1 << 1 << 2
                                              << true;
}

void TestDuplexPrint::printsNothing()
{
    QFETCH(QString, window);
    QFETCH(QString, change);
    QFETCH(int, status);
    QFETCH(int, printerDialogs);
    QFETCH(int, frontLayers);
    QFETCH(int, backLayers);
    QFETCH(bool, backDeselected);

    const QString path = m_t->appFile(kTemplate);
    const std::function<bool()> changeTemplate = [&] {
        if (change.startsWith(u"missing"))
            return QFile::remove(path);
        if (change.startsWith(u"layers"))
            return rewriteWithLayers(path, change.section(QLatin1Char(' '), 1, 1).toInt());
        return true;
    };
    if (change.endsWith(u"during page 1")) {
        // The front shows its merged stamp once page 1 has put it into its slot.
        connect(&m_t->front, &LayeredImage::changed, this, [&, done = false]() mutable {
            if (!done && m_t->front.layerCount() == 1) {
                done = true;
                QVERIFY(changeTemplate());
            }
        });
    } else {
        QVERIFY(changeTemplate());
    }
    for (LayeredImage *face : {&m_t->front, &m_t->back}) {
        face->addLayer(cornerStamp());
        face->setSelection(QRect(0, 0, 5, 5));
    }
    const QString pdf = m_t->outFile(QStringLiteral("duplex.pdf"));
    if (change == u"cancelled")
        m_t->dialogs.printerAnswers.push_back([](QPrinter &) { return false; });
    else
        m_t->dialogs.printerAnswers.push_back(choosePdfFile(pdf));

    const std::optional<PrintOutcome> outcome = m_t->run(kCode, windowNamed(window));

    QVERIFY2(outcome && int(outcome->status) == status, qPrintable(describe(outcome)));
    const bool missing = status == int(Status::TemplateMissing);
    QCOMPARE(m_t->dialogs.messages,
             missing ? QStringList{QString::fromLatin1(targetvalues::target(kCode).scan.missingMessage)}
                     : QStringList());
    QCOMPARE(m_t->dialogs.terminateRequests, missing ? 1 : 0);
    QCOMPARE(m_t->dialogs.printerDialogs, printerDialogs);
    QVERIFY(!QFile::exists(pdf));
    // The PDF window's "&Print" has merged the faces before; here they keep
    // what the job left them. The front's turn is always undone.
    QCOMPARE(m_t->front.layerCount(), frontLayers);
    QCOMPARE(m_t->back.layerCount(), backLayers);
    QCOMPARE(m_t->front.layer(0).bitmap().size(), QSize(1000, 600));
    QCOMPARE(m_t->back.hasSelection(), !backDeselected);
}

QTEST_MAIN(TestDuplexPrint)
#include "test_duplex_print.moc"
