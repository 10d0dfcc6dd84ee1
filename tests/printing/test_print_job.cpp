#include "platform/imaging/LayeredImage.h"
#include "platform/imaging/psd/PsdFile.h"
#include "ImageCompare.h"
#include "PrintJobFixture.h"
#include "PrintedPages.h"
#include "TargetValues.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QTest>

#include <memory>

using namespace tess;
using namespace tess::printing;
using namespace printjobtest;
using imaging::Layer;
using imaging::LayeredImage;
using Status = PrintOutcome::Status;

namespace {

const QStringList kTemplates{QStringLiteral("cspf001.dat"), QStringLiteral("cspf001b.dat"),
                             QStringLiteral("psl800.dat"), QStringLiteral("psl8001.dat"),
                             QStringLiteral("df001.dat"), QStringLiteral("df001Old.dat")};

const targetvalues::Routine &pdfRoutine(int code)
{
    return targetvalues::target(code).pdf;
}

// A selection pasted onto a card as a layer of its own, as "Add Selected =>" does.
Layer pastedLayer()
{
    QImage bitmap(60, 40, imaging::kOpaqueFormat);
    bitmap.fill(QColor(255, 0, 255));
    Layer layer(bitmap);
    layer.setPosX(30);
    layer.setPosY(20);
    return layer;
}

// The template with its page layer moved off the canvas corner, which the
// layered load answers with an extra blank layer beneath it.
bool writeShiftedTemplate(const QString &path)
{
    imaging::PsdDocument document;
    if (!imaging::readPsd(path, document) || document.layers.empty())
        return false;
    Layer &page = document.layers.front();
    page.setBitmap(page.bitmap().copy(1, 0, page.bitmap().width() - 1, page.bitmap().height()));
    page.setPosX(1);
    return imaging::writePsd(path, document);
}

} // namespace

class TestPrintJob : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void printsTarget_data();
    void printsTarget();
    void turnedCardComesBackBitForBit_data();
    void turnedCardComesBackBitForBit();
    void missingTemplateEndsProgram_data();
    void missingTemplateEndsProgram();
    void otherTemplatePrintsNothing_data();
    void otherTemplatePrintsNothing();
    void cancelledPrinterDialogPrintsNothing();
    void printerFailureIsReturned();
    void cardThatCannotBeFlattenedStopsTheJob_data();
    void cardThatCannotBeFlattenedStopsTheJob();
    void scanWindowFlattensAtItsMoment_data();
    void scanWindowFlattensAtItsMoment();

private:
    std::optional<PrintOutcome> run(int code, PrintingWindow window = PrintingWindow::Pdf)
    {
        return m_t->run(code, window);
    }
    QString appFile(const QString &name) const { return m_t->appFile(name); }

    std::unique_ptr<TargetRun> m_t;
};

void TestPrintJob::init()
{
    m_t = std::make_unique<TargetRun>(kTemplates);
    QVERIFY(m_t->ready);
}

void TestPrintJob::cleanup()
{
    m_t.reset();
}

void TestPrintJob::printsTarget_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("frontBlank");
    QTest::addColumn<bool>("backBlank");

    QTest::newRow("1 Canon front") << 1 << false << false;
    QTest::newRow("2 Canon back") << 2 << false << false;
    // The card shows through slot 2 of psl800.dat, which prints what the file holds there: nothing.
    QTest::newRow("3 Epson front") << 3 << false << false;
    QTest::newRow("4 Epson back") << 4 << false << false;
    QTest::newRow("6 4x6") << 6 << false << false;
    QTest::newRow("6 4x6, only the front loaded") << 6 << false << true;
    // A cleared front is a blank pixel, turned like any card and stretched over the slot.
    QTest::newRow("1 Canon front, only the back loaded") << 1 << true << false;
    QTest::newRow("8 Epson L3110 front") << 8 << false << false;
    QTest::newRow("9 Epson L3110 back") << 9 << false << false;
}

void TestPrintJob::printsTarget()
{
    QFETCH(int, code);
    QFETCH(bool, frontBlank);
    QFETCH(bool, backBlank);

    const targetvalues::Target &target = targetvalues::target(code);
    if (frontBlank)
        m_t->front.currentLayer().setBitmap(onePixel(kBlankPixel));
    if (backBlank)
        m_t->back.currentLayer().setBitmap(onePixel(kBlankPixel));
    m_t->front.setSelection(QRect(10, 10, 100, 50));
    m_t->back.setSelection(QRect(0, 0, 1, 1));
    const QString pdf = m_t->outFile(QStringLiteral("page.pdf"));
    m_t->dialogs.printerAnswers.push_back(choosePdfFile(pdf));

    const std::optional<PrintOutcome> outcome = run(code);

    QVERIFY2(outcome && outcome->status == Status::Printed, qPrintable(describe(outcome)));
    QCOMPARE(m_t->dialogs.printerDialogs, 1);
    QVERIFY(m_t->dialogs.messages.isEmpty());
    QCOMPARE(printedpages::pageCount(pdf), 1);
    const QImage page = printedpages::renderPage(pdf, 0, kRenderDpi);

    const int frontSlot = targetvalues::slotOf(target.pdf, true);
    const int backSlot = targetvalues::slotOf(target.pdf, false);
    const struct { int slot; Quarters card; } printed[] = {
        {frontSlot, frontBlank ? plain(kBlankPixel) : kFront},
        {backSlot, backBlank ? plain(kBlankPixel) : kBack},
    };
    for (const auto &[slot, card] : printed) {
        if (slot == 0)
            continue;
        const TemplateSlot where = templateSlot(appFile(QString::fromLatin1(target.pdf.templateFile)), slot);
        QVERIFY(!where.rect.isEmpty());
        const QString placed =
            checkCard(page, printedSlot(where, target.margins), target.turn ? turnedCounterClockwise(card) : card);
        QVERIFY2(placed.isEmpty(), qPrintable(QStringLiteral("slot %1: %2").arg(slot).arg(placed)));
    }
    // A target deselects the views it prints and no other.
    QCOMPARE(m_t->front.hasSelection(), frontSlot == 0);
    QCOMPARE(m_t->back.hasSelection(), backSlot == 0);
}

void TestPrintJob::turnedCardComesBackBitForBit_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("front");

    QTest::newRow("1 Canon front") << 1 << true;
    QTest::newRow("2 Canon back") << 2 << false;
    QTest::newRow("8 Epson L3110 front") << 8 << true;
    QTest::newRow("9 Epson L3110 back") << 9 << false;
}

void TestPrintJob::turnedCardComesBackBitForBit()
{
    QFETCH(int, code);
    QFETCH(bool, front);

    LayeredImage &view = front ? m_t->front : m_t->back;
    // Odd sizes and every pixel different: any turn left over, or any resample, shows.
    const QImage card = printedpages::pattern(301, 187);
    view.currentLayer().setBitmap(card);
    const Layer before = view.currentLayer();
    int repaints = 0;
    QString shownOnRepaint;
    connect(&view, &LayeredImage::changed, this, [&] {
        ++repaints;
        shownOnRepaint = compareImages(view.currentLayer().bitmap(), card);
    });
    m_t->dialogs.printerAnswers.push_back(choosePdfFile(m_t->outFile(QStringLiteral("page.pdf"))));

    const std::optional<PrintOutcome> outcome = run(code);

    QVERIFY2(outcome && outcome->status == Status::Printed, qPrintable(describe(outcome)));
    QCOMPARE(view.layerCount(), 1);
    const Layer &after = view.currentLayer();
    QCOMPARE(after.bitmap().format(), card.format());
    const QString same = compareImages(after.bitmap(), card);
    QVERIFY2(same.isEmpty(), qPrintable(same));
    QCOMPARE(after.rect(), before.rect());
    QCOMPARE(after.hasDisplaySize(), before.hasDisplaySize());
    // The view repaints once, after the turn back: the turned card never shows.
    QCOMPARE(repaints, 1);
    QVERIFY2(shownOnRepaint.isEmpty(), qPrintable(shownOnRepaint));
}

void TestPrintJob::missingTemplateEndsProgram_data()
{
    QTest::addColumn<int>("code");
    for (const int code : {1, 2, 3, 4, 6, 8, 9})
        QTest::addRow("%d", code) << code;
}

void TestPrintJob::missingTemplateEndsProgram()
{
    QFETCH(int, code);

    const QString templateFile = QString::fromLatin1(pdfRoutine(code).templateFile);
    QVERIFY(QFile::remove(appFile(templateFile)));
    // A folder of that name is no template either.
    QVERIFY(QDir(m_t->app.path()).mkdir(templateFile));
    m_t->front.setSelection(QRect(0, 0, 10, 10));
    m_t->back.setSelection(QRect(0, 0, 10, 10));
    m_t->front.addLayer(pastedLayer());

    const std::optional<PrintOutcome> outcome = run(code);

    QVERIFY2(outcome && outcome->status == Status::TemplateMissing, qPrintable(describe(outcome)));
    QCOMPARE(m_t->dialogs.messages, QStringList{QString::fromLatin1(pdfRoutine(code).missingMessage)});
    QCOMPARE(m_t->dialogs.terminateRequests, 1);
    QCOMPARE(m_t->dialogs.printerDialogs, 0);
    QVERIFY(m_t->front.hasSelection());
    QVERIFY(m_t->back.hasSelection());
    QCOMPARE(m_t->front.layerCount(), 2);
}

// Another template's file, or one the reader cannot read, under the target's
// template name. Another template prints nothing without a word, as the layer
// count says; a file that cannot be read is reported with the reader's reason.
void TestPrintJob::otherTemplatePrintsNothing_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("replacement"); // another template's file, or what to write
    QTest::addColumn<QString>("reason");      // in the reported error; empty: nothing reported

    QTest::newRow("1: three layers") << 1 << "psl800.dat" << "";
    QTest::newRow("3: two layers") << 3 << "cspf001.dat" << "";
    QTest::newRow("6: eleven layers") << 6 << "df001.dat" << "";
    QTest::newRow("8: three layers") << 8 << "psl8001.dat" << "";
    QTest::newRow("4: page layer off the canvas corner") << 4 << "shifted" << "";
    QTest::newRow("2: not a Photoshop file") << 2 << "garbage" << "version";
    QTest::newRow("9: an empty file") << 9 << "empty" << "too short";
    QTest::newRow("6: cut short") << 6 << "cut" << "";
}

void TestPrintJob::otherTemplatePrintsNothing()
{
    QFETCH(int, code);
    QFETCH(QString, replacement);
    QFETCH(QString, reason);

    const QString path = appFile(QString::fromLatin1(pdfRoutine(code).templateFile));
    const bool unreadable = !reason.isEmpty() || replacement == u"cut";
    if (replacement == QLatin1String("shifted")) {
        QVERIFY(writeShiftedTemplate(path));
    } else if (replacement == QLatin1String("cut")) {
        QVERIFY(QFile::resize(path, QFileInfo(path).size() / 2));
    } else {
        QVERIFY(QFile::remove(path));
        if (replacement.endsWith(QLatin1String(".dat"))) {
            QVERIFY(QFile::copy(appFile(replacement), path));
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            if (replacement == QLatin1String("garbage"))
                file.write(QByteArray("8BPS this is no layered image at all").repeated(20));
        }
    }
    m_t->front.addLayer(pastedLayer());
    const QString pdf = m_t->outFile(QStringLiteral("page.pdf"));
    m_t->dialogs.printerAnswers.push_back(choosePdfFile(pdf));

    const std::optional<PrintOutcome> outcome = run(code);

    QVERIFY2(outcome && outcome->status == (unreadable ? Status::Failed : Status::WrongLayerCount),
             qPrintable(describe(outcome)));
    if (unreadable) {
        // For the caller to hand to the default report: which file, and why.
        QVERIFY2(outcome->error.contains(path), qPrintable(outcome->error));
        QVERIFY2(outcome->error.contains(reason, Qt::CaseInsensitive), qPrintable(outcome->error));
    }
    QVERIFY(m_t->dialogs.messages.isEmpty());
    QCOMPARE(m_t->dialogs.terminateRequests, 0);
    QCOMPARE(m_t->dialogs.printerDialogs, 1);
    QVERIFY(!QFile::exists(pdf));
    // No slot was filled: the pasted layer is still apart from the card.
    QCOMPARE(m_t->front.layerCount(), 2);
}

void TestPrintJob::cancelledPrinterDialogPrintsNothing()
{
    m_t->front.addLayer(pastedLayer());
    m_t->front.setSelection(QRect(0, 0, 10, 10));
    m_t->back.setSelection(QRect(0, 0, 10, 10));
    m_t->dialogs.printerAnswers.push_back([](QPrinter &) { return false; });

    const std::optional<PrintOutcome> outcome = run(6);

    QVERIFY2(outcome && outcome->status == Status::Cancelled, qPrintable(describe(outcome)));
    QCOMPARE(m_t->dialogs.printerDialogs, 1);
    QVERIFY(m_t->dialogs.messages.isEmpty());
    QCOMPARE(m_t->dialogs.terminateRequests, 0);
    QVERIFY(!m_t->front.hasSelection());
    QVERIFY(!m_t->back.hasSelection());
    QCOMPARE(m_t->front.layerCount(), 2);
    QVERIFY(QDir(m_t->out.path()).isEmpty());
}

void TestPrintJob::printerFailureIsReturned()
{
    const QImage card = printedpages::pattern(320, 200);
    m_t->front.currentLayer().setBitmap(card);
    const QString unwritable = m_t->outFile(QStringLiteral("no such folder/page.pdf"));
    m_t->dialogs.printerAnswers.push_back(choosePdfFile(unwritable));

    const std::optional<PrintOutcome> outcome = run(1);

    QVERIFY2(outcome && outcome->status == Status::Failed, qPrintable(describe(outcome)));
    QVERIFY2(outcome->error.contains(unwritable), qPrintable(outcome->error));
    // The job reports nothing itself: the caller hands the error to the default report.
    QVERIFY(m_t->dialogs.messages.isEmpty());
    const QString same = compareImages(m_t->front.currentLayer().bitmap(), card);
    QVERIFY2(same.isEmpty(), qPrintable(same));
}

void TestPrintJob::cardThatCannotBeFlattenedStopsTheJob_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("pdf");

    QTest::newRow("3 from the PDF window") << 3 << true;
    QTest::newRow("1 from the PDF window, turned") << 1 << true;
    QTest::newRow("6 from the scan window") << 6 << false;
    QTest::newRow("8 from the scan window, turned") << 8 << false;
}

// A front drawn far wider than any picture can be, with a layer pasted on it:
// no flattened card can be made, and printing the pasted layer alone, or a
// blank slot, as if it were the card would waste a card.
void TestPrintJob::cardThatCannotBeFlattenedStopsTheJob()
{
    QFETCH(int, code);
    QFETCH(bool, pdf);

    m_t->front.currentLayer().setWidth(100000000);
    m_t->front.addLayer(pastedLayer());
    const QString file = m_t->outFile(QStringLiteral("page.pdf"));
    m_t->dialogs.printerAnswers.push_back(choosePdfFile(file));

    const std::optional<PrintOutcome> outcome = run(code, pdf ? PrintingWindow::Pdf : PrintingWindow::Scan);

    QVERIFY2(outcome && outcome->status == Status::Failed, qPrintable(describe(outcome)));
    QVERIFY2(outcome->error.contains(QStringLiteral("memory")), qPrintable(outcome->error));
    QVERIFY(!QFile::exists(file));
    // The card keeps its layers, upright.
    QCOMPARE(m_t->front.layerCount(), 2);
    QCOMPARE(m_t->front.layer(0).bitmap().size(), QSize(1000, 600));
}

// What a print from the scan window leaves of a stamped face on screen: the
// faces are flattened once the printer is confirmed, or only when their slot is
// filled (the Epson L3110 targets), so that a cancelled print never merges a
// stamp the operator may still move.
void TestPrintJob::scanWindowFlattensAtItsMoment_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("ending"); // "cancelled", "other template" or "printed"
    QTest::addColumn<int>("frontLayers");
    QTest::addColumn<int>("backLayers");

    // Each face carries a layer of its own before the print, as a stamp does.
    QTest::newRow("1 cancelled") << 1 << "cancelled" << 2 << 2;
    QTest::newRow("1 other template") << 1 << "other template" << 1 << 2;
    QTest::newRow("1 printed") << 1 << "printed" << 1 << 2;
    QTest::newRow("4 other template") << 4 << "other template" << 2 << 1;
    QTest::newRow("6 cancelled") << 6 << "cancelled" << 2 << 2;
    QTest::newRow("6 other template") << 6 << "other template" << 1 << 1;
    QTest::newRow("6 printed") << 6 << "printed" << 1 << 1;
    QTest::newRow("8 cancelled") << 8 << "cancelled" << 2 << 2;
    QTest::newRow("8 other template") << 8 << "other template" << 2 << 2;
    QTest::newRow("8 printed") << 8 << "printed" << 1 << 2;
    QTest::newRow("9 printed") << 9 << "printed" << 2 << 1;
}

void TestPrintJob::scanWindowFlattensAtItsMoment()
{
    QFETCH(int, code);
    QFETCH(QString, ending);
    QFETCH(int, frontLayers);
    QFETCH(int, backLayers);

    m_t->front.addLayer(pastedLayer());
    m_t->back.addLayer(pastedLayer());
    const QString templateFile = QString::fromLatin1(targetvalues::target(code).scan.templateFile);
    if (ending == u"other template") {
        QVERIFY(QFile::remove(appFile(templateFile)));
        QVERIFY(QFile::copy(appFile(QStringLiteral("df001.dat")), appFile(templateFile)));
    }
    const QString file = m_t->outFile(QStringLiteral("page.pdf"));
    if (ending == u"cancelled")
        m_t->dialogs.printerAnswers.push_back([](QPrinter &) { return false; });
    else
        m_t->dialogs.printerAnswers.push_back(choosePdfFile(file));

    const std::optional<PrintOutcome> outcome = run(code, PrintingWindow::Scan);

    const Status expected = ending == u"cancelled"        ? Status::Cancelled
                            : ending == u"other template" ? Status::WrongLayerCount
                                                          : Status::Printed;
    QVERIFY2(outcome && outcome->status == expected, qPrintable(describe(outcome)));
    QCOMPARE(m_t->front.layerCount(), frontLayers);
    QCOMPARE(m_t->back.layerCount(), backLayers);
    QCOMPARE(QFile::exists(file), expected == Status::Printed);
    QVERIFY(m_t->dialogs.messages.isEmpty());
}

QTEST_MAIN(TestPrintJob)
#include "test_print_job.moc"
