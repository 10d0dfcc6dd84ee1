#include "platform/app/AppFolder.h"
#include "platform/app/Fonts.h"
#include "shell/MainForm.h"
#include "shell/RequiredFiles.h"
#include "ScriptedDialogs.h"
#include "Screenshots.h"
#include "SkipOrFail.h"

#include <QApplication>
#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

// Shows the main window on a real X display and keeps a screenshot of it in the
// build folder, so its look can be inspected.
class TestMainFormScreenshot : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void screenshot();
};

void TestMainFormScreenshot::screenshot()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        TESS_SKIP_OR_FAIL("needs an X display");

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    for (const tess::shell::RequiredFile &required : tess::shell::kRequiredFiles) {
        QFile file(folder.filePath(required.name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    tess::app::setApplicationFolderForTesting(folder.path());
    ScriptedDialogs dialogs;

    tess::TfrmMain form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Let the first paint reach the X server before reading the screen back.
    QCoreApplication::processEvents();
    QVERIFY(dialogs.messages.isEmpty());

    const QImage shot =
        form.screen()
            ->grabWindow(0, form.geometry().x(), form.geometry().y(), form.width(), form.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    tess::app::setApplicationFolderForTesting(QString());
    QCOMPARE(shot.size(), form.size());
    const QString file = QStringLiteral(TESS_SCREENSHOT_DIR "/main_window.png");
    QVERIFY(shot.save(file));
    qInfo("screenshot: %s", qPrintable(file));

    // The PDF picture shows its red band: pictures reach the real screen.
    auto *pdf = form.findChild<QWidget *>(QStringLiteral("btnOpenPrintAadharCard"));
    QVERIFY(pdf);
    bool red = false;
    const QRect area = pdf->geometry();
    for (int y = area.top(); y <= area.bottom() && !red; ++y)
        for (int x = area.left(); x <= area.right() && !red; ++x) {
            const QColor c = shot.pixelColor(x, y);
            red = c.red() > 180 && c.green() < 90 && c.blue() < 90;
        }
    QVERIFY(red);
}

TESS_SCREENSHOT_MAIN(TestMainFormScreenshot)

#include "test_main_form_screenshot.moc"
