#include "protocol/OutgoingQueue.h"

#include "protocol/NumberText.h"

#include <algorithm>
#include <optional>

namespace tolvane {

namespace {

const QLatin1StringView kSlotPrefix("sckConnection");

// The socket a target name stands for: -1 the member socket, k slot k.
std::optional<int> targetKey(const QString& t)
{
    if (t == OutgoingQueue::memberTarget())
        return -1;
    if (!t.startsWith(kSlotPrefix))
        return std::nullopt;
    // The digits between "sckConnection(" and the closing parenthesis.
    const auto k = parseNumber(QStringView(t).mid(14, t.size() - 15), IntWidth::Bits16);
    if (!k || *k < 0)
        return std::nullopt;
    return *k;
}

qint64 charsOf(const QString& text) { return text.size() + 2; }

} // namespace

OutgoingQueue::OutgoingQueue(Outlet& outlet, QObject* parent) : QObject(parent), m_outlet(outlet)
{
    connect(&m_timer, &Ticker::tick, this, &OutgoingQueue::onTick);
    m_stallWatch.setInterval(1000);
    connect(&m_stallWatch, &QTimer::timeout, this, &OutgoingQueue::checkStalled);
}

OutgoingQueue::~OutgoingQueue() = default;

void OutgoingQueue::append(const QString& text, const QString& target)
{
    add(Entry{text, m_nextOrder++, m_charging}, target, false);
}

void OutgoingQueue::insertAtFront(const QString& text, const QString& target)
{
    if (isEmpty()) {
        append(text, target);
        return;
    }
    add(Entry{text, --m_frontOrder, m_charging}, target, true);
}

void OutgoingQueue::add(Entry entry, const QString& target, bool atFront)
{
    ++m_size;
    const std::optional<int> key = targetKey(target);
    if (!key) {
        m_unknown.emplace_back(target, std::move(entry));
        wake();
        return;
    }
    const qint64 chars = charsOf(entry.text);
    // An account that is gone (its source left, its lines sent) is not made
    // anew: the lines of a leaving are charged to nobody.
    const auto acc = entry.account != 0 ? m_accounts.find(entry.account) : m_accounts.end();
    if (acc == m_accounts.end())
        entry.account = 0;
    if (entry.account != 0) {
        Account& a = acc->second;
        a.total.lines += 1;
        a.total.chars += chars;
        Count& c = a.byTarget[*key];
        c.lines += 1;
        c.chars += chars;
    }
    auto [it, created] = m_buckets.try_emplace(*key);
    Bucket& b = it->second;
    if (created)
        b.name = target;
    b.chars += chars;
    if (atFront) {
        b.lines.push_front(std::move(entry));
        removeFromRing(*key);
        m_ring.push_front(*key);
    } else {
        b.lines.push_back(std::move(entry));
        if (created)
            m_ring.push_back(*key);
    }
    giveUpIfHopeless(*key, b);
    wake();
}

void OutgoingQueue::markBehind(int key, Bucket& b)
{
    m_full.insert(key);
    if (!m_stallWatch.isActive())
        m_stallWatch.start();
    if (b.behind)
        return;
    b.behind = true;
    giveUpIfHopeless(key, b);
    // Its lines no longer count: a source may be back under its bound.
    tellDrained();
}

void OutgoingQueue::giveUpIfHopeless(int key, Bucket& b)
{
    if (key < 0 || !b.behind || b.givenUp || b.chars <= kBehindChars)
        return;
    b.givenUp = true;
    // Told from the event loop, not from inside the handler that queued the line.
    // Its connection may have ended by then, and another may have taken the slot.
    QMetaObject::invokeMethod(
        this,
        [this, key] {
            const auto it = m_buckets.find(key);
            if (it != m_buckets.end() && it->second.givenUp)
                emit targetStalled(key);
        },
        Qt::QueuedConnection);
}

bool OutgoingQueue::isBehind(const QString& target) const
{
    const std::optional<int> key = targetKey(target);
    if (!key)
        return false;
    const auto it = m_buckets.find(*key);
    return it != m_buckets.end() && it->second.behind;
}

void OutgoingQueue::release(const Entry& entry, int target)
{
    if (entry.account == 0)
        return;
    const auto it = m_accounts.find(entry.account);
    if (it == m_accounts.end())
        return;
    Account& a = it->second;
    const qint64 chars = charsOf(entry.text);
    a.total.lines -= 1;
    a.total.chars -= chars;
    const auto t = a.byTarget.find(target);
    if (t != a.byTarget.end()) {
        t->second.lines -= 1;
        t->second.chars -= chars;
        if (t->second.lines == 0)
            a.byTarget.erase(t);
    }
    if (a.total.lines == 0 && !a.current)
        m_accounts.erase(it);
}

void OutgoingQueue::removeFromRing(int key)
{
    const auto it = std::find(m_ring.begin(), m_ring.end(), key);
    if (it != m_ring.end())
        m_ring.erase(it);
}

void OutgoingQueue::clear()
{
    m_buckets.clear();
    m_ring.clear();
    m_unknown.clear();
    m_full.clear();
    m_size = 0;
    for (auto& [id, a] : m_accounts) {
        a.total = {};
        a.byTarget.clear();
    }
    std::erase_if(m_accounts, [](const auto& kv) { return !kv.second.current; });
    tellDrained();
}

void OutgoingQueue::dropTarget(const QString& target)
{
    const std::optional<int> key = targetKey(target);
    if (!key) {
        const auto gone = std::erase_if(m_unknown, [&](const auto& e) { return e.first == target; });
        m_size -= qint64(gone);
        return;
    }
    const auto it = m_buckets.find(*key);
    if (it == m_buckets.end())
        return;
    for (const Entry& e : it->second.lines)
        release(e, *key);
    m_size -= qint64(it->second.lines.size());
    m_buckets.erase(it);
    removeFromRing(*key);
    m_full.erase(*key);
    tellDrained();
}

qint64 OutgoingQueue::waitingChars(const QString& target) const
{
    const std::optional<int> key = targetKey(target);
    if (!key)
        return 0;
    const auto it = m_buckets.find(*key);
    return it == m_buckets.end() ? 0 : it->second.chars;
}

QList<std::pair<QString, QString>> OutgoingQueue::entries() const
{
    std::vector<std::pair<qint64, std::pair<QString, QString>>> all;
    for (const auto& [key, b] : m_buckets) {
        for (const Entry& e : b.lines)
            all.push_back({e.order, {e.text, b.name}});
    }
    for (const auto& [name, e] : m_unknown)
        all.push_back({e.order, {e.text, name}});
    std::stable_sort(all.begin(), all.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<std::pair<QString, QString>> out;
    for (auto& [order, entry] : all)
        out.append(std::move(entry));
    return out;
}

void OutgoingQueue::chargeTo(int source)
{
    if (source == kNoSource) {
        m_charging = 0;
        return;
    }
    auto it = m_current.find(source);
    if (it == m_current.end()) {
        const quint64 id = m_nextAccount++;
        m_accounts[id].source = source;
        it = m_current.insert(source, id);
    }
    m_charging = *it;
}

void OutgoingQueue::forgetSource(int source)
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

OutgoingQueue::Count OutgoingQueue::effective(const Account& a) const
{
    Count c = a.total;
    if (c.lines <= kSourceLines / 2 && c.chars <= kSourceChars / 2)
        return c;
    for (const auto& [target, tc] : a.byTarget) {
        const auto b = m_buckets.find(target);
        if (b != m_buckets.end() && b->second.behind) {
            c.lines -= tc.lines;
            c.chars -= tc.chars;
        }
    }
    return c;
}

bool OutgoingQueue::overBound(int source)
{
    const auto it = m_current.find(source);
    if (it == m_current.end())
        return false;
    Account& a = m_accounts[*it];
    const Count c = effective(a);
    if (c.lines <= kSourceLines && c.chars <= kSourceChars)
        return false;
    m_watched.insert(*it);
    return true;
}

void OutgoingQueue::tellDrained()
{
    if (m_watched.isEmpty())
        return;
    QList<int> drained;
    for (auto id = m_watched.begin(); id != m_watched.end();) {
        const auto a = m_accounts.find(*id);
        if (a == m_accounts.end()) {
            id = m_watched.erase(id);
            continue;
        }
        const Count c = effective(a->second);
        if (c.lines <= kSourceLines / 2 && c.chars <= kSourceChars / 2) {
            drained.append(a->second.source);
            id = m_watched.erase(id);
        } else {
            ++id;
        }
    }
    for (int source : std::as_const(drained))
        emit sourceDrained(source);
}

void OutgoingQueue::wake()
{
    if (!isEmpty() && !m_timer.isActive()) {
        m_idleTicks = 0;
        m_timer.start();
    }
}

void OutgoingQueue::onTick()
{
    if (sendStep())
        m_idleTicks = 0;
    else if (++m_idleTicks >= kIdleTicks)
        m_timer.stop();
}

bool OutgoingQueue::sendStep()
{
    bool busy = false;
    for (size_t n = m_ring.size(); n > 0; --n) {
        const int key = m_ring.front();
        m_ring.pop_front();
        m_ring.push_back(key);
        if (!m_outlet.isConnected(key))
            continue;
        const auto it = m_buckets.find(key);
        Bucket& b = it->second;
        if (m_outlet.unsentBytes(key) > kBusyBytes) {
            busy = true;
            markBehind(key, b);
            continue;
        }
        Entry e = std::move(b.lines.front());
        b.lines.pop_front();
        b.chars -= charsOf(e.text);
        const QString name = b.name;
        if (b.lines.empty()) {
            m_buckets.erase(it);
            m_ring.pop_back();
        }
        --m_size;
        release(e, key);
        m_outlet.send(key, e.text);
        emit lineSent(name, e.text);
        tellDrained();
        return true;
    }
    if (busy) {
        // A full socket may be the only thing a waiting source is waiting for.
        tellDrained();
    }
    return false;
}

void OutgoingQueue::checkStalled()
{
    QList<int> stalled;
    for (auto it = m_full.begin(); it != m_full.end();) {
        const int key = *it;
        const qint64 unsent = m_outlet.isConnected(key) ? m_outlet.unsentBytes(key) : 0;
        if (unsent <= kBusyBytes) {
            it = m_full.erase(it);
            continue;
        }
        ++it;
        const auto b = m_buckets.find(key);
        const qint64 waiting = unsent + (b == m_buckets.end() ? 0 : b->second.chars);
        if (m_outlet.stalledMs(key) >= kNonReaderMs && (key >= 0 || waiting > kBehindChars))
            stalled.append(key);
    }
    if (m_full.empty())
        m_stallWatch.stop();
    for (int key : std::as_const(stalled))
        emit targetStalled(key);
}

} // namespace tolvane
