// A deterministic simulation of a host and its members' links on a virtual
// clock: random rooms, link speeds, kernel buffers, silences, chat, drawing,
// pastes, floods and endings, each seed checked against the promises of
// docs/flow.md, as protocol/FlowModel.h states them. The host is the real room
// over scripted sockets; the links move bytes between them step by step.
// Every chat line and stroke carries its source, its number and the virtual
// time it was written.
#include "net/Hosting.h"
#include "net/Room.h"
#include "protocol/FlowModel.h"
#include "protocol/LineBuffer.h"
#include "protocol/LineFormat.h"
#include "protocol/OutgoingQueue.h"
#include "settings/Preferences.h"
#include "support/RecordingView.h"
#include "support/ScriptedSocket.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>
#include <vector>

using namespace tolvane;
using tolvane::test::RecordingView;
using tolvane::test::ScriptedFactory;
using tolvane::test::ScriptedSocket;

namespace {

constexpr qint64 kStepMs = 20;
constexpr qint64 kMB = 1'000'000;
// What the host's kernel and Qt hold of one member's bytes before TCP makes
// the member wait.
constexpr qint64 kHostReceiveBytes = 256 * 1024;
// The host's kernel takes more of a socket's bytes only once a third of its
// send buffer is free (Linux wakes a writer no sooner), then all that fits;
// on a local network that buffer stays within this.
constexpr qint64 kHostSendBytes = 384 * 1024;
// A minute after the traffic, a reader slower than R still behind has had
// enough and leaves; the room must then settle within kSettleMs and a tick
// for every line it was given to send.
constexpr qint64 kDrainMs = 60'000;
constexpr qint64 kSettleMs = 30'000;
// Lateness is asserted in rooms whose steady chat asks at most this share of
// the queue's lines, with at most one source of bursts (a flood, a paste or
// a drawing member) besides: beyond that the room is simply full, slow
// reader or not.
constexpr qint64 kLightSendsPerSecond = 1000 / flow::kTickMs / 4;
// Every link speed from a poor Wi-Fi to gigabit.
constexpr qint64 kRates[] = {16'000, 100'000, 300'000, 500'000, 1'000'000, 12'500'000, 125'000'000};
constexpr qint64 kKernelBytes[] = {64 * 1024, 256 * 1024, 1024 * 1024, 4 * 1024 * 1024};

enum class Ending { None, Close, Reset, Vanish };

struct Member {
    int index = 0;
    QByteArray name;
    PeerId target; // its slot in the send queue
    qint64 rate = 0;        // bytes a second, each way
    qint64 kernelBytes = 0; // the kernels' buffers between the host's socket and the member
    bool reads = true;
    qint64 silenceFrom = -1, silenceTo = -1;
    Ending ending = Ending::None;
    qint64 endAt = -1;
    qint64 chatEveryMs = 0;
    qint64 drawFrom = -1, drawTo = -1; // strokes, 200 a second

    // Host to member.
    std::deque<QByteArray> qtBuffer; // the host socket's unsent bytes
    qsizetype qtPos = 0;             // of its first chunk, taken already
    qint64 qtBytes = 0;
    std::deque<QByteArray> kernel; // taken by the host's kernel, not yet read by the member
    qsizetype kernelPos = 0;
    qint64 kernelHeld = 0;
    qint64 lastTakenAt = 0;
    qint64 lastFedAt = 0; // its socket was last given a line, or had none waiting
    QByteArray partial;
    std::vector<qint64> lastSeq; // by source: the last number received
    std::deque<qint64> handedAt; // when each line the host sent it went to the kernel, oldest first
    // Since when it has kept up: read everything after its last silence (-1: not now).
    qint64 keptUpSince = 0;
    // The paste's pace: when its last line must have arrived here (-1: not
    // asserted), and when it did.
    qint64 pasteDue = -1, pasteDoneAt = -1;

    // Member to host.
    std::deque<QByteArray> out; // lines written, not yet in the host's kernel
    qsizetype outPos = 0;       // of the first of them, sent already
    bool outEmpty() const { return out.empty(); }
    qint64 nextSeq = 0;
    qint64 linesToHost = 0; // complete chat lines and strokes that reached the host's kernel
    bool joinedSent = false;
    qint64 heldSince = -1; // its link up, its bytes waiting, the host taking none

    bool gone = false; // it ended, or the host gave it up
    bool givenUp = false;
    qint64 lastHeard = 0;
    // At the queue's last look: how long its link had taken nothing while
    // bytes waited, and what waited for it.
    qint64 stalledAtLook = 0;
    qint64 waitingAtLook = 0;

    bool silentAt(qint64 t) const
    {
        if (ending == Ending::Vanish && t >= endAt)
            return true;
        return t >= silenceFrom && t < silenceTo;
    }
    // Silent at some moment from a to b.
    bool silentWithin(qint64 a, qint64 b) const
    {
        if (ending == Ending::Vanish && b >= endAt)
            return true;
        return silenceFrom >= 0 && silenceFrom <= b && silenceTo > a;
    }
    // Its link takes less than R, whatever it is sent.
    bool slowerThanR() const { return !reads || rate < flow::kMinRate; }
};

// The host's window: counts and checks what it shows instead of keeping it.
class SimView : public RecordingView {
public:
    std::vector<qint64> handled; // by source: chat lines and strokes shown
    QString failure;
    void appendTranscript(const ShownText& line) override
    {
        const QString text = line.text();
        // "m<index>: <number> ..."
        const qsizetype colon = text.indexOf(u':');
        if (!text.startsWith(u'm') || colon < 0)
            return;
        handle(QStringView(text).mid(1, colon - 1).toInt(),
               QStringView(text).mid(colon + 2).split(u' ').first().toLongLong());
    }
    // A stroke's first two numbers are its source and its number.
    void drawSegment(float x1, float y1, float, float, qint32) override { handle(int(x1), qint64(y1)); }
    void handle(int source, qint64 seq)
    {
        if (source < 0 || size_t(source) >= handled.size())
            return;
        if (seq != handled[size_t(source)] && failure.isEmpty())
            failure = QStringLiteral("the host handled m%1's line %2 out of order").arg(source).arg(seq);
        ++handled[size_t(source)];
    }
};

struct Sim {
    explicit Sim(quint32 seed) : rng(seed), seed(seed) {}

    QRandomGenerator rng;
    quint32 seed;
    QTemporaryDir dir;
    Settings settings;
    SimView view;
    ScriptedFactory factory;
    std::unique_ptr<Room> room;
    std::vector<Member> members;
    qint64 now = 0;
    qint64 trafficEnd = 0;
    QString failure;
    // One paste and one flood at most a room, by some member at some time.
    int paster = -1, flooder = -1;
    qint64 pasteAt = -1, floodAt = -1, pasteBytes = 0, pasteLineBytes = 0;
    qint64 pasteLastSeq = -1;
    // The paste's pace was asserted for so many members; the largest share of
    // its allowance one of them took.
    qint64 paceChecked = 0;
    double paceShare = 0;
    qint64 heldAtLook = 0; // the queue's bytes at its last look
    qint64 sends = 0;      // lines written, times the members each goes to
    // Lateness is asserted in this room; the lines it was asserted on, and the latest.
    bool light = false;
    qint64 steadySends = 0; // the room's steady chat, lines a second times the members each goes to
    int bursts = 0;         // members who flood, paste or draw
    qint64 lateChecked = 0, latest = 0;

    ScriptedSocket& slot(int i) { return static_cast<ScriptedSocket&>(room->net().sckConnection(i)); }

    void fail(const QString& why)
    {
        if (!failure.isEmpty())
            return;
        failure = QStringLiteral("seed %1 at %2 ms, %3 members, traffic until %4 ms: %5")
                      .arg(seed).arg(now).arg(members.size()).arg(trafficEnd).arg(why);
        for (const Member& m : members) {
            failure += QStringLiteral("\n  m%1: %2 B/s, kernel %3, %4, silent %5-%6, ending %7 at %8, %9%10;"
                                      " waiting %11 queued, %12 unsent, %13 in the kernel, %14 to send")
                           .arg(m.index).arg(m.rate).arg(m.kernelBytes)
                           .arg(m.reads ? "reads" : "never reads")
                           .arg(m.silenceFrom).arg(m.silenceTo).arg(int(m.ending)).arg(m.endAt)
                           .arg(m.gone ? "gone" : "in the room").arg(m.givenUp ? ", given up" : "")
                           .arg(room->queue().waitingChars(PeerId::slot(m.index)))
                           .arg(m.qtBytes).arg(m.kernelHeld).arg(m.out.size());
        }
    }

    qint64 pick(std::initializer_list<qint64> from)
    {
        return *(from.begin() + rng.bounded(int(from.size())));
    }

    void build()
    {
        // Small rooms more often than large ones.
        // Now and then a room for a paste of long lines beside a reader
        // slower than R, with a member at R or faster, and no other burst.
        const bool slowReaderRoom = rng.bounded(4) == 0;
        const double u = rng.generateDouble();
        const int n = (slowReaderRoom ? 3 : 2) + int(u * u * (slowReaderRoom ? 30 : 31));
        trafficEnd = 2'000 + rng.bounded(28'000);
        settings.lFirstLocalPort = 22600;
        settings.lFirstRemotePort = 22700;
        settings.iMaxConnections = qint16(n);
        view.name = QStringLiteral("Host");
        view.handled.assign(size_t(n), 0);
        room = std::make_unique<Room>(settings, view, factory.factory(),
                                      dir.filePath(QStringLiteral("prefs.ini")));
        room->queue().clock.set([this] { return now; });
        room->createSlots();
        room->hosting().cmdHost_Click();
        members.resize(size_t(n));
        if (slowReaderRoom || rng.bounded(3) == 0) {
            paster = rng.bounded(n);
            pasteAt = rng.bounded(int(trafficEnd / kStepMs)) * kStepMs;
            // From 100 KB to 32 MB, as many small ones as large; now and
            // then one up to L, which a reader slower than R still gets whole.
            pasteBytes = qint64(100'000 * std::pow(320.0, rng.generateDouble()));
            if (rng.bounded(8) == 0)
                pasteBytes = flow::kGiveUpBytes * 3 / 4 + rng.bounded(int(flow::kGiveUpBytes / 4));
            // Lines of chat length up to 60,000 characters, or, as often,
            // long ones from 10 KB up to the longest a line may be.
            pasteLineBytes = !slowReaderRoom && rng.bounded(2) == 0
                ? 1'000 + rng.bounded(59'000)
                : qMin(qint64(10'000 * std::pow(105.0, rng.generateDouble())), qint64(LineBuffer::kMaxLine));
        }
        if (!slowReaderRoom && rng.bounded(4) == 0) {
            flooder = rng.bounded(n);
            floodAt = rng.bounded(int(trafficEnd / kStepMs)) * kStepMs;
        }
        for (int i = 0; i < n; ++i) {
            Member& m = members[size_t(i)];
            m.index = i;
            m.name = "m" + QByteArray::number(i);
            m.target = PeerId::slot(i);
            m.rate = kRates[rng.bounded(int(std::size(kRates)))];
            m.kernelBytes = kKernelBytes[rng.bounded(int(std::size(kKernelBytes)))];
            m.reads = rng.bounded(12) != 0;
            m.lastSeq.assign(size_t(n), -1);
            if (rng.bounded(3) == 0) {
                // Often while a paste or a flood fills its buffers, and often
                // just within the silence the room forgives.
                const qint64 burst = rng.bounded(2) == 0 ? (rng.bounded(2) == 0 ? pasteAt : floodAt) : -1;
                m.silenceFrom = burst >= 0 ? burst + rng.bounded(1'000) : 1'000 + rng.bounded(int(trafficEnd));
                m.silenceTo = m.silenceFrom
                    + (rng.bounded(2) == 0 ? flow::kSilenceMs - rng.bounded(2'000) : rng.bounded(40'001));
            }
            if (rng.bounded(6) == 0 && !slowReaderRoom) {
                m.drawFrom = rng.bounded(int(trafficEnd / kStepMs)) * kStepMs;
                m.drawTo = m.drawFrom + 500 + rng.bounded(2'500);
            }
            switch (rng.bounded(8)) {
            case 0: m.ending = Ending::Close; break;
            case 1: m.ending = Ending::Reset; break;
            case 2: m.ending = Ending::Vanish; break;
            default: break;
            }
            if (m.ending != Ending::None)
                m.endAt = 500 + rng.bounded(int(trafficEnd));
            if (slowReaderRoom && i == paster)
                m.rate = pick({1'000'000, 12'500'000, 125'000'000});
            if (slowReaderRoom && i == (paster + 1) % n)
                m.rate = pick({16'000, 100'000, 300'000});
            if (slowReaderRoom && i == (paster + 2) % n) {
                m.rate = pick({1'000'000, 12'500'000, 125'000'000});
                m.reads = true;
            }
            m.chatEveryMs = rng.bounded(3) == 0 ? 0 : slowReaderRoom ? pick({200, 1000}) : pick({50, 200, 1000});
            if (m.chatEveryMs > 0)
                steadySends += 1000 / m.chatEveryMs * (n - 1);
            if (m.drawFrom >= 0)
                ++bursts;
            ScriptedSocket& s = slot(i);
            s.requestConnection(100 + i);
            s.sink = [this, i](const QByteArray& bytes) {
                Member& mm = members[size_t(i)];
                mm.lastFedAt = now;
                mm.qtBuffer.push_back(bytes);
                mm.qtBytes += bytes.size();
                // Qt's count of bytes to write grows at once.
                slot(i).unsent = mm.qtBytes;
            };
            m.out.push_back("[Joined] " + m.name + "\r\n");
        }
        bursts += int(paster >= 0) + int(flooder >= 0);
        light = steadySends <= kLightSendsPerSecond && bursts <= 1;
    }

    void say(Member& m, qint64 length)
    {
        QByteArray line = "[Message] " + m.name + ": " + QByteArray::number(m.nextSeq++) + ' '
            + QByteArray::number(now) + ' ';
        line += QByteArray(qMax<qint64>(0, length - line.size()), 'x');
        m.out.push_back(line + "\r\n");
        sends += qint64(members.size()) - 1;
    }

    // A stroke from (source, number) to (the time it was drawn, 0).
    void draw(Member& m)
    {
        const QString payload = numericField(qint64(m.index)) + numericField(m.nextSeq++)
            + numericField(now) + numericField(qint64(0)) + numericField(qint64(0));
        m.out.push_back("[Line] " + payload.toLatin1() + "\r\n");
        sends += qint64(members.size()) - 1;
    }

    // What each member writes: chat, now and then a flood or a paste.
    void write()
    {
        if (now >= trafficEnd)
            return;
        for (Member& m : members) {
            if (m.gone || (m.ending != Ending::None && now >= m.endAt))
                continue;
            if (m.chatEveryMs > 0 && now % m.chatEveryMs == 0)
                say(m, 20 + rng.bounded(80));
            if (now >= m.drawFrom && now < m.drawTo) {
                for (qint64 k = 0; k < 200 * kStepMs / 1000; ++k)
                    draw(m);
            }
            if (m.index == flooder && now == floodAt) {
                for (int k = 0; k < 2000; ++k)
                    say(m, 40);
            }
            // A paste its own link can send in time.
            if (m.index == paster && now == pasteAt) {
                const qint64 size = qMin(pasteBytes, m.rate * 20);
                qint64 lines = 0;
                for (qint64 done = 0; done + pasteLineBytes <= size; done += pasteLineBytes, ++lines)
                    say(m, pasteLineBytes);
                if (lines > 0)
                    duePaste(m, lines);
            }
        }
    }

    // When each member at R or faster must have the paste's last line: within
    // kPasteSlowdown times what it needs alone, and kPasteLateMs. Alone it
    // still waits for the paste to come over its sender's link, and for the
    // queue's turns: one line a tick for every member, in the ticks the room's
    // steady chat leaves. Asserted where the paste is the room's only burst
    // and that chat asks at most half the ticks.
    void duePaste(const Member& p, qint64 lines)
    {
        pasteLastSeq = p.nextSeq - 1;
        const qint64 ticksPerSecond = 1000 / flow::kTickMs;
        if (bursts > 1 || 2 * steadySends > ticksPerSecond)
            return;
        const qint64 bytes = lines * (pasteLineBytes + 2);
        const qint64 turnsMs = lines * (qint64(members.size()) - 1) * 1000 / (ticksPerSecond - steadySends);
        for (Member& m : members) {
            if (&m == &p || m.slowerThanR() || m.keptUpSince < 0)
                continue;
            const qint64 alone = std::max({bytes * 1000 / qMin(m.rate, flow::kMinRate), bytes * 1000 / p.rate, turnsMs});
            m.pasteDue = now + flow::kPasteSlowdown * alone + flow::kPasteLateMs;
        }
    }

    void end(Member& m)
    {
        ScriptedSocket& s = slot(m.index);
        if (s.state != SocketControl::sckConnected)
            return;
        m.gone = true;
        m.out.clear();
        m.outPos = 0;
        if (m.ending == Ending::Reset)
            s.loseConnection(QStringLiteral("Connection reset by peer"));
        else if (m.ending == Ending::Vanish)
            s.loseConnection(QStringLiteral("Connection timed out"));
        else
            s.peerCloses();
    }

    void moveBytes()
    {
        const qint64 dt = kStepMs;
        for (Member& m : members) {
            ScriptedSocket& s = slot(m.index);
            if (m.gone)
                continue;
            const bool silent = m.silentAt(now);
            // Member to host, within what the host's buffers still take.
            if (!silent && !m.outEmpty()) {
                qint64 n = qMin(m.rate * dt / 1000, kHostReceiveBytes - qint64(s.incoming.size()));
                QByteArray chunk;
                while (n > 0 && !m.out.empty()) {
                    const QByteArray& front = m.out.front();
                    const qint64 k = qMin(n, qint64(front.size() - m.outPos));
                    chunk.append(front.constData() + m.outPos, k);
                    m.outPos += k;
                    n -= k;
                    if (m.outPos == front.size()) {
                        m.out.pop_front();
                        m.outPos = 0;
                    }
                }
                if (!chunk.isEmpty()) {
                    m.linesToHost += chunk.count('\n');
                    if (!m.joinedSent) {
                        m.joinedSent = true;
                        --m.linesToHost; // the "[Joined]" line
                    }
                    m.heldSince = -1;
                    m.lastHeard = now;
                    s.arrive(chunk);
                    if (m.gone)
                        continue;
                } else if (m.heldSince < 0) {
                    m.heldSince = now;
                }
            } else {
                m.heldSince = -1;
            }
            // Host to member: the link carries, the member reads.
            if (!silent && m.reads) {
                qint64 budget = m.rate * dt / 1000;
                while (budget > 0 && !m.kernel.empty()) {
                    const QByteArray& front = m.kernel.front();
                    const qint64 n = qMin(budget, qint64(front.size() - m.kernelPos));
                    receive(m, front.constData() + m.kernelPos, n);
                    budget -= n;
                    m.kernelHeld -= n;
                    m.kernelPos += n;
                    m.lastHeard = now;
                    if (m.kernelPos == front.size()) {
                        m.kernel.pop_front();
                        m.kernelPos = 0;
                    }
                }
            }
            // The host's kernel takes from Qt's buffer what fits, once it has
            // room enough to wake the writer.
            qint64 took = 0;
            const bool wakes = m.kernelBytes - m.kernelHeld >= qMin(m.kernelBytes, kHostSendBytes) / 3;
            while (wakes && !m.qtBuffer.empty() && m.kernelHeld < m.kernelBytes) {
                const QByteArray& front = m.qtBuffer.front();
                const qint64 n = qMin(m.kernelBytes - m.kernelHeld, qint64(front.size() - m.qtPos));
                m.kernel.push_back(m.qtPos == 0 && n == front.size() ? front : front.mid(m.qtPos, n));
                for (qint64 k = std::count(front.cbegin() + m.qtPos, front.cbegin() + m.qtPos + n, '\n'); k > 0; --k)
                    m.handedAt.push_back(now);
                m.kernelHeld += n;
                m.qtBytes -= n;
                m.qtPos += n;
                took += n;
                if (m.qtPos == front.size()) {
                    m.qtBuffer.pop_front();
                    m.qtPos = 0;
                }
            }
            if (took > 0) {
                s.taken += took;
                m.lastTakenAt = now;
            } else if (m.qtBytes == 0) {
                m.lastTakenAt = now;
            }
            s.unsent = m.qtBytes;
            s.stalled = m.qtBytes > 0 ? now - m.lastTakenAt : 0;
        }
    }

    // Checks each line's source, number and lateness; only a line's start is kept.
    void receive(Member& m, const char* bytes, qint64 size)
    {
        constexpr qsizetype kKept = 64;
        qint64 pos = 0;
        while (pos < size) {
            const char* nl = static_cast<const char*>(memchr(bytes + pos, '\n', size_t(size - pos)));
            const qint64 end = nl ? nl - bytes : size;
            if (m.partial.size() < kKept)
                m.partial.append(bytes + pos, qMin<qint64>(end - pos, kKept - m.partial.size()));
            if (!nl)
                return;
            if (m.handedAt.empty())
                return fail(QStringLiteral("m%1 got a line its host never handed on").arg(m.index));
            const qint64 handed = m.handedAt.front();
            m.handedAt.pop_front();
            checkLine(m, m.partial, handed);
            m.partial.clear();
            pos = end + 1;
        }
    }

    void checkLine(Member& m, const QByteArray& line, qint64 handed)
    {
        int source = -1;
        qint64 seq = -1, sent = -1;
        if (line.startsWith("[Message] m")) {
            // "[Message] m<source>: <number> <time> x..."
            const qsizetype colon = line.indexOf(':');
            const QList<QByteArray> fields = line.mid(colon + 2).split(' ');
            source = line.mid(11, colon - 11).toInt();
            seq = fields.value(0).toLongLong();
            sent = fields.value(1).toLongLong();
        } else if (line.startsWith("[Line] ")) {
            // Five ten-character numbers: source, number, time, 0, 0.
            source = line.mid(7, 10).toInt();
            seq = line.mid(17, 10).toLongLong();
            sent = line.mid(27, 10).toLongLong();
        } else {
            return;
        }
        qint64& last = m.lastSeq[size_t(source)];
        if (seq != last + 1)
            fail(QStringLiteral("m%1 got m%2's line %3 after %4").arg(m.index).arg(source).arg(seq).arg(last));
        last = seq;
        if (source == paster && seq == pasteLastSeq)
            m.pasteDoneAt = now;
        // Another member's line, late beside a slow reader: from a source
        // whose own burst it is not behind, to a reader that keeps up, neither
        // of them silent meanwhile. Measured to the moment the host's socket
        // handed it to the reader's link: the rest is the link's own.
        const Member& s = members[size_t(source)];
        const bool behindItsOwnBurst = (source == flooder && sent >= floodAt)
            || (source == paster && sent >= pasteAt) || (s.drawFrom >= 0 && sent >= s.drawFrom);
        const bool keepsUp = !m.slowerThanR() && m.keptUpSince >= 0 && sent >= m.keptUpSince;
        // Everyone joins at once: the host's news of each to each (two lines a
        // pair) is a burst of its own, a tick a line.
        const qint64 n = qint64(members.size());
        const bool duringJoins = sent < 2 * n * n * flow::kTickMs;
        if (!light || behindItsOwnBurst || duringJoins || !keepsUp || s.silentWithin(sent, handed)
            || m.silentWithin(sent, handed))
            return;
        // Behind a paste's line longer than 64 KiB in the reader's own socket,
        // a line waits besides for the reader's link to carry that one.
        const qint64 behindLongLine = pasteAt >= 0 && sent >= pasteAt && pasteLineBytes > 64 * 1024
            ? pasteLineBytes * 1000 / m.rate : 0;
        ++lateChecked;
        latest = qMax(latest, handed - sent - behindLongLine);
        if (handed - sent - behindLongLine > flow::kLineLateMs)
            fail(QStringLiteral("m%1 got m%2's line %3 %4 ms after it was written")
                     .arg(m.index).arg(source).arg(seq).arg(handed - sent));
    }

    // What the queue is about to judge, kept to judge its verdicts by.
    void beforeLook()
    {
        heldAtLook = room->queue().heldBytes();
        for (Member& m : members) {
            m.stalledAtLook = slot(m.index).stalled;
            m.waitingAtLook = room->queue().waitingChars(m.target) + m.qtBytes;
        }
    }

    void checkEvery()
    {
        if (room->queue().heldBytes() > flow::kMemoryBytes)
            fail(QStringLiteral("%1 bytes of waiting lines").arg(room->queue().heldBytes()));
        for (Member& m : members) {
            const bool connected = slot(m.index).state == SocketControl::sckConnected
                && !room->leaving(PeerId::slot(m.index));
            if (!m.gone && !connected) {
                m.gone = true;
                m.givenUp = true;
                // Given up only for what the room promises to give up, at the
                // last look: taking nothing for longer than a silence forgiven
                // while bytes waited; or, taking less than R, more than L
                // waiting for it, or the room's memory past M.
                const bool dead = m.stalledAtLook > flow::kSilenceMs;
                const bool behind = m.slowerThanR()
                    && (m.waitingAtLook > flow::kGiveUpBytes || heldAtLook > flow::kMemoryBytes);
                if (!dead && !behind)
                    fail(QStringLiteral("m%1 (%2 B/s, silent %3 to %4 ms) was given up, having taken nothing for %5 ms"
                                        " with %6 bytes waiting, %7 in the queue")
                             .arg(m.index).arg(m.rate).arg(m.silenceFrom).arg(m.silenceTo)
                             .arg(m.stalledAtLook).arg(m.waitingAtLook).arg(heldAtLook));
            }
            if (m.gone)
                continue;
            // Lines wait for it and its socket has room: the queue serves it.
            const qint64 waiting = room->queue().waitingChars(m.target);
            if (waiting == 0 || m.qtBytes > flow::kBusyBytes)
                m.lastFedAt = now;
            else if (now - m.lastFedAt > flow::kNoticeMs)
                fail(QStringLiteral("lines have waited for m%1 for %2 ms and none was sent")
                         .arg(m.index).arg(now - m.lastFedAt));
            if (m.qtBytes > 0 && now - m.lastTakenAt > flow::kNoticeMs)
                fail(QStringLiteral("m%1 has taken nothing for %2 ms and is still in the room")
                         .arg(m.index).arg(now - m.lastTakenAt));
            if (m.heldSince >= 0 && !m.silentAt(now) && now - m.heldSince >= 30'000)
                fail(QStringLiteral("m%1's paste held back 30 s: its kernel would end it (paused %2, held %3, incoming %4)")
                         .arg(m.index).arg(room->readingPaused(PeerId::slot(m.index))).arg(room->heldLines(PeerId::slot(m.index)))
                         .arg(slot(m.index).incoming.size()));
            // The kernels end a link that has carried nothing for their user timeout.
            if (m.silentAt(now) && now - m.lastHeard >= flow::kUnackedMs) {
                m.ending = Ending::Vanish;
                end(m);
                continue;
            }
            // A slow reader does not pace a paste: a member that keeps up gets it
            // in time, unless it or the paste's sender went silent or left.
            if (m.pasteDue >= 0 && (m.pasteDoneAt >= 0 || now >= m.pasteDue)) {
                const Member& p = members[size_t(paster)];
                const bool excused = m.silentWithin(pasteAt, now) || p.silentWithin(pasteAt, now)
                    || (p.ending != Ending::None && p.endAt <= now) || (m.ending != Ending::None && m.endAt <= now);
                if (!excused) {
                    ++paceChecked;
                    const qint64 took = (m.pasteDoneAt >= 0 ? m.pasteDoneAt : now) - pasteAt;
                    paceShare = std::max(paceShare, double(took) / double(m.pasteDue - pasteAt));
                    if (m.pasteDoneAt < 0)
                        fail(QStringLiteral("m%1 (%2 B/s) has not had m%3's paste of %4-byte lines %5 ms after it was written")
                                 .arg(m.index).arg(m.rate).arg(paster).arg(pasteLineBytes).arg(now - pasteAt));
                }
                m.pasteDue = -1;
            }
            // A reader keeps up again once it has taken all that waited for it after a silence.
            if (m.silentAt(now))
                m.keptUpSince = -1;
            else if (m.keptUpSince < 0 && m.qtBytes == 0 && m.kernelHeld == 0 && waiting == 0)
                m.keptUpSince = now;
        }
    }

    bool settled()
    {
        if (now < trafficEnd)
            return false;
        for (Member& m : members) {
            if (!m.gone && (!m.outEmpty() || m.qtBytes > 0 || m.kernelHeld > 0))
                return false;
        }
        return room->queue().isEmpty();
    }

    void run()
    {
        build();
        for (now = 0; now < trafficEnd + kDrainMs + kSettleMs + sends * flow::kTickMs && failure.isEmpty();
             now += kStepMs) {
            for (Member& m : members) {
                if (!m.gone && m.ending != Ending::None && m.ending != Ending::Vanish && now >= m.endAt
                    && (m.ending == Ending::Reset || m.outEmpty()))
                    end(m);
                // A reader slower than R with a backlog it cannot take soon
                // has had enough; one that keeps up gets everything.
                if (!m.gone && now >= trafficEnd + kDrainMs && m.slowerThanR()) {
                    m.ending = Ending::Close;
                    end(m);
                }
            }
            write();
            moveBytes();
            for (qint64 k = 0; k < kStepMs / flow::kTickMs; ++k) {
                if (!room->queue().sendStep())
                    break;
            }
            if (now % flow::kCheckMs == 0) {
                beforeLook();
                room->queue().checkLinks();
            }
            if (now % flow::kOpenLookMs == 0)
                room->openHeldSources();
            QCoreApplication::sendPostedEvents();
            checkEvery();
            if (!view.failure.isEmpty())
                fail(view.failure);
            if (settled())
                break;
        }
        if (!failure.isEmpty())
            return;
        if (!settled())
            return fail(QStringLiteral("the room has not settled"));
        // Every line that reached the host's kernel was handled, in order,
        // and reached every member that stayed; every member that stayed
        // had all it wrote reach the host.
        for (const Member& s : members) {
            if (view.handled[size_t(s.index)] != s.linesToHost)
                return fail(QStringLiteral("the host handled %1 of the %2 lines m%3 sent it")
                                .arg(view.handled[size_t(s.index)]).arg(s.linesToHost).arg(s.index));
            if (!s.gone && s.linesToHost != s.nextSeq)
                return fail(QStringLiteral("%1 of m%2's %3 lines reached the host")
                                .arg(s.linesToHost).arg(s.index).arg(s.nextSeq));
            for (const Member& m : members) {
                if (m.gone || &m == &s)
                    continue;
                const qint64 got = m.lastSeq[size_t(s.index)] + 1;
                if (got != view.handled[size_t(s.index)])
                    return fail(QStringLiteral("m%1 got %2 of m%3's %4 lines").arg(m.index).arg(got).arg(s.index)
                                    .arg(view.handled[size_t(s.index)]));
            }
        }
    }
};

} // namespace

class TestFlow : public QObject {
    Q_OBJECT

private slots:
    void randomRooms();
};

void TestFlow::randomRooms()
{
    // Thousands of rooms; fewer where the sanitizers make every step slow.
    const int seeds = qEnvironmentVariableIntValue("TOLVANE_FLOW_SEEDS") > 0
        ? qEnvironmentVariableIntValue("TOLVANE_FLOW_SEEDS")
#if defined(__SANITIZE_ADDRESS__)
        : 300;
#else
        : 2000;
#endif
    const quint32 first = quint32(qEnvironmentVariableIntValue("TOLVANE_FLOW_FIRST_SEED"));
    qint64 lightRooms = 0, lateChecked = 0, latest = 0, paceChecked = 0;
    double paceShare = 0;
    for (quint32 seed = first; seed < first + quint32(seeds); ++seed) {
        auto sim_ = std::make_unique<Sim>(seed);
        Sim& sim = *sim_;
        sim.run();
        lightRooms += sim.light;
        lateChecked += sim.lateChecked;
        latest = qMax(latest, sim.latest);
        paceChecked += sim.paceChecked;
        paceShare = std::max(paceShare, sim.paceShare);
        const QString failure = sim.failure;
        sim_.reset();
        // What the room left to be deleted goes with it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!failure.isEmpty())
            qWarning("%s", qPrintable(failure));
        QVERIFY2(failure.isEmpty(), qPrintable(failure.section(u'\n', 0, 0)));
    }
    qInfo("lateness asserted in %lld of %d rooms on %lld lines; the latest %lld ms", lightRooms, seeds,
          lateChecked, latest);
    qInfo("a paste's pace asserted for %lld members; the slowest took %.0f %% of its allowance", paceChecked,
          100 * paceShare);
}

QTEST_GUILESS_MAIN(TestFlow)
#include "tst_flow.moc"
