#pragma once

#include <QString>

class QDialog;
class QUrl;
class QPrinter;
class QWidget;

namespace tess {

// The one door through which the program reaches modal dialogs and asks the
// application to end. The program runs the real dialogs; tests install a
// scripted implementation that answers them.
class DialogSeam
{
public:
    virtual ~DialogSeam();

    // The standard operator message: titled with the application title, no icon,
    // one OK button, modal. A bare carriage return in the text is a line break.
    virtual void message(QWidget *parent, const QString &text) = 0;
    // An information box: titled "Information", with the information icon and
    // one OK button, modal. Where a seam has none of its own, the standard
    // message stands in.
    virtual void information(QWidget *parent, const QString &text) { message(parent, text); }
    // Open-file and save-file dialogs; an empty result means cancelled. Each starts
    // in the folder where the dialog named `folderKey` was last used, remembered in
    // the user's settings from one run to the next (the dialog's own choice the
    // first time, or when that folder is gone), and remembers the chosen file's.
    QString openFileName(QWidget *parent, const QString &caption, const QString &filter, const QString &folderKey);
    QString saveFileName(QWidget *parent, const QString &caption, const QString &filter, const QString &folderKey);
    // The printer setup dialog over a printer the window owns; false means cancelled.
    virtual bool printerSetup(QWidget *parent, QPrinter &printer) = 0;
    // A modal run of one of our own windows (password prompt, chooser, effect
    // dialog, editor); returns its result code.
    virtual int exec(QDialog &dialog) = 0;
    // Tells the application to end once control is back in its event loop.
    virtual void terminateApplication() = 0;
    // Asks the desktop to show a web page in the default browser; failures are ignored.
    virtual void openUrl(const QUrl &url) = 0;

protected:
    // The file dialogs themselves, starting in `folder` (empty: where they please).
    virtual QString askOpenFileName(QWidget *parent, const QString &caption, const QString &filter,
                                    const QString &folder) = 0;
    virtual QString askSaveFileName(QWidget *parent, const QString &caption, const QString &filter,
                                    const QString &folder) = 0;
};

// The seam in use: the real dialogs unless a test installed another one.
DialogSeam &dialogs();
// Installs an implementation (not owned); nullptr restores the real dialogs.
void setDialogs(DialogSeam *seam);

// The application's default error report: an error no handler deals with is
// shown in a message box with its text, and the program goes on.
void reportError(QWidget *parent, const QString &text);

// A carriage return without a line feed, as stored messages carry them, shown as a line break.
QString messageText(const QString &text);

// The width a window needs for a window manager's title bar to show `title`
// whole: the title in the title-bar font, drawn bold as most window managers
// draw it, beside the window's icon and its minimise, maximise and close boxes.
int titleBarWidth(const QString &title);

// A file-dialog filter ("Adobe PDF (*.PDF *.pdf);;All (*)") whose patterns match
// names in any letter case, also where the dialog compares letters exactly (the
// GTK dialog): each letter becomes a set of both cases ("*.[pP][dD][fF]").
QString anyCaseFilter(const QString &filter);

} // namespace tess
