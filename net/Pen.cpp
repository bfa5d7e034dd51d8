#include "net/Pen.h"

namespace tolvane {

Pen::Pen(int perAddress, int total, std::chrono::milliseconds limit)
    : m_perAddress(qMax(1, perAddress)), m_total(qMax(1, total)), m_limit(limit)
{
}

Pen::Id Pen::enter(const QString& address, QList<Id>* displaced)
{
    const auto displace = [&](const QString& from) {
        const Id oldest = m_byAddress.value(from).front();
        remove(oldest);
        countClosed(from);
        if (displaced)
            displaced->append(oldest);
    };
    if (waitingFrom(address) >= m_perAddress) {
        displace(address);
    } else if (size() >= m_total) {
        // The address holding the most; of equals, the one whose oldest came first.
        QString most;
        int mostCount = 0;
        Id mostOldest = 0;
        for (auto it = m_byAddress.cbegin(); it != m_byAddress.cend(); ++it) {
            const int count = int(it->size());
            if (count > mostCount || (count == mostCount && it->front() < mostOldest)) {
                most = it.key();
                mostCount = count;
                mostOldest = it->front();
            }
        }
        displace(most);
    }
    const Id id = ++m_next;
    m_entries.emplace(id, Entry{address, now()});
    m_byAddress[address].push_back(id);
    return id;
}

void Pen::remove(Id id)
{
    const auto it = m_entries.find(id);
    if (it == m_entries.end())
        return;
    const auto byAddress = m_byAddress.find(it->second.address);
    if (byAddress != m_byAddress.end()) {
        std::erase(*byAddress, id);
        if (byAddress->empty())
            m_byAddress.erase(byAddress);
    }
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
        const QString address = m_entries.begin()->second.address;
        remove(id);
        countClosed(address);
        overdue.append(id);
    }
    return overdue;
}

void Pen::countClosed(const QString& address) { ++m_told[address].untold; }

QList<Pen::Notice> Pen::takeNotices()
{
    QList<Notice> due;
    const qint64 at = now();
    for (auto it = m_told.begin(); it != m_told.end();) {
        const bool toldLately = it->toldAt >= 0 && at - it->toldAt < kNoticeEveryMs;
        if (it->untold > 0 && !toldLately) {
            due.append({it.key(), it->untold});
            it->untold = 0;
            it->toldAt = at;
            ++it;
        } else if (it->untold == 0 && !toldLately) {
            it = m_told.erase(it); // nothing to tell, and free to tell at once again
        } else {
            ++it;
        }
    }
    return due;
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
    for (const Told& t : m_told) {
        if (t.untold > 0)
            consider(t.toldAt < 0 ? now() : t.toldAt + kNoticeEveryMs);
    }
    return next;
}

QString Pen::addressOf(Id id) const
{
    const auto it = m_entries.find(id);
    return it == m_entries.end() ? QString() : it->second.address;
}

int Pen::waitingFrom(const QString& address) const
{
    const auto it = m_byAddress.constFind(address);
    return it == m_byAddress.cend() ? 0 : int(it->size());
}

void Pen::clear()
{
    m_entries.clear();
    m_byAddress.clear();
    m_told.clear();
}

} // namespace tolvane
