/*
 * Helpers that drive a PDF capture window in tests. AppFolder points the application at a
 * temporary folder while a test runs. The lookups find the page view, card views and buttons by
 * object name. openPdf, answerPassword and reportedBox queue answers in ScriptedDialogs before the
 * click that raises a dialog, then read back what it recorded. Page rendering counts as in
 * progress while the window has a PageRender child, and waitForPage polls for that child to go.
 * writeTestDocuments builds the files the tests open. WindowUnderTest destroys its form before the
 * folder it was built over.
 */
#include "PdfWindowTesting.h"

#include "CardPdf.h"
#include "FaceViewState.h"
#include "ClickControl.h"
#include "ImageCompare.h"
#include "MiniPdf.h"
#include "ScriptedDialogs.h"
#include "TestEnv.h"

#include "pdf_capture/PasswordDlg.h"
#include "pdf_capture/PrintFromPDF.h"
#include "platform/app/AppFolder.h"
#include "platform/pdf/PageRender.h"
#include "platform/views/VectorView.h"
#include "platform/widgets/SpeedButton.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTest>

#include <sys/stat.h>

namespace pdfwindow {

AppFolder::AppFolder(const QStringList &files)
{
    // Valid only when the temporary directory exists and, if any files were named, all were
    // copied; an empty list gives a bare folder. The application folder is redirected even when
    // the result is invalid.
    m_valid = m_dir.isValid() && (files.isEmpty() || testenv::copyAppData(m_dir.path(), files));
    tess::app::setApplicationFolderForTesting(m_dir.path());
}

AppFolder::~AppFolder()
{
    tess::app::setApplicationFolderForTesting(QString());
}

QString AppFolder::cropMemoryPath() const
{
    // The file name follows the running executable, so a test binary named test_crop_boxes gets
    // test_crop_boxes.ini inside the temporary folder.
    return m_dir.filePath(tess::app::executableBaseName() + QStringLiteral(".ini"));
}

tess::views::VectorView *pageView(const QWidget &window)
{
    return control<tess::views::VectorView>(window, "ievMain");
}

tess::views::ImageView *cardView(const QWidget &window, bool front)
{
    return control<tess::views::ImageView>(window, front ? "ieFront" : "ieBack");
}

QImage pageBitmap(const QWidget &window)
{
    // Only layer 0's bitmap is returned; anything on layers above it is ignored.
    return pageView(window)->image().layer(0).bitmap();
}

QImage faceBitmap(const QWidget &window, bool front)
{
    return cardView(window, front)->image().layer(0).bitmap();
}

std::optional<QRect> box(const QWidget &window, int handle)
{
    return pageView(window)->objectRect(handle);
}

void click(const QWidget &window, const char *name)
{
    testenv::clickControl(window, name);
}

void openPdf(const QWidget &window, ScriptedDialogs &dialogs, const QString &path)
{
    // The answer is queued before the click so it is already waiting when the open dialog runs.
    dialogs.openAnswers.push_back(path);
    click(window, "btnOpenPDF");
    // A timeout only warns, so the test goes on and fails on its own checks instead.
    if (!waitForPage(window))
        qWarning("the page did not complete");
}

bool pageRendering(const QWidget &window)
{
    // Any PageRender child under the window counts as a render still running.
    return window.findChild<tess::pdf::PageRender *>() != nullptr;
}

bool waitForPage(const QWidget &window)
{
    // Polls for up to 60000 ms; false means a PageRender was still present when time ran out.
    return QTest::qWaitFor([&window] { return !pageRendering(window); }, 60000);
}

void answerPassword(ScriptedDialogs &dialogs, const std::optional<QString> &typed)
{
    // The answer is used by whichever dialog runs next; a dialog that is not the password prompt
    // is rejected at once.
    dialogs.execAnswers.push_back([typed](QDialog &dialog) {
        auto *prompt = qobject_cast<tess::TfrmPassword *>(&dialog);
        if (!prompt)
            return int(QDialog::Rejected);
        if (!typed) {
            prompt->SpeedButton2->click();
            // The prompt's own result after the button click is returned, so exec reports what the
            // button set.
            return prompt->result();
        }
        prompt->txtPassword->setText(*typed);
        prompt->SpeedButton1->click();
        return prompt->result();
    });
}

int reportedBox(const QWidget &window, ScriptedDialogs &dialogs)
{
    // Counting first means only a message added by this click is taken as the report.
    const qsizetype before = dialogs.messages.size();
    click(window, "Button1");
    if (dialogs.messages.size() == before)
        return -1;
    // takeLast removes the report, so later checks of messages do not see it.
    const QString report = dialogs.messages.takeLast();
    for (int handle = 0; handle < pageView(window)->objectCount(); ++handle) {
        const QRect r = *box(window, handle);
        // The report separates its lines with carriage returns, e.g. a box at 128,1914 sized
        // 998x615 must read "X: 128\rY: 1914\rW: 998\rH: 615".
        if (report == QStringLiteral("X: %1\rY: %2\rW: %3\rH: %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()))
            return handle;
    }
    // -2 means a message came but matched no box's rectangle.
    return -2;
}

QImage expectedFace(const QImage &page, const QRect &rect)
{
    // Intersecting with the page rectangle clips the box: on a 2480x3508 page, a box at 2000,3300
    // sized 998x615 gives a 480x208 image; a box wholly off the page gives a null image.
    return page.copy(rect & page.rect());
}

QString faceDifference(const QWidget &window, bool front, const QRect &rect)
{
    return compareImages(faceBitmap(window, front), expectedFace(pageBitmap(window), rect));
}

QString extractedState(const QWidget &window, bool front)
{
    const tess::views::ImageView *view = cardView(window, front);
    const QString face = testenv::singleFaceDifference(view->image());
    // The single-face check runs first, and the fit check reports only when that one passes, so
    // the first failure found is the one returned.
    return face.isEmpty() ? testenv::fitDifference(*view) : face;
}

bool adjustEnabled(const QWidget &window, bool front)
{
    return control<QWidget>(window, front ? "btnAdjustFront" : "btnAdjustBack")->isEnabled();
}

void choosePreset(const QWidget &window, int index)
{
    auto *presets = control<QComboBox>(window, "cboPresets");
    presets->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, which Qt raises only for user choices, so the
    // signal is emitted by hand to reach the window's handler.
    Q_EMIT presets->activated(index);
}

bool writeTestDocuments(const QString &folder)
{
    const auto path = [&folder](const char *name) { return folder + QLatin1Char('/') + QLatin1String(name); };
    if (!cardpdf::write(path("card.pdf")))
        return false;
    // Without qpdf, locked.pdf is simply not written, and this does not count as a failure.
    if (cardpdf::haveQpdf() && !cardpdf::encrypt(path("card.pdf"), path("locked.pdf"), QStringLiteral("secret")))
        return false;

    minipdf::Page green;
    green.mediaBox = minipdf::Box{0, 0, 595.2, 841.92};
    green.content = minipdf::fill({0, 0, 595.2, 841.92}, QColor(0, 200, 0));
    minipdf::Page huge; // 200 inches square: far more pixels than any page may have
    huge.mediaBox = minipdf::Box{0, 0, 14400, 14400};
    minipdf::Page dot; // a fifth of a point square: one pixel at 300 DPI
    dot.mediaBox = minipdf::Box{0, 0, 0.2, 0.2};

    const QByteArray pdf = contentOf(path("card.pdf"));
    QByteArray noise(4096, '\0');
    // A fixed formula fills the bytes, so noise.pdf is identical on every run.
    for (qsizetype i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + 13) % 251);
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::magenta);
    // picture.pdf gets PNG bytes because the format is passed to save explicitly, so the .pdf
    // extension does not decide it.
    return minipdf::write(path("green.pdf"), {green}) && minipdf::write(path("huge.pdf"), {huge})
        && minipdf::write(path("dot.pdf"), {dot})
        && writeFile(path("truncated.pdf"), pdf.left(pdf.size() / 2)) && writeFile(path("noise.pdf"), noise)
        && writeFile(path("empty.pdf"), QByteArray()) && picture.save(path("picture.pdf"), "PNG");
}

bool showActive(QWidget &window)
{
    window.show();
    window.activateWindow();
    // False when the window is not reported active before QTest's timeout.
    return QTest::qWaitForWindowActive(&window);
}

WindowUnderTest::WindowUnderTest()
    : form(std::make_unique<tess::TfrmPrintFromPDF>())
{
}

WindowUnderTest::~WindowUnderTest()
{
    // Reset explicitly so the form is gone before the chmod below and before the members, the
    // folder last, are destroyed.
    form.reset();
    if (QFile::exists(folder.cropMemoryPath()))
        ::chmod(qPrintable(folder.cropMemoryPath()), 0644);
}

} // namespace pdfwindow
