#include "app/TopLevelWindows.h"
#include "features/AppTitle.h"
#include "features/Fonts.h"
#include "app/Languages.h"
#include "app/WindowRoom.h"
#include "app/frmMain.h"
#include "features/ChatNotifier.h"
#include "settings/Preferences.h"

#include <QApplication>
#include <QDBusConnection>
#include <QTranslator>
#include <cstdio>
#include <cstdlib>

namespace {

const char kNoDisplay[] = QT_TRANSLATE_NOOP(
    "main",
    "Tolvane needs a graphical display it can open a window on: run it from a desktop "
    "session (on Wayland with the package qt6-wayland installed), or set QT_QPA_PLATFORM.\n");

QtMessageHandler g_qtHandler = nullptr;
QByteArray g_noDisplay;

// Told when Qt cannot start, so in the user's language from a catalogue read
// without the application.
QByteArray noDisplayText()
{
    QTranslator catalogue;
    QString text;
    if (catalogue.load(QLocale::system(), QStringLiteral("tolvane"), QStringLiteral("_"),
                       tolvane::languages::kCatalogueFolder))
        text = catalogue.translate("main", kNoDisplay);
    return text.isEmpty() ? QByteArray(kNoDisplay) : text.toLocal8Bit();
}

// Qt ends the program with a fatal message when no platform plugin can start
// (a Wayland desktop without Qt's Wayland plugin and without X, say). Only
// while the application is being constructed, that message is replaced by
// the plain sentence and a normal failure exit instead of an abort.
void startupMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtFatalMsg) {
        std::fputs(g_noDisplay.constData(), stderr);
        std::fflush(stderr);
        std::_Exit(1);
    }
    g_qtHandler(type, context, message);
}

} // namespace

int main(int argc, char* argv[])
{
    g_noDisplay = noDisplayText();
    // Checked first, so the usual case is told without Qt's own noise.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        std::fputs(g_noDisplay.constData(), stderr);
        return 1;
    }

    g_qtHandler = qInstallMessageHandler(startupMessages);
    QApplication app(argc, argv);
    qInstallMessageHandler(g_qtHandler);
    QApplication::setApplicationName(appTitle());
    // The Wayland app id, matching the desktop entry tolvane.desktop.
    QGuiApplication::setDesktopFileName(QStringLiteral("tolvane"));
    // Before any window is made, so every text and the layout direction are
    // the user's language from the start.
    tolvane::languages::install();
    registerFonts();
    TopLevelWindows::install();

    frmMain window;
    // Start-up: the settings and the slots come before the window is shown.
    auto* room = new tolvane::WindowRoom(window, tolvane::defaultPreferencesPath());
    room->notifier().useBus(QDBusConnection::sessionBus());
    window.show();
    return app.exec();
}
