#pragma once

#include "ClickControl.h"

#include <QIcon>
#include <QImage>
#include <QTest>
#include <QWidget>

// Checks that the program's windows share.
namespace testenv {

// True when the picture draws something: a missing resource or image plugin gives
// a null or fully transparent pixmap.
inline bool drawsSomething(const QIcon &icon, const QSize &size)
{
    const QImage image = icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
    int opaque = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            opaque += qAlpha(image.pixel(x, y)) > 0;
    return opaque > image.width() * image.height() / 8;
}

// The test data of the ways a window with "&Close" is closed, or not: columns
// "how" (for closeWindowBy) and "closes".
inline void closingRows()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("closes");
    QTest::newRow("&Close") << QStringLiteral("button") << true;
    QTest::newRow("Alt+C") << QStringLiteral("accelerator") << true;
    QTest::newRow("title bar") << QStringLiteral("close") << true;
    QTest::newRow("Escape") << QStringLiteral("escape") << false;
}

// Tries to close an active window as `how` says: "button" clicks its "&Close"
// (btnClose), "accelerator" presses Alt+C, "close" is the title bar's close
// box, and "escape" presses Escape.
inline void closeWindowBy(QWidget &window, const QString &how)
{
    if (how == QLatin1String("button")) {
        clickControl(window, "btnClose");
    } else if (how == QLatin1String("accelerator")) {
        QTest::keyClick(&window, 'c', Qt::AltModifier);
        // The accelerator shows the button pressed for a moment before it
        // clicks; the caller sees whether the window went.
        [[maybe_unused]] const bool closed = QTest::qWaitFor([&window] { return !window.isVisible(); });
    } else if (how == QLatin1String("close")) {
        window.close();
    } else {
        QTest::keyClick(&window, Qt::Key_Escape);
    }
}

} // namespace testenv
