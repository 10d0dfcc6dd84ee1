// The standard message boxes as the real dialog seam shows them.
#include "platform/dialogs/Dialogs.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// What a common window manager's title bar holds beside its title: the
// window's icon and three boxes of 16 pixels, with the gaps between them.
constexpr int kTitleBarChrome = 90;

// The title as a window manager draws it: bold, in the title-bar font.
int boldTitleAdvance(const QString &title)
{
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(title);
}

// The width of the message box that `show` puts on screen, which is then closed
// with OK; 0 when none came.
int shownBoxWidth(const std::function<void()> &show)
{
    int width = 0;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            if (box && box->isVisible()) {
                width = box->width();
                box->done(QMessageBox::Ok);
                poll.stop();
            }
        }
    });
    poll.start();
    show();
    return width;
}

// The width Qt alone gives a box of that title and text.
int qtsOwnWidth(const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok);
    box.show();
    const int width = box.width();
    box.hide();
    return width;
}

} // namespace

class TestMessageBox : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QApplication::setApplicationName(QStringLiteral("Tessaron")); }
    void titleShowsWhole_data();
    void titleShowsWhole();
};

void TestMessageBox::titleShowsWhole_data()
{
    QTest::addColumn<bool>("information"); // else the standard message, titled with the program's name
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("wideForItsText"); // Qt alone makes the box wide enough

    QTest::newRow("four short lines") << false << "X: 10\rY: 20\rW: 30\rH: 40" << false;
    QTest::newRow("one short word") << false << "Saved" << false;
    QTest::newRow("short information") << true << "Done" << false;
    QTest::newRow("long message") << false
                                  << "Cannot Locate Required Resources # 6\rOriginal Rozova Sheet layout missing"
                                  << true;
}

// A box too narrow for its title has the window manager elide it ("Tes...ron")
// or drop it. A box wide enough for its text keeps the width Qt gives it.
void TestMessageBox::titleShowsWhole()
{
    QFETCH(bool, information);
    QFETCH(QString, text);
    QFETCH(bool, wideForItsText);

    const QString title = information ? QStringLiteral("Information") : QStringLiteral("Tessaron");
    const int width = shownBoxWidth([&] {
        if (information)
            tess::dialogs().information(nullptr, text);
        else
            tess::dialogs().message(nullptr, text);
    });

    const int needed = boldTitleAdvance(title) + kTitleBarChrome;
    QVERIFY2(width >= needed, qPrintable(QStringLiteral("%1 < %2").arg(width).arg(needed)));
    const int qts = qtsOwnWidth(title, tess::messageText(text));
    if (wideForItsText) {
        QVERIFY2(qts >= needed, qPrintable(QStringLiteral("Qt's own width %1").arg(qts)));
        QCOMPARE(width, qts);
    } else {
        QVERIFY2(qts < needed, qPrintable(QStringLiteral("Qt's own width %1 shows the fault no more").arg(qts)));
    }
}

QTEST_MAIN(TestMessageBox)
#include "test_message_box.moc"
