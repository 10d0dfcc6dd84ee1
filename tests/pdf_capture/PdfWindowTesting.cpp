#include "PdfWindowTesting.h"

#include "ScriptedDialogs.h"
#include "TestEnv.h"

#include "pdf_capture/PasswordDlg.h"
#include "platform/app/AppFolder.h"
#include "platform/views/VectorView.h"
#include "platform/widgets/SpeedButton.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>

namespace pdfwindow {

AppFolder::AppFolder(const QStringList &files)
{
    m_valid = m_dir.isValid() && (files.isEmpty() || testenv::copyAppData(m_dir.path(), files));
    tess::app::setApplicationFolderForTesting(m_dir.path());
}

AppFolder::~AppFolder()
{
    tess::app::setApplicationFolderForTesting(QString());
}

QString AppFolder::cropMemoryPath() const
{
    return m_dir.filePath(tess::app::executableBaseName() + QStringLiteral(".ini"));
}

tess::views::VectorView *pageView(const QWidget &window)
{
    return control<tess::views::VectorView>(window, "ievMain");
}

tess::views::ImageView *cardView(const QWidget &window, bool front)
{
    return control<tess::views::ImageView>(window, front ? "ieFront" : "ieBack");
}

QImage pageBitmap(const QWidget &window)
{
    return pageView(window)->image().layer(0).bitmap();
}

QImage faceBitmap(const QWidget &window, bool front)
{
    return cardView(window, front)->image().layer(0).bitmap();
}

std::optional<QRect> box(const QWidget &window, int handle)
{
    return pageView(window)->objectRect(handle);
}

void click(const QWidget &window, const char *name)
{
    auto *button = control<QAbstractButton>(window, name);
    if (!button) {
        qWarning("no button %s", name);
        return;
    }
    if (button->isVisible())
        QTest::mouseClick(button, Qt::LeftButton);
    else
        button->click();
}

void openPdf(const QWidget &window, ScriptedDialogs &dialogs, const QString &path)
{
    dialogs.openAnswers.push_back(path);
    click(window, "btnOpenPDF");
}

void answerPassword(ScriptedDialogs &dialogs, const std::optional<QString> &typed)
{
    dialogs.execAnswers.push_back([typed](QDialog &dialog) {
        auto *prompt = qobject_cast<tess::TfrmPassword *>(&dialog);
        if (!prompt)
            return int(QDialog::Rejected);
        if (!typed) {
            prompt->SpeedButton2->click();
            return prompt->result();
        }
        prompt->txtPassword->setText(*typed);
        prompt->SpeedButton1->click();
        return prompt->result();
    });
}

int reportedBox(const QWidget &window, ScriptedDialogs &dialogs)
{
    const qsizetype before = dialogs.messages.size();
    click(window, "Button1");
    if (dialogs.messages.size() == before)
        return -1;
    const QString report = dialogs.messages.takeLast();
    for (int handle = 0; handle < pageView(window)->objectCount(); ++handle) {
        const QRect r = *box(window, handle);
        if (report == QStringLiteral("X: %1\rY: %2\rW: %3\rH: %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()))
            return handle;
    }
    return -2;
}

QImage expectedFace(const QImage &page, const QRect &rect)
{
    return page.copy(rect & page.rect());
}

} // namespace pdfwindow
