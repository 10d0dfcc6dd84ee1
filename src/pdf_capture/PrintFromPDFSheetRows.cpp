// The sheet rows: filling their slots from the card faces, restoring them, and
// choosing the row that "Set =>" and "<= Unset" work on.
#include "pdf_capture/PrintFromPDF.h"

#include "pdf_capture/SheetRows.h"
#include "platform/views/ImageView.h"

#include <algorithm>

namespace tess {

using pdfcapture::RowSlot;
using pdfcapture::SheetRows;

std::array<views::ImageView *, 5> TfrmPrintFromPDF::sheetRowViews() const
{
    return {ieVavoruVarid01, ieVavoruVarid02, ieVavoruVarid03, ieVavoruVarid04, ieVavoruVarid05};
}

views::ImageView *TfrmPrintFromPDF::ActiveIE() const
{
    const int row = m_sheetRows->activeRow();
    return row == SheetRows::kNoRow ? nullptr : sheetRowViews()[size_t(row)];
}

void TfrmPrintFromPDF::btnAddFrontLeft1Click()
{
    m_sheetRows->setFrontIntoRow1(RowSlot::Left);
}

void TfrmPrintFromPDF::btnAddFrontRight1Click()
{
    m_sheetRows->setFrontIntoRow1(RowSlot::Right);
}

void TfrmPrintFromPDF::btnAddBackLeft2Click()
{
    m_sheetRows->setBackIntoRow2(RowSlot::Left);
}

void TfrmPrintFromPDF::btnAddBackRight2Click()
{
    m_sheetRows->setBackIntoRow2(RowSlot::Right);
}

void TfrmPrintFromPDF::btnAddToRozovaSeheetClick()
{
    m_sheetRows->setFrontAndBack();
}

void TfrmPrintFromPDF::btnRemoveFromRozovaSeheetClick()
{
    if (m_sheetRows->unset() != SheetRows::kNoRow)
        ActiveIE()->fit();
}

void TfrmPrintFromPDF::ieVavoruVarid01Click(views::ImageView *Sender)
{
    const auto rows = sheetRowViews();
    const int row = int(std::find(rows.begin(), rows.end(), Sender) - rows.begin());
    // Rows are children of the window, so their geometry is in window pixels.
    shpRect->setGeometry(m_sheetRows->clickRow(row, Sender->geometry()));
    shpRect->show();
}

} // namespace tess
