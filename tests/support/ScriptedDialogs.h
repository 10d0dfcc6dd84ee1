#pragma once

#include "platform/dialogs/Dialogs.h"

#include <QList>
#include <QStringList>
#include <QUrl>

#include <deque>
#include <functional>

// Answers the program's modal dialogs from a script and records what was asked.
// Installs itself for its lifetime.
class ScriptedDialogs final : public tess::DialogSeam
{
public:
    using ExecHandler = std::function<int(QDialog &)>;
    using PrinterHandler = std::function<bool(QPrinter &)>;

    ScriptedDialogs();
    ~ScriptedDialogs() override;

    void message(QWidget *parent, const QString &text) override;
    void information(QWidget *parent, const QString &text) override;
    bool printerSetup(QWidget *parent, QPrinter &printer) override;
    int exec(QDialog &dialog) override;
    void terminateApplication() override { ++terminateRequests; }
    void openUrl(const QUrl &url) override { openedUrls << url; }

    // Answers, taken in order; an unscripted call is recorded and answered with cancel.
    std::deque<QString> openAnswers;
    std::deque<QString> saveAnswers;
    std::deque<PrinterHandler> printerAnswers;
    std::deque<ExecHandler> execAnswers;

    // What the program asked.
    QStringList messages;       ///< texts exactly as passed
    QList<const QWidget *> messageParents; ///< the window each message was shown over
    QStringList informations;   ///< those of `messages` shown as information boxes
    QStringList openCaptions;   ///< the titles of the open and save dialogs
    QStringList saveCaptions;
    QStringList openFilters;
    QStringList saveFilters;
    QStringList openFolders;    ///< the folder each open dialog started in
    QStringList saveFolders;
    QStringList execTitles;     ///< window titles of our own dialogs run modally
    int printerDialogs = 0;
    int terminateRequests = 0;
    int unscripted = 0;         ///< dialogs that had no scripted answer
    QList<QUrl> openedUrls;     ///< web pages handed to the desktop

protected:
    QString askOpenFileName(QWidget *parent, const QString &caption, const QString &filter,
                            const QString &folder) override;
    QString askSaveFileName(QWidget *parent, const QString &caption, const QString &filter,
                            const QString &folder) override;
};
