#include "platform/dialogs/Dialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>

namespace tess {

namespace {

// Qt sizes a message box to its text and leaves its title 50 pixels beside it
// in the title-bar font, not bold. A window manager's title bar also holds the
// window's icon and three boxes and draws the title bold, so a short message
// ("X: 10" and the like) gets a box too narrow for the title, which the window
// manager elides ("Tes...ron") or drops. An empty item as wide as the title bar
// needs, across the box's layout, keeps the box at least that wide.
void showMessageBox(QMessageBox::Icon icon, const QString &title, const QString &text, QWidget *parent)
{
    QMessageBox box(icon, title, messageText(text), QMessageBox::Ok, parent);
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout())) {
        const QMargins margins = grid->contentsMargins();
        const int width = titleBarWidth(title) - margins.left() - margins.right();
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      grid->columnCount());
    }
    box.exec();
}

class RealDialogs final : public DialogSeam
{
public:
    void message(QWidget *parent, const QString &text) override
    {
        showMessageBox(QMessageBox::NoIcon, QCoreApplication::applicationName(), text, parent);
    }

    void information(QWidget *parent, const QString &text) override
    {
        showMessageBox(QMessageBox::Information, QStringLiteral("Information"), text, parent);
    }

    QString askOpenFileName(QWidget *parent, const QString &caption, const QString &filter,
                            const QString &folder) override
    {
        // The letter sets would clutter the filter's caption: it shows the name only.
        return QFileDialog::getOpenFileName(parent, caption, folder, anyCaseFilter(filter), nullptr,
                                            QFileDialog::HideNameFilterDetails);
    }

    QString askSaveFileName(QWidget *parent, const QString &caption, const QString &filter,
                            const QString &folder) override
    {
        return QFileDialog::getSaveFileName(parent, caption, folder, anyCaseFilter(filter), nullptr,
                                            QFileDialog::HideNameFilterDetails);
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

QString settingsKey(const QString &folderKey)
{
    return QStringLiteral("FileDialogs/") + folderKey;
}

// The folder the dialog was last used in, while it is still there.
QString lastFolder(const QString &folderKey)
{
    if (folderKey.isEmpty())
        return QString();
    const QString folder = QSettings().value(settingsKey(folderKey)).toString();
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

void rememberFolder(const QString &folderKey, const QString &chosenFile)
{
    if (folderKey.isEmpty() || chosenFile.isEmpty())
        return;
    QSettings().setValue(settingsKey(folderKey), QFileInfo(chosenFile).absolutePath());
}

// One pattern with every letter outside a set turned into the set of its two cases.
QString anyCasePattern(const QString &pattern)
{
    QString out;
    bool inSet = false;
    for (const QChar c : pattern) {
        const QChar lower = c.toLower();
        const QChar upper = c.toUpper();
        if (!inSet && lower != upper)
            out += QLatin1Char('[') + lower + upper + QLatin1Char(']');
        else
            out += c;
        if (c == u'[')
            inSet = true;
        else if (c == u']')
            inSet = false;
    }
    return out;
}

} // namespace

DialogSeam::~DialogSeam() = default;

QString DialogSeam::openFileName(QWidget *parent, const QString &caption, const QString &filter,
                                 const QString &folderKey)
{
    const QString chosen = askOpenFileName(parent, caption, filter, lastFolder(folderKey));
    rememberFolder(folderKey, chosen);
    return chosen;
}

QString DialogSeam::saveFileName(QWidget *parent, const QString &caption, const QString &filter,
                                 const QString &folderKey)
{
    const QString chosen = askSaveFileName(parent, caption, filter, lastFolder(folderKey));
    rememberFolder(folderKey, chosen);
    return chosen;
}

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

QString anyCaseFilter(const QString &filter)
{
    // An entry is "name (patterns)", or bare patterns.
    static const QRegularExpression kEntry(QStringLiteral("^(.*)\\(([^()]*)\\)\\s*$"));
    QStringList entries;
    for (const QString &entry : filter.split(QStringLiteral(";;"))) {
        const QRegularExpressionMatch match = kEntry.match(entry);
        QStringList patterns;
        for (const QString &pattern : (match.hasMatch() ? match.captured(2) : entry).split(u' ', Qt::SkipEmptyParts)) {
            const QString anyCase = anyCasePattern(pattern);
            if (!patterns.contains(anyCase))
                patterns << anyCase;
        }
        entries << (match.hasMatch() ? match.captured(1) + u'(' + patterns.join(u' ') + u')' : patterns.join(u' '));
    }
    return entries.join(QStringLiteral(";;"));
}

int titleBarWidth(const QString &title)
{
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    const QFontMetrics metrics(font);
    // Each of the icon and the three boxes is about as wide as the bar is high,
    // and half as much again pads the title on either side.
    const int box = metrics.height() + 8;
    return metrics.horizontalAdvance(title) + 5 * box;
}

QString messageText(const QString &text)
{
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

} // namespace tess
