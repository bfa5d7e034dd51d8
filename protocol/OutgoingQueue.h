#pragma once

#include "protocol/Outlet.h"
#include "protocol/Ticker.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QObject>
#include <QTimer>
#include <deque>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>

namespace tolvane {

// Every line the program sends waits here with the name of its target socket.
// Each tick of a 1 ms timer sends at most one line. The targets take turns:
// every target with a line it can take gets one before any gets a second, so a
// long backlog for one connection does not hold up the others; each target's
// lines leave in the order they were queued. A target whose socket still holds
// more than kBusyBytes unsent is passed over until its peer takes them.
//
// The lines queued while a received line is handled are counted against its
// source (the slot it came from). The room stops reading a source that is over
// its bound and reads it again once the queue says its lines have drained.
//
// A peer that falls behind (its socket found full) carries its backlog alone:
// the lines waiting for it stop counting against their sources until it has
// caught up, so a slow reader never paces the others. A member that falls
// hopelessly behind (more than kBehindChars waiting) is given up, as is a peer
// that has taken nothing for kNonReaderMs while its socket was full.
//
// The timer rests once nothing could be sent for kIdleTicks ticks and wakes
// when a line is queued, a socket connects or a socket's peer takes bytes.
class OutgoingQueue : public QObject {
    Q_OBJECT
public:
    // A socket holding more unsent bytes than this is passed over.
    static constexpr qint64 kBusyBytes = 32 * 1024;
    // A source is over its bound with more lines, or more characters, than
    // these waiting because of it; it may be read again at half of each.
    static constexpr qint64 kSourceLines = 128;
    static constexpr qint64 kSourceChars = 1024 * 1024;
    // A member (slot) that is behind with more than this waiting is given up.
    static constexpr qint64 kBehindChars = 4 * 1024 * 1024;
    // A peer whose socket has been full this long without taking a byte is
    // given up; the host (seen from a member) only with kBehindChars waiting
    // too, since a host holds back a member that sends faster than the room.
    static constexpr qint64 kNonReaderMs = 10000;
    // Ticks with nothing to send before the timer rests. Resting at once
    // would put every line that arrives just after an idle tick a whole tick
    // late, and a relay would fall short of one line a millisecond.
    static constexpr int kIdleTicks = 100;
    // No source: the lines of the user's own actions.
    static constexpr int kNoSource = -2;

    explicit OutgoingQueue(Outlet& outlet, QObject* parent = nullptr);
    ~OutgoingQueue() override;

    // The target names: the member socket, and connection slot i.
    static QString memberTarget() { return QStringLiteral("sckConnect"); }
    static QString slotTarget(int i) { return QStringLiteral("sckConnection(%1)").arg(i); }

    void append(const QString& text, const QString& target);
    // Ahead of every waiting line (appended when the queue is empty).
    void insertAtFront(const QString& text, const QString& target);
    void clear();
    // Drops the lines still waiting for a target whose connection ended, so they
    // never reach the next peer on that slot.
    void dropTarget(const QString& target);

    int size() const { return int(m_size); }
    bool isEmpty() const { return m_size == 0; }
    // Characters of the lines waiting for one target, line ends included.
    qint64 waitingChars(const QString& target) const;
    // The waiting lines as (text, target), in the order they were queued.
    QList<std::pair<QString, QString>> entries() const;

    // The lines appended from now on are counted against this source (a slot
    // index, -1 for the member socket, kNoSource for none).
    void chargeTo(int source);
    // True when the source has more waiting than its bound; sourceDrained
    // follows once it is back at half. Lines waiting for a peer that is
    // behind do not count.
    bool overBound(int source);
    // The target's peer fell behind and has not caught up since.
    bool isBehind(const QString& target) const;
    // The source's connection ended: what it still has waiting drains, but no
    // longer counts against whoever comes next on that slot.
    void forgetSource(int source);

    // One run of the send step; true when a line left.
    bool sendStep();
    // Starts the timer if it rests.
    void wake();
    bool timerActive() const { return m_timer.isActive(); }
    // Sources and former sources with a count kept, for tests that look for leaks.
    int accountCount() const { return int(m_accounts.size()); }
    // Gives up the peers that have taken nothing for kNonReaderMs with their
    // socket full. Runs every second while any socket is full, busy or not.
    void checkStalled();

signals:
    // A line left, for benchmarks and tests that watch the traffic.
    void lineSent(const QString& target, const QString& text);
    // A source that was over its bound may be read again.
    void sourceDrained(int source);
    // The target's peer has stopped reading, or is hopelessly behind: treat
    // it as gone.
    void targetStalled(int target);

private:
    struct Count {
        qint64 lines = 0;
        qint64 chars = 0;
    };
    struct Account {
        int source = kNoSource;
        bool current = true; // the source's connection has not ended
        Count total;
        std::unordered_map<int, Count> byTarget;
    };
    struct Entry {
        QString text;
        qint64 order = 0;
        quint64 account = 0; // 0: charged to nobody
    };
    struct Bucket {
        QString name;
        std::deque<Entry> lines;
        qint64 chars = 0;
        bool behind = false;   // found full since it last had nothing waiting
        bool givenUp = false;  // targetStalled is on its way
    };

    void onTick();
    void add(Entry entry, const QString& target, bool atFront);
    void release(const Entry& entry, int target);
    Count effective(const Account& account) const;
    // The target's socket was found full: its backlog is its own from now on.
    void markBehind(int key, Bucket& b);
    void giveUpIfHopeless(int key, Bucket& b);
    void tellDrained();
    void removeFromRing(int key);

    Outlet& m_outlet;
    std::map<int, Bucket> m_buckets; // by target: -1 member socket, k slot k
    std::deque<int> m_ring;           // targets with lines, in the order they are served
    std::deque<std::pair<QString, Entry>> m_unknown; // names that name no socket: they wait
    std::unordered_map<quint64, Account> m_accounts;
    QHash<int, quint64> m_current; // source -> its account
    QSet<quint64> m_watched;        // accounts found over their bound
    quint64 m_nextAccount = 1;
    quint64 m_charging = 0;
    qint64 m_size = 0;
    qint64 m_nextOrder = 0;
    qint64 m_frontOrder = 0;
    int m_idleTicks = 0;
    std::set<int> m_full; // targets found with a full socket, for the stall watch
    Ticker m_timer;
    QTimer m_stallWatch;
};

} // namespace tolvane
