// Touching up the card faces: the mouse tools of the page and card views,
// brightness and rotation, regions pasted from the page, the mobile number.
#include "pdf_capture/PrintFromPDF.h"

#include "pdf_capture/CardTools.h"
#include "platform/views/VectorView.h"

#include <QLineEdit>

namespace tess {

using pdfcapture::MouseTool;

// Works on the front view's image only. The open enables this button only once the document has
// opened and a face has been cut.
void TfrmPrintFromPDF::btnAdjustFrontClick()
{
    pdfcapture::adjustCard(this, ieFront->image());
}

void TfrmPrintFromPDF::btnAdjustBackClick()
{
    pdfcapture::adjustCard(this, ieBack->image());
}

void TfrmPrintFromPDF::btnRotateFrontClick()
{
    pdfcapture::rotateCard(this, ieFront->image());
}

void TfrmPrintFromPDF::btnRotateBackClick()
{
    pdfcapture::rotateCard(this, ieBack->image());
}

void TfrmPrintFromPDF::btnTransferSelectedToFrontClick()
{
    // A page still rendering is put in place first, so the selection is taken from the rendered
    // page rather than the white page shown while it renders.
    finishPage();
    pdfcapture::addSelectedToCard(ievMain->image(), ieFront->image());
}

void TfrmPrintFromPDF::btnTransferSelectedToBackClick()
{
    finishPage();
    pdfcapture::addSelectedToCard(ievMain->image(), ieBack->image());
}

void TfrmPrintFromPDF::btnMoveToolClick()
{
    // Page tools go through applyPageTool, card tools through applyCardTool. Each button sets the
    // tool of one view only.
    pdfcapture::applyPageTool(*ievMain, MouseTool::Move);
}

void TfrmPrintFromPDF::btnScrollToolClick()
{
    pdfcapture::applyPageTool(*ievMain, MouseTool::Scroll);
}

void TfrmPrintFromPDF::btnSelectToolClick()
{
    pdfcapture::applyPageTool(*ievMain, MouseTool::Select);
}

void TfrmPrintFromPDF::btnMoveToolFrontClick()
{
    pdfcapture::applyCardTool(*ieFront, MouseTool::Move);
}

void TfrmPrintFromPDF::btnScrollToolFrontClick()
{
    pdfcapture::applyCardTool(*ieFront, MouseTool::Scroll);
}

void TfrmPrintFromPDF::btnSelectToolFrontClick()
{
    pdfcapture::applyCardTool(*ieFront, MouseTool::Select);
}

void TfrmPrintFromPDF::btnMoveToolBackClick()
{
    pdfcapture::applyCardTool(*ieBack, MouseTool::Move);
}

void TfrmPrintFromPDF::btnScrollToolBackClick()
{
    pdfcapture::applyCardTool(*ieBack, MouseTool::Scroll);
}

void TfrmPrintFromPDF::btnSelectToolBackClick()
{
    pdfcapture::applyCardTool(*ieBack, MouseTool::Select);
}

// Thin wrappers over the view's image, so the text routines see only the layered image and not the
// view.
void TfrmPrintFromPDF::AddMobileTextH(views::ImageView &card, const QString &text)
{
    pdfcapture::AddMobileTextH(card.image(), text);
}

void TfrmPrintFromPDF::AddMobileTextV(views::ImageView &card, const QString &text)
{
    pdfcapture::AddMobileTextV(card.image(), text);
}

void TfrmPrintFromPDF::btnAddMobileNumHClick()
{
    // An empty result from mobileNumberToAdd means nothing is added and the card is left
    // untouched.
    if (const QString number = pdfcapture::mobileNumberToAdd(ieFront->image(), edtMobile->text()); !number.isEmpty())
        AddMobileTextH(*ieFront, number);
}

// Like the horizontal button, it always writes on the front card, never the back.
void TfrmPrintFromPDF::btnAddMobileNumCVClick()
{
    if (const QString number = pdfcapture::mobileNumberToAdd(ieFront->image(), edtMobile->text()); !number.isEmpty())
        AddMobileTextV(*ieFront, number);
}

} // namespace tess
