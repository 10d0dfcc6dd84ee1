// Shows the PDF window maximised on a real X display with a document opened
// and both faces cut, and keeps a screenshot of it in the build folder so its
// look can be inspected.
#include "pdf_capture/PrintFromPDF.h"

#include "CardPdf.h"
#include "PdfWindowTesting.h"
#include "ScriptedDialogs.h"

#include "platform/app/Fonts.h"
#include "platform/views/ImageView.h"

#include <QApplication>
#include <QScreen>
#include <QTest>

class TestPdfWindowScreenshot : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void screenshot();
};

void TestPdfWindowScreenshot::screenshot()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X display");

    pdfwindow::AppFolder folder;
    QVERIFY(folder.isValid());
    ScriptedDialogs dialogs;
    QTemporaryDir docs;
    const QString pdf = docs.filePath(QStringLiteral("card.pdf"));
    QVERIFY(cardpdf::write(pdf));

    tess::TfrmPrintFromPDF form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTRY_VERIFY(form.isMaximized());
    pdfwindow::openPdf(form, dialogs, pdf);
    QCOMPARE(dialogs.messages, QStringList());
    // Let the window manager settle and the paints reach the X server.
    QTest::qWait(200);
    QCoreApplication::processEvents();

    const QRect frame = form.geometry();
    const QImage shot =
        form.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height()).toImage().convertToFormat(
            QImage::Format_RGB32);
    QCOMPARE(shot.size(), form.size());
    const QString file = QStringLiteral(TESS_SCREENSHOT_DIR "/pdf_window.png");
    QVERIFY(shot.save(file));
    qInfo("screenshot: %s", qPrintable(file));

    // The front face shows in its view: its red quadrant reaches the screen.
    const tess::views::ImageView *front = pdfwindow::cardView(form, true);
    const QPoint inView = front->viewport()->mapTo(&form, front->imageToScreen(QPoint(100, 100)));
    const QColor shown = shot.pixelColor(inView);
    const QColor red = cardpdf::kFrontColours[0];
    QVERIFY2(qAbs(shown.red() - red.red()) < 12 && qAbs(shown.green() - red.green()) < 12
                 && qAbs(shown.blue() - red.blue()) < 12,
             qPrintable(shown.name()));
}

int main(int argc, char *argv[])
{
    // Without a display the xcb platform cannot start; the test then skips.
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tessaron"));
    tess::app::registerTahoma();
    TestPdfWindowScreenshot test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_pdf_window_screenshot.moc"
