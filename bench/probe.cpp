// The program's start-up exactly as main() does it, run by tolvane_bench in a
// fresh process to measure what only a fresh process shows: the time from
// process start to the window shown, the resident memory after start-up, and
// the CPU an idle window (or an idle hosting window) takes.
//
//   tolvane_probe startup <parent's monotonic ns at launch>
//   tolvane_probe idle <seconds>
//   tolvane_probe idle-host <seconds> <members>
//
// The preferences file is found as the program finds it (XDG_CONFIG_HOME).

#include "Measure.h"
#include "features/AppTitle.h"
#include "features/Fonts.h"
#include "app/WindowRoom.h"
#include "app/frmMain.h"
#include "features/ChatNotifier.h"
#include "net/Room.h"
#include "settings/Preferences.h"

#include <QApplication>
#include <QDBusConnection>
#include <QLineEdit>
#include <QPushButton>
#include <QWindow>
#include <cstdio>

namespace {

// Tells once, after the window's first expose has been handled (the window
// is painted by then), and hands the time it happened to the callback.
class FirstExpose : public QObject {
public:
    FirstExpose(QWidget& window, std::function<void(qint64)> then)
        : m_window(window), m_then(std::move(then))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_done && event->type() == QEvent::Expose && watched->isWindowType()
            && static_cast<QWindow*>(watched) == m_window.windowHandle()) {
            m_done = true;
            // Queued: runs once the expose (and the paint it causes) is handled.
            QTimer::singleShot(0, this, [this] { m_then(bench::monotonicNs()); });
        }
        return false;
    }

private:
    QWidget& m_window;
    std::function<void(qint64)> m_then;
    bool m_done = false;
};

void measureIdle(int seconds)
{
    bench::runFor(1000); // let start-up work settle
    const qint64 cpu0 = bench::cpuMicros();
    const qint64 wall0 = bench::monotonicNs();
    bench::runFor(seconds * 1000);
    const qint64 cpu = bench::cpuMicros() - cpu0;
    const qint64 wall = (bench::monotonicNs() - wall0) / 1000;
    std::printf("cpu_us %lld\nwall_us %lld\n", (long long)cpu, (long long)wall);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[])
{
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray("startup");
    const qint64 launchedNs = (mode == "startup" && argc > 2) ? QByteArray(argv[2]).toLongLong()
                                                              : bench::monotonicNs();

    // From here to window.show() this is main()'s start-up.
    QApplication app(argc, argv);
    QApplication::setApplicationName(appTitle());
    registerFonts();

    frmMain window;
    auto* windowRoom = new tolvane::WindowRoom(window, tolvane::defaultPreferencesPath());
    windowRoom->notifier().useBus(QDBusConnection::sessionBus());

    FirstExpose watcher(window, [&](qint64 shownNs) {
        if (mode == "startup") {
            std::printf("startup_us %lld\nrss_kib %lld\n", (long long)((shownNs - launchedNs) / 1000),
                        (long long)bench::residentKiB());
            std::fflush(stdout);
            app.exit(0);
            return;
        }
        const int seconds = argc > 2 ? QByteArray(argv[2]).toInt() : 10;
        if (mode == "idle") {
            measureIdle(seconds);
            app.exit(0);
            return;
        }
        if (mode == "idle-host") {
            const int members = argc > 3 ? QByteArray(argv[3]).toInt() : 7;
            window.txtName->setText(QStringLiteral("Host"));
            window.cmdHost->click();
            std::printf("listening\n");
            std::fflush(stdout);
            tolvane::Room& room = windowRoom->room();
            const bool joined = bench::waitUntil(
                [&] {
                    return room.roster().rows().size() - room.roster().rows().count(QStringLiteral("[Open]"))
                        >= members
                        && room.queue().isEmpty();
                },
                60000);
            if (!joined) {
                std::printf("error members did not join\n");
                app.exit(1);
                return;
            }
            std::printf("joined\n");
            std::fflush(stdout);
            measureIdle(seconds);
            app.exit(0);
            return;
        }
        std::fprintf(stderr, "unknown mode %s\n", mode.constData());
        app.exit(2);
    });

    window.show();
    return app.exec();
}
