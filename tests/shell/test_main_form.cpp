/*
 * Tests the main window, TfrmMain, against its design. Before each test a fresh temporary folder
 * gets one empty file per entry in kRequiredFiles and becomes the application folder, and a
 * ScriptedDialogs records messages and termination requests. The tests check size, window flags,
 * control places in design units at 120, accelerators, the three ways of closing, and that missing
 * files bring one message and a request to end. The last test swaps in EndingForReal, so a real
 * termination must end QApplication::exec on its own.
 */
#include "platform/app/AppFolder.h"
#include "platform/app/DesignUnits.h"
#include "platform/app/Fonts.h"
#include "platform/widgets/SpeedButton.h"
#include "shell/MainForm.h"
#include "shell/RequiredFiles.h"
#include "ScriptedDialogs.h"
#include "SkipOrFail.h"
#include "WindowChecks.h"

#include <QApplication>
#include <QFile>
#include <QFontInfo>
#include <QLabel>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using tess::TfrmMain;
using tess::widgets::SpeedButton;

namespace {

// Converts a rectangle in design units to pixels with fromDesign at 120, the same base every size
// check here uses, so the expected button places in controls_data scale the way the form does.
QRect designed(int left, int top, int width, int height)
{
    return tess::app::fromDesign(QRect(left, top, width, height), 120);
}

// Answers messages from the script but asks the real application to end, so that
// the program's own event loop shows whether the request ends it.
class EndingForReal final : public tess::DialogSeam
{
public:
    // Installs itself as the dialog seam on construction. The destructor hands the seam back to
    // the script, not to whatever was set before.
    EndingForReal(ScriptedDialogs &script, tess::DialogSeam &real)
        : m_script(script)
        , m_real(real)
    {
        tess::setDialogs(this);
    }
    ~EndingForReal() override { tess::setDialogs(&m_script); }

    void message(QWidget *parent, const QString &text) override { m_script.message(parent, text); }
    bool printerSetup(QWidget *parent, QPrinter &printer) override { return m_script.printerSetup(parent, printer); }
    int exec(QDialog &dialog) override { return m_script.exec(dialog); }
    // This is the only call passed to the real seam. Ending the application is then real, while
    // every dialog is still answered from the script.
    void terminateApplication() override { m_real.terminateApplication(); }
    void openUrl(const QUrl &url) override { m_script.openUrl(url); }

protected:
    // The fourth argument is dropped: the script is always asked with an empty string in its
    // place.
    QString askOpenFileName(QWidget *parent, const QString &caption, const QString &filter, const QString &) override
    {
        return m_script.openFileName(parent, caption, filter, QString());
    }
    QString askSaveFileName(QWidget *parent, const QString &caption, const QString &filter, const QString &) override
    {
        return m_script.saveFileName(parent, caption, filter, QString());
    }

private:
    ScriptedDialogs &m_script;
    tess::DialogSeam &m_real;
};

// Counts the times a widget was shown.
class ShowCounter : public QObject
{
public:
    int shows = 0;

protected:
    // Adds one per Show event and returns the base class's answer, so no event is held back from
    // the form.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        shows += event->type() == QEvent::Show;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

class TestMainForm : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void windowWhenAllFilesPresent();
    void controls_data();
    void controls();
    void acceleratorsClickTheirButtons_data();
    void acceleratorsClickTheirButtons();
    void closingEndsTheProgram_data();
    void closingEndsTheProgram();
    void missingFileShowsOneMessageAndEnds();
    // Last: it runs the application's event loop to its end.
    void missingFileEndsTheEventLoopAtOnce();

private:
    // Set once for the whole class. controls checks the font family only when Tahoma was
    // registered.
    bool m_tahoma = false;
    // Rebuilt in each init and dropped in cleanup, so files removed by one test are present again
    // for the next.
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
};

void TestMainForm::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("Tessaron"));
    m_tahoma = tess::app::registerTahoma();
}

void TestMainForm::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    // Each file is created empty. The window under test accepts these, so these tests exercise
    // only whether each file is present.
    for (const tess::shell::RequiredFile &required : tess::shell::kRequiredFiles) {
        QFile file(m_folder->filePath(required.name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    tess::app::setApplicationFolderForTesting(m_folder->path());
    m_dialogs = std::make_unique<ScriptedDialogs>();
}

void TestMainForm::cleanup()
{
    // Undoes init in reverse order: the script goes first, then the application folder is cleared
    // before its directory is deleted.
    m_dialogs.reset();
    tess::app::setApplicationFolderForTesting(QString());
    m_folder.reset();
}

void TestMainForm::windowWhenAllFilesPresent()
{
    TfrmMain form;
    QVERIFY(m_dialogs->messages.isEmpty());
    QCOMPARE(m_dialogs->terminateRequests, 0);

    QCOMPARE(form.windowTitle(), QStringLiteral("Tessaron"));
    // A design size of 484 by 452. Equal minimum and maximum make the window fixed, which fits the
    // missing maximize hint checked below.
    const QSize client(tess::app::fromDesign(484, 120), tess::app::fromDesign(452, 120));
    QCOMPARE(form.minimumSize(), client);
    QCOMPARE(form.maximumSize(), client);
    const Qt::WindowFlags flags = form.windowFlags();
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowSystemMenuHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(testenv::drawsSomething(form.windowIcon(), QSize(32, 32)));
    QCOMPARE(form.font().pixelSize(), 10);

    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(form.isVisible());
    QVERIFY(form.isEnabled());
    QCOMPARE(form.size(), client);
    // Up to 2 pixels of Manhattan distance are allowed between the window's centre and the
    // available desktop's centre, for rounding when centring.
    const QPoint desktopCentre = form.screen()->availableGeometry().center();
    QVERIFY2((form.geometry().center() - desktopCentre).manhattanLength() <= 2,
             qPrintable(QStringLiteral("window centre %1,%2, desktop centre %3,%4")
                            .arg(form.geometry().center().x())
                            .arg(form.geometry().center().y())
                            .arg(desktopCentre.x())
                            .arg(desktopCentre.y())));
}

void TestMainForm::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("picture");
    QTest::newRow("title") << "lblTitle" << "Tessaron" << QRect() << true << false;
    QTest::newRow("pdf") << "btnOpenPrintAadharCard" << "Print from &PDF..." << designed(8, 72, 468, 97) << false
                         << true;
    QTest::newRow("scan") << "btnScanAndPrint" << "&Scan And Print..." << designed(8, 195, 468, 97) << false << true;
    QTest::newRow("exit") << "btnExit" << "E&xit" << designed(8, 360, 468, 80) << false << false;
}

void TestMainForm::controls()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QRect, place);
    QFETCH(bool, bold);
    QFETCH(bool, picture);

    TfrmMain form;
    // Exactly four direct children: the title label and the three buttons named in controls_data.
    QCOMPARE(form.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly).size(), 4);
    auto *control = form.findChild<QWidget *>(name);
    QVERIFY(control);

    const QFont font = control->font();
    // Every control uses 24 design units as its pixel size; only the title row expects bold.
    QCOMPARE(font.pixelSize(), tess::app::fromDesign(24, 120));
    QCOMPARE(font.bold(), bold);

    if (auto *label = qobject_cast<QLabel *>(control)) {
        QCOMPARE(label->text(), caption);
        QCOMPARE(label->y(), tess::app::fromDesign(8, 120));
        QCOMPARE(label->height(), tess::app::fromDesign(29, 120));
        QVERIFY(label->alignment() & Qt::AlignHCenter);
        // The label's place is checked by centring, not by a rectangle: its middle must fall on
        // the form's middle, which is why the title row passes an empty QRect.
        QCOMPARE(label->x() + label->width() / 2, form.width() / 2);
    } else {
        auto *button = qobject_cast<SpeedButton *>(control);
        QVERIFY(button);
        QCOMPARE(button->text(), caption);
        QCOMPARE(button->geometry(), place);
        // With no focus on any button, a bare letter cannot press one, which
        // acceleratorsClickTheirButtons relies on.
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);
        QCOMPARE(!button->icon().isNull(), picture);
        if (picture) {
            QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
            QVERIFY(testenv::drawsSomething(button->icon(), button->iconSize()));
        }
    }
    // The family check comes last, so every other property is still verified when the skip or fail
    // is taken.
    if (!m_tahoma)
        TESS_SKIP_OR_FAIL("fonts-wine's Tahoma is not installed");
    QCOMPARE(QFontInfo(font).family(), QStringLiteral("Tahoma"));
}

void TestMainForm::acceleratorsClickTheirButtons_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<char>("key");
    QTest::newRow("Alt+P") << "btnOpenPrintAadharCard" << 'p';
    QTest::newRow("Alt+S") << "btnScanAndPrint" << 's';
    QTest::newRow("Alt+X") << "btnExit" << 'x';
}

void TestMainForm::acceleratorsClickTheirButtons()
{
    QFETCH(QString, name);
    QFETCH(char, key);

    TfrmMain form;
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    auto *button = form.findChild<SpeedButton *>(name);
    QVERIFY(button);
    QSignalSpy clicked(button, &QAbstractButton::clicked);

    // Without Alt the letter does nothing: the buttons never hold the focus.
    QTest::keyClick(&form, key);
    QVERIFY(!button->isDown());
    QCOMPARE(clicked.count(), 0);

    // An accelerator shows the button pressed for a moment, then clicks it.
    QTest::keyClick(&form, key, Qt::AltModifier);
    // The click may arrive only after the pressed look is shown, so the spy waits for it unless it
    // has already come. Exactly one click must then have happened.
    QVERIFY(clicked.count() > 0 || clicked.wait());
    QCOMPARE(clicked.count(), 1);
}

void TestMainForm::closingEndsTheProgram_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("E&xit clicked") << "click";
    QTest::newRow("Alt+X") << "accelerator";
    QTest::newRow("title bar close") << "close";
}

void TestMainForm::closingEndsTheProgram()
{
    QFETCH(QString, how);

    TfrmMain form;
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));

    auto *exit = form.findChild<SpeedButton *>(QStringLiteral("btnExit"));
    QVERIFY(exit);
    QSignalSpy clicked(exit, &QAbstractButton::clicked);
    // Each of the three ways must hide the window, ask exactly once for the program to end, and
    // show no message.
    if (how == QLatin1String("click")) {
        QTest::mouseClick(exit, Qt::LeftButton);
    } else if (how == QLatin1String("accelerator")) {
        QTest::keyClick(&form, 'x', Qt::AltModifier);
        QVERIFY(clicked.count() > 0 || clicked.wait());
    } else {
        // close() returns true only when the close event was accepted.
        QVERIFY(form.close());
    }

    QVERIFY(!form.isVisible());
    QCOMPARE(m_dialogs->terminateRequests, 1);
    QVERIFY(m_dialogs->messages.isEmpty());
}

void TestMainForm::missingFileShowsOneMessageAndEnds()
{
    // Two files are missing, yet exactly one message is expected below.
    QVERIFY(QFile::remove(m_folder->filePath(QStringLiteral("psl800.dat"))));
    QVERIFY(QFile::remove(m_folder->filePath(QStringLiteral("df001.dat"))));

    TfrmMain form;
    QCOMPARE(m_dialogs->messages, QStringList{QStringLiteral("Cannot Locate Required Resources # 1")});
    // At least one request is required here, not exactly one.
    QVERIFY(m_dialogs->terminateRequests > 0);

    // The event loop would end at once; until then the window must not be usable.
    form.show();
    // Calling show() after the termination request must leave the window hidden and disabled.
    QVERIFY(!form.isVisible());
    QVERIFY(!form.isEnabled());
    QCOMPARE(m_dialogs->messages.size(), 1);
}

void TestMainForm::missingFileEndsTheEventLoopAtOnce()
{
    QVERIFY(QFile::remove(m_folder->filePath(QStringLiteral("cspf001c.dat"))));
    tess::setDialogs(nullptr);
    tess::DialogSeam &real = tess::dialogs();
    const EndingForReal ending(*m_dialogs, real);
    // Clearing the seam first makes tess::dialogs() hand back the one it falls back on, which is
    // kept here as the real seam for EndingForReal to end the application with.
    ShowCounter counter;
    {
        // As the program starts: the window is created, shown, and the event loop runs.
        TfrmMain form;
        form.installEventFilter(&counter);
        form.show();
        // The event loop has to end by itself with 0; if the real termination did not reach it,
        // this call would not return. The ShowCounter then proves the window was never shown.
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(!form.isVisible());
    }
    QCOMPARE(m_dialogs->messages, QStringList{QStringLiteral("Cannot Locate Required Resources # 10")});
    QCOMPARE(counter.shows, 0);
}

QTEST_MAIN(TestMainForm)
#include "test_main_form.moc"
