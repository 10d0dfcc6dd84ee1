#include "platform/dialogs/Application.h"

#include "platform/dialogs/Dialogs.h"

#include <exception>
#include <new>
#include <stdexcept>

namespace tess {

QString currentExceptionText()
{
    try {
        throw;
    } catch (const std::bad_alloc &) {
        return QStringLiteral("Not enough memory");
    } catch (const std::length_error &) {
        // A size past what a container can hold: the same want of memory to the operator.
        return QStringLiteral("Not enough memory");
    } catch (const std::exception &error) {
        return QString::fromLocal8Bit(error.what());
    } catch (...) {
        return QStringLiteral("An unexpected error occurred");
    }
}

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
        reportError(parent, currentExceptionText());
    }
    return false;
}

} // namespace tess
