#pragma once

#include "protocol/Clock.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QtGlobal>
#include <chrono>
#include <deque>
#include <functional>
#include <map>

namespace tolvane {

// Who waits at a hosted room's door: connections that are not members yet (a
// private room's until their handshake is done, an open room's until they
// say "[Joined]"). They hold no slot and no roster row. This is only the
// bookkeeping, with its own clock for tests; Lobby holds the sockets.
//
// The bounds follow from what a waiting connection may cost: about 82 KiB of
// TLS state once it has sent a ClientHello, plus up to Lobby::kReadBufferBytes
// received, so the 512 of kTotal stay under 64 MB together. One address holds
// at most kPerAddress of them, and a room that is full makes room by closing
// the oldest waiting connection of the address that holds the most: a flood
// from any number of addresses displaces itself, never a lone newcomer for long.
class Pen {
public:
    using Id = quint64;

    static constexpr int kPerAddress = 16;
    static constexpr int kTotal = 512;
    // A connection that is not a member by then is closed unfinished.
    static constexpr std::chrono::milliseconds kLimit{5000};
    // Each address is named in the status pane at most this often.
    static constexpr qint64 kNoticeEveryMs = 60000;

    explicit Pen(int perAddress = kPerAddress, int total = kTotal,
                 std::chrono::milliseconds limit = kLimit);

    // A new connection from address starts waiting. Those that had to make
    // room for it are put in displaced (they count as closed unfinished).
    Id enter(const QString& address, QList<Id>* displaced);
    // It stopped waiting for any other reason: it became a member, it was
    // answered, or it failed or left. Not counted as closed unfinished.
    void leave(Id id);
    // Those that waited past the limit, oldest first; they are taken out and
    // count as closed unfinished.
    QList<Id> takeOverdue();

    struct Notice {
        QString address;
        int closed = 0;
    };
    // The addresses whose closed unfinished connections are due to be told:
    // those not told within the last minute.
    QList<Notice> takeNotices();
    // When takeOverdue or takeNotices next has something, in the clock's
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
    struct Entry {
        QString address;
        qint64 since = 0;
    };
    struct Told {
        int untold = 0;
        qint64 toldAt = -1;
    };
    void remove(Id id);
    void countClosed(const QString& address);

    int m_perAddress;
    int m_total;
    std::chrono::milliseconds m_limit;
    Id m_next = 0;
    std::map<Id, Entry> m_entries;                // in order of arrival
    QHash<QString, std::deque<Id>> m_byAddress;   // each oldest first
    QHash<QString, Told> m_told;
    Clock m_clock;
};

} // namespace tolvane
