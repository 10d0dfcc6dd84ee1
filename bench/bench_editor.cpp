// The touch-up editor as the operator waits for it, on the front face of an
// identity document cut in the PDF window: "Stamp/Clone Front" until the
// editor's picture is first painted, "Save And Close" until the edited face is
// painted back in the PDF window, and a clone stroke of 50 mouse samples at
// radius 15 and 100, from its press to its last dab shown.
//
// Yardsticks in the same run: for opening and closing, ImageMagick taking the
// face in and out through a file, the least an outside editor would do. For the
// stroke, libmypaint painting its dabs against the brush engine's dab painter
// painting the same dabs with the editor's settings, both on one thread with no
// window; the stroke in the window, with its events, worker hand-overs and
// repaints, is printed beside them as a latency.
#include "IdentityDocument.h"
#include "MyPaintReference.h"
#include "OffscreenDesktop.h"
#include "PdftoppmReference.h"

#include "editor/SimplePEEditor.h"
#include "editor/StrokeSettings.h"
#include "pdf_capture/PrintFromPDF.h"
#include "platform/app/AppFolder.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/paint/DabPainter.h"
#include "platform/paint/PaintEngine.h"
#include "platform/paint/PaintSurface.h"
#include "platform/paint/Warp.h"
#include "platform/views/ImageView.h"

#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kSamples = 50;
constexpr int kSampleSpacing = 4; ///< picture pixels between mouse samples
constexpr QPoint kSource(120, 120);
constexpr QPoint kTarget(340, 330);
constexpr int kErasePage = 5;

QString g_pdf;
QString g_face; ///< the front face as a file, for ImageMagick
QImage g_faceImage;
std::map<int, std::vector<double>> g_windowStrokeMs; ///< by radius, every stroke timed in the window
tess::TfrmPrintFromPDF *g_form = nullptr;
std::function<int(QDialog &)> g_editorRun;

class BenchDialogs final : public tess::DialogSeam
{
public:
    void message(QWidget *, const QString &text) override { messages << text; }
    QString askOpenFileName(QWidget *, const QString &, const QString &, const QString &) override { return g_pdf; }
    QString askSaveFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    bool printerSetup(QWidget *, QPrinter &) override { return false; }
    int exec(QDialog &dialog) override { return g_editorRun ? g_editorRun(dialog) : QDialog::Rejected; }
    void terminateApplication() override {}
    void openUrl(const QUrl &) override {}

    QStringList messages;
};

// Notes when a widget has been painted.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(QWidget *widget) : m_widget(widget) { widget->installEventFilter(this); }
    ~PaintWatch() override { m_widget->removeEventFilter(this); }
    void reset() { painted = false; }
    // Runs the event loop until the widget has been painted more than `count` times.
    bool waitBeyond(const int &count)
    {
        QElapsedTimer waited;
        waited.start();
        while ((count < 0 || paints <= count) && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return count >= 0 && paints > count;
    }
    // Runs the event loop until the next paint; false when none comes.
    bool wait()
    {
        QElapsedTimer waited;
        waited.start();
        while (!painted && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return painted;
    }
    bool painted = false;
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            painted = true;
            ++paints;
        }
        return false;
    }

private:
    QWidget *m_widget;
};

template<typename T>
T *child(const QObject &parent, const char *name)
{
    return parent.findChild<T *>(QLatin1String(name));
}

QWidget *editingViewport(const tess::TSimple_PE_Editor &editor)
{
    return child<tess::views::ImageView>(editor, "ImageEnView1")->viewport();
}

QWidget *frontViewport()
{
    return child<tess::views::ImageView>(*g_form, "ieFront")->viewport();
}

// An erase stroke of one dab, waited for to its end.
void eraseOnce(tess::TSimple_PE_Editor &editor)
{
    child<QTabWidget>(editor, "PageControl1")->setCurrentIndex(kErasePage);
    auto &engine = *child<tess::paint::PaintEngine>(editor, "PE_MANAGER");
    QSignalSpy finished(&engine, &tess::paint::BrushEngine::finishedPainting);
    QWidget *viewport = editingViewport(editor);
    const QPoint at = child<tess::views::ImageView>(editor, "ImageEnView1")->imageToScreen(kTarget);
    QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
    while (finished.isEmpty())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// One editing run: open, wait for the first paint, erase a spot (untimed),
// close, wait for the face in the PDF window; the two spans in milliseconds,
// or nothing when a paint did not come.
std::optional<std::pair<double, double>> openAndClose()
{
    PaintWatch front(frontViewport());
    QElapsedTimer clock;
    double openMs = 0.0;
    bool shown = false;
    g_editorRun = [&](QDialog &dialog) {
        auto &editor = static_cast<tess::TSimple_PE_Editor &>(dialog);
        PaintWatch picture(editingViewport(editor));
        dialog.show();
        shown = picture.wait();
        openMs = clock.nsecsElapsed() / 1e6;
        eraseOnce(editor);
        front.reset();
        clock.start();
        child<QAbstractButton>(dialog, "btnSaveAndClose")->click();
        return dialog.result();
    };
    clock.start();
    child<QAbstractButton>(*g_form, "btnCloneFront")->click();
    const bool back = front.wait();
    const double closeMs = clock.nsecsElapsed() / 1e6;
    g_editorRun = nullptr;
    if (!shown || !back)
        return std::nullopt;
    return std::pair{openMs, closeMs};
}

void BM_OpenToFirstPaint(benchmark::State &state)
{
    for (auto _ : state) {
        const auto spans = openAndClose();
        if (!spans) {
            state.SkipWithError("a paint never came");
            return;
        }
        state.SetIterationTime(spans->first / 1000.0);
    }
}
BENCHMARK(BM_OpenToFirstPaint)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_CloseToFaceBack(benchmark::State &state)
{
    for (auto _ : state) {
        const auto spans = openAndClose();
        if (!spans) {
            state.SkipWithError("a paint never came");
            return;
        }
        state.SetIterationTime(spans->second / 1000.0);
    }
}
BENCHMARK(BM_CloseToFaceBack)->Unit(benchmark::kMillisecond)->UseManualTime();

// The face through ImageMagick and back, in an uncompressed format.
void BM_ImageMagickInAndOut(benchmark::State &state)
{
    const QString convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
    if (convert.isEmpty()) {
        state.SkipWithError("ImageMagick's convert is missing");
        return;
    }
    const QString out = g_face + QStringLiteral(".out.ppm");
    for (auto _ : state) {
        QProcess magick;
        magick.start(convert, {g_face, out});
        if (!magick.waitForFinished(60000) || magick.exitCode() != 0) {
            state.SkipWithError("convert failed");
            return;
        }
    }
}
BENCHMARK(BM_ImageMagickInAndOut)->Unit(benchmark::kMillisecond)->UseRealTime();

// A clone stroke of kSamples mouse samples along a line, every sample taken
// (Precision 100), timed from the press until the view has painted the last dab.
void BM_CloneStroke(benchmark::State &state, int radius)
{
    g_editorRun = [&](QDialog &dialog) {
        auto &editor = static_cast<tess::TSimple_PE_Editor &>(dialog);
        dialog.show();
        QWidget *viewport = editingViewport(editor);
        PaintWatch picture(viewport);
        picture.wait();
        child<QSpinBox>(editor, "SpinEdit_BrushRadius")->setValue(radius);
        child<QSpinBox>(editor, "SpinEdit_Precision")->setValue(100);
        auto *view = child<tess::views::ImageView>(editor, "ImageEnView1");
        auto screen = [&](QPoint pixel) { return view->imageToScreen(pixel); };
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::ShiftModifier, screen(kSource));
        // The paints counted when the stroke finished: the next one shows its last dab.
        int paintsAtFinish = -1;
        auto &engine = *child<tess::paint::PaintEngine>(editor, "PE_MANAGER");
        QObject::connect(&engine, &tess::paint::BrushEngine::finishedPainting, viewport,
                         [&] { paintsAtFinish = picture.paints; });
        for (auto _ : state) {
            paintsAtFinish = -1;
            QElapsedTimer clock;
            clock.start();
            QTest::mousePress(viewport, Qt::LeftButton, {}, screen(kTarget));
            for (int i = 1; i < kSamples; ++i)
                QTest::mouseMove(viewport, screen(kTarget + QPoint(i * kSampleSpacing, 0)));
            const QPoint last = kTarget + QPoint((kSamples - 1) * kSampleSpacing, 0);
            QTest::mouseRelease(viewport, Qt::LeftButton, {}, screen(last));
            if (!picture.waitBeyond(paintsAtFinish)) {
                state.SkipWithError("the stroke's end was never shown");
                break;
            }
            const qint64 ns = clock.nsecsElapsed();
            state.SetIterationTime(ns / 1e9);
            g_windowStrokeMs[radius].push_back(ns / 1e6);
        }
        child<QAbstractButton>(editor, "btnSaveAndClose")->click();
        return dialog.result();
    };
    child<QAbstractButton>(*g_form, "btnCloneFront")->click();
    g_editorRun = nullptr;
}

// Strokes before the timing, about a fifth of a second of them, so that both
// sides are timed with their memory and the processor's caches settled, not
// the first touches of a fresh canvas.
template<typename Stroke>
void warmUp(const Stroke &stroke)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 200)
        stroke();
}

// The brush engine's dab painter alone, on this thread, painting the dabs of
// that stroke (the same centres as libmypaint's) in clone mode with the
// editor's settings: no events, no worker hand-over, no repaint.
void BM_EngineCloneStroke(benchmark::State &state, int radius)
{
    using namespace tess::paint;
    const tess::editor::StrokeControls controls; // the editor's controls as it opens
    const PaintParams defaults;
    StrokeSetup setup;
    setup.mode = pemClone;
    setup.buildUp = sm_KeepSessionMemory_UntilNext; // "Build-up Mode" item 1
    setup.radius = radius;
    setup.feather = controls.feather;
    setup.gradation = defaults.Gradation;
    setup.dithering = defaults.Dithering;
    setup.step = tess::editor::strokeStep(controls.stepPercent, radius);
    setup.base = g_faceImage.convertToFormat(QImage::Format_ARGB32);
    setup.bounds = setup.base.rect();
    setup.cloneSamePicture = true;
    setup.cloneOffset = kSource - kTarget;
    const int length = (kSamples - 1) * kSampleSpacing;
    PaintSurface surface;
    Warper warper;
    const auto stroke = [&] {
        surface.beginStroke(setup);
        DabPainter painter(setup, surface, warper);
        for (int along = 0; along <= length; along += int(setup.step))
            painter.paint({QPointF(kTarget.x() + along + 0.5, kTarget.y() + 0.5), 1.0, 0.0});
        surface.endStroke();
    };
    warmUp(stroke);
    for (auto _ : state)
        stroke();
}

// libmypaint laying the same dabs: the stroke's length over the editor's step
// (20 % of the radius as it opens), at the same radius and soft edge.
void BM_LibmypaintStroke(benchmark::State &state, int radius)
{
    const tess::editor::StrokeControls controls;
    const int step = tess::editor::strokeStep(controls.stepPercent, radius);
    const int length = (kSamples - 1) * kSampleSpacing;
    benchpaint::MyPaintCanvas canvas(benchdoc::kFront.width(), benchdoc::kFront.height());
    const float hardness = benchpaint::MyPaintCanvas::hardnessForFeather(controls.feather);
    const auto stroke = [&] {
        for (int along = 0; along <= length; along += step)
            canvas.dab(float(kTarget.x() + along) + 0.5f, float(kTarget.y()) + 0.5f, float(radius), hardness, 1.0f);
    };
    warmUp(stroke);
    for (auto _ : state)
        stroke();
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

bool prepareApplicationFolder(const QString &folder)
{
    QFile memory(folder + QLatin1Char('/') + tess::app::executableBaseName() + QStringLiteral(".ini"));
    const QRect f = benchdoc::kFront;
    const QRect b = benchdoc::kBack;
    return QDir().mkpath(folder)
           && QFile::copy(QStringLiteral(TESS_APP_DIR "/VavoruVarid.dat"), folder + QStringLiteral("/VavoruVarid.dat"))
           && memory.open(QIODevice::WriteOnly)
           && memory.write(QStringLiteral("[Loc]\nFLeft=%1\nFTop=%2\nFWidth=%3\nFHeight=%4\n"
                                          "BLeft=%5\nBTop=%6\nBWidth=%7\nBHeight=%8\n")
                               .arg(f.x()).arg(f.y()).arg(f.width()).arg(f.height())
                               .arg(b.x()).arg(b.y()).arg(b.width()).arg(b.height())
                               .toLatin1())
                  >= 0;
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<char *> args = benchdoc::withInterleavedRepetitions(argc, argv, 9);
    argc = int(args.size()) - 1;
    argv = args.data();
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid() || !benchdoc::useOffscreenDesktop(dir.path(), QSize(1920, 1080)))
        return 1;
    QApplication app(argc, argv);
    const QString folder = dir.filePath(QStringLiteral("app"));
    g_pdf = dir.filePath(QStringLiteral("identity.pdf"));
    if (!prepareApplicationFolder(folder) || !benchdoc::makeIdentityPdf(g_pdf)) {
        std::fprintf(stderr, "cannot prepare the application folder and the document\n");
        return 1;
    }
    tess::app::setApplicationFolderForTesting(folder);

    BenchDialogs dialogs;
    tess::setDialogs(&dialogs);
    int result = 0;
    {
        tess::TfrmPrintFromPDF form;
        g_form = &form;
        form.show();
        QCoreApplication::processEvents();
        child<QAbstractButton>(form, "btnOpenPDF")->click();
        QCoreApplication::processEvents();
        g_faceImage = child<tess::views::ImageView>(form, "ieFront")->image().layer(0).bitmap();
        g_face = dir.filePath(QStringLiteral("face.ppm"));
        if (g_faceImage.size() != benchdoc::kFront.size() || !g_faceImage.save(g_face)) {
            std::fprintf(stderr, "the front face was not cut\n");
            return 1;
        }
        std::vector<benchdoc::RatioReporter::Pair> pairs = {
            {"BM_OpenToFirstPaint", "BM_ImageMagickInAndOut",
             "open editor to first paint / ImageMagick face in and out"},
            {"BM_CloseToFaceBack", "BM_ImageMagickInAndOut", "close editor to face back / ImageMagick face in and out"},
        };
        for (int radius : {15, 100}) {
            const std::string stroke = "50-sample clone stroke radius " + std::to_string(radius);
            const std::string engine = stroke + ", engine's dabs alone";
            const std::string theirs = "libmypaint same dabs radius " + std::to_string(radius);
            benchmark::RegisterBenchmark(engine.c_str(), BM_EngineCloneStroke, radius)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
            benchmark::RegisterBenchmark(theirs.c_str(), BM_LibmypaintStroke, radius)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
            benchmark::RegisterBenchmark((stroke + ", window").c_str(), BM_CloneStroke, radius)
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime();
            pairs.push_back({engine, theirs, engine + " / libmypaint"});
        }
        benchdoc::RatioReporter reporter(pairs);
        benchmark::RunSpecifiedBenchmarks(&reporter);
        for (const auto &[radius, strokes] : g_windowStrokeMs)
            std::printf("50-sample clone stroke radius %d, window (press to last dab shown): median %.2f ms\n", radius,
                        median(strokes));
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
