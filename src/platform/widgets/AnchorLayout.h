#pragma once

#include <QLayout>
#include <QRect>
#include <QSize>

#include <vector>

namespace tess::widgets {

// Edges of the parent a control keeps its distance to when the window resizes.
enum Anchor {
    AnchorLeft = 0x1,
    AnchorTop = 0x2,
    AnchorRight = 0x4,
    AnchorBottom = 0x8,
    AnchorTopLeft = AnchorLeft | AnchorTop,
    AnchorTopRight = AnchorRight | AnchorTop,
    AnchorBottomLeft = AnchorLeft | AnchorBottom,
    AnchorBottomRight = AnchorRight | AnchorBottom,
    AnchorAll = AnchorLeft | AnchorTop | AnchorRight | AnchorBottom,
};
Q_DECLARE_FLAGS(Anchors, Anchor)

// Where a control anchored to some edges goes when its parent, designed at
// `designClient`, now measures `client`. Anchored to both opposite edges it
// stretches; to one it keeps that edge's distance; to neither it keeps its
// place relative to the middle.
QRect anchoredGeometry(const QRect &design, Anchors anchors, const QSize &designClient, const QSize &client);

// Lays out controls at fixed design rectangles (already in logical pixels) and
// moves or stretches them with the window by their anchors.
class AnchorLayout : public QLayout
{
    Q_OBJECT
public:
    AnchorLayout(const QSize &designClient, QWidget *parent = nullptr);
    ~AnchorLayout() override;

    void addWidget(QWidget *widget, const QRect &design, Anchors anchors = AnchorTopLeft);

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    QSize sizeHint() const override { return m_designClient; }
    QSize minimumSize() const override { return QSize(0, 0); }
    void setGeometry(const QRect &rect) override;

private:
    struct Entry
    {
        QLayoutItem *item;
        QRect design;
        Anchors anchors;
    };
    QSize m_designClient;
    std::vector<Entry> m_entries;
};

} // namespace tess::widgets

Q_DECLARE_OPERATORS_FOR_FLAGS(tess::widgets::Anchors)
