// What the program's windows ask of a window manager: the Motif hints that Qt
// writes from each window's flags, read back from the X server. A window
// manager that honours them draws only the title-bar boxes the windows are
// drawn with; the flags alone, as Qt keeps them, do not show what reaches it.
#include "pdf_capture/PasswordDlg.h"
#include "pdf_capture/PrintFromPDF.h"
#include "platform/app/AppFolder.h"
#include "printing/PrintPDFToForm.h"
#include "printing/PrintScanToForm.h"
#include "scan_capture/ScanAndPrint.h"
#include "shell/MainForm.h"
#include "shell/RequiredFiles.h"
#include "ScriptedDialogs.h"
#include "Screenshots.h"
#include "SkipOrFail.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>

namespace {

// The property and its bits, as the Motif window manager defines them.
constexpr std::uint32_t kHintsFunctions = 1u << 0;
constexpr std::uint32_t kHintsDecorations = 1u << 1;
constexpr std::uint32_t kFunctionAll = 1u << 0;
constexpr std::uint32_t kFunctionMinimise = 1u << 3;
constexpr std::uint32_t kFunctionMaximise = 1u << 4;
constexpr std::uint32_t kFunctionClose = 1u << 5;
constexpr std::uint32_t kDecorationAll = 1u << 0;
constexpr std::uint32_t kDecorationMinimise = 1u << 5;
constexpr std::uint32_t kDecorationMaximise = 1u << 6;

using MotifHints = std::array<std::uint32_t, 5>; ///< flags, functions, decorations, input mode, status

// The window's Motif hints as the X server holds them; nullopt when it holds none.
std::optional<MotifHints> motifHints(const QWidget &window)
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return std::nullopt;
    xcb_connection_t *connection = x11->connection();
    static const char kName[] = "_MOTIF_WM_HINTS";
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, sizeof kName - 1, kName), nullptr),
        &std::free);
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return std::nullopt;
    const auto id = xcb_window_t(window.winId());
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> property(
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, id, atom->atom, atom->atom, 0, 5),
                               nullptr),
        &std::free);
    if (!property || property->format != 32 || xcb_get_property_value_length(property.get()) < 3 * 4)
        return std::nullopt;
    MotifHints hints{};
    const auto *values = static_cast<const std::uint32_t *>(xcb_get_property_value(property.get()));
    const int count = std::min(xcb_get_property_value_length(property.get()) / 4, int(hints.size()));
    std::copy(values, values + count, hints.begin());
    return hints;
}

// Whether a window manager that honours the hints offers a function and draws
// its box: what is not hinted is allowed; with the "all" bit the listed ones
// are the exceptions.
bool allowed(const std::optional<MotifHints> &hints, std::uint32_t function, std::uint32_t decoration)
{
    if (!hints)
        return true;
    const auto [flags, functions, decorations, inputMode, status] = *hints;
    const auto granted = [](std::uint32_t set, std::uint32_t all, std::uint32_t bit) {
        return (set & all) ? !(set & bit) : (set & bit) != 0;
    };
    const bool offered = !(flags & kHintsFunctions) || granted(functions, kFunctionAll, function);
    const bool drawn
        = decoration == 0 || !(flags & kHintsDecorations) || granted(decorations, kDecorationAll, decoration);
    return offered && drawn;
}

using WindowFactory = std::function<std::unique_ptr<QWidget>()>;

} // namespace

Q_DECLARE_METATYPE(WindowFactory)

class TestWindowDecorations : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void titleBarBoxes_data();
    void titleBarBoxes();

private:
    QTemporaryDir m_folder;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
};

void TestWindowDecorations::initTestCase()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        TESS_SKIP_OR_FAIL("needs an X display");
    QVERIFY(m_folder.isValid());
    // The main window's check finds every required file; the PDF window does
    // without its sheet rows.
    for (const tess::shell::RequiredFile &required : tess::shell::kRequiredFiles) {
        QFile file(m_folder.filePath(required.name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    tess::app::setApplicationFolderForTesting(m_folder.path());
    m_dialogs = std::make_unique<ScriptedDialogs>();
}

void TestWindowDecorations::cleanupTestCase()
{
    m_dialogs.reset();
    tess::app::setApplicationFolderForTesting(QString());
}

void TestWindowDecorations::titleBarBoxes_data()
{
    QTest::addColumn<WindowFactory>("make");
    QTest::addColumn<bool>("minimise");
    QTest::addColumn<bool>("maximise");
    QTest::addColumn<bool>("close");

    // A single fixed border with the system menu and a minimise box.
    QTest::newRow("main window") << WindowFactory([] { return std::make_unique<tess::TfrmMain>(); }) << true
                                 << false << true;
    QTest::newRow("scan window") << WindowFactory([] { return std::make_unique<tess::TfrmScanAndPrint>(); }) << true
                                 << false << true;
    // Resizable, opened maximised.
    QTest::newRow("PDF window") << WindowFactory([] { return std::make_unique<tess::TfrmPrintFromPDF>(); }) << true
                                << true << true;
    // A dialog border with the system menu as its only icon.
    QTest::newRow("chooser of the PDF window")
        << WindowFactory([] { return std::make_unique<tess::TfrmPrintToFromPDF>(); }) << false << false << true;
    QTest::newRow("chooser of the scan window")
        << WindowFactory([] { return std::make_unique<tess::TfrmPrintToFromScan>(); }) << false << false << true;
    // A dialog border without any icon: not even a close box.
    QTest::newRow("password prompt") << WindowFactory([] { return std::make_unique<tess::TfrmPassword>(); })
                                     << false << false << false;
}

void TestWindowDecorations::titleBarBoxes()
{
    QFETCH(WindowFactory, make);
    QFETCH(bool, minimise);
    QFETCH(bool, maximise);
    QFETCH(bool, close);

    const std::unique_ptr<QWidget> window = make();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    const std::optional<MotifHints> hints = motifHints(*window);
    QCOMPARE(allowed(hints, kFunctionMinimise, kDecorationMinimise), minimise);
    QCOMPARE(allowed(hints, kFunctionMaximise, kDecorationMaximise), maximise);
    QCOMPARE(allowed(hints, kFunctionClose, 0), close);
    window->hide();
}

TESS_SCREENSHOT_MAIN(TestWindowDecorations)
#include "test_window_decorations.moc"
