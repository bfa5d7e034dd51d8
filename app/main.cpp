#include "app/TopLevelWindows.h"
#include "features/AppTitle.h"
#include "features/Fonts.h"
#include "app/WindowRoom.h"
#include "app/frmMain.h"
#include "features/ChatNotifier.h"
#include "settings/Preferences.h"

#include <QApplication>
#include <QDBusConnection>
#include <cstdio>
#include <cstdlib>

namespace {

const char kNoDisplay[] =
    "Tolvane needs a graphical display it can open a window on: run it from a desktop "
    "session (on Wayland with the package qt6-wayland installed), or set QT_QPA_PLATFORM.\n";

QtMessageHandler g_qtHandler = nullptr;

// Qt ends the program with a fatal message when no platform plugin can start
// (a Wayland desktop without Qt's Wayland plugin and without X, say). Only
// while the application is being constructed, that message is replaced by
// the plain sentence and a normal failure exit instead of an abort.
void startupMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtFatalMsg) {
        std::fputs(kNoDisplay, stderr);
        std::fflush(stderr);
        std::_Exit(1);
    }
    g_qtHandler(type, context, message);
}

} // namespace

int main(int argc, char* argv[])
{
    // Checked first, so the usual case is told without Qt's own noise.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        std::fputs(kNoDisplay, stderr);
        return 1;
    }

    g_qtHandler = qInstallMessageHandler(startupMessages);
    QApplication app(argc, argv);
    qInstallMessageHandler(g_qtHandler);
    QApplication::setApplicationName(appTitle());
    // The Wayland app id, matching the desktop entry tolvane.desktop.
    QGuiApplication::setDesktopFileName(QStringLiteral("tolvane"));
    registerFonts();
    TopLevelWindows::install();

    frmMain window;
    // Start-up: the settings and the slots come before the window is shown.
    auto* room = new tolvane::WindowRoom(window, tolvane::defaultPreferencesPath());
    room->notifier().useBus(QDBusConnection::sessionBus());
    window.show();
    return app.exec();
}
