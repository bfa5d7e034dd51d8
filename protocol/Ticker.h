#pragma once

#include <QObject>
#include <QElapsedTimer>
#include <QTimer>

class QSocketNotifier;

namespace tolvane {

// A 1 ms tick that keeps to its schedule. A QTimer waits whole milliseconds
// from the moment it is serviced, so each of its ticks comes 0.1 to 0.2 ms late
// and about 870 come in a second. On Linux a periodic timerfd ticks on a fixed
// 1 ms grid instead, and each tick tells how many milliseconds of the grid
// have passed since the last one (more than one when the event loop was held
// up). Elsewhere (or when no timerfd can be had) it is the QTimer, and the
// count comes from a steady clock.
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
    void tick(int elapsed);

private:
    void onReadable();

    bool m_active = false;
    int m_fd = -1;
    QSocketNotifier* m_notifier = nullptr;
    QTimer m_timer; // where there is no timerfd
    QElapsedTimer m_since; // with the QTimer: the last tick told
    void onTimer();
};

} // namespace tolvane
