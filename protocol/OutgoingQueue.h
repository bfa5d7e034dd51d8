#pragma once

#include "protocol/Clock.h"
#include "protocol/FlowModel.h"
#include "protocol/Outlet.h"
#include "protocol/PeerId.h"
#include "protocol/Ticker.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <array>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <utility>

namespace tolvane {

// Every line the program sends waits here with the connection it is for.
// Each tick of a 1 ms timer sends at most one line; ticks the event loop was
// too busy to take are made up, a few at a time, so the rate stays one line a
// millisecond. The targets take turns, and each target's lines leave in the
// order they were queued.
//
// Flow control follows one model (docs/flow.md, protocol/FlowModel.h):
//  - the lines queued while a received line is handled are charged to its
//    source; a source with more than its window charged is not read until
//    half of it has drained, so TCP makes a pasting peer wait;
//  - a reader is judged by what its link takes over time, whatever the size
//    of its lines: one whose socket held bytes it had had the chance to hand
//    on at every look of kJudgeMs, and whose link took less than kSlowBytes
//    meanwhile, is slow; its lines stop counting against their sources until
//    it has caught up, so it never paces the others;
//  - a slow member with more than kGiveUpBytes waiting, or any peer that has
//    taken nothing for kDeadMs while bytes wait for it, is given up; so is the
//    slow member with most waiting when all waiting lines pass kMemoryBytes.
class OutgoingQueue : public QObject {
    Q_OBJECT
public:
    // The flow model's constants, derived from its promises in one place.
    static constexpr qint64 kMinRate = flow::kMinRate;
    static constexpr qint64 kSourceBytes = flow::kSourceBytes;
    static constexpr qint64 kSourceLines = flow::kSourceLines;
    static constexpr qint64 kBusyBytes = flow::kBusyBytes;
    static constexpr qint64 kCheckMs = flow::kCheckMs;
    static constexpr qint64 kJudgeMs = flow::kJudgeMs;
    static constexpr qint64 kSlowBytes = flow::kSlowBytes;
    static constexpr qint64 kDeadMs = flow::kDeadMs;
    static constexpr qint64 kMemoryBytes = flow::kMemoryBytes;
    static constexpr qint64 kGiveUpBytes = flow::kGiveUpBytes;
    static constexpr int kMaxCatchUp = flow::kMaxCatchUp;
    static constexpr int kIdleTicks = flow::kIdleTicks;
    // No source: the lines of the user's own actions.
    static constexpr std::optional<PeerId> kNoSource{};

    explicit OutgoingQueue(Outlet& outlet, QObject* parent = nullptr);
    ~OutgoingQueue() override;

    void append(const QString& text, PeerId target);
    // The same for a line already in UTF-8, held as it is without a
    // conversion; each call holds a line of its own.
    void appendUtf8(const QByteArray& line, PeerId target);
    // Ahead of every waiting line (appended when the queue is empty).
    void insertAtFront(const QString& text, PeerId target);
    void clear();
    // Drops the lines still waiting for a target whose connection ended, so they
    // never reach the next peer on that slot.
    void dropTarget(PeerId target);

    int size() const { return int(m_size); }
    bool isEmpty() const { return m_size == 0; }
    // Bytes (UTF-8, line ends included) of the lines waiting for one target.
    qint64 waitingChars(PeerId target) const;
    // Bytes of every waiting line, each counted once.
    qint64 heldBytes() const { return m_heldBytes; }
    // The waiting lines as (text, target), in the order they were queued; a
    // line held once for many targets gives them one shared text.
    QList<std::pair<QString, PeerId>> entries() const;

    // The lines appended from now on are counted against this source
    // (kNoSource: against none).
    void chargeTo(std::optional<PeerId> source);
    // True when the source has more waiting than its window; sourceDrained
    // follows once it is back at half. Lines waiting for a slow reader do
    // not count.
    bool overBound(PeerId source);
    // The target's reader was found slow and has not caught up since.
    bool isSlow(PeerId target) const;
    // The source's connection ended: what it still has waiting drains, but no
    // longer counts against whoever comes next on that slot.
    void forgetSource(PeerId source);

    // One run of the send step; true when a line left.
    bool sendStep();
    // Starts the timer if it rests.
    void wake();
    bool timerActive() const { return m_timer.isActive(); }
    // Sources and former sources with a count kept, for tests that look for leaks.
    int accountCount() const { return int(m_accounts.size()); }
    // Judges every link with bytes waiting and gives up those the model gives
    // up. Runs every kCheckMs while anything waits.
    void checkLinks();

    // Milliseconds on a steady clock; tests and simulations set their own.
    Clock clock;
    qint64 now() const { return clock.now(); }

signals:
    // A line left, for benchmarks and tests that watch the traffic.
    void lineSent(tolvane::PeerId target, const QString& text);
    // A source that was over its window may be read again.
    void sourceDrained(tolvane::PeerId source);
    // The target's peer has stopped reading, or is hopelessly behind: treat
    // it as gone.
    void targetStalled(tolvane::PeerId target);

private:
    struct Count {
        qint64 lines = 0;
        qint64 bytes = 0;
    };
    struct Account {
        PeerId source = PeerId::member();
        bool current = true; // the source's connection has not ended
        Count total;
    };
    // One line's bytes, shared by every target it waits for.
    struct Line {
        Line(QByteArray b, qint64& held) : bytes(std::move(b)), heldBytes(held) { heldBytes += bytes.size() + 2; }
        ~Line() { heldBytes -= bytes.size() + 2; }
        Line(const Line&) = delete;
        Line& operator=(const Line&) = delete;
        QByteArray bytes;
        qint64& heldBytes;
        // The text again, made by entries() only (tests look at the queue
        // that way) and then shared by every target's entry.
        mutable QString text;
        const QString& asText() const
        {
            if (text.isNull() && !bytes.isNull())
                text = QString::fromUtf8(bytes);
            return text;
        }
    };
    struct Entry {
        std::shared_ptr<const Line> line;
        qint64 order = 0;
        quint64 account = 0; // 0: charged to nobody
    };
    struct Bucket {
        std::deque<Entry> lines;
        qint64 bytes = 0;
    };
    // What the queue knows of one target's link, at its last kLooks + 1 looks.
    struct Link {
        static constexpr int kLooks = int(kJudgeMs / kCheckMs);
        static constexpr int kKept = kLooks + 1;
        std::array<qint64, kKept> taken{}; // the socket's count of bytes taken
        // Bytes sat in the socket that it had had the chance to hand on. A
        // look that finds only the bytes just written is settled at the next
        // one: held if the link had not taken them all by then.
        std::array<bool, kKept> held{};
        qint64 unsent = 0;     // at the last look
        int seen = 0;          // looks since the link was last cleared
        // Bytes written at the clock's millisecond freshAt. Qt hands them on
        // when the event loop next runs: at a look in that same millisecond
        // they are no sign that the link is full.
        qint64 fresh = 0;
        qint64 freshAt = -1;
        bool slow = false;
        bool givenUp = false;  // targetStalled is on its way
    };

    void onTick(int ticks);
    void add(std::shared_ptr<const Line> line, PeerId target, bool atFront, qint64 order);
    void release(Entry& entry);
    void markSlow(PeerId key);
    void giveUp(PeerId key);
    void tellDrained();
    void removeFromRing(PeerId key);
    std::shared_ptr<const Line> lineFor(const QString& text);
    qint64 backlog(PeerId key) const;

    Outlet& m_outlet;
    qint64 m_heldBytes = 0; // before the buckets: their lines count down on it
    std::map<PeerId, Bucket> m_buckets; // by target
    std::map<PeerId, Link> m_links;     // targets with lines or unsent bytes
    std::deque<PeerId> m_ring;          // targets with lines, in the order they are served
    std::unordered_map<quint64, Account> m_accounts;
    QHash<PeerId, quint64> m_current; // source -> its account
    QSet<quint64> m_watched;        // accounts found over their window
    // Texts appended while their line still waits, by where their characters
    // are: a relay, a roster row or the board appended for one target after
    // another is converted and held once. The text is kept so that its
    // characters cannot be freed and their place taken by another's.
    struct Shared {
        QString text;
        std::weak_ptr<const Line> line;
    };
    std::unordered_map<const QChar*, Shared> m_shared;
    const QChar* m_lastKey = nullptr;
    size_t m_sweepAt = 64;
    quint64 m_nextAccount = 1;
    quint64 m_charging = 0;
    qint64 m_size = 0;
    qint64 m_nextOrder = 0;
    qint64 m_frontOrder = 0;
    int m_idleTicks = 0;
    Ticker m_timer;
    QTimer m_linkWatch;
};

} // namespace tolvane
