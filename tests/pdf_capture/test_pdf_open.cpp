// Opening a document in the PDF window: the open dialog, the password prompt,
// what a document that does not open leaves, and the file-name label.
#include "pdf_capture/PasswordDlg.h"
#include "pdf_capture/PrintFromPDF.h"

#include "CardPdf.h"
#include "MiniPdf.h"
#include "PdfWindowTesting.h"
#include "SkipOrFail.h"

#include "platform/views/VectorView.h"
#include "platform/widgets/SpeedButton.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <iterator>
#include <string_view>


using namespace pdfwindow;

// Registering the type lets QTest columns hold it; an empty optional stands for pressing "Cancel"
// in the password prompt, and a value for what is typed before "Ok".
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// What a document that did not open leaves: the blank page, both card views
// empty, Light/Dark off, and not a word; "" when the window shows that.
QString showsNothingOpened(const QWidget &form, const ScriptedDialogs &dialogs)
{
    // Any message at all fails the check, whatever its text; several are joined with " | " so the
    // failure shows every one.
    if (!dialogs.messages.isEmpty())
        return QStringLiteral("messages: ") + dialogs.messages.join(QStringLiteral(" | "));
    // Only the size and two opposite corner pixels are sampled. A 768 x 576 white image counts as
    // the blank page even if its middle were drawn on.
    const QImage page = pageBitmap(form);
    if (page.size() != QSize(768, 576) || page.pixelColor(0, 0) != Qt::white
        || page.pixelColor(767, 575) != Qt::white)
        return QStringLiteral("not the blank page");
    // Both card views are checked: front first (true), then back.
    for (const bool front : {true, false}) {
        // An unopened view holds an empty image with exactly one layer. A view that still has a
        // pasted region as a second layer fails here even if its base is empty.
        if (!cardView(form, front)->image().isEmpty() || cardView(form, front)->image().layerCount() != 1)
            return QStringLiteral("a card view holds a card");
        // Nor does it look like it holds one, a white card of its blank pixel.
        const QSize shown = cardView(form, front)->viewGeometry().displaySize();
        // A display size above 1 x 1 means the view stretches its single blank pixel to card size.
        // For example, 998 x 615 would read as a white card.
        if (shown.width() > 1 || shown.height() > 1)
            return QStringLiteral("a card view shows its blank pixel as a %1x%2 card").arg(shown.width()).arg(shown.height());
        // Returned on the first view found with Light/Dark on, so only one fault is reported per
        // call.
        if (adjustEnabled(form, front))
            return QStringLiteral("Light/Dark is enabled");
    }
    // The empty string is what callers pass to QVERIFY2 as "all held"; any other text is shown as
    // the reason for failing.
    return QString();
}

} // namespace

// Each test runs on a fresh WindowUnderTest built in init and dropped in cleanup, so no scripted
// answer, message or box position carries from one test to the next.
class TestPdfOpen : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    // Dropping the window also drops its scripted dialogs, so answers a test did not use go with
    // it.
    void cleanup() { m_w.reset(); }

    void passwords_data();
    void passwords();
    void emptyPasswordAskedAgain();
    void malformedFilesTakeThePromptRoad_data();
    void malformedFilesTakeThePromptRoad();
    void failedLaterOpenLeavesNothingOfThePreviousDocument_data();
    void failedLaterOpenLeavesNothingOfThePreviousDocument();
    void cancelledDialog();
    void unrenderablePageIsReported_data();
    void unrenderablePageIsReported();
    void inputDuringTheHourglass_data();
    void inputDuringTheHourglass();
    void facesBeforeThePageNeverHalfAPage();
    void newOpenDropsTheRenderUnderWay();
    void opensAndClosesInQuickSuccession();

private:
    // The path is taken as const char *, so callers holding a QString pass it through qPrintable.
    QString doc(const char *name) const { return m_docs.path(name); }

    // The documents are written once in initTestCase and shared by every test and data row.
    TestDocuments m_docs;
    std::unique_ptr<WindowUnderTest> m_w;
};

void TestPdfOpen::initTestCase()
{
    // Set once, before the documents are written and before init makes the first window.
    QApplication::setApplicationName(QStringLiteral("Tessaron"));
    QVERIFY(m_docs.write());
    // An A2 page full of shapes takes a good while at 300 DPI.
    minipdf::Page big;
    // 1191 x 1684 points is A2. At 300 DPI that is about 4963 x 7017 pixels (1191 / 72 * 300),
    // large enough that its render is still running when the next step comes.
    big.mediaBox = minipdf::Box{0, 0, 1191, 1684};
    // Each of the 300 fills has its own rectangle. The red channel is i % 256, so fills 256 to 299
    // repeat reds 0 to 43.
    for (int i = 0; i < 300; ++i)
        big.content += minipdf::fill({i * 2.3, i * 3.1, 1191 - i * 1.9, 1684 - i * 2.7}, QColor(i % 256, 80, 90));
    // A failed write in initTestCase stops every test, not just one.
    QVERIFY(minipdf::write(doc("big.pdf"), {big}));
}

void TestPdfOpen::init()
{
    // The window is replaced before each test; m_w is reset again in cleanup.
    m_w = std::make_unique<WindowUnderTest>();
    QVERIFY(m_w->folder.isValid());
    // A window that starts with a message would make every later "no messages" check meaningless,
    // so this is asserted first.
    QVERIFY(m_w->dialogs.messages.isEmpty());
}

void TestPdfOpen::passwords_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<std::optional<QString>>("typed"); // none: "Cancel"
    // The number of "Enter Password" prompts the open must show: 0 for an unlocked file, 1 for
    // each locked one.
    QTest::addColumn<int>("prompts");
    QTest::addColumn<bool>("rendered");

    // With no prompt expected, the empty optional in typed is never used.
    QTest::newRow("no password") << "card.pdf" << std::optional<QString>() << 0 << true;
    QTest::newRow("right password") << "locked.pdf" << std::optional<QString>(QStringLiteral("secret")) << 1 << true;
    // The password "secret" and the typed "Secret" differ only in case, so this row checks that
    // case counts.
    QTest::newRow("wrong password") << "locked.pdf" << std::optional<QString>(QStringLiteral("Secret")) << 1
                                    << false;
    QTest::newRow("cancelled") << "locked.pdf" << std::optional<QString>() << 1 << false;
}


void TestPdfOpen::passwords()
{
    QFETCH(QString, file);
    QFETCH(std::optional<QString>, typed);
    QFETCH(int, prompts);
    QFETCH(bool, rendered);
    // Only the locked.pdf rows need qpdf; the "no password" row runs without it.
    if (file == QLatin1String("locked.pdf") && !cardpdf::haveQpdf())
        TESS_SKIP_OR_FAIL("qpdf is not installed");

    // The window is made active first, so the page view's focus check at the end of the test means
    // something.
    QVERIFY(showActive(*m_w->form));
    // A prompt is answered only where one is expected. An extra prompt would be unscripted and
    // fail the unscripted check below.
    if (prompts > 0)
        answerPassword(m_w->dialogs, typed);
    openPdf(*m_w->form, m_w->dialogs, doc(qPrintable(file)));

    // QStringList(n, s) holds n copies of s. With prompts 0 it is empty, with 1 it is a single
    // "Enter Password".
    QCOMPARE(m_w->dialogs.execTitles, QStringList(prompts, QStringLiteral("Enter Password")));
    QCOMPARE(m_w->dialogs.unscripted, 0);
    // Each prompt stays, hidden, until the window goes.
    const QList<tess::TfrmPassword *> promptWindows = m_w->form->findChildren<tess::TfrmPassword *>();
    QCOMPARE(promptWindows.size(), prompts);
    for (const tess::TfrmPassword *prompt : promptWindows)
        QVERIFY(!prompt->isVisible());

    // The label names the chosen file even when the open fails.
    QCOMPARE(control<QLabel>(*m_w->form, "lblPDFFileName")->text(), doc(qPrintable(file)));
    // The hourglass must be restored on every path, wrong password and cancel included.
    QVERIFY(!QGuiApplication::overrideCursor());
    // An open that succeeds or fails leaves both boxes at their defaults.
    QCOMPARE(box(*m_w->form, 0), kDefaultFront);
    QCOMPARE(box(*m_w->form, 1), kDefaultBack);
    QVERIFY(pageView(*m_w->form)->hasFocus());
    if (rendered) {
        QCOMPARE(m_w->dialogs.messages, QStringList());
        QVERIFY(adjustEnabled(*m_w->form, true) && adjustEnabled(*m_w->form, false));
        QCOMPARE(pageBitmap(*m_w->form).size(), cardpdf::kPage);
        // The probes fall inside the 998 x 615 faces. (992, 609) is six pixels in from the back
        // face's bottom-right corner: 998 - 6 and 615 - 6.
        QCOMPARE(faceBitmap(*m_w->form, true).pixelColor(5, 5), cardpdf::kFrontColours[0]);
        QCOMPARE(faceBitmap(*m_w->form, false).pixelColor(992, 609), cardpdf::kBackColours[3]);
        for (const bool front : {true, false}) {
            // Each face is compared with the page region its default box covers.
            const QString difference = faceDifference(*m_w->form, front, front ? kDefaultFront : kDefaultBack);
            QVERIFY2(difference.isEmpty(), qPrintable(difference));
            QVERIFY2(extractedState(*m_w->form, front).isEmpty(), qPrintable(extractedState(*m_w->form, front)));
        }
        // The boxes are remembered as cut.
        QCOMPARE(contentOf(m_w->folder.cropMemoryPath()),
                 QByteArray("[Loc]\nFLeft=128\nFTop=1914\nFWidth=998\nFHeight=615\n"
                            "BLeft=1192\nBTop=1914\nBWidth=998\nBHeight=615\n"));
    } else {
        // Nothing to show, and not a word about the password.
        const QString shown = showsNothingOpened(*m_w->form, m_w->dialogs);
        // A failed open also leaves no crop memory file, as no box was cut.
        QVERIFY2(shown.isEmpty(), qPrintable(shown));
        QVERIFY(!QFile::exists(m_w->folder.cropMemoryPath()));
    }
}


void TestPdfOpen::emptyPasswordAskedAgain()
{
    if (!cardpdf::haveQpdf())
        TESS_SKIP_OR_FAIL("qpdf is not installed");
    // The one scripted answer presses "Ok" twice within a single prompt. Any other dialog reaching
    // it is rejected.
    m_w->dialogs.execAnswers.push_back([](QDialog &dialog) {
        auto *prompt = qobject_cast<tess::TfrmPassword *>(&dialog);
        if (!prompt)
            return int(QDialog::Rejected);
        // If an empty password is accepted, the answer returns at once. The message check below
        // then fails.
        prompt->SpeedButton1->click(); // "Ok" with nothing typed
        if (prompt->result() == QDialog::Accepted)
            return int(QDialog::Accepted);
        // The second attempt, typed into the same prompt, must be the one that opens the document.
        prompt->txtPassword->setText(QStringLiteral("secret"));
        prompt->SpeedButton1->click();
        return prompt->result();
    });
    openPdf(*m_w->form, m_w->dialogs, doc("locked.pdf"));
    // Exactly one "Please enter Password" message appears, from the empty "Ok"; the right password
    // then opens with no other message.
    QCOMPARE(m_w->dialogs.messages, QStringList{QStringLiteral("Please enter Password")});
    QCOMPARE(pageBitmap(*m_w->form).size(), cardpdf::kPage);
}


void TestPdfOpen::malformedFilesTakeThePromptRoad_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("truncated PDF") << "truncated.pdf";
    QTest::newRow("random bytes") << "noise.pdf";
    QTest::newRow("empty file") << "empty.pdf";
    QTest::newRow("PNG named .pdf") << "picture.pdf";
    QTest::newRow("missing file") << "gone.pdf";
    // The name holds a tag, to check that the label shows it as typed rather than as rich text.
    QTest::newRow("markup in the name") << "<b>gone.pdf";
}


void TestPdfOpen::malformedFilesTakeThePromptRoad()
{
    QFETCH(QString, file);
    answerPassword(m_w->dialogs, QStringLiteral("anything"));
    openPdf(*m_w->form, m_w->dialogs, doc(qPrintable(file)));
    // Each file that does not load, even a missing one, gets exactly one password prompt. After
    // "anything" is typed, nothing opens and no message is shown.
    QCOMPARE(m_w->dialogs.execTitles, QStringList{QStringLiteral("Enter Password")});
    const QString shown = showsNothingOpened(*m_w->form, m_w->dialogs);
    QVERIFY2(shown.isEmpty(), qPrintable(shown));
    auto *label = control<QLabel>(*m_w->form, "lblPDFFileName");
    QCOMPARE(label->text(), doc(qPrintable(file)));
    // Plain text makes "<b>gone.pdf" show its angle brackets instead of bold type.
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QVERIFY(!QGuiApplication::overrideCursor());
}


void TestPdfOpen::failedLaterOpenLeavesNothingOfThePreviousDocument_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<std::optional<QString>>("typed"); // none: "Cancel"
    const std::optional<QString> anything(QStringLiteral("anything"));
    QTest::newRow("wrong password") << "locked.pdf" << std::optional<QString>(QStringLiteral("Secret"));
    QTest::newRow("cancelled prompt") << "locked.pdf" << std::optional<QString>();
    QTest::newRow("truncated PDF") << "truncated.pdf" << anything;
    QTest::newRow("random bytes") << "noise.pdf" << anything;
    QTest::newRow("empty file") << "empty.pdf" << anything;
    QTest::newRow("PNG named .pdf") << "picture.pdf" << anything;
    // The missing file gets the empty optional, so its prompt is cancelled rather than answered.
    QTest::newRow("missing file") << "gone.pdf" << std::optional<QString>();
}


void TestPdfOpen::failedLaterOpenLeavesNothingOfThePreviousDocument()
{
    QFETCH(QString, file);
    QFETCH(std::optional<QString>, typed);
    if (file == QLatin1String("locked.pdf") && !cardpdf::haveQpdf())
        QSKIP("qpdf is not installed");
    openPdf(*m_w->form, m_w->dialogs, doc("card.pdf"));
    const QRect moved(300, 2000, 500, 300);
    // Object 0 is the front box, as box(form, 0) and the front faceDifference below show. Only the
    // front is moved; the back stays at kDefaultBack.
    pageView(*m_w->form)->setObjectRect(0, moved);
    // The crop memory is read after the move, so the comparison below shows the failed open wrote
    // nothing new.
    const QByteArray remembered = contentOf(m_w->folder.cropMemoryPath());

    answerPassword(m_w->dialogs, typed);
    openPdf(*m_w->form, m_w->dialogs, doc(qPrintable(file)));
    // The failed open must not show any dialog that the row did not script.
    QCOMPARE(m_w->dialogs.unscripted, 0);
    const QString shown = showsNothingOpened(*m_w->form, m_w->dialogs);
    QVERIFY2(shown.isEmpty(), qPrintable(shown));
    QCOMPARE(control<QLabel>(*m_w->form, "lblPDFFileName")->text(), doc(qPrintable(file)));
    // The boxes stay for the next document; nothing was cut, so nothing is remembered.
    QCOMPARE(box(*m_w->form, 0), moved);
    QCOMPARE(box(*m_w->form, 1), kDefaultBack);
    QCOMPARE(contentOf(m_w->folder.cropMemoryPath()), remembered);

    // The next document that opens is cut at those boxes.
    openPdf(*m_w->form, m_w->dialogs, doc("card.pdf"));
    // The reopened card's front face must match the moved box, not the default one.
    QVERIFY(faceDifference(*m_w->form, true, moved).isEmpty());
    QVERIFY(adjustEnabled(*m_w->form, true) && adjustEnabled(*m_w->form, false));
}


void TestPdfOpen::cancelledDialog()
{
    // Before any document: the label stays empty.
    openPdf(*m_w->form, m_w->dialogs, QString());
    QCOMPARE(control<QLabel>(*m_w->form, "lblPDFFileName")->text(), QString());
    QVERIFY(!adjustEnabled(*m_w->form, true) && !adjustEnabled(*m_w->form, false));

    openPdf(*m_w->form, m_w->dialogs, doc("card.pdf"));
    QVERIFY(adjustEnabled(*m_w->form, true) && adjustEnabled(*m_w->form, false));
    // A cacheKey stays the same only while the image data itself is not replaced. Equal keys below
    // mean the bitmaps were left alone, not just redrawn alike.
    const qint64 page = pageBitmap(*m_w->form).cacheKey();
    const qint64 front = faceBitmap(*m_w->form, true).cacheKey();

    openPdf(*m_w->form, m_w->dialogs, QString());
    // Cancelling after a document turns Light/Dark off even though the page, faces and label stay.
    QVERIFY(!adjustEnabled(*m_w->form, true) && !adjustEnabled(*m_w->form, false));
    QCOMPARE(pageBitmap(*m_w->form).cacheKey(), page);
    QCOMPARE(faceBitmap(*m_w->form, true).cacheKey(), front);
    QCOMPARE(control<QLabel>(*m_w->form, "lblPDFFileName")->text(), doc("card.pdf"));
    QCOMPARE(m_w->dialogs.openFilters.first(), QStringLiteral("Adobe PDF (*.PDF *.pdf)"));
    QCOMPARE(m_w->dialogs.messages, QStringList());
}


void TestPdfOpen::unrenderablePageIsReported_data()
{
    QTest::addColumn<bool>("afterADocument");
    QTest::newRow("first open") << false;
    QTest::newRow("after a document") << true;
}


// The check runs both with and without an earlier document, to show that a failed render does not
// fall back to it.
void TestPdfOpen::unrenderablePageIsReported()
{
    QFETCH(bool, afterADocument);
    if (afterADocument)
        openPdf(*m_w->form, m_w->dialogs, doc("card.pdf"));
    openPdf(*m_w->form, m_w->dialogs, doc("huge.pdf"));
    const QString unrenderable = QStringLiteral("Page 1 of the document cannot be rendered");
    QCOMPARE(m_w->dialogs.messages, QStringList{unrenderable});
    QCOMPARE(control<QLabel>(*m_w->form, "lblPDFFileName")->text(), doc("huge.pdf"));
    QVERIFY(!QGuiApplication::overrideCursor());
    // The steps after the failure did not run: the boxes are the ones there
    // were, and nothing of the document before stays under this name.
    QCOMPARE(pageView(*m_w->form)->objectCount(), afterADocument ? 2 : 0);
    // The expected message is removed so showsNothingOpened, which rejects any message, checks
    // only the rest.
    m_w->dialogs.messages.removeAll(unrenderable);
    const QString shown = showsNothingOpened(*m_w->form, m_w->dialogs);
    QVERIFY2(shown.isEmpty(), qPrintable(shown));
}


// Rows are named by the button's caption; the column holds its object name.
void TestPdfOpen::inputDuringTheHourglass_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("Extract Front -->") << "btnExtractFront";
    QTest::newRow("Empty Back") << "btnEmptyBack";
    QTest::newRow("Light/Dark Front...") << "btnAdjustFront";
    QTest::newRow("Add Selected =>") << "btnTransferSelectedToBack";
    QTest::newRow("Set L #1 =>") << "btnAddFrontLeft1";
    QTest::newRow("&Print") << "btnPrint";
    QTest::newRow("Fit") << "Fit1";
    QTest::newRow("&Close") << "btnClose";
    QTest::newRow("&Open PDF File... again") << "btnOpenPDF";
}


void TestPdfOpen::inputDuringTheHourglass()
{
    QFETCH(QString, button);
    const bool openAgain = button == QLatin1String("btnOpenPDF");
    QVERIFY(showActive(*m_w->form));
    // green.pdf is opened and finished first, so each button acts on an open document.
    openPdf(*m_w->form, m_w->dialogs, doc("green.pdf"));

    // A click given while card.pdf opens runs when the open lets input through;
    // a second open takes green.pdf.
    auto *target = control<QAbstractButton>(*m_w->form, qPrintable(button));
    QVERIFY(target);
    bool duringTheOpen = false;
    // The flag is set only if the click runs while the override cursor is up, that is, during the
    // open of card.pdf.
    connect(target, &QAbstractButton::clicked, this,
            [&] { duringTheOpen |= QGuiApplication::overrideCursor() != nullptr; });
    // The click is queued, so it waits in the event queue and runs only when the open lets events
    // through.
    QMetaObject::invokeMethod(target, &QAbstractButton::click, Qt::QueuedConnection);
    // Open answers are used in order: card.pdf for the click below, green.pdf for the queued
    // "&Open PDF File..." click in its row.
    m_w->dialogs.openAnswers.push_back(doc("card.pdf"));
    if (openAgain)
        m_w->dialogs.openAnswers.push_back(doc("green.pdf"));
    click(*m_w->form, "btnOpenPDF");
    QVERIFY(duringTheOpen);
    QVERIFY(waitForPage(*m_w->form));

    // The label names the document on the page, whose faces are in the card views.
    QVERIFY(!QGuiApplication::overrideCursor());
    QCOMPARE(m_w->dialogs.messages, QStringList());
    QCOMPARE(control<QLabel>(*m_w->form, "lblPDFFileName")->text(), doc(openAgain ? "green.pdf" : "card.pdf"));
    // At (5, 5) green.pdf's page is (0, 200, 0) and card.pdf's page is white, which tells the two
    // apart.
    QCOMPARE(pageBitmap(*m_w->form).pixelColor(5, 5), openAgain ? QColor(0, 200, 0) : QColor(Qt::white));
    for (const bool front : {true, false}) {
        const QString difference = faceDifference(*m_w->form, front, front ? kDefaultFront : kDefaultBack);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        QVERIFY2(extractedState(*m_w->form, front).isEmpty(), qPrintable(extractedState(*m_w->form, front)));
        QVERIFY(adjustEnabled(*m_w->form, front));
    }
}


void TestPdfOpen::facesBeforeThePageNeverHalfAPage()
{
    QVERIFY(showActive(*m_w->form));
    m_w->dialogs.openAnswers.push_back(doc("card.pdf"));
    click(*m_w->form, "btnOpenPDF");
    // The faces are in the card views as soon as the open is done; the page
    // view shows the blank page until the page is complete, never a part of it.
    const QImage shownFirst = pageBitmap(*m_w->form);
    const QImage front = faceBitmap(*m_w->form, true);
    QCOMPARE(front.size(), kDefaultFront.size());
    QVERIFY(waitForPage(*m_w->form));
    const QImage page = pageBitmap(*m_w->form);
    QCOMPARE(page.size(), cardpdf::kPage);
    // Either the page was already complete, and it must match the finished page, or the blank 768
    // x 576 page was shown.
    if (shownFirst.size() == cardpdf::kPage)
        QCOMPARE(shownFirst, page);
    else
        QCOMPARE(shownFirst.size(), QSize(768, 576));
    QVERIFY(faceDifference(*m_w->form, true, kDefaultFront).isEmpty());
    QVERIFY(faceDifference(*m_w->form, false, kDefaultBack).isEmpty());
    QCOMPARE(m_w->dialogs.messages, QStringList());
}


void TestPdfOpen::newOpenDropsTheRenderUnderWay()
{
    m_w->dialogs.openAnswers.push_back(doc("big.pdf"));
    // The click leaves big.pdf's slow render running when the next open begins.
    click(*m_w->form, "btnOpenPDF");
    openPdf(*m_w->form, m_w->dialogs, doc("green.pdf"));
    // The second open must have stopped the first render, not just hidden it.
    QVERIFY(!pageRendering(*m_w->form));
    // Nothing of the dropped render turns up later.
    QTest::qWait(100);
    QCOMPARE(pageBitmap(*m_w->form).size(), cardpdf::kPage);
    QCOMPARE(pageBitmap(*m_w->form).pixelColor(5, 5), QColor(0, 200, 0));
    QCOMPARE(faceBitmap(*m_w->form, true).pixelColor(5, 5), QColor(0, 200, 0));
    QCOMPARE(control<QLabel>(*m_w->form, "lblPDFFileName")->text(), doc("green.pdf"));
    QCOMPARE(m_w->dialogs.messages, QStringList());
}


void TestPdfOpen::opensAndClosesInQuickSuccession()
{
    // An operator who clicks ahead: opens that follow each other before a
    // page completes, documents that do not open among them, and windows
    // closed while a page still renders. Nothing may crash or hang, and the
    // last document that stays is the one shown.
    const char *const files[] = {"big.pdf", "card.pdf", "noise.pdf", "green.pdf", "huge.pdf", "big.pdf"};
    // Six files. Round r opens files (r + i) % 6 for i = 0, 1, 2; for example, round 5 opens
    // big.pdf, big.pdf, then card.pdf.
    constexpr int kFiles = int(std::size(files));
    // round % 3 picks the pace. Rounds 0, 3, 6 and 9 click with no wait; rounds 1, 4, 7 and 10
    // wait 0, 5 and 10 ms; rounds 2, 5, 8 and 11 end with card.pdf opened and waited for.
    for (int round = 0; round < 12; ++round) {
        // The window before goes first: it takes its scripted dialogs along.
        m_w.reset();
        m_w = std::make_unique<WindowUnderTest>();
        for (int i = 0; i < 3; ++i) {
            const char *file = files[(round + i) % kFiles];
            // noise.pdf brings a password prompt, as every file that does not load does, so it
            // gets an answer.
            if (file == std::string_view("noise.pdf"))
                answerPassword(m_w->dialogs, QStringLiteral("secret"));
            m_w->dialogs.openAnswers.push_back(doc(file));
            click(*m_w->form, "btnOpenPDF");
            if (round % 3 == 1)
                QTest::qWait(i * 5);
        }
        if (round % 3 == 2) {
            m_w->dialogs.openAnswers.push_back(doc("card.pdf"));
            click(*m_w->form, "btnOpenPDF");
            QVERIFY(waitForPage(*m_w->form));
            QCOMPARE(pageBitmap(*m_w->form).size(), cardpdf::kPage);
            QVERIFY(faceDifference(*m_w->form, true, kDefaultFront).isEmpty());
            QVERIFY(faceDifference(*m_w->form, false, kDefaultBack).isEmpty());
        }
        // Every dialog raised, prompts included, had a scripted answer.
        QCOMPARE(m_w->dialogs.unscripted, 0);
        // The window is closed and destroyed while big.pdf may still be rendering.
        m_w->form->close();
        m_w.reset();
    }
}


// QTEST_MAIN supplies main, which makes the QApplication and runs each private slot in order.
QTEST_MAIN(TestPdfOpen)
#include "test_pdf_open.moc"
