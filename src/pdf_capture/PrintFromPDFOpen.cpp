// Opening a document, the crop boxes on its page and cutting the card faces out.
#include "pdf_capture/PrintFromPDF.h"

#include "pdf_capture/CropMemory.h"
#include "pdf_capture/FaceExtraction.h"
#include "pdf_capture/PasswordDlg.h"
#include "pdf_capture/Presets.h"
#include "platform/app/WaitCursor.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/pdf/PageImage.h"
#include "platform/pdf/PageRender.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/views/VectorView.h"
#include "platform/widgets/SpeedButton.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>

#include <new>
#include <stdexcept>

namespace tess {

namespace {

using pdfcapture::CardRect;
using pdfcapture::CardSide;

// Qt matches name filters case-sensitively on Linux; both spellings are common.
const QString kPdfFilter = QStringLiteral("Adobe PDF (*.PDF *.pdf)");

// A failure of the open that no step handles itself; the open handler reports it.
class OpenError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

CardRect toCardRect(const QRect &rect)
{
    return CardRect{rect.x(), rect.y(), rect.width(), rect.height()};
}

} // namespace

void TfrmPrintFromPDF::btnOpenPDFClick()
{
    // A cancelled dialog lets the document go and turns Light/Dark off; the
    // page, the boxes, the faces and the label stay.
    const QString fileName = dialogs().openFileName(this, QString(), kPdfFilter, QStringLiteral("OpenPDF"));
    if (fileName.isEmpty()) {
        btnAdjustFront->setEnabled(false);
        btnAdjustBack->setEnabled(false);
        QP.reset();
        return;
    }

    QString error;
    bool superseded = false;
    {
        // The label names the chosen file on every way out, an error that no
        // step handles included, unless a newer open has taken over with a
        // document of its own, whose name it then keeps.
        const auto nameTheFile = qScopeGuard([&] {
            if (!superseded)
                lblPDFFileName->setText(fileName);
        });
        // The hourglass goes with this scope, on every way out, before the label is set.
        app::WaitCursor hourglass;
        try {
            superseded = !openSteps(fileName);
        } catch (const OpenError &e) {
            error = QString::fromUtf8(e.what());
        } catch (const std::bad_alloc &) {
            error = QStringLiteral("Not enough memory to open the document");
        } catch (...) {
            showNoDocument();
            throw;
        }
        // The previous document was let go before the error: its page and
        // faces must not stay under this file's name.
        if (!error.isEmpty())
            showNoDocument();
    }
    if (!error.isEmpty())
        reportError(this, error);
}

bool TfrmPrintFromPDF::openSteps(const QString &fileName)
{
    // A page still rendering for the document opened before is of no use any more.
    const quint64 thisOpen = ++m_opensStarted;
    m_pageRender.reset();
    QP.reset();
    QP = std::make_unique<pdf::PdfDocument>();

    // A document that does not open without a password, for whatever
    // reason, gets one chance with what the operator types.
    bool opened = QP->open(fileName) == pdf::OpenResult::Opened;
    if (!opened) {
        // Owned by the window and kept hidden until it goes, as every prompt.
        auto *prompt = new TfrmPassword(this);
        const QString password =
            dialogs().exec(*prompt) == QDialog::Accepted ? prompt->txtPassword->text() : QString();
        opened = QP->open(fileName, password) == pdf::OpenResult::Opened;
    }

    // A document that did not open leaves nothing of the one before, neither
    // the page nor its faces: they would go out under this file's name. Its
    // card views are emptied without a word, as the password is refused
    // without one.
    if (opened)
        RenderPage1();
    else
        showNoDocument();

    // Input given during the hourglass runs now. When it started another
    // open, that one owns the window from here: going on would name this file
    // over its document.
    QCoreApplication::processEvents();
    if (m_opensStarted != thisOpen)
        return false;

    // The boxes, then the faces cut along them; the boxes stay for the next
    // document also when this one did not open.
    SetupCropRects();
    if (opened) {
        emptySide(CardSide::Front, true);
        emptySide(CardSide::Back, true);
        btnExtractFrontClick();
        btnExtractBackClick();
    }
    btnAdjustFront->setEnabled(opened);
    btnAdjustBack->setEnabled(opened);
    ievMain->setFocus();
    return true;
}

void TfrmPrintFromPDF::RenderPage1()
{
    if (!QP)
        return;
    const QSize size = QP->page1Size();
    if (size.isEmpty())
        throw OpenError("Page 1 of the document cannot be rendered");

    // The operator waits for the faces: the boxes' rectangles render ahead of
    // the rest of the page, on threads of their own, from the document as
    // opened.
    const pdfcapture::CardRectPair boxes = cropRectsForOpen();
    m_pageRender = std::make_unique<pdf::PageRender>(
        *QP, QList<QRect>{pdfcapture::facePixels(size, boxes.front), pdfcapture::facePixels(size, boxes.back)}, this);
    // Queued, so that the render is dropped only after it has finished announcing;
    // an announcement that comes after a newer open has begun is of no interest.
    connect(m_pageRender.get(), &pdf::PageRender::finished, this, [this, open = m_opensStarted] {
        if (open == m_opensStarted)
            showRenderedPage();
    }, Qt::QueuedConnection);
    // Never a page half drawn: the blank page until it is complete.
    showBlankPage();
    ievMain->fit();
}

void TfrmPrintFromPDF::showRenderedPage()
{
    if (!m_pageRender)
        return;
    QImage page = m_pageRender->page();
    m_pageRender.reset();
    if (page.isNull()) {
        reportError(this, QStringLiteral("Page 1 of the document cannot be rendered"));
        return;
    }

    // The page replaces the bitmap of the base layer; the crop boxes stay.
    imaging::LayeredImage &image = ievMain->image();
    {
        imaging::UpdateLock hold(image);
        image.deselect();
        image.setCurrentLayer(0);
        image.layer(0).setBitmap(std::move(page));
        image.setDpi(pdf::kPageDpi, pdf::kPageDpi);
        image.notifyChanged();
    }
    ievMain->fit();
}

void TfrmPrintFromPDF::finishPage()
{
    if (m_pageRender)
        showRenderedPage();
}

void TfrmPrintFromPDF::showNoDocument()
{
    m_pageRender.reset();
    showBlankPage();
    ievMain->fit();
    // As a new window shows them: fitted, the blank pixel of an empty view
    // would fill it like a white card.
    for (const CardSide side : {CardSide::Front, CardSide::Back}) {
        cardView(side)->image().clearAll();
        cardView(side)->setZoom(100);
        adjustButton(side)->setEnabled(false);
    }
}

void TfrmPrintFromPDF::showBlankPage()
{
    imaging::LayeredImage &image = ievMain->image();
    {
        imaging::UpdateLock hold(image);
        image.deselect();
        image.setCurrentLayer(0);
        QImage blank(kBlankPage, imaging::kOpaqueFormat);
        blank.fill(Qt::white);
        image.layer(0).setBitmap(std::move(blank));
        image.notifyChanged();
    }
}

pdfcapture::PageSource TfrmPrintFromPDF::faceSource() const
{
    if (!m_pageRender)
        return pdfcapture::pageSourceOf(ievMain->image());
    pdf::PageRender *render = m_pageRender.get();
    return pdfcapture::PageSource{render->pageSize(), pdf::kPageDpi, pdf::kPageDpi,
                                  [render](const QRect &rect) { return render->cut(rect); }};
}

pdfcapture::CardRectPair TfrmPrintFromPDF::cropRectsForOpen() const
{
    if (ievMain->objectCount() == 0)
        return pdfcapture::CropMemory().read();
    pdfcapture::CardRectPair rects = pdfcapture::CropMemory::kDefaults;
    for (const CardSide side : {CardSide::Front, CardSide::Back}) {
        if (const std::optional<QRect> box = ievMain->objectRect(pdfcapture::cropBoxHandle(side)))
            (side == CardSide::Front ? rects.front : rects.back) = toCardRect(*box);
    }
    return rects;
}

void TfrmPrintFromPDF::SetupCropRects()
{
    // The boxes stay where they are; only the first open of a window takes
    // them from the crop memory.
    const pdfcapture::CardRectPair rects = cropRectsForOpen();
    if (ievMain->objectCount() > 0)
        SelectedObjID = pdfcapture::cropBoxHandle(CardSide::Back);

    // Made anew, the front box first: handles follow the order of making.
    ievMain->removeAllObjects();
    placeCropBox(kFrontBoxFill, rects.front);
    placeCropBox(kBackBoxFill, rects.back);
}

void TfrmPrintFromPDF::placeCropBox(const QColor &fill, const CardRect &rect)
{
    ievMain->setNewObjectFillColor(fill);
    ievMain->setNewObjectKind(views::ObjectKind::Box);
    moveCropBox(ievMain->addObject(), rect);
}

void TfrmPrintFromPDF::moveCropBox(int handle, const CardRect &rect)
{
    const CardRect box = pdfcapture::withinReach(rect);
    ievMain->setObjectLeft(handle, box.left);
    ievMain->setObjectTop(handle, box.top);
    ievMain->setObjectWidth(handle, box.width);
    ievMain->setObjectHeight(handle, box.height);
}

void TfrmPrintFromPDF::cboPresetsChange()
{
    const std::optional<pdfcapture::CardRectPair> preset =
        pdfcapture::readPreset(cboPresets->currentIndex(), pdfcapture::presetsFilePath());
    if (!preset || ievMain->objectCount() == 0)
        return;
    // The faces are not cut again and nothing is remembered: the operator
    // extracts once the boxes look right.
    for (const auto &[side, rect] : {std::pair{CardSide::Front, preset->front}, std::pair{CardSide::Back, preset->back}}) {
        SelectedObjID = pdfcapture::cropBoxHandle(side);
        moveCropBox(SelectedObjID, rect);
    }
}

views::ImageView *TfrmPrintFromPDF::cardView(CardSide side) const
{
    return side == CardSide::Front ? ieFront : ieBack;
}

widgets::SpeedButton *TfrmPrintFromPDF::adjustButton(CardSide side) const
{
    return side == CardSide::Front ? btnAdjustFront : btnAdjustBack;
}

void TfrmPrintFromPDF::btnExtractFrontClick()
{
    extractSide(CardSide::Front);
}

void TfrmPrintFromPDF::btnExtractBackClick()
{
    extractSide(CardSide::Back);
}

void TfrmPrintFromPDF::extractSide(CardSide side)
{
    // Set first: it stays on the side's box even when the extraction fails.
    SelectedObjID = pdfcapture::cropBoxHandle(side);
    views::ImageView *card = cardView(side);
    widgets::SpeedButton *adjust = adjustButton(side);

    std::optional<CardRect> box;
    if (const std::optional<QRect> rect = ievMain->objectRect(SelectedObjID))
        box = toCardRect(*rect);
    const auto showFace = [&] {
        card->fit();
        adjust->setEnabled(true);
        card->setFocus();
    };
    const pdfcapture::ExtractOutcome outcome = pdfcapture::extractFace(ievMain->image(), faceSource(), box, side,
                                                                       card->image(), pdfcapture::CropMemory(), showFace);

    switch (outcome) {
    case pdfcapture::ExtractOutcome::Extracted:
        break;
    case pdfcapture::ExtractOutcome::NothingSelected:
        dialogs().message(this, pdfcapture::nothingSelectedMessage(side));
        adjust->setEnabled(false);
        break;
    case pdfcapture::ExtractOutcome::NoBox:
    case pdfcapture::ExtractOutcome::NotCut:
    case pdfcapture::ExtractOutcome::NotRemembered:
        dialogs().message(this, pdfcapture::extractFailedMessage(side));
        break;
    }
}

void TfrmPrintFromPDF::btnEmptyFrontClick()
{
    emptySide(CardSide::Front);
}

void TfrmPrintFromPDF::btnEmptyBackClick()
{
    emptySide(CardSide::Back);
}

void TfrmPrintFromPDF::emptySide(CardSide side, bool extractFollows)
{
    // A page that counts as none, also the one still rendering.
    const QSize page = m_pageRender ? m_pageRender->pageSize() : QSize();
    if (m_pageRender ? page.width() <= 1 && page.height() <= 1 : ievMain->image().isEmpty())
        return;
    views::ImageView *card = cardView(side);
    {
        // One repaint for the clearing, the cut and the white fill.
        imaging::UpdateLock hold(card->image());
        card->image().blank();
        card->image().clearAll();
        extractSide(side);
        // An Extract that follows on a placed box clears the card before it
        // cuts, so the white card would be made only to be dropped.
        if (!extractFollows)
            pdfcapture::whitenCard(card->image());
    }
    card->fit();
}

} // namespace tess
