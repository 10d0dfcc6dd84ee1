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
const QString kNoMemoryToFlatten = QStringLiteral("There is not enough memory to flatten the card.");
const QString kNoMemoryToFit = QStringLiteral("There is not enough memory to fit the card into its slot.");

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

SheetRows::LayoutLoad SheetRows::loadLayout()
{
    if (!app::fileIsPresent(m_layoutPath)) {
        message(QStringLiteral("Cannot locate VavoruVarid.dat") + QLatin1Char('\r') + m_layoutPath);
        return LayoutLoad::Missing;
    }
    // Read once: the other rows share the first row's pictures until a slot is filled.
    imaging::LayeredImage &first = row(0);
    QString error;
    if (!imaging::loadPsdLayers(first, m_layoutPath, &error)) {
        reportUnreadLayout(error);
        return LayoutLoad::Unreadable;
    }
    for (int index = 1; index < kRowCount; ++index) {
        row(index).setDpi(first.dpiX(), first.dpiY());
        row(index).replaceLayers(first.layers());
    }
    m_cardSet = {};
    return LayoutLoad::Loaded;
}

int SheetRows::setFrontIntoRow1(RowSlot slot)
{
    if (m_front.isEmpty()) {
        message(kNoFront);
        return kNoRow;
    }
    if (!flatten(m_front))
        return kNoRow;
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
    if (!flatten(m_back))
        return kNoRow;
    return fillRow(kSecondRow, {{slot, &m_back}}, kNoLayout);
}

int SheetRows::setFrontAndBack()
{
    // Every test comes before anything is flattened.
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
    // Both faces are flattened even when the row then turns out to have no layout.
    if (!flatten(m_front) || !flatten(m_back))
        return kNoRow;
    // Front left, back right, in one repaint of the row.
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
    const int blanked = active.currentLayerIndex();
    active.blank();
    // No check that the file is there: a failed load leaves the row's layers as
    // they are, the blanked one included, and the operator learns why.
    QString error;
    std::array<bool, 2> &cards = m_cardSet[size_t(m_active)];
    if (imaging::loadPsdLayers(active, m_layoutPath, &error)) {
        cards = {};
    } else {
        // Only the blanked slot has lost its card.
        if (blanked == int(RowSlot::Left) || blanked == int(RowSlot::Right))
            cards[size_t(blanked - 1)] = false;
        reportUnreadLayout(error);
    }
    return m_active;
}

bool SheetRows::holdsCard() const
{
    for (const std::array<bool, 2> &rowCards : m_cardSet) {
        if (rowCards[0] || rowCards[1])
            return true;
    }
    return false;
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
    bool fitted = true;
    {
        const imaging::UpdateLock oneRepaint(target);
        laidOut = target.layerCount() == kLayoutLayers;
        if (laidOut) {
            for (const Placement &placement : placements) {
                fitted = imaging::placeCardInSlot(target, int(placement.slot), placement.card->currentLayer())
                    && fitted;
                m_cardSet[size_t(index)][size_t(int(placement.slot) - 1)] = true;
            }
        }
    }
    if (!laidOut) {
        message(failure);
        return kNoRow;
    }
    // The slot shows the card stretched over it all the same, but the operator
    // should know the program is short of memory.
    if (!fitted)
        reportError(m_messageParent, kNoMemoryToFit);
    return index;
}

// A card that cannot be flattened is not set at all: its current layer may be
// a pasted piece alone.
bool SheetRows::flatten(imaging::LayeredImage &card) const
{
    if (card.mergeAllAlpha())
        return true;
    reportError(m_messageParent, kNoMemoryToFlatten);
    return false;
}

void SheetRows::message(const QString &text) const
{
    tess::dialogs().message(m_messageParent, text);
}

void SheetRows::reportUnreadLayout(const QString &readerError) const
{
    reportError(m_messageParent,
                QStringLiteral("The sheet-row layout %1 cannot be read.\r%2").arg(m_layoutPath, readerError));
}

} // namespace tess::pdfcapture
