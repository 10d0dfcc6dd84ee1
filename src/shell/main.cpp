#include "platform/app/Fonts.h"
#include "platform/app/Memory.h"
#include "platform/dialogs/Application.h"
#include "shell/MainForm.h"
#include "shell/Pictures.h"

int main(int argc, char *argv[])
{
    tess::app::setUpAllocator();
    // An error no handler catches is shown in a message box, and the program goes on.
    tess::Application application(argc, argv);
    // The name, not the display name: Qt would append a display name to every window title.
    QApplication::setApplicationName(QStringLiteral("Tessaron"));
    // Where the user's settings go (the folders the file dialogs were last used in).
    QApplication::setOrganizationName(QStringLiteral("Tessaron"));
    tess::app::registerTahoma();
    // Our windows set their own design sizes; the standard dialogs keep the
    // desktop's reading size in Tahoma.
    QFont font = QApplication::font();
    font.setFamilies({QStringLiteral("Tahoma")});
    font.setStyleHint(QFont::SansSerif);
    QApplication::setFont(font);
    QApplication::setWindowIcon(tess::shell::programIcon());

    // Its creation checks the required data files; when one is missing the window
    // stays hidden and the pending quit request ends the event loop at once.
    tess::TfrmMain mainForm;
    mainForm.show();
    return application.exec();
}
