// The first half of the main road as the operator waits for it: "&Open PDF
// File..." on an identity document until both faces show in their card views
// (open, render page 1, fit the page, place the boxes, empty and cut both faces
// twice, remember the boxes, paint), against poppler's pdftoppm rendering
// the same page of the same file.
#include "IdentityDocument.h"
#include "PdftoppmReference.h"
#include "pdf_capture/PrintFromPDF.h"
#include "platform/app/AppFolder.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/imaging/LayeredImage.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/views/ImageView.h"

#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>

namespace {

QString g_pdf;
tess::TfrmPrintFromPDF *g_form = nullptr;

// Answers the open dialog with the document; anything else is a failure.
class BenchDialogs final : public tess::DialogSeam
{
public:
    void message(QWidget *, const QString &text) override { messages << text; }
    QString askOpenFileName(QWidget *, const QString &, const QString &, const QString &) override { return g_pdf; }
    QString askSaveFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    bool printerSetup(QWidget *, QPrinter &) override { return false; }
    int exec(QDialog &) override { return QDialog::Rejected; }
    void terminateApplication() override {}
    void openUrl(const QUrl &) override {}

    QStringList messages;
};

BenchDialogs *g_dialogs = nullptr;

bool facesShown()
{
    for (const char *name : {"ieFront", "ieBack"}) {
        const auto *view = g_form->findChild<tess::views::ImageView *>(QLatin1String(name));
        if (!view || view->image().layer(0).bitmap().size() != benchdoc::kFront.size())
            return false;
    }
    return true;
}

void BM_OpenToFacesShown(benchmark::State &state)
{
    auto *open = g_form->findChild<QAbstractButton *>(QStringLiteral("btnOpenPDF"));
    for (auto _ : state) {
        open->click();
        // The page view and both card views paint.
        QCoreApplication::processEvents();
    }
    if (!facesShown() || !g_dialogs->messages.isEmpty())
        state.SkipWithError("the faces were not cut");
}
BENCHMARK(BM_OpenToFacesShown)->Unit(benchmark::kMillisecond)->UseRealTime();

// The share of the PDF layer alone.
void BM_OpenAndRenderPage1(benchmark::State &state)
{
    for (auto _ : state) {
        tess::pdf::PdfDocument doc;
        doc.open(g_pdf);
        const QImage page = doc.renderPage1();
        benchmark::DoNotOptimize(page.constBits());
    }
}
BENCHMARK(BM_OpenAndRenderPage1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Pdftoppm(benchmark::State &state)
{
    benchdoc::runPdftoppmPage1(state, g_pdf);
}
BENCHMARK(BM_Pdftoppm)->Unit(benchmark::kMillisecond)->UseRealTime();

// A desktop of 1920 x 1080 for the maximised window, without a display.
bool useOffscreenDesktop(const QString &folder)
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return true;
    const QString config = folder + QStringLiteral("/screens.json");
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)
        || file.write(R"({"screens": [{"name": "bench", "x": 0, "y": 0, "width": 1920, "height": 1080,
                          "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
               < 0)
        return false;
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit());
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid() || !useOffscreenDesktop(dir.path()))
        return 1;
    QApplication app(argc, argv);
    // The open dialog remembers its folder in the user's settings: here, in the scratch folder.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.filePath(QStringLiteral("settings")));

    // The window's application folder: the sheet-row layout, and a crop memory
    // holding the boxes where this document has its cards.
    const QString folder = dir.filePath(QStringLiteral("app"));
    QFile memory(folder + QLatin1Char('/') + tess::app::executableBaseName() + QStringLiteral(".ini"));
    const QRect f = benchdoc::kFront;
    const QRect b = benchdoc::kBack;
    if (!QDir().mkpath(folder)
        || !QFile::copy(QStringLiteral(TESS_APP_DIR "/VavoruVarid.dat"), folder + QStringLiteral("/VavoruVarid.dat"))
        || !memory.open(QIODevice::WriteOnly)
        || memory.write(QStringLiteral("[Loc]\nFLeft=%1\nFTop=%2\nFWidth=%3\nFHeight=%4\n"
                                       "BLeft=%5\nBTop=%6\nBWidth=%7\nBHeight=%8\n")
                            .arg(f.x()).arg(f.y()).arg(f.width()).arg(f.height())
                            .arg(b.x()).arg(b.y()).arg(b.width()).arg(b.height())
                            .toLatin1())
               < 0) {
        std::fprintf(stderr, "cannot prepare the application folder\n");
        return 1;
    }
    memory.close();
    tess::app::setApplicationFolderForTesting(folder);

    g_pdf = dir.filePath(QStringLiteral("identity.pdf"));
    if (!benchdoc::makeIdentityPdf(g_pdf)) {
        std::fprintf(stderr, "cannot write the test document\n");
        return 1;
    }

    BenchDialogs dialogs;
    g_dialogs = &dialogs;
    tess::setDialogs(&dialogs);
    int result = 0;
    {
        tess::TfrmPrintFromPDF form;
        g_form = &form;
        form.show();
        QCoreApplication::processEvents();
        benchdoc::RatioReporter reporter("BM_OpenToFacesShown", "BM_Pdftoppm", "open PDF to both faces shown / pdftoppm");
        benchmark::RunSpecifiedBenchmarks(&reporter);
        if (!dialogs.messages.isEmpty()) {
            std::fprintf(stderr, "unexpected message: %s\n", qPrintable(dialogs.messages.first()));
            result = 1;
        }
        g_form = nullptr;
    }
    tess::setDialogs(nullptr);
    benchmark::Shutdown();
    return result;
}
