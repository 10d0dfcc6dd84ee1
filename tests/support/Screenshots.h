#pragma once

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include "platform/app/Fonts.h"

// What the screenshot tests share: they show a window on a real X display and
// keep a picture of it in the build folder, so that its look can be inspected.
namespace testenv {

// The window as the X server shows it, once the window manager has settled and
// the paints have reached the server.
inline QImage grabFromScreen(const QWidget &window)
{
    QTest::qWait(200);
    QCoreApplication::processEvents();
    const QRect frame = window.geometry();
    return window.screen()
        ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// Colours as the screen shows them: within a few levels in each channel.
inline bool nearColour(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) < 12 && qAbs(a.green() - b.green()) < 12 && qAbs(a.blue() - b.blue()) < 12;
}

} // namespace testenv

// The main() of a screenshot test: the xcb platform where there is a display,
// else offscreen, where the test skips (fails where services are required).
#define TESS_SCREENSHOT_MAIN(TestClass)                                                                        \
    int main(int argc, char *argv[])                                                                           \
    {                                                                                                          \
        if (qEnvironmentVariableIsEmpty("DISPLAY"))                                                            \
            qputenv("QT_QPA_PLATFORM", "offscreen");                                                           \
        QApplication application(argc, argv);                                                                  \
        QApplication::setApplicationName(QStringLiteral("Tessaron"));                                          \
        tess::app::registerTahoma();                                                                           \
        TestClass test;                                                                                        \
        return QTest::qExec(&test, argc, argv);                                                                \
    }
