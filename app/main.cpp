#include "app/Fonts.h"
#include "app/WindowRoom.h"
#include "app/frmMain.h"
#include "settings/Preferences.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char* argv[])
{
    // Qt aborts with a cryptic message when it finds no display; say it plainly.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        std::fputs("Tolvane needs a graphical display: run it from a desktop session "
                   "(or set QT_QPA_PLATFORM).\n",
                   stderr);
        return 1;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tolvane"));
    registerFonts();

    frmMain window;
    // Start-up: the settings and the slots come before the window is shown.
    new tolvane::WindowRoom(window, tolvane::defaultPreferencesPath());
    window.show();
    return app.exec();
}
