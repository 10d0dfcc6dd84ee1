// The first half of the main road as the operator waits for it: "&Open PDF
// File..." on an identity document until both faces show in their card views
// (open, render the faces, place the boxes, empty and cut both faces twice,
// remember the boxes, paint the card views), and until the whole page shows in
// the page view. Three documents: card pictures stored losslessly, card
// pictures stored as JPEG, and a page that is one 300-ppi scan.
//
// Against MuPDF's mutool and poppler's pdftoppm, whole processes, doing the
// same work: the faces shown against mutool drawing only the two face
// rectangles (a `mutool run` script), the page complete against the tools
// drawing the whole page. Peak memory is whole processes' on both sides: the
// window opening the document in a process of its own, with the program's own
// allocator set-up, against the tools' processes.
//
// Then the memory an operator's day holds: the resident size after the first
// open in a window, after ten more alternating between two documents, and
// after the window closed; the run fails when they pass their bounds. Measured
// here, in a build without sanitizers: theirs keep freed memory on purpose.
#include "IdentityDocument.h"
#include "OffscreenDesktop.h"
#include "PdftoppmReference.h"
#include "pdf_capture/PrintFromPDF.h"
#include "platform/app/AppFolder.h"
#include "platform/app/Memory.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/imaging/LayeredImage.h"
#include "platform/pdf/PageRender.h"
#include "platform/views/ImageView.h"
#include "platform/views/VectorView.h"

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
#include <cstring>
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

// The option that makes this program the window opening one document, as a
// process of its own whose peak memory is measured.
constexpr char kOpenInWindow[] = "--open-in-window";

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

// Clicks "&Open PDF File..." and paints both card views: the faces are shown.
void openToFacesShown(QWidget &form)
{
    form.findChild<QAbstractButton *>(QStringLiteral("btnOpenPDF"))->click();
    cardView(form, "ieFront")->repaint();
    cardView(form, "ieBack")->repaint();
}

// Waits for the page to complete and paints it in the page view.
bool pageShown(QWidget &form)
{
    QElapsedTimer waited;
    waited.start();
    while (form.findChild<tess::pdf::PageRender *>()) {
        if (waited.hasExpired(60000))
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
    QCoreApplication::processEvents();
    auto *page = form.findChild<tess::views::VectorView *>(QStringLiteral("ievMain"));
    if (!page || page->image().imageSize() == QSize(768, 576))
        return false;
    page->repaint();
    return true;
}

enum class Until { FacesShown, PageShown };

// A fresh window for every open, so that each starts from nothing held: the
// first open of a window takes the boxes from the crop memory.
void openInWindow(benchmark::State &state, const QString &pdf, Until until)
{
    g_dialogs->pdf = pdf;
    bool shown = true;
    for (auto _ : state) {
        tess::TfrmPrintFromPDF form;
        form.show();
        QCoreApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        openToFacesShown(form);
        if (until == Until::PageShown)
            shown = shown && pageShown(form);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        shown = shown && facesShown(form) && pageShown(form);
    }
    if (!shown || !g_dialogs->messages.isEmpty()) {
        state.SkipWithError("the faces were not cut or the page not shown");
        return;
    }
    if (until == Until::PageShown) {
        // The same open in a process of its own, for a peak of the whole
        // process as the tools' are.
        double ms = 0;
        long peakKb = 0;
        if (!benchdoc::runProcess(QCoreApplication::applicationFilePath(), {QLatin1String(kOpenInWindow), pdf}, ms,
                                  peakKb)) {
            state.SkipWithError("the window process failed");
            return;
        }
        state.counters["peak_MB"] = double(peakKb) / 1024.0;
    }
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

// What the program's start makes of this process: its allocator set-up, an
// application on an offscreen desktop, settings and the application folder in
// `dir`, and the dialogs answered by `dialogs`.
struct Program
{
    Program(int &argc, char **argv, const QTemporaryDir &dir, BenchDialogs &dialogs)
        : desktop(dir.isValid() && benchdoc::useOffscreenDesktop(dir.path(), QSize(1920, 1080)))
        , application(argc, argv)
    {
        // The open dialog remembers its folder in the user's settings: here, in the scratch folder.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.filePath(QStringLiteral("settings")));
        ready = desktop && prepareApplicationFolder(dir.filePath(QStringLiteral("app")));
        g_dialogs = &dialogs;
        tess::setDialogs(&dialogs);
    }
    ~Program() { tess::setDialogs(nullptr); }

    bool desktop;
    QApplication application;
    bool ready = false;
};

// The window opening `pdf` until its page shows, and nothing else: the process
// whose peak the benchmarks compare with the tools'.
int openInWindowProcess(int argc, char **argv, const QString &pdf)
{
    QTemporaryDir dir;
    BenchDialogs dialogs;
    Program program(argc, argv, dir, dialogs);
    if (!program.ready)
        return 1;
    dialogs.pdf = pdf;
    tess::TfrmPrintFromPDF form;
    form.show();
    QCoreApplication::processEvents();
    openToFacesShown(form);
    const bool shown = pageShown(form) && facesShown(form);
    return shown && dialogs.messages.isEmpty() ? 0 : 1;
}

// What a window holds over a day: resident sizes in megabytes.
struct DayMemory
{
    double before = 0;   ///< before the window opened, Qt's own first-use state made
    double first = 0;    ///< after the first open, the page shown
    double eleventh = 0; ///< after ten more, alternating between two documents
    double closed = 0;   ///< after the window closed
};

bool openAndShow(QWidget &form, const QString &pdf)
{
    g_dialogs->pdf = pdf;
    openToFacesShown(form);
    return pageShown(form) && facesShown(form);
}

bool measureADay(const QString &one, const QString &other, DayMemory &day)
{
    {
        // A window opened and closed once first, so that what Qt makes on
        // first use (styles, fonts, the render threads) counts as the base.
        tess::TfrmPrintFromPDF form;
        form.show();
        if (!openAndShow(form, one))
            return false;
    }
    QCoreApplication::processEvents();
    day.before = benchdoc::residentMegabytes();
    {
        tess::TfrmPrintFromPDF form;
        form.show();
        for (int open = 0; open < 11; ++open) {
            if (!openAndShow(form, open % 2 ? other : one))
                return false;
            if (open == 0)
                day.first = benchdoc::residentMegabytes();
        }
        day.eleventh = benchdoc::residentMegabytes();
    }
    QCoreApplication::processEvents();
    day.closed = benchdoc::residentMegabytes();
    return g_dialogs->messages.isEmpty();
}

// What a day may hold: eleven opens no more than a quarter above the first,
// and a closed window no more than a tenth above what was there before it.
constexpr double kElevenOverFirst = 1.25;
constexpr double kClosedOverBefore = 1.10;

void printDay(const DayMemory &day)
{
    std::printf("resident MB: before the window %.1f, after the first open %.1f, after eleven %.1f, closed %.1f\n",
                day.before, day.first, day.eleventh, day.closed);
    std::printf("resident after eleven opens / after the first: %.2f\n", day.eleventh / day.first);
    std::printf("resident after closing the window / before opening it: %.2f\n", day.closed / day.before);
}

} // namespace

int main(int argc, char **argv)
{
    tess::app::setUpAllocator();
    if (argc == 3 && std::strcmp(argv[1], kOpenInWindow) == 0)
        return openInWindowProcess(argc, argv, QString::fromLocal8Bit(argv[2]));

    std::vector<char *> args = benchdoc::withInterleavedRepetitions(argc, argv, 9);
    int count = int(args.size()) - 1;
    benchmark::Initialize(&count, args.data());
    QTemporaryDir dir;
    BenchDialogs dialogs;
    Program program(argc, argv, dir, dialogs);
    if (!program.ready) {
        std::fprintf(stderr, "cannot prepare the application folder\n");
        return 1;
    }

    std::vector<benchdoc::RatioReporter::Pair> ratios;
    QStringList documents;
    for (const benchdoc::Document kind :
         {benchdoc::Document::LosslessFaces, benchdoc::Document::JpegFaces, benchdoc::Document::Scan}) {
        const std::string name = benchdoc::documentName(kind);
        const QString pdf = dir.filePath(QString::fromStdString(name).replace(QLatin1Char(' '), QLatin1Char('-')) + ".pdf");
        if (!benchdoc::makeIdentityPdf(pdf, kind)) {
            std::fprintf(stderr, "cannot write the test document\n");
            return 1;
        }
        documents << pdf;
        benchmark::RegisterBenchmark(("faces shown/" + name).c_str(), openInWindow, pdf, Until::FacesShown)
            ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
        benchmark::RegisterBenchmark(("page shown/" + name).c_str(), openInWindow, pdf, Until::PageShown)
            ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
        benchmark::RegisterBenchmark(("mutool faces/" + name).c_str(), benchdoc::runMutoolAreas, pdf,
                                     QList<QRect>{benchdoc::kFront, benchdoc::kBack})
            ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
        benchmark::RegisterBenchmark(("mutool/" + name).c_str(), benchdoc::runMutoolPage1, pdf)
            ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
        benchmark::RegisterBenchmark(("pdftoppm/" + name).c_str(), benchdoc::runPdftoppmPage1, pdf)
            ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
        ratios.push_back({"faces shown/" + name, "mutool faces/" + name,
                          "open PDF to both faces shown, " + name + " / mutool drawing the faces"});
        for (const char *tool : {"mutool", "pdftoppm"})
            ratios.push_back({"page shown/" + name, tool + ("/" + name),
                              "open PDF to the page shown, " + name + " / " + tool});
    }

    DayMemory day;
    if (!measureADay(documents[1], documents[2], day)) {
        std::fprintf(stderr, "the day's opens failed\n");
        return 1;
    }
    benchdoc::RatioReporter reporter(std::move(ratios));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printDay(day);
    int result = 0;
    if (day.eleventh > kElevenOverFirst * day.first || day.closed > kClosedOverBefore * day.before) {
        std::fprintf(stderr, "the window holds memory it no longer uses\n");
        result = 1;
    }
    if (!dialogs.messages.isEmpty()) {
        std::fprintf(stderr, "unexpected message: %s\n", qPrintable(dialogs.messages.first()));
        result = 1;
    }
    benchmark::Shutdown();
    return result;
}
