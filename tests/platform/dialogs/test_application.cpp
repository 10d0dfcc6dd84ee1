/*
 * Checks that tess::Application catches an exception thrown while an event is being handled,
 * reports it as a message, and keeps its event loop running. Thrower raises the exception from its
 * event handler when it receives a QEvent::User. The tests read what ScriptedDialogs collected in
 * its messages and messageParents lists. main builds the Application before running the tests,
 * because the reporting under test belongs to that application object.
 */
#include "platform/dialogs/Application.h"
#include "ScriptedDialogs.h"

#include <QDialog>
#include <QTest>
#include <QTimer>

#include <functional>
#include <new>
#include <stdexcept>
#include <vector>

namespace {

// An object that throws while it handles an event, as a handler of ours might.
class Thrower : public QObject
{
public:
    // Called for each User event; each test sets it before it posts any event.
    std::function<void()> onEvent;

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::User)
            onEvent();
        // The base handler still runs after onEvent, so an event whose handler does not throw is
        // handled as usual.
        return QObject::event(event);
    }
};

} // namespace

class TestApplication : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void uncaughtErrorIsReported_data();
    void uncaughtErrorIsReported();
    void errorInAModalDialogIsReportedThere();
};

void TestApplication::uncaughtErrorIsReported_data()
{
    QTest::addColumn<std::function<void()>>("thrower");
    QTest::addColumn<QString>("shown");
    QTest::newRow("standard error") << std::function<void()>([] { throw std::runtime_error("Template is damaged"); })
                                    << "Template is damaged";
    QTest::newRow("out of memory") << std::function<void()>([] { throw std::bad_alloc(); }) << "Not enough memory";
    // Reserving more than max_size makes the library throw std::length_error, and that must also
    // be reported as a memory message.
    QTest::newRow("larger than a container holds")
        << std::function<void()>([] { std::vector<char>().reserve(std::vector<char>().max_size() + 1); })
        << "Not enough memory";
    QTest::newRow("not a standard error") << std::function<void()>([] { throw 42; })
                                          << "An unexpected error occurred";
}

// The error ends the handler, not the program: the next event is handled as usual.
void TestApplication::uncaughtErrorIsReported()
{
    QFETCH(std::function<void()>, thrower);
    QFETCH(QString, shown);
    ScriptedDialogs dialogs;
    Thrower receiver;
    int handled = 0;
    // Only the first event throws; a count of 2 proves that the second event was still delivered
    // after the failure.
    receiver.onEvent = [&] {
        if (++handled == 1)
            thrower();
    };

    QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
    QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
    bool timerRan = false;
    // QTRY_VERIFY spins the event loop until the zero-length timer has fired, which gives both
    // posted events their turn.
    QTimer::singleShot(0, [&] { timerRan = true; });
    QTRY_VERIFY(timerRan);

    QCOMPARE(handled, 2);
    QCOMPARE(dialogs.messages, QStringList{shown});
}

// The report's box stands over the modal dialog, whose own loop goes on.
void TestApplication::errorInAModalDialogIsReportedThere()
{
    ScriptedDialogs dialogs;
    QDialog dialog;
    Thrower receiver;
    receiver.onEvent = [] { throw std::runtime_error("Cannot print"); };
    bool stillOpen = false;
    // This runs inside dialog.exec()'s own loop, so the exception is thrown while the dialog is
    // modal.
    QTimer::singleShot(0, &dialog, [&] {
        QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
        // The second timer records whether the dialog survived the report and then accepts it, so
        // that exec() returns.
        QTimer::singleShot(0, &dialog, [&] {
            stillOpen = dialog.isVisible();
            dialog.accept();
        });
    });

    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QVERIFY(stillOpen);
    QCOMPARE(dialogs.messages, QStringList{QStringLiteral("Cannot print")});
    // The report's box was given the modal dialog as its parent.
    QCOMPARE(dialogs.messageParents, QList<const QWidget *>{&dialog});
}

int main(int argc, char *argv[])
{
    tess::Application application(argc, argv);
    TestApplication test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_application.moc"
