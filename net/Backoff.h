#pragma once

#include "protocol/Clock.h"

#include <chrono>
#include <functional>
#include <optional>

namespace tolvane {

// The waits between the tries of a member that lost its host: kFirst, then
// each twice the last up to kLongest, for as long as a try can begin within
// kGiveUpAfter of the loss. Holds no timer; the caller waits.
class Backoff {
public:
    static constexpr std::chrono::milliseconds kFirst{2000};
    static constexpr std::chrono::milliseconds kLongest{30000};
    static constexpr std::chrono::milliseconds kGiveUpAfter{300000};

    // The loss happened now: the tries begin.
    void start();
    void stop() { m_active = false; }
    bool active() const { return m_active; }

    // The wait before the next try; nullopt, and the tries are over, when
    // that try would begin more than kGiveUpAfter after the loss.
    std::optional<std::chrono::milliseconds> nextWait();

    // For tests: the clock the waits are measured on, in milliseconds.
    void setClock(std::function<qint64()> nowMs) { m_clock.set(std::move(nowMs)); }

private:
    qint64 now() const { return m_clock.now(); }

    bool m_active = false;
    qint64 m_startedAt = 0;
    std::chrono::milliseconds m_next = kFirst;
    Clock m_clock;
};

} // namespace tolvane
