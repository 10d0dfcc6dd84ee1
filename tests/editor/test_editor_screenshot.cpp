// Shows the editor window maximised on a real X display over a card face, and
// keeps a screenshot of it in the build folder so that its look can be inspected.
#include "EditorTesting.h"

#include "editor/EditorImageView.h"
#include "platform/app/Fonts.h"

#include <QApplication>
#include <QScreen>
#include <QTest>

class TestEditorScreenshot : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void screenshot();
};

void TestEditorScreenshot::screenshot()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X display");
    tess::app::registerTahoma();
    QImage face(998, 615, QImage::Format_RGB888);
    face.fill(QColor(220, 30, 30));
    editortest::EditorUnderTest w(face);
    QTRY_VERIFY(w.editor->isMaximized());
    QTest::qWait(300);
    QCoreApplication::processEvents();

    const QRect frame = w.editor->geometry();
    const QImage shot = w.editor->screen()
                            ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
                            .toImage()
                            .convertToFormat(QImage::Format_RGB32);
    const QString file = QStringLiteral(TESS_SCREENSHOT_DIR "/editor_window.png");
    QVERIFY(shot.save(file));
    qInfo("screenshot: %s", qPrintable(file));

    // The face shows in the editing view.
    const tess::editor::EditorImageView &view = editortest::editingView(*w.editor);
    const QPoint inView = view.viewport()->mapTo(w.editor.get(), view.imageToScreen(QPoint(20, 20)));
    QCOMPARE(QColor(shot.pixel(inView)), QColor(220, 30, 30));
}

QTEST_MAIN(TestEditorScreenshot)
#include "test_editor_screenshot.moc"
