// Opening an identity document and rendering page 1 at 300 DPI, the wait the
// operator sits through after choosing a PDF, against poppler's own pdftoppm
// doing the same render on the same file.
#include "platform/pdf/PageImage.h"
#include "platform/pdf/PdfDocument.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QProcess>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>

namespace {

QString g_pdf;

// A head-and-shoulders picture with soft shading and sensor noise: it compresses
// and renders like a scanned passport photo.
QImage photo()
{
    QImage image(600, 750, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient backdrop(0, 0, 0, 750);
    backdrop.setColorAt(0, QColor(196, 214, 232));
    backdrop.setColorAt(1, QColor(150, 170, 200));
    p.fillRect(image.rect(), backdrop);
    QRadialGradient skin(300, 300, 220);
    skin.setColorAt(0, QColor(224, 180, 150));
    skin.setColorAt(1, QColor(160, 110, 85));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 45, 70));
    p.drawEllipse(QRectF(60, 520, 480, 460));
    p.setBrush(skin);
    p.drawEllipse(QRectF(150, 120, 300, 380));
    p.setBrush(QColor(45, 30, 25));
    p.drawChord(QRectF(140, 90, 320, 260), 0, 180 * 16);
    p.end();
    QRandomGenerator random(7);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int n = int(random.bounded(17)) - 8;
            const QRgb c = line[x];
            line[x] = qRgb(qBound(0, qRed(c) + n, 255), qBound(0, qGreen(c) + n, 255), qBound(0, qBlue(c) + n, 255));
        }
    }
    return image;
}

// A 2D code as printed on identity cards: a module matrix as a bitmap.
QImage code2d()
{
    QImage image(57, 57, QImage::Format_Mono);
    image.fill(0);
    QRandomGenerator random(11);
    for (int y = 0; y < 57; ++y)
        for (int x = 0; x < 57; ++x)
            image.setPixel(x, y, random.bounded(2));
    return image;
}

// Fine security lines behind the card text.
void guilloche(QPainter &p, const QRect &card)
{
    p.save();
    p.setClipRect(card);
    p.setPen(QPen(QColor(120, 170, 140, 160), 1.2));
    for (int k = 0; k < 36; ++k) {
        QPainterPath wave;
        for (int i = 0; i <= 240; ++i) {
            const double x = card.left() + card.width() * i / 240.0;
            const double y = card.top() + 18 * k + 22 * std::sin(i / 9.0 + k * 0.7) + 10 * std::sin(i / 3.1);
            i == 0 ? wave.moveTo(x, y) : wave.lineTo(x, y);
        }
        p.drawPath(wave);
    }
    p.restore();
}

void cardFront(QPainter &p, const QRect &card, const QImage &face)
{
    p.setPen(QPen(Qt::black, 3));
    p.setBrush(Qt::white);
    p.drawRoundedRect(card, 36, 36);
    guilloche(p, card);
    QLinearGradient band(card.topLeft(), card.topRight());
    band.setColorAt(0, QColor(255, 153, 51));
    band.setColorAt(0.5, Qt::white);
    band.setColorAt(1, QColor(19, 136, 8));
    p.fillRect(QRect(card.left() + 3, card.top() + 20, card.width() - 6, 110), band);
    p.setPen(Qt::black);
    p.setFont(QFont(QStringLiteral("DejaVu Sans"), 11, QFont::Bold));
    p.drawText(QRect(card.left(), card.top() + 20, card.width(), 110), Qt::AlignCenter,
               QStringLiteral("GOVERNMENT IDENTITY AUTHORITY"));
    p.drawImage(QRect(card.left() + 40, card.top() + 160, 300, 375), face);
    p.setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    const QStringList lines{QStringLiteral("Name: Priya Raman Venkatesan"), QStringLiteral("Date of Birth: 14/08/1987"),
                            QStringLiteral("Gender: Female"), QStringLiteral("Issued: 02/03/2023")};
    for (int i = 0; i < lines.size(); ++i)
        p.drawText(card.left() + 380, card.top() + 210 + 60 * i, lines[i]);
    p.setFont(QFont(QStringLiteral("DejaVu Sans Mono"), 16, QFont::Bold));
    p.drawText(QRect(card.left(), card.bottom() - 90, card.width(), 70), Qt::AlignCenter,
               QStringLiteral("4821 7730 1956"));
}

void cardBack(QPainter &p, const QRect &card)
{
    p.setPen(QPen(Qt::black, 3));
    p.setBrush(Qt::white);
    p.drawRoundedRect(card, 36, 36);
    guilloche(p, card);
    p.setPen(Qt::black);
    p.setFont(QFont(QStringLiteral("DejaVu Sans"), 8));
    const QStringList address{QStringLiteral("Address:"), QStringLiteral("D/O Raman Venkatesan, 14 Temple Street,"),
                              QStringLiteral("Mylapore, Chennai 600004,"), QStringLiteral("Tamil Nadu")};
    for (int i = 0; i < address.size(); ++i)
        p.drawText(card.left() + 40, card.top() + 120 + 50 * i, address[i]);
    p.drawImage(QRect(card.right() - 360, card.top() + 80, 320, 320), code2d());
    p.setFont(QFont(QStringLiteral("DejaVu Sans Mono"), 16, QFont::Bold));
    p.drawText(QRect(card.left(), card.bottom() - 90, card.width(), 70), Qt::AlignCenter,
               QStringLiteral("4821 7730 1956"));
}

bool makeIdentityPdf(const QString &path)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(300);
    QPainter p(&writer);
    p.setRenderHint(QPainter::Antialiasing);

    p.setFont(QFont(QStringLiteral("DejaVu Serif"), 14, QFont::Bold));
    p.drawText(QRect(150, 150, 2180, 100), Qt::AlignCenter, QStringLiteral("Electronic Identity Document"));
    p.setFont(QFont(QStringLiteral("DejaVu Sans"), 8));
    for (int i = 0; i < 34; ++i)
        p.drawText(QRect(150, 300 + 42 * i, 2180, 42), Qt::AlignLeft,
                   QStringLiteral("%1. This electronically generated document is a valid proof of identity; verify "
                                  "it online with the number on the card.")
                       .arg(i + 1));
    p.setPen(QPen(Qt::black, 2, Qt::DashLine));
    p.drawLine(100, 1850, 2380, 1850);

    const QImage face = photo();
    cardFront(p, QRect(150, 2000, 1011, 638), face);
    cardBack(p, QRect(1318, 2000, 1011, 638));
    p.setFont(QFont(QStringLiteral("DejaVu Sans"), 7));
    p.drawText(QRect(150, 3300, 2180, 60), Qt::AlignCenter,
               QStringLiteral("Printed copies are valid when cut along the card outlines."));
    return p.end();
}

void BM_OpenAndRenderPage1(benchmark::State &state)
{
    for (auto _ : state) {
        tess::pdf::PdfDocument doc;
        if (doc.open(g_pdf) != tess::pdf::OpenResult::Opened) {
            state.SkipWithError("the test document does not open");
            return;
        }
        const QImage page = doc.renderPage1();
        benchmark::DoNotOptimize(page.constBits());
    }
}
BENCHMARK(BM_OpenAndRenderPage1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Pdftoppm(benchmark::State &state)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (tool.isEmpty()) {
        state.SkipWithError("pdftoppm (poppler-utils) is not installed");
        return;
    }
    for (auto _ : state) {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(tool, {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-f"), QStringLiteral("1"),
                             QStringLiteral("-l"), QStringLiteral("1"), g_pdf});
        if (!process.waitForFinished(60000) || process.exitCode() != 0) {
            state.SkipWithError("pdftoppm failed");
            return;
        }
    }
}
BENCHMARK(BM_Pdftoppm)->Unit(benchmark::kMillisecond)->UseRealTime();

// The share of the conversion from poppler's 32-bit image to the page image.
void BM_ToPageImage(benchmark::State &state)
{
    QImage rendered(2480, 3508, QImage::Format_RGB32);
    rendered.fill(QColor(200, 180, 160));
    for (auto _ : state) {
        const QImage page = tess::pdf::toPageImage(rendered, rendered.size());
        benchmark::DoNotOptimize(page.constBits());
    }
}
BENCHMARK(BM_ToPageImage)->Unit(benchmark::kMillisecond)->UseRealTime();

// Console output plus the ratio of our open-and-render to pdftoppm.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            const std::string name = run.benchmark_name();
            // With repetitions the median stands for the benchmark.
            if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median")
                m_ms[name.substr(0, name.find('/'))] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const auto ours = m_ms.find("BM_OpenAndRenderPage1");
        const auto tool = m_ms.find("BM_Pdftoppm");
        if (ours != m_ms.end() && tool != m_ms.end() && tool->second > 0)
            std::printf("open + render page 1 / pdftoppm: %.2f\n", ours->second / tool->second);
    }

private:
    std::map<std::string, double> m_ms;
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    QTemporaryDir dir;
    g_pdf = dir.filePath(QStringLiteral("identity.pdf"));
    if (!dir.isValid() || !makeIdentityPdf(g_pdf)) {
        std::fprintf(stderr, "cannot write the test document\n");
        return 1;
    }

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
