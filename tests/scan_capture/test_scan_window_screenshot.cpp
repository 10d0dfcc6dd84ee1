// Shows the scan window on a real X display with both faces opened and the
// front stamped, and keeps a screenshot of it in the build folder so its look
// can be inspected.
#include "scan_capture/ScanAndPrint.h"

#include "ScanWindowTesting.h"
#include "Screenshots.h"
#include "SkipOrFail.h"

#include "platform/views/ImageView.h"

#include <QTest>

using namespace scanwindow;

class TestScanWindowScreenshot : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void screenshot();
};

namespace {

// Where a point of a face shows in the window.
QPoint onWindow(const QWidget &form, const tess::views::ImageView &view, QPoint inFace)
{
    return view.viewport()->mapTo(&form, view.imageToScreen(inFace));
}

} // namespace

void TestScanWindowScreenshot::screenshot()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        TESS_SKIP_OR_FAIL("needs an X display");

    WindowUnderTest w;
    QVERIFY(w.ready);
    tess::TfrmScanAndPrint &form = *w.form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    openFace(w, true, writeCard(w.docFile(QStringLiteral("front.png")), kFrontSize, printjobtest::kFront));
    openFace(w, false, writeCard(w.docFile(QStringLiteral("back.png")), kBackSize, printjobtest::kBack));
    click(form, "btnStampFront");
    QCOMPARE(w.dialogs.messages, QStringList());

    const QImage shot = testenv::grabFromScreen(form);
    QCOMPARE(shot.size(), form.size());
    const QString file = QStringLiteral(TESS_SCREENSHOT_DIR "/scan_window.png");
    QVERIFY(shot.save(file));
    qInfo("screenshot: %s", qPrintable(file));

    // Each face shows in its view: a quarter's colour reaches the screen.
    const tess::views::ImageView &front = *cardView(form, true);
    const tess::views::ImageView &back = *cardView(form, false);
    const QColor frontShown = shot.pixelColor(onWindow(form, front, QPoint(200, 450)));
    QVERIFY2(testenv::nearColour(frontShown, QColor(printjobtest::kFront.bottomLeft)), qPrintable(frontShown.name()));
    const QColor backShown = shot.pixelColor(onWindow(form, back, QPoint(700, 100)));
    QVERIFY2(testenv::nearColour(backShown, QColor(printjobtest::kBack.topRight)), qPrintable(backShown.name()));

    // The stamp's red shows where the stamp lies on the front.
    const QRect stamp = front.image().layer(1).rect();
    const QRect stampShown(onWindow(form, front, stamp.topLeft()), onWindow(form, front, stamp.bottomRight()));
    int red = 0;
    for (int y = stampShown.top(); y <= stampShown.bottom(); ++y)
        for (int x = stampShown.left(); x <= stampShown.right(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            red += c.red() > 200 && c.green() < 90 && c.blue() < 90;
        }
    QVERIFY2(red > 10, qPrintable(QString::number(red)));
}

TESS_SCREENSHOT_MAIN(TestScanWindowScreenshot)

#include "test_scan_window_screenshot.moc"
