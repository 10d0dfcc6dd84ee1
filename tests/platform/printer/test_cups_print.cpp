#include "platform/printer/PrintDocument.h"
#include "PrintedPages.h"

#include <QDir>
#include <QFile>
#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScopeGuard>
#include <QTest>
#include <QUuid>

#include <pwd.h>
#include <unistd.h>

using namespace tess::printer;
using namespace printedpages;

namespace {

const QString kQueue = QStringLiteral("PDF");

// Where the cups-pdf queue puts the current user's files: test.sh says so in
// TESS_CUPS_PDF_DIR; cups-pdf's usual setting is ~/PDF of the submitting user.
QString outputFolder()
{
    const QString configured = qEnvironmentVariable("TESS_CUPS_PDF_DIR");
    if (!configured.isEmpty())
        return configured;
    const passwd *user = getpwuid(getuid());
    return QString::fromLocal8Bit(user ? user->pw_dir : qgetenv("HOME").constData()) + QStringLiteral("/PDF");
}

// The finished PDF whose name starts with `title` (cups-pdf names its files after
// the job title), or "" while there is none or it is still being written.
QString finishedOutput(const QString &folder, const QString &title)
{
    const QStringList names = QDir(folder).entryList({title + QStringLiteral("*.pdf")}, QDir::Files);
    for (const QString &name : names) {
        QFile file(QDir(folder).filePath(name));
        if (!file.open(QIODevice::ReadOnly) || file.size() < 16)
            continue;
        file.seek(file.size() - 16);
        if (file.read(16).contains("%%EOF"))
            return file.fileName();
    }
    return {};
}

} // namespace

class TestCupsPrint : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void printsThroughCupsQueue();
};

void TestCupsPrint::printsThroughCupsQueue()
{
    const QPrinterInfo queue = QPrinterInfo::printerInfo(kQueue);
    if (queue.isNull())
        QSKIP("no CUPS queue named PDF (test.sh sets one up when it runs as root)");

    QPrinter printer(queue, QPrinter::HighResolution);
    QCOMPARE(printer.outputFormat(), QPrinter::NativeFormat);
    const QString title = QStringLiteral("tess-print-") + QUuid::createUuid().toString(QUuid::Id128);
    printer.setDocName(title);
    const QImage card = pattern(150, 90);

    QString error;
    QVERIFY2(printImage(printer, card, Resolution{300, 300}, PrintMargins{0.5, 0.25, 0, 0}, &error),
             qPrintable(error));

    const QString folder = outputFolder();
    QString output;
    // cups-pdf runs ghostscript behind the scheduler; give it time to finish.
    QTRY_VERIFY2_WITH_TIMEOUT(!(output = finishedOutput(folder, title)).isEmpty(),
                              qPrintable(QStringLiteral("no PDF named %1* in %2").arg(title, folder)), 90000);
    const auto removeOutput = qScopeGuard([&] { QFile::remove(output); });

    QCOMPARE(pageCount(output), 1);
    constexpr int kRenderDpi = 300;
    const QImage page = renderPage(output, 0, kRenderDpi);
    QPageLayout layout = printer.pageLayout();
    layout.setUnits(QPageLayout::Point);
    QCOMPARE(page.size(), (layout.fullRect().size() * kRenderDpi / 72.0).toSize());
    const QMarginsF unprintable = layout.minimumMargins() * (kRenderDpi / 72.0);
    const QPoint topLeft(qRound(unprintable.left()) + 150, qRound(unprintable.top()) + 75);
    const QString placed = checkPlaced(page, card, topLeft);
    QVERIFY2(placed.isEmpty(), qPrintable(placed));
}

QTEST_MAIN(TestCupsPrint)
#include "test_cups_print.moc"
