#pragma once

#include <QApplication>

namespace tess {

// The program's application object. An error that no handler catches ends in the
// application's default error report (reportError: a message box with its text)
// instead of ending the program; the program then goes on with the next event.
class Application : public QApplication
{
public:
    Application(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};

// The text an error report shows for the exception being handled, on any
// thread; call it only inside a catch block.
QString currentExceptionText();

} // namespace tess
