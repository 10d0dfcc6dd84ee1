/*
 * Places child widgets by design rectangles laid out for a client area of designClient size,
 * moving or stretching each along each axis by which parent edges it is anchored to as the real
 * client size differs. setGeometry runs anchoredGeometry, one anchorAxis per axis, for every entry
 * and offsets the result by the layout rectangle's top-left. The layout owns the items in
 * m_entries: the destructor deletes them and takeAt hands one back to the caller.
 */
#include "platform/widgets/AnchorLayout.h"

#include <QWidget>

namespace tess::widgets {

namespace {

// One axis: start and length of a control between two parent edges.
std::pair<int, int> anchorAxis(int start, int length, bool nearEdge, bool farEdge, int designSpan, int span)
{
    // With a design span of 400 and a span of 500, a control at 350 anchored only to the far edge
    // moves to 450, one anchored to neither moves to 400, and one anchored to both grows by 100,
    // never below 0.
    const int growth = span - designSpan;
    if (nearEdge && farEdge)
        return {start, std::max(0, length + growth)};
    if (farEdge)
        return {start + growth, length};
    if (nearEdge)
        return {start, length};
    return {start + growth / 2, length};
}

} // namespace

QRect anchoredGeometry(const QRect &design, Anchors anchors, const QSize &designClient, const QSize &client)
{
    const auto [x, w] = anchorAxis(design.x(), design.width(), anchors & AnchorLeft, anchors & AnchorRight,
                                   designClient.width(), client.width());
    const auto [y, h] = anchorAxis(design.y(), design.height(), anchors & AnchorTop, anchors & AnchorBottom,
                                   designClient.height(), client.height());
    return QRect(x, y, w, h);
}

AnchorLayout::AnchorLayout(const QSize &designClient, QWidget *parent)
    : QLayout(parent)
    , m_designClient(designClient)
{
    // Without margins, design coordinates count from the layout rectangle's edge.
    setContentsMargins(0, 0, 0, 0);
}

AnchorLayout::~AnchorLayout()
{
    for (const Entry &entry : m_entries)
        delete entry.item;
}

void AnchorLayout::addWidget(QWidget *widget, const QRect &design, Anchors anchors)
{
    addChildWidget(widget);
    m_entries.push_back({new QWidgetItem(widget), design, anchors});
    invalidate();
}

void AnchorLayout::addItem(QLayoutItem *item)
{
    // A plain item is placed at its size hint at the origin and anchored top-left.
    m_entries.push_back({item, QRect(QPoint(0, 0), item->sizeHint()), AnchorTopLeft});
}

int AnchorLayout::count() const
{
    return int(m_entries.size());
}

QLayoutItem *AnchorLayout::itemAt(int index) const
{
    return index >= 0 && index < count() ? m_entries[size_t(index)].item : nullptr;
}

QLayoutItem *AnchorLayout::takeAt(int index)
{
    if (index < 0 || index >= count())
        return nullptr;
    QLayoutItem *item = m_entries[size_t(index)].item;
    m_entries.erase(m_entries.begin() + index);
    return item;
}

void AnchorLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    for (const Entry &entry : m_entries) {
        const QRect place =
            anchoredGeometry(entry.design, entry.anchors, m_designClient, rect.size()).translated(rect.topLeft());
        // The design rectangle is the control's size, whatever its size policy would prefer.
        if (QWidget *widget = entry.item->widget())
            widget->setGeometry(place);
        else
            entry.item->setGeometry(place);
    }
}

} // namespace tess::widgets
