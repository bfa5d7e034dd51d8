#include "protocol/OutgoingQueue.h"

#include <QMetaMethod>

#include <algorithm>

namespace tolvane {

OutgoingQueue::OutgoingQueue(Outlet& outlet, QObject* parent) : QObject(parent), m_outlet(outlet)
{
    connect(&m_timer, &Ticker::tick, this, &OutgoingQueue::onTick);
    m_linkWatch.setInterval(int(kCheckMs));
    connect(&m_linkWatch, &QTimer::timeout, this, &OutgoingQueue::checkLinks);
}

OutgoingQueue::~OutgoingQueue() = default;

void OutgoingQueue::append(const QString& text, PeerId target)
{
    add(lineFor(text), target, false, m_nextOrder++);
}

void OutgoingQueue::appendUtf8(const QByteArray& line, PeerId target)
{
    add(std::make_shared<const Line>(line, m_heldBytes), target, false, m_nextOrder++);
}

void OutgoingQueue::insertAtFront(const QString& text, PeerId target)
{
    if (isEmpty()) {
        append(text, target);
        return;
    }
    add(lineFor(text), target, true, --m_frontOrder);
}

std::shared_ptr<const OutgoingQueue::Line> OutgoingQueue::lineFor(const QString& text)
{
    const QChar* key = text.constData();
    if (m_lastKey && m_lastKey != key) {
        // A text nobody else holds any more (a relayed line, once relayed) is
        // not kept for later: its characters would only cost memory.
        const auto last = m_shared.find(m_lastKey);
        if (last != m_shared.end() && last->second.text.isDetached())
            m_shared.erase(last);
    }
    m_lastKey = key;
    const auto it = m_shared.find(key);
    if (it != m_shared.end() && it->second.text.size() == text.size()) {
        if (auto line = it->second.line.lock())
            return line;
    }
    auto line = std::make_shared<const Line>(text.toUtf8(), m_heldBytes);
    m_shared[key] = Shared{text, line};
    if (m_shared.size() > m_sweepAt) {
        std::erase_if(m_shared, [](const auto& kv) {
            return kv.second.line.expired() || kv.second.text.isDetached();
        });
        m_sweepAt = std::max<size_t>(64, 2 * m_shared.size());
    }
    return line;
}

void OutgoingQueue::add(std::shared_ptr<const Line> line, PeerId key, bool atFront, qint64 order)
{
    ++m_size;
    Entry entry{std::move(line), order, m_charging};
    const qint64 bytes = entry.line->bytes.size() + 2;
    // An account that is gone (its source left, its lines sent) is not made
    // anew: the lines of a leaving are charged to nobody. Nor are the lines
    // for a slow reader: they are its own backlog.
    const auto acc = entry.account != 0 ? m_accounts.find(entry.account) : m_accounts.end();
    const auto link = m_links.find(key);
    if (acc == m_accounts.end() || (link != m_links.end() && link->second.slow)) {
        entry.account = 0;
    } else {
        acc->second.total.lines += 1;
        acc->second.total.bytes += bytes;
    }
    m_links.try_emplace(key);
    auto [it, created] = m_buckets.try_emplace(key);
    Bucket& b = it->second;
    b.bytes += bytes;
    if (atFront) {
        b.lines.push_front(std::move(entry));
        removeFromRing(key);
        m_ring.push_front(key);
    } else {
        b.lines.push_back(std::move(entry));
        if (created)
            m_ring.push_back(key);
    }
    wake();
}

void OutgoingQueue::release(Entry& entry)
{
    if (entry.account == 0)
        return;
    const auto it = m_accounts.find(entry.account);
    entry.account = 0;
    if (it == m_accounts.end())
        return;
    Account& a = it->second;
    a.total.lines -= 1;
    a.total.bytes -= entry.line->bytes.size() + 2;
    if (a.total.lines == 0 && !a.current)
        m_accounts.erase(it);
}

void OutgoingQueue::markSlow(PeerId key)
{
    Link& link = m_links[key];
    if (link.slow)
        return;
    link.slow = true;
    // Its backlog is its own from now on: a source may be back within its window.
    const auto b = m_buckets.find(key);
    if (b != m_buckets.end()) {
        for (Entry& e : b->second.lines)
            release(e);
    }
    tellDrained();
}

bool OutgoingQueue::isSlow(PeerId target) const
{
    const auto it = m_links.find(target);
    return it != m_links.end() && it->second.slow;
}

void OutgoingQueue::giveUp(PeerId key)
{
    Link& link = m_links[key];
    if (link.givenUp)
        return;
    link.givenUp = true;
    // Told from the event loop, not from inside the look that found it. Its
    // connection may have ended by then, and another may have taken the slot.
    QMetaObject::invokeMethod(
        this,
        [this, key] {
            const auto it = m_links.find(key);
            if (it != m_links.end() && it->second.givenUp)
                emit targetStalled(key);
        },
        Qt::QueuedConnection);
}

void OutgoingQueue::removeFromRing(PeerId key)
{
    const auto it = std::find(m_ring.begin(), m_ring.end(), key);
    if (it != m_ring.end())
        m_ring.erase(it);
}

void OutgoingQueue::clear()
{
    m_shared.clear();
    m_lastKey = nullptr;
    m_buckets.clear();
    m_links.clear();
    m_ring.clear();
    m_size = 0;
    for (auto& [id, a] : m_accounts)
        a.total = {};
    std::erase_if(m_accounts, [](const auto& kv) { return !kv.second.current; });
    tellDrained();
}

void OutgoingQueue::dropTarget(PeerId target)
{
    m_links.erase(target);
    const auto it = m_buckets.find(target);
    if (it == m_buckets.end())
        return;
    for (Entry& e : it->second.lines)
        release(e);
    m_size -= qint64(it->second.lines.size());
    m_buckets.erase(it);
    removeFromRing(target);
    tellDrained();
}

qint64 OutgoingQueue::waitingChars(PeerId target) const
{
    const auto it = m_buckets.find(target);
    return it == m_buckets.end() ? 0 : it->second.bytes;
}

qint64 OutgoingQueue::backlog(PeerId key) const
{
    const auto it = m_buckets.find(key);
    return (it == m_buckets.end() ? 0 : it->second.bytes)
        + (m_outlet.isConnected(key) ? m_outlet.unsentBytes(key) : 0);
}

QList<std::pair<QString, PeerId>> OutgoingQueue::entries() const
{
    std::vector<std::pair<qint64, std::pair<QString, PeerId>>> all;
    for (const auto& [key, b] : m_buckets) {
        for (const Entry& e : b.lines)
            all.push_back({e.order, {e.line->asText(), key}});
    }
    std::stable_sort(all.begin(), all.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<std::pair<QString, PeerId>> out;
    for (auto& [order, entry] : all)
        out.append(std::move(entry));
    return out;
}

void OutgoingQueue::chargeTo(std::optional<PeerId> source)
{
    if (!source) {
        m_charging = 0;
        return;
    }
    auto it = m_current.find(*source);
    if (it == m_current.end()) {
        const quint64 id = m_nextAccount++;
        m_accounts[id].source = *source;
        it = m_current.insert(*source, id);
    }
    m_charging = *it;
}

void OutgoingQueue::forgetSource(PeerId source)
{
    const auto it = m_current.find(source);
    if (it == m_current.end())
        return;
    if (m_charging == *it)
        m_charging = 0;
    const auto a = m_accounts.find(*it);
    if (a != m_accounts.end()) {
        a->second.current = false;
        m_watched.remove(*it);
        if (a->second.total.lines == 0)
            m_accounts.erase(a);
    }
    m_current.erase(it);
}

bool OutgoingQueue::overBound(PeerId source)
{
    const auto it = m_current.find(source);
    if (it == m_current.end())
        return false;
    const Count& c = m_accounts[*it].total;
    if (c.lines <= kSourceLines && c.bytes <= kSourceBytes)
        return false;
    m_watched.insert(*it);
    return true;
}

void OutgoingQueue::tellDrained()
{
    if (m_watched.isEmpty())
        return;
    QList<PeerId> drained;
    for (auto id = m_watched.begin(); id != m_watched.end();) {
        const auto a = m_accounts.find(*id);
        if (a == m_accounts.end()) {
            id = m_watched.erase(id);
            continue;
        }
        const Count& c = a->second.total;
        if (c.lines <= kSourceLines / 2 && c.bytes <= kSourceBytes / 2) {
            drained.append(a->second.source);
            id = m_watched.erase(id);
        } else {
            ++id;
        }
    }
    for (PeerId source : std::as_const(drained))
        emit sourceDrained(source);
}

void OutgoingQueue::wake()
{
    if (!isEmpty() && !m_timer.isActive()) {
        m_idleTicks = 0;
        m_timer.start();
    }
    if (!m_links.empty() && !m_linkWatch.isActive())
        m_linkWatch.start();
}

void OutgoingQueue::onTick(int ticks)
{
    // Ticks the event loop missed are made up, so a busy window still sends
    // a line a millisecond; a long hold-up is not made up in one burst.
    bool sent = false;
    for (int n = std::min(ticks, kMaxCatchUp); n > 0 && sendStep(); --n)
        sent = true;
    if (sent)
        m_idleTicks = 0;
    else if (++m_idleTicks >= kIdleTicks)
        m_timer.stop();
}

bool OutgoingQueue::sendStep()
{
    for (size_t n = m_ring.size(); n > 0; --n) {
        const PeerId key = m_ring.front();
        m_ring.pop_front();
        m_ring.push_back(key);
        if (!m_outlet.isConnected(key) || m_outlet.unsentBytes(key) > kBusyBytes)
            continue;
        const auto it = m_buckets.find(key);
        Bucket& b = it->second;
        Entry e = std::move(b.lines.front());
        b.lines.pop_front();
        b.bytes -= e.line->bytes.size() + 2;
        if (b.lines.empty()) {
            m_buckets.erase(it);
            m_ring.pop_back();
        }
        Link& link = m_links[key];
        const qint64 at = now();
        if (at != link.freshAt) {
            link.freshAt = at;
            link.fresh = 0;
        }
        link.fresh += e.line->bytes.size() + 2;
        --m_size;
        release(e);
        if (m_size == 0) {
            m_shared.clear();
            m_lastKey = nullptr;
        }
        m_outlet.send(key, e.line->bytes);
        if (isSignalConnected(QMetaMethod::fromSignal(&OutgoingQueue::lineSent)))
            emit lineSent(key, QString::fromUtf8(e.line->bytes));
        tellDrained();
        return true;
    }
    return false;
}

void OutgoingQueue::checkLinks()
{
    QList<PeerId> gone;
    bool leaving = false; // a member already given up frees its lines soon
    std::optional<PeerId> largestSlow;
    qint64 largest = 0;
    for (auto it = m_links.begin(); it != m_links.end();) {
        const PeerId key = it->first;
        Link& link = it->second;
        const bool connected = m_outlet.isConnected(key);
        const qint64 unsent = connected ? m_outlet.unsentBytes(key) : 0;
        const bool waiting = m_buckets.count(key) != 0;
        if (!waiting && unsent == 0) {
            // Caught up: nothing of its own left; judged afresh next time.
            it = m_links.erase(it);
            continue;
        }
        ++it;
        if (!connected)
            continue;
        const qint64 taken = m_outlet.takenBytes(key);
        if (link.seen > 0 && taken < link.taken[size_t((link.seen - 1) % Link::kKept)])
            link.seen = 0; // another connection on the slot: judged afresh
        const int slot = link.seen % Link::kKept;
        if (link.seen > 0) {
            // The bytes the last look found were not all taken by this one:
            // they sat in the socket a whole look's time, whenever written.
            const int last = (link.seen - 1) % Link::kKept;
            if (taken - link.taken[size_t(last)] < link.unsent)
                link.held[size_t(last)] = true;
        }
        // Only bytes the socket has had the chance to hand on count: a line
        // the tick wrote in this same millisecond is still in Qt's buffer,
        // whatever the link. Bytes written any earlier and still there were
        // refused: the kernel holds all the link lets it.
        const qint64 fresh = link.freshAt == now() ? link.fresh : 0;
        link.held[size_t(slot)] = unsent > fresh;
        link.taken[size_t(slot)] = taken;
        link.unsent = unsent;
        ++link.seen;
        if (!link.slow && link.seen >= Link::kKept) {
            // The last kLooks looks, each settled by the one after it, and
            // what the link took from the first of them to this one.
            bool held = true;
            for (int i = 1; i <= Link::kLooks; ++i)
                held = held && link.held[size_t((slot + i) % Link::kKept)];
            const qint64 took = taken - link.taken[size_t((slot + 1) % Link::kKept)];
            // Bytes sat in its socket at every look, and its link carried
            // less than a slow one would meanwhile.
            if (held && took < kSlowBytes)
                markSlow(key);
        }
        if (link.givenUp) {
            leaving = true;
            continue;
        }
        if (m_outlet.stalledMs(key) >= kDeadMs) {
            gone.append(key);
            continue;
        }
        if (key.isSlot() && link.slow) {
            const qint64 b = backlog(key);
            if (b > kGiveUpBytes)
                gone.append(key);
            else if (b > largest) {
                largest = b;
                largestSlow = key;
            }
        }
    }
    // The host's own member socket is never given up for what waits: the
    // user's own paste waits for a host that holds it back on purpose.
    if (m_heldBytes > kMemoryBytes && largestSlow && !leaving && gone.isEmpty())
        gone.append(*largestSlow);
    if (m_links.empty())
        m_linkWatch.stop();
    for (PeerId key : std::as_const(gone))
        giveUp(key);
}

} // namespace tolvane
