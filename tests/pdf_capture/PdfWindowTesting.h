#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QString>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>
#include <optional>

namespace tess {
class TfrmPrintFromPDF;
}
namespace tess::views {
class ImageView;
class VectorView;
} // namespace tess::views

#include "ScriptedDialogs.h"
#include "TestEnv.h"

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

// "&Open PDF File..." with the open dialog answering `path` (empty: cancelled),
// then waits until the page, which completes after the faces, is on the page view.
void openPdf(const QWidget &window, ScriptedDialogs &dialogs, const QString &path);
// Whether the page of the document opened last is still rendering; waits for
// it to be on the page view.
bool pageRendering(const QWidget &window);
bool waitForPage(const QWidget &window);

// A password prompt answer: the text typed, then "Ok"; no text means "Cancel".
void answerPassword(ScriptedDialogs &dialogs, const std::optional<QString> &typed);

// The box handle Button1 reports (its message's rectangle), or -1 when it reports none.
int reportedBox(const QWidget &window, ScriptedDialogs &dialogs);

// The page pixels under `rect`, clipped to the page.
QImage expectedFace(const QImage &page, const QRect &rect);
// "" when the card view holds exactly the page pixels under `rect`.
QString faceDifference(const QWidget &window, bool front, const QRect &rect);
// "" when the card view is as Extract leaves it: one locked layer at 0,0,
// current, nothing selected, the whole card fitted into the view.
QString extractedState(const QWidget &window, bool front);
bool adjustEnabled(const QWidget &window, bool front);
// The operator picks preset `index` from the drop-down.
void choosePreset(const QWidget &window, int index);

using testenv::contentOf;
using testenv::writeFile;

// Documents to open: card.pdf (cardpdf), locked.pdf (the same, password
// "secret"; only with qpdf), green.pdf (a green page of the same size),
// huge.pdf (a page too large to render), dot.pdf (a page of one pixel) and
// files that are no PDF at all:
// truncated.pdf, noise.pdf, empty.pdf, picture.pdf (a PNG).
bool writeTestDocuments(const QString &folder);

// Those documents in a temporary folder of their own.
class TestDocuments
{
public:
    bool write() { return m_dir.isValid() && writeTestDocuments(m_dir.path()); }
    QString path(const char *name) const { return m_dir.filePath(QLatin1String(name)); }

private:
    QTemporaryDir m_dir;
};

// Shows the window and makes it the active one, as the operator has it.
bool showActive(QWidget &window);

inline const QRect kDefaultFront(128, 1914, 998, 615);
inline const QRect kDefaultBack(1192, 1914, 998, 615);
inline const QString kMarkFront = QStringLiteral("Please Mark the Front Side of Card");
inline const QString kMarkBack = QStringLiteral("Please Mark the Back Side of Card");
inline const QString kFrontFailed =
    QStringLiteral("Cannot Detect Front Region to Extract\rPlease contact us for this problem");
inline const QString kBackFailed =
    QStringLiteral("Cannot Detect Back Region to Extract\rPlease contact us for this problem");

// A fresh PDF window over an application folder of its own, its dialogs
// answered by a script; a crop memory made read-only is made writable again
// when it goes.
struct WindowUnderTest
{
    WindowUnderTest();
    ~WindowUnderTest();

    AppFolder folder;
    ScriptedDialogs dialogs;
    std::unique_ptr<tess::TfrmPrintFromPDF> form;
};

} // namespace pdfwindow
