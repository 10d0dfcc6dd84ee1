// Shops redesign their templates in whatever editor they use, which may save them
// in CMYK, at 16 bits per channel or as a large document. Such a template prints
// as its 8-bit RGB twin does.

#include "platform/imaging/LayeredImage.h"
#include "platform/imaging/psd/PsdFile.h"
#include "PrintJobFixture.h"
#include "PrintedPages.h"

#include "ImageCompare.h"
#include "TestEnv.h"

#include <QFile>
#include <QTest>

#include <memory>

using namespace tess;
using namespace tess::printing;
using namespace printjobtest;
using Status = PrintOutcome::Status;

namespace {

// Epson L8050 front from the scan window: three layers, the front in slot 1 and
// slot 2 printed as the file holds it (a picture with transparency), no margins.
constexpr int kTarget = 10;
const QString kTemplate = QStringLiteral("cspf001c.dat");

} // namespace

class TestTemplateKindsPrint : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void printsLikeItsRgbTwin_data();
    void printsLikeItsRgbTwin();

private:
    // The page printed with `fixture` as the target's template; null on failure,
    // with the reason in `why`.
    QImage printWith(TargetRun &run, const QString &fixture, QString *why);
};

void TestTemplateKindsPrint::printsLikeItsRgbTwin_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("twin");
    QTest::addColumn<int>("tolerance");
    const QString rgb8 = QStringLiteral("imagemagick_rgb8.psd");
    QTest::newRow("CMYK") << "imagemagick_cmyk8.psd" << "imagemagick_cmyk8_rgb8.psd" << 0;
    QTest::newRow("16-bit RGB, layers in Lr16") << "psdtools_rgb16_lr16.psd" << rgb8 << 0;
    QTest::newRow("16-bit greyscale") << "imagemagick_grey16.psd" << "imagemagick_grey8.psd" << 0;
    QTest::newRow("16-bit large document") << "imagemagick_rgb16.psb" << rgb8 << 0;
    QTest::newRow("large document by ag-psd") << "agpsd_zip.psb" << rgb8 << 0;
}

QImage TestTemplateKindsPrint::printWith(TargetRun &run, const QString &fixture, QString *why)
{
    const QString path = run.appFile(kTemplate);
    QFile::remove(path);
    if (!QFile::copy(testenv::dataPath("psd/" + fixture), path)) {
        *why = QStringLiteral("cannot copy %1").arg(fixture);
        return {};
    }
    const QString pdf = run.outFile(QFileInfo(fixture).completeBaseName() + QStringLiteral(".pdf"));
    run.dialogs.printerAnswers.push_back(choosePdfFile(pdf));
    const std::optional<PrintOutcome> outcome = run.run(kTarget, PrintingWindow::Scan);
    if (!outcome || outcome->status != Status::Printed) {
        *why = fixture + QStringLiteral(": ") + describe(outcome);
        return {};
    }
    return printedpages::renderPage(pdf, 0, kRenderDpi);
}

void TestTemplateKindsPrint::printsLikeItsRgbTwin()
{
    QFETCH(QString, file);
    QFETCH(QString, twin);
    QFETCH(int, tolerance);
    TargetRun run({kTemplate});
    QVERIFY(run.ready);
    QString why;
    const QImage expected = printWith(run, twin, &why);
    QVERIFY2(!expected.isNull(), qPrintable(why));
    const QImage page = printWith(run, file, &why);
    QVERIFY2(!page.isNull(), qPrintable(why));
    QVERIFY(run.dialogs.messages.isEmpty());

    // The twin's page is printed, one template pixel to one rendered pixel: its
    // top row, which no slot covers, shows on the page.
    imaging::LayeredImage twinTemplate;
    QVERIFY(imaging::loadPsdLayers(twinTemplate, testenv::dataPath("psd/" + twin)));
    const QImage pageLayer = twinTemplate.layer(0).bitmap();
    for (const QPoint at : {QPoint(1, 1), QPoint(pageLayer.width() - 2, 1)}) {
        const QString shown = compareImages(expected.copy(QRect(at, QSize(1, 1))), pageLayer.copy(QRect(at, QSize(1, 1))), 8);
        QVERIFY2(shown.isEmpty(), qPrintable(shown));
    }
    const QString diff = compareImages(page, expected, tolerance);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

QTEST_MAIN(TestTemplateKindsPrint)
#include "test_template_kinds_print.moc"
