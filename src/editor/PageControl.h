#pragma once

#include <QTabWidget>

namespace tess::editor {

// The editor window's page control. A page whose tab is hidden keeps its place,
// so that a page's index always names its paint mode, but no input reaches it:
// shown with no tab lit, its controls would work and the next stroke would run
// its mode (a blur on the face from "Retouch", a warp from "Warp / deform").
// - The mouse wheel over the tabs changes no page at all: scrolling over them
//   must never flip cloning into erasing.
// - The arrow keys on the tab bar step to the next page shown and stop at
//   either end; Ctrl+Tab and Ctrl+PgDn, Ctrl+Shift+Tab and Ctrl+PgUp, typed
//   inside a page, go round the pages shown.
// - Whatever else makes a hidden page current (a call, a tab hidden while
//   current) hands over to the page shown last.
class PageControl : public QTabWidget
{
    Q_OBJECT
public:
    explicit PageControl(QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void keepToShownPages(int index);

    int m_lastShown = -1;
};

} // namespace tess::editor
