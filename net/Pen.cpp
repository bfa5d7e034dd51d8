/*
 * Keeps the books on waiting connections, by id and by address, and decides who gives way when a
 * bound is reached. Each entry points to its address record, and m_holding points to the same
 * records; this works because unordered_map never moves its elements. enter and takeOverdue return
 * the ids they closed, and countClosed gathers those for takeNotice. nextEventAt tells when to
 * call takeOverdue or takeNotice again.
 */
#include "net/Pen.h"

namespace tolvane {

// Bounds below 1 are raised to 1: with 0, an address with nothing waiting would count as full and
// enter would call front() on an empty deque.
Pen::Pen(int perAddress, int total, std::chrono::milliseconds limit)
    : m_perAddress(qMax(1, perAddress)), m_total(qMax(1, total)), m_limit(limit)
{
}

// The count lapses by age, without being reset: exactly kChurnMs after the last close it still
// holds, one millisecond later it reads 0.
int Pen::churn(const Address& a, qint64 at) const
{
    return at - a.lastClosed > flow::kChurnMs ? 0 : a.closed;
}

bool Pen::pastPrompt(Id id, qint64 at) const { return at - m_entries.at(id).since >= kPromptMs; }

Pen::Id Pen::enter(const QString& address, QList<Id>* displaced)
{
    const qint64 at = now();
    // Must come before the reference below is taken, since a sweep may erase this very address.
    if (at - m_sweptAt >= flow::kChurnMs)
        sweep(at);
    Address& from = m_addresses[address];
    const Id id = ++m_next;

    // The id is taken by value because callers pass an element of the deque that remove erases
    // from.
    const auto displace = [&](Id victim) {
        Address& of = *m_entries.at(victim).from;
        remove(victim);
        countClosed(of, at);
        if (displaced)
            displaced->append(victim);
    };
    bool turnedAway = false;
    // An address at its own bound swaps one for one or is turned away, so the total cannot grow on
    // this path.
    if (int(from.waiting.size()) >= m_perAddress) {
        // Its own connections in their first second never give way to it.
        if (pastPrompt(from.waiting.front(), at))
            displace(from.waiting.front());
        else
            turnedAway = true;
    } else if (size() >= m_total) {
        // Of those past their first second, the oldest of the address that
        // holds the most; of equals, the one whose oldest came first.
        const Address* most = nullptr;
        // The set has no fixed order, so ties are settled by id: of two addresses holding 5, with
        // oldest ids 12 and 40, the one with 12 gives way.
        for (const Address* a : m_holding) {
            if (!pastPrompt(a->waiting.front(), at))
                continue;
            if (!most || a->waiting.size() > most->waiting.size()
                || (a->waiting.size() == most->waiting.size() && a->waiting.front() < most->waiting.front()))
                most = a;
        }
        if (most) {
            displace(most->waiting.front());
        } else {
            // All in their first second: the address that had the most closed
            // lately gives way with its newest. The arrival is the newest of
            // its own address and gives way on a tie, so whoever came first
            // keeps its second.
            const Address* churner = &from;
            // With churn 2 for the arrival's address, another must have 3 or more to lose its
            // newest; otherwise the arrival is turned away.
            int top = churn(from, at);
            for (const Address* a : m_holding) {
                const int c = churn(*a, at);
                if (a != &from
                    && (c > top || (c == top && churner != &from && a->waiting.back() > churner->waiting.back()))) {
                    churner = a;
                    top = c;
                }
            }
            if (churner == &from)
                turnedAway = true;
            else
                displace(churner->waiting.back());
        }
    }
    if (turnedAway) {
        countClosed(from, at);
        if (displaced)
            displaced->append(id);
        return id;
    }
    m_entries.emplace(id, Entry{address, &from, at});
    from.waiting.push_back(id);
    // Needed even for a known address: displacing its only connection has just taken it out of the
    // set.
    m_holding.insert(&from);
    return id;
}

void Pen::remove(Id id)
{
    const auto it = m_entries.find(id);
    if (it == m_entries.end())
        return;
    Address& from = *it->second.from;
    std::erase(from.waiting, id);
    // Only addresses with something waiting stay in the set, as enter relies on when it calls
    // front() and back().
    if (from.waiting.empty())
        m_holding.erase(&from);
    m_entries.erase(it);
}

void Pen::leave(Id id) { remove(id); }

QList<Pen::Id> Pen::takeOverdue()
{
    QList<Id> overdue;
    const qint64 at = now();
    // Arrival order is also the order of the deadlines.
    while (!m_entries.empty() && at - m_entries.begin()->second.since >= m_limit.count()) {
        const Id id = m_entries.begin()->first;
        Address& from = *m_entries.begin()->second.from;
        remove(id);
        countClosed(from, at);
        overdue.append(id);
    }
    return overdue;
}

void Pen::countClosed(Address& from, qint64 at)
{
    // Reads lastClosed, so it must run before the next line: a count of 3 becomes 4 within
    // kChurnMs, but 1 after a longer gap.
    from.closed = churn(from, at) + 1;
    from.lastClosed = at;
    ++m_untold;
    if (from.closedIn != m_period) {
        from.closedIn = m_period;
        ++m_untoldAddresses;
    }
}

std::optional<Pen::Notice> Pen::takeNotice()
{
    const qint64 at = now();
    if (m_untold == 0 || (m_toldAt >= 0 && at - m_toldAt < kNoticeEveryMs))
        return std::nullopt;
    const Notice due{m_untold, m_untoldAddresses};
    m_untold = 0;
    m_untoldAddresses = 0;
    // Raised before the sweep, so that addresses just told of no longer match the period and can
    // be dropped.
    ++m_period;
    m_toldAt = at;
    sweep(at);
    return due;
}

void Pen::sweep(qint64 at)
{
    m_sweptAt = at;
    for (auto it = m_addresses.begin(); it != m_addresses.end();) {
        const Address& a = it->second;
        // A record with connections waiting must stay, as entries point to it; one closed in this
        // period must stay or it would be counted twice.
        if (a.waiting.empty() && churn(a, at) == 0 && a.closedIn != m_period)
            it = m_addresses.erase(it);
        else
            ++it;
    }
}

qint64 Pen::nextEventAt() const
{
    qint64 next = -1;
    const auto consider = [&next](qint64 at) {
        if (next < 0 || at < next)
            next = at;
    };
    if (!m_entries.empty())
        consider(m_entries.begin()->second.since + m_limit.count());
    if (m_untold > 0)
        consider(m_toldAt < 0 ? now() : m_toldAt + kNoticeEveryMs);
    return next;
}

QString Pen::addressOf(Id id) const
{
    const auto it = m_entries.find(id);
    return it == m_entries.end() ? QString() : it->second.address;
}

int Pen::waitingFrom(const QString& address) const
{
    const auto it = m_addresses.find(address);
    return it == m_addresses.end() ? 0 : int(it->second.waiting.size());
}

// Nothing here counts as closed unfinished. m_next is kept, so an id from before is not given out
// again.
void Pen::clear()
{
    m_entries.clear();
    m_holding.clear();
    m_addresses.clear();
    m_untold = 0;
    m_untoldAddresses = 0;
    ++m_period;
    m_toldAt = -1;
}

} // namespace tolvane
