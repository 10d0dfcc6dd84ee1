#include "platform/dialogs/Dialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>

namespace tess {

namespace {

class RealDialogs final : public DialogSeam
{
public:
    void message(QWidget *parent, const QString &text) override
    {
        QMessageBox box(QMessageBox::NoIcon, QCoreApplication::applicationName(), messageText(text),
                        QMessageBox::Ok, parent);
        box.exec();
    }

    QString openFileName(QWidget *parent, const QString &caption, const QString &filter) override
    {
        return QFileDialog::getOpenFileName(parent, caption, QString(), filter);
    }

    QString saveFileName(QWidget *parent, const QString &caption, const QString &filter) override
    {
        return QFileDialog::getSaveFileName(parent, caption, QString(), filter);
    }

    bool printerSetup(QWidget *parent, QPrinter &printer) override
    {
        QPrintDialog dialog(&printer, parent);
        return dialog.exec() == QDialog::Accepted;
    }

    int exec(QDialog &dialog) override { return dialog.exec(); }

    void terminateApplication() override
    {
        // Queued, so that the program ends only once control is back in an event loop.
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    }

    void openUrl(const QUrl &url) override { QDesktopServices::openUrl(url); }
};

RealDialogs g_real;
DialogSeam *g_current = nullptr;

} // namespace

DialogSeam::~DialogSeam() = default;

DialogSeam &dialogs()
{
    return g_current ? *g_current : g_real;
}

void setDialogs(DialogSeam *seam)
{
    g_current = seam;
}

void reportError(QWidget *parent, const QString &text)
{
    dialogs().message(parent, text);
}

QString messageText(const QString &text)
{
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

} // namespace tess
