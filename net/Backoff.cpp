/*
 * start() arms the sequence and each nextWait() steps it: 2, 4, 8, 16, then 30 s, since 32 is cut
 * to kLongest.
 */
#include "net/Backoff.h"

#include <algorithm>

namespace tolvane {

void Backoff::start()
{
    m_active = true;
    m_startedAt = now();
    m_next = kFirst;
}

std::optional<std::chrono::milliseconds> Backoff::nextWait()
{
    if (!m_active)
        return std::nullopt;
    const std::chrono::milliseconds wait = m_next;
    if (now() + wait.count() - m_startedAt > kGiveUpAfter.count()) {
        m_active = false;
        return std::nullopt;
    }
    m_next = std::min(m_next * 2, kLongest);
    return wait;
}

} // namespace tolvane
