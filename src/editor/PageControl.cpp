/*
 * A tab widget that keeps input away from pages whose tabs are hidden. Its own tab bar swallows
 * the wheel and steps the arrow keys over hidden or disabled tabs, stopping at the ends. The
 * widget's key handler turns the Ctrl chords into steps that wrap round. The currentChanged
 * handler records the last page shown and moves off any hidden one. All three share
 * shownTabNextTo.
 */
#include "editor/PageControl.h"

#include <QKeyEvent>
#include <QTabBar>
#include <QWheelEvent>

namespace tess::editor {

namespace {

// The tab shown and enabled `step` tabs (+1 or -1) along from `from`, going
// round past either end when `wrap`; -1 when there is none but `from`.
int shownTabNextTo(const QTabBar &tabs, int from, int step, bool wrap)
{
    const int count = tabs.count();
    int index = from;
    // At most count - 1 steps, so a full lap that finds nothing stops before it reaches `from`
    // again.
    for (int passed = 1; passed < count; ++passed) {
        index += step;
        if (wrap)
            index = (index + count) % count;
        else if (index < 0 || index >= count)
            return -1;
        if (tabs.isTabVisible(index) && tabs.isTabEnabled(index))
            return index;
    }
    return -1;
}

// Ctrl+Tab or Ctrl+PgDn: the next page (+1); with Shift, or Ctrl+PgUp, the
// one before (-1); 0 for any other key.
int chordStep(const QKeyEvent &event)
{
    if (!(event.modifiers() & Qt::ControlModifier))
        return 0;
    switch (event.key()) {
    // Shift+Tab may arrive as Key_Backtab instead, which the next case takes.
    case Qt::Key_Tab: return event.modifiers() & Qt::ShiftModifier ? -1 : 1;
    case Qt::Key_Backtab: return -1;
    case Qt::Key_PageDown: return 1;
    case Qt::Key_PageUp: return -1;
    default: return 0;
    }
}

class PageTabBar : public QTabBar
{
public:
    using QTabBar::QTabBar;

protected:
    // Accepting without passing the event on keeps the wheel from changing the tab and from
    // reaching the parent.
    void wheelEvent(QWheelEvent *event) override { event->accept(); }

    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() != Qt::Key_Left && event->key() != Qt::Key_Right) {
            QTabBar::keyPressEvent(event);
            return;
        }
        // In a right-to-left layout the right arrow is the one that goes back toward lower
        // indexes.
        const Qt::Key back = isRightToLeft() ? Qt::Key_Right : Qt::Key_Left;
        const int next = shownTabNextTo(*this, currentIndex(), event->key() == back ? -1 : 1, false);
        if (next >= 0)
            setCurrentIndex(next);
        // Accepted even when there is no next tab, so the key does nothing more at either end.
        event->accept();
    }
};

} // namespace

PageControl::PageControl(QWidget *parent)
    : QTabWidget(parent)
{
    // The tab bar is replaced in the constructor, before any tab is added.
    setTabBar(new PageTabBar(this));
    connect(this, &QTabWidget::currentChanged, this, &PageControl::keepToShownPages);
}

void PageControl::keyPressEvent(QKeyEvent *event)
{
    const int step = chordStep(*event);
    if (step == 0) {
        QTabWidget::keyPressEvent(event);
        return;
    }
    const int next = shownTabNextTo(*tabBar(), currentIndex(), step, true);
    if (next >= 0)
        setCurrentIndex(next);
    event->accept();
}

void PageControl::keepToShownPages(int index)
{
    // A shown page, or -1 when there are no pages, is recorded as the page to come back to.
    if (index < 0 || isTabVisible(index)) {
        m_lastShown = index;
        return;
    }
    // m_lastShown may since have been hidden or removed, so it is checked again.
    const bool lastStillShown = m_lastShown >= 0 && m_lastShown < count() && isTabVisible(m_lastShown);
    // With no shown page on record, the next shown tab after the hidden one is taken, going round.
    const int back = lastStillShown ? m_lastShown : shownTabNextTo(*tabBar(), index, 1, true);
    // Setting the index runs this handler again with a shown page, which records it.
    if (back >= 0)
        setCurrentIndex(back);
}

} // namespace tess::editor
