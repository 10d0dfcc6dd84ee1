#pragma once

#include "ScriptedDialogs.h"

#include "editor/SimplePEEditor.h"

#include <QImage>
#include <QPoint>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>

namespace tess::paint {
class PaintEngine;
}
namespace tess::editor {
class EditorImageView;
}

// What the editor window tests share: a window over an application folder of
// its own, its dialogs answered by a script, and ways to reach its controls.
namespace editortest {

template<typename T>
T *control(const QWidget &window, const char *name)
{
    return window.findChild<T *>(QLatin1String(name));
}

tess::editor::EditorImageView &editingView(const QWidget &window);
tess::editor::EditorImageView &sourceView(const QWidget &window);
tess::paint::PaintEngine &engine(const QWidget &window);

// The value of the spin edit `name`, and setting it as the operator would.
int spin(const QWidget &window, const char *name);
void setSpin(const QWidget &window, const char *name, int value);

// Clicks a visible button with the mouse, a hidden one through its signal.
void click(const QWidget &window, const char *name);
// Makes page `index` of the page control the active one, as a click on its tab does.
void showPage(const QWidget &window, int index);

// A picture whose pixels all differ from their neighbours.
QImage pattern(QSize size);

// The screen point over pixel `pixel` of the editing view's picture.
QPoint screenOf(const QWidget &window, QPoint pixel);

// A press and a release on the editing view at image pixel `pixel`, with the
// button held a moment; the stroke that starts (if any) is waited for to its end.
bool strokeAt(const QWidget &window, QPoint pixel);

// An editor window on `picture`, prepared and shown as the PDF window does it.
struct EditorUnderTest
{
    explicit EditorUnderTest(const QImage &picture = pattern(QSize(240, 160)), bool show = true);
    ~EditorUnderTest();

    QTemporaryDir folder; ///< the application folder
    ScriptedDialogs dialogs;
    std::unique_ptr<tess::TSimple_PE_Editor> editor;
};

} // namespace editortest
