// The first half of the main road as the operator waits for it: "&Open PDF
// File..." on an identity document until both faces show in their card views
// (open, render the faces, place the boxes, empty and cut both faces twice,
// remember the boxes, paint the card views), against the PDF tools an operator
// could render the same page of the same file with instead, whole processes:
// MuPDF's mutool and poppler's pdftoppm. Three documents: card pictures stored
// losslessly, card pictures stored as JPEG, and a page that is one 300-ppi scan.
//
// Peak memory: ours is what the process grows by from a fresh window to the
// faces shown (and, apart, to the page shown); the tools' is their whole
// process.
#include "IdentityDocument.h"
#include "OffscreenDesktop.h"
#include "PdftoppmReference.h"
#include "pdf_capture/PrintFromPDF.h"
#include "platform/app/AppFolder.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/imaging/LayeredImage.h"
#include "platform/pdf/PageRender.h"
#include "platform/views/ImageView.h"

#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>
#include <malloc.h>
#include <memory>

namespace {

// Answers the open dialog with the document; anything else is a failure.
class BenchDialogs final : public tess::DialogSeam
{
public:
    void message(QWidget *, const QString &text) override { messages << text; }
    QString askOpenFileName(QWidget *, const QString &, const QString &, const QString &) override { return pdf; }
    QString askSaveFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    bool printerSetup(QWidget *, QPrinter &) override { return false; }
    int exec(QDialog &) override { return QDialog::Rejected; }
    void terminateApplication() override {}
    void openUrl(const QUrl &) override {}

    QString pdf;
    QStringList messages;
};

BenchDialogs *g_dialogs = nullptr;

tess::views::ImageView *cardView(const QWidget &form, const char *name)
{
    return form.findChild<tess::views::ImageView *>(QLatin1String(name));
}

bool facesShown(const QWidget &form)
{
    for (const char *name : {"ieFront", "ieBack"}) {
        const tess::views::ImageView *view = cardView(form, name);
        if (!view || view->image().layer(0).bitmap().size() != benchdoc::kFront.size())
            return false;
    }
    return true;
}

bool waitForPage(const QWidget &form)
{
    QElapsedTimer waited;
    waited.start();
    while (form.findChild<tess::pdf::PageRender *>()) {
        if (waited.hasExpired(60000))
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
    QCoreApplication::processEvents();
    return true;
}

// A fresh window for every open, so that each starts from nothing held: the
// first open of a window takes the boxes from the crop memory.
void openToFacesShown(benchmark::State &state, const QString &pdf)
{
    g_dialogs->pdf = pdf;
    double facesPeak = 0;
    double pagePeak = 0;
    bool shown = true;
    for (auto _ : state) {
        tess::TfrmPrintFromPDF form;
        form.show();
        QCoreApplication::processEvents();
        auto *open = form.findChild<QAbstractButton *>(QStringLiteral("btnOpenPDF"));
        benchdoc::PeakMemory memory;
        memory.start();

        QElapsedTimer timer;
        timer.start();
        open->click();
        // Both card views paint, which is the moment the operator waits for.
        cardView(form, "ieFront")->repaint();
        cardView(form, "ieBack")->repaint();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        facesPeak = std::max(facesPeak, memory.megabytesAbove());

        // The page completes a moment later and paints.
        shown = shown && facesShown(form) && waitForPage(form);
        form.repaint();
        pagePeak = std::max(pagePeak, memory.megabytesAbove());
    }
    if (!shown || !g_dialogs->messages.isEmpty())
        state.SkipWithError("the faces were not cut");
    state.counters["peak_MB"] = facesPeak;
    state.counters["page_peak_MB"] = pagePeak;
}

// The window's application folder: the sheet-row layout, and a crop memory
// holding the boxes where these documents have their cards.
bool prepareApplicationFolder(const QString &folder)
{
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
               < 0)
        return false;
    tess::app::setApplicationFolderForTesting(folder);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // Large blocks straight from the system and back, so that the resident
    // size measures what an open holds, not what the allocator kept from before.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    std::vector<char *> args = benchdoc::withInterleavedRepetitions(argc, argv, 9);
    int count = int(args.size()) - 1;
    benchmark::Initialize(&count, args.data());
    QTemporaryDir dir;
    if (!dir.isValid() || !benchdoc::useOffscreenDesktop(dir.path(), QSize(1920, 1080)))
        return 1;
    QApplication app(argc, argv);
    // The open dialog remembers its folder in the user's settings: here, in the scratch folder.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.filePath(QStringLiteral("settings")));
    if (!prepareApplicationFolder(dir.filePath(QStringLiteral("app")))) {
        std::fprintf(stderr, "cannot prepare the application folder\n");
        return 1;
    }

    std::vector<benchdoc::RatioReporter::Pair> ratios;
    for (const benchdoc::Document kind :
         {benchdoc::Document::LosslessFaces, benchdoc::Document::JpegFaces, benchdoc::Document::Scan}) {
        const std::string name = benchdoc::documentName(kind);
        const QString pdf = dir.filePath(QString::fromStdString(name).replace(QLatin1Char(' '), QLatin1Char('-')) + ".pdf");
        if (!benchdoc::makeIdentityPdf(pdf, kind)) {
            std::fprintf(stderr, "cannot write the test document\n");
            return 1;
        }
        benchmark::RegisterBenchmark(("open/" + name).c_str(), openToFacesShown, pdf)
            ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
        benchmark::RegisterBenchmark(("mutool/" + name).c_str(), benchdoc::runMutoolPage1, pdf)
            ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
        benchmark::RegisterBenchmark(("pdftoppm/" + name).c_str(), benchdoc::runPdftoppmPage1, pdf)
            ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
        for (const char *tool : {"mutool", "pdftoppm"})
            ratios.push_back({"open/" + name, tool + ("/" + name),
                              "open PDF to both faces shown, " + name + " / " + tool});
    }

    BenchDialogs dialogs;
    g_dialogs = &dialogs;
    tess::setDialogs(&dialogs);
    benchdoc::RatioReporter reporter(std::move(ratios));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    int result = 0;
    if (!dialogs.messages.isEmpty()) {
        std::fprintf(stderr, "unexpected message: %s\n", qPrintable(dialogs.messages.first()));
        result = 1;
    }
    tess::setDialogs(nullptr);
    benchmark::Shutdown();
    return result;
}
