#pragma once

#include "PrintJobFixture.h"
#include "ScriptedDialogs.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>

namespace tess {
class TfrmScanAndPrint;
}
namespace tess::views {
class ImageView;
}

// What the scan window tests share: a window over an application folder of its
// own, its dialogs answered from a script, and ways to reach its controls.
namespace scanwindow {

// A fresh scan window; the program looks for its data files in `app`, which
// holds copies of the named shipped files. Pictures to open go into `docs`.
struct WindowUnderTest
{
    explicit WindowUnderTest(const QStringList &appFiles = {});
    ~WindowUnderTest();
    WindowUnderTest(const WindowUnderTest &) = delete;
    WindowUnderTest &operator=(const WindowUnderTest &) = delete;

    QString appFile(const QString &name) const { return app.filePath(name); }
    QString docFile(const QString &name) const { return docs.filePath(name); }

    QTemporaryDir app;
    QTemporaryDir docs;
    bool ready = false; ///< the folders exist and the files were copied
    ScriptedDialogs dialogs;
    std::unique_ptr<tess::TfrmScanAndPrint> form;
};

template<typename T>
T *control(const QWidget &window, const char *name)
{
    return window.findChild<T *>(QLatin1String(name));
}

tess::views::ImageView *cardView(const QWidget &window, bool front);

// Clicks a visible control with the mouse, a hidden one through its signal.
void click(const QWidget &window, const char *name);

// "Open Image..." of one side with the open dialog answering `path` (empty: cancelled).
void openFace(WindowUnderTest &w, bool front, const QString &path);

// A picture file of a card in `card`'s quarters, written by Qt in the format
// `format` names ("PNG", "JPG", ...) whatever the file's name says. Empty when
// it could not be written.
QString writeCard(const QString &path, QSize size, const printjobtest::Quarters &card, const char *format = "PNG");

// The effect dialog answered with OK once its crop page keeps `rect`, or its
// rotate page turns by `degrees` (counter-clockwise).
ScriptedDialogs::ExecHandler cropTo(const QRect &rect);
ScriptedDialogs::ExecHandler turnBy(double degrees);

// The colour-copy stamp as the text-layer rule draws it, turned a quarter
// counter-clockwise by Qt.
QImage turnedStamp();
// Where the stamp belongs on a face `faceWidth` wide: its right edge 25 pixels
// inside the face's, its top one stamp height and 5 pixels down.
QRect stampPlace(int faceWidth);

// "" when the face view holds a new face as "Open Image..." or a scan leaves
// it: one locked layer at 0,0, current, nothing selected, fitted into the view,
// and the mouse drawing selections. Else what differs.
QString newFaceState(const tess::views::ImageView &view);

// The test pictures: a 1000 x 600 front and a 900 x 560 back in the quarters
// of the print tests' cards.
inline const QSize kFrontSize(1000, 600);
inline const QSize kBackSize(900, 560);

} // namespace scanwindow
