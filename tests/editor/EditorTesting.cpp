/*
 * Helpers that reach the editor window's controls by object name and drive them with simulated
 * mouse input. screenOf turns an image pixel into the viewport point that strokeAt presses and
 * releases on. strokeAt then counts the engine's finishedPainting signal and waits up to ten
 * seconds for it. EditorUnderTest points the application folder at its own temporary directory for
 * as long as the editor lives.
 */
#include "EditorTesting.h"

#include "ClickControl.h"

#include "editor/EditorImageView.h"
#include "platform/app/AppFolder.h"
#include "platform/paint/PaintEngine.h"

#include <QAbstractButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include <cmath>

namespace editortest {

tess::editor::EditorImageView &editingView(const QWidget &window)
{
    return *control<tess::editor::EditorImageView>(window, "ImageEnView1");
}

tess::editor::EditorImageView &sourceView(const QWidget &window)
{
    return *control<tess::editor::EditorImageView>(window, "ImageEnView2");
}

tess::paint::PaintEngine &engine(const QWidget &window)
{
    return *control<tess::paint::PaintEngine>(window, "PE_MANAGER");
}

int spin(const QWidget &window, const char *name)
{
    return control<QSpinBox>(window, name)->value();
}

void setSpin(const QWidget &window, const char *name, int value)
{
    control<QSpinBox>(window, name)->setValue(value);
}

void click(const QWidget &window, const char *name)
{
    testenv::clickControl(window, name);
}

void showPage(const QWidget &window, int index)
{
    control<QTabWidget>(window, "PageControl1")->setCurrentIndex(index);
}

QImage pattern(QSize size)
{
    QImage image(size, QImage::Format_RGB888);
    // Each channel wraps at 256. For example, pixel (40,30) gets red 280&255=24, green 330&255=74
    // and blue 350&255=94.
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb((x * 7) & 0xff, (y * 11) & 0xff, ((x + y) * 5) & 0xff));
    return image;
}

QPoint screenOf(const QWidget &window, QPoint pixel)
{
    const tess::editor::EditorImageView &view = editingView(window);
    // Adding 0.5 aims at the pixel's centre rather than its corner, so rounding down still lands
    // inside the pixel when zoomed. std::floor, unlike an int cast, also rounds negative
    // coordinates downward.
    const QPointF centre = view.imageToScreen(QPointF(pixel) + QPointF(0.5, 0.5));
    return QPoint(int(std::floor(centre.x())), int(std::floor(centre.y())));
}

bool strokeAt(const QWidget &window, QPoint pixel)
{
    tess::paint::PaintEngine &paint = engine(window);
    // The spy exists before the press, so a stroke that finishes during the press or release is
    // still counted.
    QSignalSpy finished(&paint, &tess::paint::BrushEngine::finishedPainting);
    QWidget *viewport = editingView(window).viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, screenOf(window, pixel));
    // The button is released even when no stroke started, so the viewport is not left with a held
    // button, and false reports the refusal.
    if (!paint.IsRunning()) {
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, screenOf(window, pixel));
        return false;
    }
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, screenOf(window, pixel));
    // The count is already above zero when the stroke ended on release. Otherwise the call waits
    // up to 10000 ms, and a timeout gives false.
    return finished.count() > 0 || finished.wait(10000);
}

EditorUnderTest::EditorUnderTest(const QImage &picture, bool show)
{
    // The folder member is declared before editor, so its path exists here, and the editor is
    // created only after the application folder points at it.
    tess::app::setApplicationFolderForTesting(folder.path());
    editor = std::make_unique<tess::TSimple_PE_Editor>();
    editor->assignIEBitmap(picture);
    editor->PrepareEditor();
    if (show) {
        editor->show();
        // A window that never shows only gives a warning; the test goes on.
        if (!QTest::qWaitForWindowExposed(editor.get()))
            qWarning("the editor window did not show");
    }
}

EditorUnderTest::~EditorUnderTest()
{
    // The editor is destroyed before the folder setting is reset. Left to member destruction, it
    // would outlive the reset.
    editor.reset();
    tess::app::setApplicationFolderForTesting(QString());
}

} // namespace editortest
