// Shows the PDF window maximised on a real X display with a document opened
// and both faces cut, then with the faces touched up and two sheet rows
// filled, and keeps screenshots of it in the build folder so its look can be
// inspected.
#include "pdf_capture/PrintFromPDF.h"

#include "CardPdf.h"
#include "PdfWindowTesting.h"
#include "ScriptedDialogs.h"
#include "Screenshots.h"
#include "SkipOrFail.h"

#include "platform/app/Fonts.h"
#include "platform/views/VectorView.h"

#include <QApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTest>

class TestPdfWindowScreenshot : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void screenshot();
    void screenshotAfterEditing();
};

namespace {

void drag(tess::views::ImageView &view, QPoint from, QPoint to)
{
    QWidget *viewport = view.viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    for (int step = 1; step <= 4; ++step)
        QTest::mouseMove(viewport, from + (to - from) * step / 4);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
}

} // namespace

void TestPdfWindowScreenshot::screenshot()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        TESS_SKIP_OR_FAIL("needs an X display");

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
    const QImage shot = testenv::grabFromScreen(form);
    QCOMPARE(shot.size(), form.size());
    const QString file = QStringLiteral(TESS_SCREENSHOT_DIR "/pdf_window.png");
    QVERIFY(shot.save(file));
    qInfo("screenshot: %s", qPrintable(file));

    // The front face shows in its view: its red quadrant reaches the screen.
    const tess::views::ImageView *front = pdfwindow::cardView(form, true);
    const QPoint inView = front->viewport()->mapTo(&form, front->imageToScreen(QPoint(100, 100)));
    const QColor shown = shot.pixelColor(inView);
    const QColor red = cardpdf::kFrontColours[0];
    QVERIFY2(testenv::nearColour(shown, red), qPrintable(shown.name()));
}

void TestPdfWindowScreenshot::screenshotAfterEditing()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        TESS_SKIP_OR_FAIL("needs an X display");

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
    pdfwindow::click(form, "btnAddFrontLeft1");
    pdfwindow::click(form, "btnAddBackRight2");

    // The number first: the text rule would take away a pasted layer lying on top.
    pdfwindow::control<QLineEdit>(form, "edtMobile")->setText(QStringLiteral("9876543210"));
    pdfwindow::click(form, "btnAddMobileNumH");
    // A piece of the page's heading band pasted onto the front and dragged into it.
    tess::views::VectorView &page = *pdfwindow::pageView(form);
    pdfwindow::click(form, "btnSelectTool");
    drag(page, page.imageToScreen(QPoint(200, 120)), page.imageToScreen(QPoint(700, 240)));
    pdfwindow::click(form, "btnTransferSelectedToFront");
    tess::views::ImageView &front = *pdfwindow::cardView(form, true);
    const QPoint grip = front.imageToScreen(front.image().layer(2).rect().center());
    drag(front, grip, grip + QPoint(40, 60));
    QCOMPARE(front.image().layerCount(), 3);
    QTest::mouseClick(pdfwindow::control<tess::views::ImageView>(form, "ieVavoruVarid02")->viewport(),
                      Qt::LeftButton);
    QCOMPARE(dialogs.messages, QStringList());

    const QImage shot = testenv::grabFromScreen(form);
    const QString file = QStringLiteral(TESS_SCREENSHOT_DIR "/pdf_window_edited.png");
    QVERIFY(shot.save(file));
    qInfo("screenshot: %s", qPrintable(file));

    // The red frame around row 2, and the front's top-left quarter in row 1's left slot.
    const QWidget *frame = pdfwindow::control<QWidget>(form, "shpRect");
    const QColor edge = shot.pixelColor(frame->geometry().left() + frame->width() / 2, frame->geometry().top());
    QVERIFY2(testenv::nearColour(edge, Qt::red), qPrintable(edge.name()));
    auto *row1 = pdfwindow::control<tess::views::ImageView>(form, "ieVavoruVarid01");
    const QRect slot = row1->image().layer(1).rect();
    const QPoint inSlot = row1->viewport()->mapTo(
        &form, row1->imageToScreen(slot.topLeft() + QPoint(slot.width() / 4, slot.height() / 4)));
    QVERIFY2(testenv::nearColour(shot.pixelColor(inSlot), cardpdf::kFrontColours[0]), qPrintable(shot.pixelColor(inSlot).name()));
}

TESS_SCREENSHOT_MAIN(TestPdfWindowScreenshot)

#include "test_pdf_window_screenshot.moc"
