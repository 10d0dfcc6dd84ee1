// "Save Image..." of a stamped face, as the operator's click runs it: the
// stamp composited onto a card scanned at 300 dpi in a copy of the layers, the
// picture written as a PNG file. Against ImageMagick composing the same stamp
// onto the same card and writing the same PNG. The stamp itself is timed too.
#include "OffscreenDesktop.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/imaging/LayeredImage.h"
#include "platform/views/ImageView.h"
#include "scan_capture/FaceTools.h"
#include "scan_capture/ScanAndPrint.h"

#include <QAbstractButton>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace tess;

namespace {

// Every save goes to one file; no other dialog is expected.
class SaveDialogs final : public DialogSeam
{
public:
    explicit SaveDialogs(QString file) : m_file(std::move(file)) {}
    void message(QWidget *, const QString &text) override { failure = text; }
    QString askOpenFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString askSaveFileName(QWidget *, const QString &, const QString &, const QString &) override { return m_file; }
    bool printerSetup(QWidget *, QPrinter &) override { return false; }
    int exec(QDialog &) override { return 0; }
    void terminateApplication() override {}
    void openUrl(const QUrl &) override {}

    QString failure;

private:
    QString m_file;
};

// A card scanned at 300 dpi (85.6 x 54 mm), busy enough that no encoder gets an easy ride.
QImage scannedCard()
{
    QImage image(1011, 638, imaging::kOpaqueFormat);
    for (int y = 0; y < image.height(); ++y) {
        uchar *line = image.scanLine(y);
        for (int x = 0; x < image.width() * 3; ++x)
            line[x] = uchar((x * 7 + y * 13) ^ (x * y >> 5));
    }
    image.setDotsPerMeterX(11811);
    image.setDotsPerMeterY(11811);
    return image;
}

struct Bench
{
    QTemporaryDir out;
    SaveDialogs dialogs{out.filePath(QStringLiteral("face.png"))};
    TfrmScanAndPrint form;
    imaging::LayeredImage &front = form.findChild<views::ImageView *>(QStringLiteral("ieFront"))->image();

    Bench()
    {
        setDialogs(&dialogs);
        front.layer(0).setBitmap(scannedCard());
        front.setDpi(300, 300);
        scancapture::stampColorCopy(front);
    }
    ~Bench() { setDialogs(nullptr); }
};

void BM_SaveStampedFace(benchmark::State &state)
{
    Bench bench;
    auto *save = bench.form.findChild<QAbstractButton *>(QStringLiteral("btnSaveImageFront"));
    for (auto _ : state) {
        save->click();
        if (!bench.dialogs.failure.isEmpty()) {
            state.SkipWithError(qPrintable(bench.dialogs.failure));
            break;
        }
    }
    if (bench.front.layerCount() != 2)
        state.SkipWithError("the view was flattened");
}

// ImageMagick given the card (as a PPM file, the quickest it reads) and the
// stamp (a PNG with its transparency), composing one over the other and
// writing the PNG; a whole process, as an operator would run it.
void BM_ImageMagickStampedFace(benchmark::State &state)
{
    const QString tool = benchdoc::imageMagick();
    Bench bench;
    const QString card = bench.out.filePath(QStringLiteral("card.ppm"));
    const QString stamp = bench.out.filePath(QStringLiteral("stamp.png"));
    const imaging::Layer &stampLayer = bench.front.layer(1);
    if (tool.isEmpty() || !bench.front.layer(0).bitmap().save(card) || !stampLayer.bitmap().save(stamp)) {
        state.SkipWithError("ImageMagick (imagemagick) is missing, or the pictures cannot be written");
        return;
    }
    benchdoc::runTool(state, tool,
                      {card, stamp, QStringLiteral("-geometry"),
                       QStringLiteral("+%1+%2").arg(stampLayer.PosX()).arg(stampLayer.PosY()),
                       QStringLiteral("-composite"), QStringLiteral("-units"), QStringLiteral("PixelsPerInch"),
                       QStringLiteral("-density"), QStringLiteral("300"),
                       bench.out.filePath(QStringLiteral("magick.png"))});
}

// "Stamp Front": the text drawn, turned and placed.
void BM_Stamp(benchmark::State &state)
{
    Bench bench;
    for (auto _ : state)
        scancapture::stampColorCopy(bench.front);
}

} // namespace

BENCHMARK(BM_SaveStampedFace)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ImageMagickStampedFace)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_Stamp)->Unit(benchmark::kMicrosecond)->UseRealTime();

int main(int argc, char **argv)
{
    return benchdoc::runWithApplication(argc, argv,
                                        {"BM_SaveStampedFace", "BM_ImageMagickStampedFace",
                                         "Save Image... of a stamped face as PNG / ImageMagick"});
}
