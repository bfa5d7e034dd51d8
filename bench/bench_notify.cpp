#include "BenchCommon.h"

using tolvane::Room;

namespace bench {

// A session bus of the benchmark's own with a stand-in notification service on
// a second connection, so the desktop the benchmarks run on is never notified
// and the notifications' round trips are real.
class StandInNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    int notified = 0;

public slots:
    uint Notify(const QString&, uint replacesId, const QString&, const QString&, const QString&,
                const QStringList&, const QVariantMap&, int)
    {
        ++notified;
        return replacesId != 0 ? replacesId : 1;
    }
    void CloseNotification(uint) {}
    QStringList GetCapabilities() { return {QStringLiteral("body"), QStringLiteral("body-markup")}; }
};

class PrivateBus {
public:
    PrivateBus()
    {
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (!m_daemon.waitForStarted(5000) || !waitUntil([&] { return m_daemon.canReadLine(); }, 5000))
            return;
        const QString address = QString::fromLatin1(m_daemon.readLine()).trimmed();
        m_client = QDBusConnection::connectToBus(address, QStringLiteral("bench-client"));
        QDBusConnection service = QDBusConnection::connectToBus(address, QStringLiteral("bench-service"));
        m_ready = m_client.isConnected()
            && service.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &stand,
                                      QDBusConnection::ExportAllSlots)
            && service.registerService(QStringLiteral("org.freedesktop.Notifications"));
    }
    ~PrivateBus()
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("bench-client"));
        QDBusConnection::disconnectFromBus(QStringLiteral("bench-service"));
        m_daemon.terminate();
        m_daemon.waitForFinished(3000);
    }
    bool ready() const { return m_ready; }
    QDBusConnection client() const { return m_client; }

    StandInNotifications stand;

private:
    QProcess m_daemon;
    QDBusConnection m_client{QString()};
    bool m_ready = false;
};

// The work a chat line from someone else adds for the notifications: the
// window's hook, with the window active, and with another window active.
void benchNotify()
{
    progress(QStringLiteral("notify: the notifier's work for each arriving chat line, window active and not"));
    PrivateBus bus;
    frmMain window;
    auto* windowRoom = new tolvane::WindowRoom(window, prefsPath(QStringLiteral("notify")));
    if (bus.ready())
        windowRoom->notifier().useBus(bus.client());
    else
        progress(QStringLiteral("  no dbus-daemon: measured without the notifications' calls"));
    showAndWait(window);
    QWidget other;
    const QString sender = QStringLiteral("Member7");
    const QString line = QStringLiteral("chat line 123 of an ordinary length");

    // Batches of lines in a tight loop; the time per line of each batch.
    auto perLine = [&](int batches, int perBatch, int pauseMs) {
        std::vector<qint64> each;
        for (int b = 0; b < batches; ++b) {
            const qint64 t0 = threadCpuNs();
            for (int i = 0; i < perBatch; ++i)
                windowRoom->chatLineArrived(sender, line);
            each.push_back((threadCpuNs() - t0) / perBatch);
            runFor(pauseMs); // the event loop takes the calls and their answers
        }
        return median(each);
    };

    window.activateWindow();
    waitUntil([&] { return window.isActiveWindow(); }, 5000);
    const bool wasActive = windowRoom->notifier().isActive();
    const double active = perLine(21, 10000, 5);

    other.show();
    other.activateWindow();
    waitUntil([&] { return other.isActiveWindow() && !windowRoom->notifier().isActive(); }, 5000);
    // Most lines only go into the next notification; one a second at most
    // sends it, from the line itself or from the timer that waits for the second.
    const double inactive = perLine(21, 10000, 5);
    // The line that sends: the first after a gap of a second.
    std::vector<qint64> sending;
    for (int k = 0; k < 5; ++k) {
        runFor(tolvane::ChatNotifier::kGapMs + 20);
        const qint64 t0 = threadCpuNs();
        windowRoom->chatLineArrived(sender, line);
        sending.push_back(threadCpuNs() - t0);
    }
    runFor(50);
    const int notified = bus.stand.notified;
    progress(QStringLiteral("  active %1, not active %2 a line, %3 for the line that sends; %4 notifications")
                 .arg(us(active, 3), us(inactive, 2), us(median(sending), 1))
                 .arg(notified));
    addRow(QStringLiteral("the notifier's work for each arriving chat line from someone else (CPU time, median of "
                          "21 runs of 10,000 lines): with the window active; with another window active; and the "
                          "line that sends a notification (at most one a second)"),
           QStringLiteral("active: < 5 µs"),
           QStringLiteral("active %1; not active %2 a line (median), the line that sends %3 (median of 5); "
                          "%4 notifications sent%5")
               .arg(us(active, 3), us(inactive, 2), us(median(sending), 1))
               .arg(notified)
               .arg(bus.ready() ? QString() : QStringLiteral(" (no bus)")),
           wasActive && active < 5000);
}


static const Registered k_notify("notify", 90, benchNotify);

} // namespace bench

#include "bench_notify.moc"
