/*
 * Three small widgets for the editor's panel. RadioGroup wraps a QButtonGroup whose ids are the
 * item indexes, keeps the chosen index in m_index and emits itemClicked only when that index
 * changes, whether by a click or by setItemIndex. HsvBox paints a field of hue by saturation and
 * turns each press or left-button drag into a colour, emitting colourChanged only for a new
 * colour. ColourSwatch paints its stored colour inside a black frame.
 */
#include "editor/EditorWidgets.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>

#include <algorithm>

namespace tess::editor {

RadioGroup::RadioGroup(const QString &caption, const QStringList &items, int columns, QWidget *parent)
    : QGroupBox(caption, parent)
    , m_buttons(new QButtonGroup(this))
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setHorizontalSpacing(2);
    grid->setVerticalSpacing(2);
    // Items run down the first column, then the next, as the window was designed.
    const int rows = (int(items.size()) + columns - 1) / std::max(1, columns);
    for (int i = 0; i < items.size(); ++i) {
        auto *button = new QRadioButton(items.at(i), this);
        m_buttons->addButton(button, i);
        grid->addWidget(button, i % rows, i / rows);
    }
    connect(m_buttons, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        // idToggled fires for the button going off as well as for the one coming on; only the
        // on-toggle of a different id counts, so each change emits once.
        if (on && id != m_index) {
            m_index = id;
            Q_EMIT itemClicked();
        }
    });
}

int RadioGroup::count() const
{
    return int(m_buttons->buttons().size());
}

void RadioGroup::setItemIndex(int index)
{
    // Choosing the item already chosen emits nothing.
    if (index == m_index)
        return;
    if (QAbstractButton *button = m_buttons->button(index)) {
        // Checking the button goes through the idToggled handler above, which updates m_index and
        // emits.
        button->setChecked(true);
        return;
    }
    // No item chosen: the group lets all its buttons go only while not exclusive.
    m_buttons->setExclusive(false);
    if (QAbstractButton *checked = m_buttons->checkedButton())
        checked->setChecked(false);
    m_buttons->setExclusive(true);
    m_index = -1;
    // Emitted here by hand, because unchecking produces no on-toggle for the handler to act on.
    Q_EMIT itemClicked();
}

HsvBox::HsvBox(QWidget *parent)
    : QWidget(parent)
{
    setCursor(Qt::CrossCursor);
}

void HsvBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QLinearGradient hues(0, 0, width(), 0);
    // Seven stops round the hue circle, from 0 to just under 1, so the colours run from red back
    // to red across the width.
    for (int step = 0; step <= 6; ++step)
        hues.setColorAt(step / 6.0, QColor::fromHsvF(std::min(step / 6.0, 0.9999), 1.0, 1.0));
    painter.fillRect(rect(), hues);
    // A second gradient, clear at the top and white at the bottom, washes the hues out downward,
    // matching the saturation pick reads from y.
    QLinearGradient paleness(0, 0, 0, height());
    paleness.setColorAt(0.0, Qt::transparent);
    paleness.setColorAt(1.0, Qt::white);
    painter.fillRect(rect(), paleness);
}

void HsvBox::mousePressEvent(QMouseEvent *event)
{
    pick(event->position().toPoint());
}

void HsvBox::mouseMoveEvent(QMouseEvent *event)
{
    // A drag picks only while the left button is held.
    if (event->buttons() & Qt::LeftButton)
        pick(event->position().toPoint());
}

void HsvBox::pick(QPoint at)
{
    // Example: x 50 in a box 200 wide gives hue 0.25. A point dragged outside the box is clamped
    // to its edges, and a width or height of 0 is taken as 1.
    const double hue = std::clamp(double(at.x()) / std::max(1, width()), 0.0, 0.9999);
    const double saturation = 1.0 - std::clamp(double(at.y()) / std::max(1, height()), 0.0, 1.0);
    const QColor picked = QColor::fromHsvF(hue, saturation, 1.0);
    // An equal colour is dropped, so a drag within one colour emits nothing.
    if (picked == m_colour)
        return;
    m_colour = picked;
    Q_EMIT colourChanged(m_colour);
}

ColourSwatch::ColourSwatch(const QColor &colour, QWidget *parent)
    : QWidget(parent)
    , m_colour(colour)
{
}

void ColourSwatch::setColour(const QColor &colour)
{
    m_colour = colour;
    update();
}

void ColourSwatch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(Qt::black);
    painter.setBrush(m_colour);
    // Shrunk by one pixel so that the right and bottom frame lines fall inside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace tess::editor
