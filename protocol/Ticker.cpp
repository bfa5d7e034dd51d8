/*
 * Emits tick() with the milliseconds passed, from a timerfd or a QTimer. The constructor picks the
 * source once, and m_fd >= 0 tells the other methods which one is in use. Both sources report at
 * most 1000 ms in one tick.
 */
#include "protocol/Ticker.h"

#include <QSocketNotifier>

#include <algorithm>

#ifdef Q_OS_LINUX
#include <sys/timerfd.h>
#include <unistd.h>
#include <cstdint>
#endif

namespace tolvane {

Ticker::Ticker(QObject* parent) : QObject(parent)
{
#ifdef Q_OS_LINUX
    // Non-blocking, so a read with nothing pending returns at once instead of holding up the event
    // loop.
    m_fd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (m_fd >= 0) {
        m_notifier = new QSocketNotifier(qintptr(m_fd), QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &Ticker::onReadable);
        return;
    }
#endif
    m_timer.setInterval(1);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &Ticker::onTimer);
}

Ticker::~Ticker()
{
#ifdef Q_OS_LINUX
    if (m_fd >= 0) {
        // The notifier goes first, so it never watches a closed descriptor.
        delete m_notifier;
        ::close(m_fd);
    }
#endif
}

void Ticker::start()
{
    if (m_active)
        return;
    m_active = true;
#ifdef Q_OS_LINUX
    if (m_fd >= 0) {
        // Period, then first delay, each 1,000,000 ns; a zero first delay would disarm the timer.
        const itimerspec every1ms{{0, 1'000'000}, {0, 1'000'000}};
        timerfd_settime(m_fd, 0, &every1ms, nullptr);
        return;
    }
#endif
    m_since.start();
    m_timer.start();
}

void Ticker::stop()
{
    if (!m_active)
        return;
    m_active = false;
#ifdef Q_OS_LINUX
    if (m_fd >= 0) {
        // Disarming also forgets the expirations not yet read.
        const itimerspec off{};
        timerfd_settime(m_fd, 0, &off, nullptr);
        return;
    }
#endif
    m_timer.stop();
}

void Ticker::onReadable()
{
#ifdef Q_OS_LINUX
    std::uint64_t expirations = 0;
    // Reading clears the count: the ticks since the last read.
    if (::read(m_fd, &expirations, sizeof expirations) != sizeof expirations || expirations == 0)
        return;
    // Three expirations give tick(3); 5000 give tick(1000) and the rest are dropped.
    if (m_active)
        emit tick(int(std::min<std::uint64_t>(expirations, 1000)));
#endif
}

void Ticker::onTimer()
{
    // Reads and resets the clock in one step, so no time is lost between ticks; a reading of 0
    // still counts as 1.
    const qint64 ms = m_since.restart();
    emit tick(int(std::clamp<qint64>(ms, 1, 1000)));
}

} // namespace tolvane
