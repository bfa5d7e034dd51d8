#pragma once

#include <QObject>
#include <QTimer>

class QSocketNotifier;

namespace tolvane {

// A 1 ms tick that keeps to its schedule. A QTimer waits whole milliseconds
// from the moment it is serviced, so each of its ticks comes 0.1 to 0.2 ms late
// and about 870 come in a second. On Linux a periodic timerfd ticks on a fixed
// 1 ms grid instead; a tick the event loop could not take in time is dropped,
// never made up, so at most one tick is told per millisecond. Elsewhere (or
// when no timerfd can be had) it is the QTimer.
class Ticker : public QObject {
    Q_OBJECT
public:
    explicit Ticker(QObject* parent = nullptr);
    ~Ticker() override;

    // The first tick comes 1 ms after start(); start() on a running ticker does nothing.
    void start();
    void stop();
    bool isActive() const { return m_active; }

signals:
    void tick();

private:
    void onReadable();

    bool m_active = false;
    int m_fd = -1;
    QSocketNotifier* m_notifier = nullptr;
    QTimer m_timer; // where there is no timerfd
};

} // namespace tolvane
