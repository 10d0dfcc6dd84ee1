/*
 * Tests the password dialog `TfrmPassword`. It checks the layout in design units, that focus
 * starts in the text box, that Ok with an empty box shows a message and keeps the dialog open, and
 * that Ok accepts any other text unchanged. Cancel rejects, Escape and Return never close the
 * dialog, and a modal run ends only through the buttons. `ScriptedDialogs` gathers the message
 * texts the dialog raises into `messages`, and the tests compare that list with the message they
 * expect.
 */
#include "pdf_capture/PasswordDlg.h"

#include "ScriptedDialogs.h"
#include "platform/app/DesignUnits.h"
#include "platform/widgets/SpeedButton.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

using tess::TfrmPassword;
using tess::app::fromDesign;

namespace {

// Types `text` key by key; unlike QTest::keyClicks, also characters beyond ASCII.
void type(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        // For ASCII the uppercase code equals the Qt::Key of letters and digits; other characters
        // go as Key_unknown, and the event text carries the character into the box.
        const Qt::Key key = c.unicode() < 0x80 ? Qt::Key(c.toUpper().unicode()) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, widget, key, QString(c), Qt::NoModifier);
    }
}

} // namespace

class TestPasswordDlg : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void looksAsDesigned();
    void opensWithFocusInTheTextBox();
    void okWithEmptyBoxAsksAndStays();
    void okAcceptsAnyText_data();
    void okAcceptsAnyText();
    void cancelRejects_data();
    void cancelRejects();
    void enterAndEscapeDoNothing_data();
    void enterAndEscapeDoNothing();
    void modalRunEndsOnlyByTheButtons();
};

void TestPasswordDlg::looksAsDesigned()
{
    TfrmPassword prompt;
    QCOMPARE(prompt.windowTitle(), QStringLiteral("Enter Password"));
    // With no close button the window offers no title-bar way out besides the two buttons.
    QVERIFY(!(prompt.windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(prompt.windowFlags() & Qt::WindowTitleHint);
    // fromDesign turns design units into pixels, so the sizes follow the same scaling as the
    // dialog.
    QCOMPARE(prompt.size(), QSize(fromDesign(274), fromDesign(77)));
    QCOMPARE(prompt.font().pixelSize(), 11);

    QCOMPARE(prompt.findChild<QLabel *>(QStringLiteral("Label1"))->text(), QStringLiteral("Password"));
    auto *box = prompt.findChild<QLineEdit *>(QStringLiteral("txtPassword"));
    QCOMPARE(box->geometry(), fromDesign(QRect(60, 8, 205, 21)));
    QCOMPARE(box->echoMode(), QLineEdit::Normal);
    auto *ok = prompt.findChild<tess::widgets::SpeedButton *>(QStringLiteral("SpeedButton1"));
    auto *cancel = prompt.findChild<tess::widgets::SpeedButton *>(QStringLiteral("SpeedButton2"));
    QCOMPARE(ok->text(), QStringLiteral("Ok"));
    QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
    QCOMPARE(ok->geometry(), fromDesign(QRect(74, 47, 87, 22)));
    QCOMPARE(cancel->geometry(), fromDesign(QRect(178, 47, 87, 22)));
    // The buttons take no focus, so clicking Ok leaves focus where it was.
    QCOMPARE(ok->focusPolicy(), Qt::NoFocus);
    QCOMPARE(cancel->focusPolicy(), Qt::NoFocus);

    // No length limit, nothing masked.
    const QString longText(40000, QLatin1Char('k'));
    box->setText(longText);
    QCOMPARE(box->text(), longText);
    QCOMPARE(box->displayText(), longText);
}

void TestPasswordDlg::opensWithFocusInTheTextBox()
{
    TfrmPassword prompt;
    prompt.show();
    QVERIFY(QTest::qWaitForWindowActive(&prompt));
    QCOMPARE(QApplication::focusWidget(), prompt.txtPassword);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("abc 1"));
    QCOMPARE(prompt.txtPassword->displayText(), QStringLiteral("abc 1"));
}

void TestPasswordDlg::okWithEmptyBoxAsksAndStays()
{
    ScriptedDialogs scripted;
    TfrmPassword prompt;
    prompt.show();
    QVERIFY(QTest::qWaitForWindowActive(&prompt));
    // Taking focus away lets the test see that an empty Ok puts focus back in the box.
    prompt.txtPassword->clearFocus();

    QTest::mouseClick(prompt.SpeedButton1, Qt::LeftButton);
    QCOMPARE(scripted.messages, QStringList{QStringLiteral("Please enter Password")});
    QVERIFY(prompt.isVisible());
    // Result 0 is its starting value: neither button has closed the dialog.
    QCOMPARE(prompt.result(), 0);
    QVERIFY(prompt.txtPassword->hasFocus());

    QTest::keyClicks(prompt.txtPassword, QStringLiteral("secret"));
    QTest::mouseClick(prompt.SpeedButton1, Qt::LeftButton);
    // Still one message, so the second Ok click raised no new one.
    QCOMPARE(scripted.messages.size(), 1);
    QCOMPARE(prompt.result(), int(QDialog::Accepted));
    QVERIFY(prompt.isHidden());
}

void TestPasswordDlg::okAcceptsAnyText_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("word") << QStringLiteral("secret");
    // Spaces count as text and are not trimmed away.
    QTest::newRow("one space") << QStringLiteral(" ");
    QTest::newRow("only spaces") << QStringLiteral("   ");
    QTest::newRow("accented") << QStringLiteral("pässwört");
}

void TestPasswordDlg::okAcceptsAnyText()
{
    QFETCH(QString, typed);
    ScriptedDialogs scripted;
    TfrmPassword prompt;
    prompt.show();
    type(prompt.txtPassword, typed);
    QTest::mouseClick(prompt.SpeedButton1, Qt::LeftButton);
    QVERIFY(scripted.messages.isEmpty());
    QCOMPARE(prompt.result(), int(QDialog::Accepted));
    QVERIFY(prompt.isHidden());
    QCOMPARE(prompt.txtPassword->text(), typed);
}

void TestPasswordDlg::cancelRejects_data()
{
    QTest::addColumn<QString>("typed");
    // A null string types nothing, so Cancel is pressed with an empty box.
    QTest::newRow("empty") << QString();
    QTest::newRow("typed") << QStringLiteral("secret");
}

void TestPasswordDlg::cancelRejects()
{
    QFETCH(QString, typed);
    ScriptedDialogs scripted;
    TfrmPassword prompt;
    prompt.show();
    type(prompt.txtPassword, typed);
    QTest::mouseClick(prompt.SpeedButton2, Qt::LeftButton);
    QVERIFY(scripted.messages.isEmpty());
    QCOMPARE(prompt.result(), int(QDialog::Rejected));
    QVERIFY(prompt.isHidden());
}

void TestPasswordDlg::enterAndEscapeDoNothing_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("typed");
    QTest::newRow("Escape, empty") << int(Qt::Key_Escape) << QString();
    QTest::newRow("Escape, typed") << int(Qt::Key_Escape) << QStringLiteral("secret");
    QTest::newRow("Return, typed") << int(Qt::Key_Return) << QStringLiteral("secret");
    QTest::newRow("Enter, typed") << int(Qt::Key_Enter) << QStringLiteral("secret");
    QTest::newRow("Return, empty") << int(Qt::Key_Return) << QString();
}

void TestPasswordDlg::enterAndEscapeDoNothing()
{
    QFETCH(int, key);
    QFETCH(QString, typed);
    ScriptedDialogs scripted;
    TfrmPassword prompt;
    prompt.show();
    QVERIFY(QTest::qWaitForWindowActive(&prompt));
    type(prompt.txtPassword, typed);
    // The key goes to both the box and the dialog, because QDialog by default closes on Escape and
    // uses Return for its default button; neither may happen here.
    QTest::keyClick(prompt.txtPassword, Qt::Key(key));
    QTest::keyClick(&prompt, Qt::Key(key));
    QVERIFY(prompt.isVisible());
    QCOMPARE(prompt.result(), 0);
    QVERIFY(scripted.messages.isEmpty());
    QCOMPARE(prompt.txtPassword->text(), typed);
}

void TestPasswordDlg::modalRunEndsOnlyByTheButtons()
{
    ScriptedDialogs scripted;
    TfrmPassword prompt;
    // A zero-delay timer runs once exec's event loop starts, so the script drives the dialog while
    // it runs modally.
    QTimer::singleShot(0, &prompt, [&prompt] {
        QTest::keyClick(prompt.txtPassword, Qt::Key_Escape);
        QTest::keyClick(prompt.txtPassword, Qt::Key_Return);
        QTest::mouseClick(prompt.SpeedButton1, Qt::LeftButton); // empty: asks, stays
        QTest::keyClicks(prompt.txtPassword, QStringLiteral("secret"));
        // Return with text in the box still does not accept; only the Ok click that follows ends
        // the run.
        QTest::keyClick(prompt.txtPassword, Qt::Key_Return);
        QTest::mouseClick(prompt.SpeedButton1, Qt::LeftButton);
    });
    QCOMPARE(prompt.exec(), int(QDialog::Accepted));
    QCOMPARE(scripted.messages, QStringList{QStringLiteral("Please enter Password")});
    QCOMPARE(prompt.txtPassword->text(), QStringLiteral("secret"));
}

// The dialog is a widget, so this test needs a full QApplication rather than the GUI-less main.
QTEST_MAIN(TestPasswordDlg)
#include "test_password_dlg.moc"
