/*
 * Implements the dialog seam for tests: construction installs the object with tess::setDialogs,
 * and destruction installs null. Each call first records what it was asked, then takes the front
 * of its answer queue. With the queue empty, it counts an unscripted call and answers as a cancel
 * would: an empty name, false or Rejected.
 */
#include "ScriptedDialogs.h"

#include <QDialog>

ScriptedDialogs::ScriptedDialogs()
{
    tess::setDialogs(this);
}

ScriptedDialogs::~ScriptedDialogs()
{
    tess::setDialogs(nullptr);
}

void ScriptedDialogs::message(QWidget *parent, const QString &text)
{
    messages << text;
    messageParents << parent;
}

void ScriptedDialogs::information(QWidget *parent, const QString &text)
{
    // Information boxes also land in messages and messageParents, so messages holds every kind.
    message(parent, text);
    informations << text;
}

QString ScriptedDialogs::askOpenFileName(QWidget *, const QString &caption, const QString &filter,
                                         const QString &folder)
{
    openCaptions << caption;
    openFilters << filter;
    openFolders << folder;
    if (openAnswers.empty()) {
        ++unscripted;
        return QString();
    }
    QString answer = openAnswers.front();
    openAnswers.pop_front();
    return answer;
}

QString ScriptedDialogs::askSaveFileName(QWidget *, const QString &caption, const QString &filter,
                                         const QString &folder)
{
    saveCaptions << caption;
    saveFilters << filter;
    saveFolders << folder;
    if (saveAnswers.empty()) {
        ++unscripted;
        return QString();
    }
    QString answer = saveAnswers.front();
    saveAnswers.pop_front();
    return answer;
}

bool ScriptedDialogs::printerSetup(QWidget *, QPrinter &printer)
{
    ++printerDialogs;
    if (printerAnswers.empty()) {
        ++unscripted;
        return false;
    }
    // Taken off the queue before it runs, so a handler that opens another dialog gets the next
    // answer rather than itself again.
    PrinterHandler answer = std::move(printerAnswers.front());
    printerAnswers.pop_front();
    return answer(printer);
}

int ScriptedDialogs::exec(QDialog &dialog)
{
    execTitles << dialog.windowTitle();
    if (execAnswers.empty()) {
        ++unscripted;
        return QDialog::Rejected;
    }
    // Popped first for the same reason: a handler that runs a nested dialog consumes the following
    // answer.
    ExecHandler answer = std::move(execAnswers.front());
    execAnswers.pop_front();
    return answer(dialog);
}
