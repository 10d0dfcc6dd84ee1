#include "platform/dialogs/Application.h"

#include "platform/dialogs/Dialogs.h"

#include <exception>
#include <new>

namespace tess {

namespace {

// The text the report shows for the exception being handled.
QString uncaughtErrorText()
{
    try {
        throw;
    } catch (const std::bad_alloc &) {
        return QStringLiteral("Not enough memory");
    } catch (const std::exception &error) {
        return QString::fromLocal8Bit(error.what());
    } catch (...) {
        return QStringLiteral("An unexpected error occurred");
    }
}

} // namespace

Application::Application(int &argc, char **argv)
    : QApplication(argc, argv)
{
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    // Qt itself throws nothing, but our handlers may: an exception must not
    // unwind into the event loop, which would end the program.
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        QWidget *parent = activeModalWidget() ? activeModalWidget() : activeWindow();
        reportError(parent, uncaughtErrorText());
    }
    return false;
}

} // namespace tess
