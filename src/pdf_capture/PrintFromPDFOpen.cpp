// Opening a document, the crop boxes on its page and cutting the card faces out.
#include "pdf_capture/PrintFromPDF.h"

#include "pdf_capture/CropMemory.h"
#include "pdf_capture/FaceExtraction.h"
#include "pdf_capture/PasswordDlg.h"
#include "pdf_capture/Presets.h"
#include "platform/app/WaitCursor.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/pdf/PageImage.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/views/VectorView.h"
#include "platform/widgets/SpeedButton.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>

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
    // 1.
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
        // 2. The hourglass goes with this scope, on every way out.
        app::WaitCursor hourglass;
        try {
            superseded = !openSteps(fileName);
        } catch (const OpenError &e) {
            error = QString::fromUtf8(e.what());
        } catch (const std::bad_alloc &) {
            error = QStringLiteral("Not enough memory to open the document");
        }
    }
    // 11. The label names the document on the page, which is a newer one's
    // when that open has superseded this one.
    if (!superseded)
        lblPDFFileName->setText(fileName);
    if (!error.isEmpty())
        reportError(this, error);
}

bool TfrmPrintFromPDF::openSteps(const QString &fileName)
{
    // 3.
    QP.reset();
    QP = std::make_unique<pdf::PdfDocument>();

    // 4. and 5. A document that does not open without a password, for whatever
    // reason, gets one chance with what the operator types.
    bool opened = QP->open(fileName) == pdf::OpenResult::Opened;
    if (!opened) {
        // Owned by the window and kept hidden until it goes, as every prompt.
        auto *prompt = new TfrmPassword(this);
        const QString password =
            dialogs().exec(*prompt) == QDialog::Accepted ? prompt->txtPassword->text() : QString();
        opened = QP->open(fileName, password) == pdf::OpenResult::Opened;
    }

    // 6.
    if (opened) {
        QP->decrypt();
        RenderPage1();
    }

    // 7. Input given during the hourglass runs now, and the new page shows.
    // When that input opened another document, its page is up with its own
    // boxes, faces and file name; going on would name this file over it.
    const quint64 page = m_pagesRendered;
    QCoreApplication::processEvents();
    if (m_pagesRendered != page)
        return false;

    // 8. and 9.
    SetupCropRects();
    btnEmptyFrontClick();
    btnEmptyBackClick();
    btnExtractFrontClick();
    btnExtractBackClick();

    // 10.
    btnAdjustFront->setEnabled(true);
    btnAdjustBack->setEnabled(true);
    ievMain->setFocus();
    return true;
}

void TfrmPrintFromPDF::RenderPage1()
{
    if (!QP)
        return;
    QImage page = QP->renderPage1();
    if (page.isNull())
        throw OpenError("Page 1 of the document cannot be rendered");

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
    ++m_pagesRendered;
    ievMain->fit();
}

void TfrmPrintFromPDF::SetupCropRects()
{
    // 1. to 3. The boxes stay where they are; only the first open of a window
    // takes them from the crop memory.
    pdfcapture::CardRectPair rects = pdfcapture::CropMemory::kDefaults;
    if (ievMain->objectCount() > 0) {
        for (const CardSide side : {CardSide::Front, CardSide::Back}) {
            SelectedObjID = pdfcapture::cropBoxHandle(side);
            if (const std::optional<QRect> box = ievMain->objectRect(SelectedObjID))
                (side == CardSide::Front ? rects.front : rects.back) = toCardRect(*box);
        }
    } else {
        rects = pdfcapture::CropMemory().read();
    }

    // 4. to 6.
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
    const pdfcapture::ExtractOutcome outcome =
        pdfcapture::extractFace(ievMain->image(), box, side, card->image(), pdfcapture::CropMemory(), showFace);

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

void TfrmPrintFromPDF::emptySide(CardSide side)
{
    if (ievMain->image().isEmpty())
        return;
    views::ImageView *card = cardView(side);
    {
        // One repaint for the clearing, the cut and the white fill.
        imaging::UpdateLock hold(card->image());
        card->image().blank();
        card->image().clearAll();
        extractSide(side);
        pdfcapture::whitenCard(card->image());
    }
    card->fit();
}

} // namespace tess
