#include "pdf_capture/SheetRows.h"

#include "platform/app/AppFolder.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/imaging/LayeredImage.h"
#include "platform/imaging/psd/PsdFile.h"
#include "platform/imaging/SlotFit.h"

namespace tess::pdfcapture {

namespace {

const QString kNoFront = QStringLiteral("Please first load Front Card to Set in Layout");
const QString kNoBack = QStringLiteral("Please first load Back Card to Set in Layout");
const QString kNoActiveRow = QStringLiteral("Please select Vavoruvarid Layout slot you want to modify");
const QString kNoLayout = QStringLiteral("Cannot prepare VavoruVarid Layout");
const QString kNoLayoutForActive = QStringLiteral("Cannot prepare VavoruVarid Layout for selected slot");

constexpr int kFirstRow = 0;
constexpr int kSecondRow = 1;

} // namespace

QRect rowFrameRect(const QRect &rowGeometry)
{
    return QRect(rowGeometry.left() - 3, rowGeometry.top() - 3, rowGeometry.width() + 7, rowGeometry.height() + 7);
}

SheetRows::SheetRows(Rows rows, imaging::LayeredImage &front, imaging::LayeredImage &back, QWidget *messageParent)
    : m_rows(rows)
    , m_front(front)
    , m_back(back)
    , m_messageParent(messageParent)
    , m_layoutPath(app::applicationFolder() + QLatin1String(kLayoutFileName))
{
}

int SheetRows::setFrontIntoRow1(RowSlot slot)
{
    if (m_front.isEmpty()) {
        message(kNoFront);
        return kNoRow;
    }
    m_front.mergeAllAlpha();
    m_active = kFirstRow;
    return fillRow(kFirstRow, {{slot, &m_front}}, kNoLayout);
}

int SheetRows::setBackIntoRow2(RowSlot slot)
{
    m_active = kSecondRow;
    if (m_back.isEmpty()) {
        message(kNoBack);
        return kNoRow;
    }
    m_back.mergeAllAlpha();
    return fillRow(kSecondRow, {{slot, &m_back}}, kNoLayout);
}

int SheetRows::setFrontAndBack()
{
    // 1. Every test comes before anything is flattened.
    if (m_active == kNoRow) {
        message(kNoActiveRow);
        return kNoRow;
    }
    if (m_front.isEmpty()) {
        message(kNoFront);
        return kNoRow;
    }
    if (m_back.isEmpty()) {
        message(kNoBack);
        return kNoRow;
    }
    // 2. Both faces are flattened even when the row then turns out to have no layout.
    m_front.mergeAllAlpha();
    m_back.mergeAllAlpha();
    // 3. Front left, back right, in one repaint of the row.
    return fillRow(m_active, {{RowSlot::Left, &m_front}, {RowSlot::Right, &m_back}}, kNoLayoutForActive);
}

int SheetRows::unset()
{
    if (m_active == kNoRow) {
        message(kNoActiveRow);
        return kNoRow;
    }
    imaging::LayeredImage &active = row(m_active);
    const imaging::UpdateLock oneRepaint(active);
    active.blank();
    // No check that the file is there: a failed load leaves the row's layers as
    // they are, the blanked one included, and says nothing.
    imaging::loadPsdLayers(active, m_layoutPath);
    return m_active;
}

QRect SheetRows::clickRow(int row, const QRect &rowGeometry)
{
    if (row >= 0 && row < kRowCount)
        m_active = row;
    return rowFrameRect(rowGeometry);
}

int SheetRows::fillRow(int index, std::initializer_list<Placement> placements, const QString &failure)
{
    imaging::LayeredImage &target = row(index);
    bool laidOut = false;
    {
        const imaging::UpdateLock oneRepaint(target);
        laidOut = target.layerCount() == kLayoutLayers;
        if (laidOut) {
            for (const Placement &placement : placements)
                imaging::placeCardInSlot(target, int(placement.slot), placement.card->currentLayer());
        }
    }
    if (!laidOut) {
        message(failure);
        return kNoRow;
    }
    return index;
}

void SheetRows::message(const QString &text) const
{
    tess::dialogs().message(m_messageParent, text);
}

} // namespace tess::pdfcapture
