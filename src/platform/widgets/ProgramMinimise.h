#pragma once

class QWidget;

namespace tess::widgets {

// The operator sees one program: minimising one of its windows puts every
// window of it away, and bringing that window back brings them all back.
// A window calls follow() from its resize and state-change handlers.
class ProgramMinimise
{
public:
    void follow(QWidget &window);

private:
    bool m_minimised = false; ///< as follow() last saw the window
};

} // namespace tess::widgets
