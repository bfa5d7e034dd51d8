#pragma once

#include "protocol/Clock.h"
#include "protocol/FlowModel.h"

#include <QList>
#include <QString>
#include <QtGlobal>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace tolvane {

// Who waits at a hosted room's door: connections that are not members yet (a
// private room's until their handshake is done, an open room's until they
// say "[Joined]"). They hold no slot and no roster row. This is only the
// bookkeeping, with its own clock for tests; Lobby holds the sockets.
//
// The bounds follow from what a waiting connection may cost: about 82 KiB of
// TLS state once it has sent a ClientHello, plus up to Lobby::kReadBufferBytes
// received, so the 512 of kTotal stay under 64 MB together. One address holds
// at most kPerAddress of them.
//
// A connection in its first kPrompt is never displaced for what its own address
// holds: an address at its bound makes room with its oldest only once that one
// has waited past its first kPrompt, and otherwise its newest arrival is
// turned away. A full pen makes room with a connection past its first kPrompt
// (of the address holding the most, its oldest) while there is one; when all
// are in their first kPrompt, the address that had the most closed unfinished
// lately gives way with its newest (the arrival itself on a tie). So a flood
// from any number of addresses, reopening what the pen closes, displaces
// itself, and a newcomer that speaks within kPrompt is never its victim.
class Pen {
public:
    using Id = quint64;

    static constexpr int kPerAddress = 16;
    static constexpr int kTotal = 512;
    // A connection that is not a member by then is closed unfinished.
    static constexpr std::chrono::milliseconds kLimit{flow::kPenLimitMs};
    // What a newcomer that says it is a member in time is promised.
    static constexpr qint64 kPromptMs = flow::kPromptJoinMs;
    // Connections closed unfinished are told in one line at most this often.
    static constexpr qint64 kNoticeEveryMs = flow::kPenNoticeMs;

    explicit Pen(int perAddress = kPerAddress, int total = kTotal,
                 std::chrono::milliseconds limit = kLimit);

    // A new connection from address arrives. Those that had to make room for
    // it are put in displaced (they count as closed unfinished); that may be
    // the new one itself, which then does not wait (contains() is false).
    Id enter(const QString& address, QList<Id>* displaced);
    // It stopped waiting for any other reason: it became a member, it was
    // answered, or it failed or left. Not counted as closed unfinished.
    void leave(Id id);
    // Those that waited past the limit, oldest first; they are taken out and
    // count as closed unfinished.
    QList<Id> takeOverdue();

    struct Notice {
        int closed = 0;    // connections closed unfinished since the last notice
        int addresses = 0; // the addresses they came from
    };
    // What is due to be told of the connections closed unfinished: nothing
    // while none was closed, or while the last notice is less than a minute old.
    std::optional<Notice> takeNotice();
    // When takeOverdue or takeNotice next has something, in the clock's
    // milliseconds; -1 when nothing waits.
    qint64 nextEventAt() const;

    bool contains(Id id) const { return m_entries.count(id) != 0; }
    QString addressOf(Id id) const;
    int size() const { return int(m_entries.size()); }
    int waitingFrom(const QString& address) const;
    void clear();

    std::chrono::milliseconds limit() const { return m_limit; }
    void setLimit(std::chrono::milliseconds limit) { m_limit = limit; }
    void setClock(std::function<qint64()> nowMs) { m_clock.set(std::move(nowMs)); }
    qint64 now() const { return m_clock.now(); }

private:
    // What is known of one address: while it has connections waiting, while
    // it churns, and while a notice is to count it.
    struct Address {
        std::deque<Id> waiting; // oldest first
        int closed = 0;         // closed unfinished with no kChurnMs between two
        qint64 lastClosed = 0;
        quint64 closedIn = 0;   // the last notice period in which one was closed
    };
    struct Entry {
        QString address;
        Address* from = nullptr;
        qint64 since = 0;
    };
    void remove(Id id);
    void countClosed(Address& from, qint64 at);
    int churn(const Address& a, qint64 at) const;
    bool pastPrompt(Id id, qint64 at) const;
    // Forgets addresses with nothing waiting, no churn and nothing to tell.
    void sweep(qint64 at);

    int m_perAddress;
    int m_total;
    std::chrono::milliseconds m_limit;
    Id m_next = 0;
    std::map<Id, Entry> m_entries; // in order of arrival
    std::unordered_map<QString, Address> m_addresses;
    std::unordered_set<Address*> m_holding; // those with connections waiting
    // The connections closed unfinished since the last notice, and from how
    // many addresses; m_period numbers the notices.
    int m_untold = 0;
    int m_untoldAddresses = 0;
    quint64 m_period = 1;
    qint64 m_toldAt = -1;
    qint64 m_sweptAt = 0;
    Clock m_clock;
};

} // namespace tolvane
