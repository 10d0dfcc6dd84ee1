#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <QTemporaryDir>
#include <QWidget>

#include <optional>

namespace tess {
class TfrmPrintFromPDF;
}
namespace tess::views {
class ImageView;
class VectorView;
} // namespace tess::views

class ScriptedDialogs;

// What the PDF window tests share: an application folder of their own and
// ways to reach the window's controls by their names.
namespace pdfwindow {

// A temporary application folder holding copies of the named shipped data
// files (by default the sheet-row layout and "presets.ini"); the program looks
// there while it lives.
class AppFolder
{
public:
    explicit AppFolder(const QStringList &files = {QStringLiteral("VavoruVarid.dat"), QStringLiteral("presets.ini")});
    ~AppFolder();
    bool isValid() const { return m_valid; }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }
    // The crop memory: named after the running (test) executable.
    QString cropMemoryPath() const;

private:
    QTemporaryDir m_dir;
    bool m_valid = false;
};

template<typename T>
T *control(const QWidget &window, const char *name)
{
    return window.findChild<T *>(QLatin1String(name));
}

tess::views::VectorView *pageView(const QWidget &window);
tess::views::ImageView *cardView(const QWidget &window, bool front);
QImage pageBitmap(const QWidget &window);
QImage faceBitmap(const QWidget &window, bool front);
std::optional<QRect> box(const QWidget &window, int handle);

// Clicks a visible control with the mouse, a hidden one through its signal.
void click(const QWidget &window, const char *name);

// "&Open PDF File..." with the open dialog answering `path` (empty: cancelled).
void openPdf(const QWidget &window, ScriptedDialogs &dialogs, const QString &path);

// A password prompt answer: the text typed, then "Ok"; no text means "Cancel".
void answerPassword(ScriptedDialogs &dialogs, const std::optional<QString> &typed);

// The box handle Button1 reports (its message's rectangle), or -1 when it reports none.
int reportedBox(const QWidget &window, ScriptedDialogs &dialogs);

// The page pixels under `rect`, clipped to the page.
QImage expectedFace(const QImage &page, const QRect &rect);

} // namespace pdfwindow
