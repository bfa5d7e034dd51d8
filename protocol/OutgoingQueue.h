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
// The timer rests while nothing could be sent and wakes when a line is queued,
// a socket connects or a socket's peer takes bytes.
class OutgoingQueue : public QObject {
    Q_OBJECT
public:
    // A socket holding more unsent bytes than this is passed over.
    static constexpr qint64 kBusyBytes = 32 * 1024;
    // A source is over its bound with more lines, or more characters, than
    // these waiting because of it; it may be read again at half of each.
    static constexpr qint64 kSourceLines = 128;
    static constexpr qint64 kSourceChars = 1024 * 1024;
    // A peer with more than this waiting for it (queue and socket) that has
    // taken nothing for kNonReaderMs is given up.
    static constexpr qint64 kNonReaderBytes = 4 * 1024 * 1024;
    static constexpr qint64 kNonReaderMs = 10000;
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
    // follows once it is back at half. Lines waiting for a peer that is not
    // taking any (its socket full) do not count, until that peer has
    // kNonReaderBytes waiting: the non-reader rule deals with it.
    bool overBound(int source);
    // The source's connection ended: what it still has waiting drains, but no
    // longer counts against whoever comes next on that slot.
    void forgetSource(int source);

    // One run of the send step; true when a line left.
    bool sendStep();
    // Starts the timer if it rests.
    void wake();
    bool timerActive() const { return m_timer.isActive(); }
    // Gives up the peers that have not read for kNonReaderMs with more than
    // kNonReaderBytes waiting for them. Runs every second while a socket is full.
    void checkStalled();

signals:
    // A line left, for benchmarks and tests that watch the traffic.
    void lineSent(const QString& target, const QString& text);
    // A source that was over its bound may be read again.
    void sourceDrained(int source);
    // The target's peer has stopped reading: treat it as gone.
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
    };

    void onTick();
    void add(Entry entry, const QString& target, bool atFront);
    void release(const Entry& entry, int target);
    Count effective(const Account& account) const;
    bool forgiven(int target) const;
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
    Ticker m_timer;
    QTimer m_stallWatch;
};

} // namespace tolvane
