// A deterministic simulation of a host and its members' links on a virtual
// clock: random rooms, link speeds, kernel buffers, silences, pastes, floods
// and endings, each seed checked against the promises of docs/flow.md. The
// host is the real room over scripted sockets; the links move bytes between
// them step by step.
#include "net/Hosting.h"
#include "net/Room.h"
#include "protocol/OutgoingQueue.h"
#include "settings/Preferences.h"
#include "support/RecordingView.h"
#include "support/ScriptedSocket.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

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
// The kernels' user timeout: data unacknowledged, or a window closed, this long ends a connection.
constexpr qint64 kUserTimeoutMs = 33'000;
// Every link speed from a poor Wi-Fi to gigabit.
constexpr qint64 kRates[] = {16'000, 100'000, 500'000, 1'000'000, 12'500'000, 125'000'000};
constexpr qint64 kKernelBytes[] = {64 * 1024, 256 * 1024, 1024 * 1024, 4 * 1024 * 1024};

enum class Ending { None, Close, Reset, Vanish };

struct Member {
    int index = 0;
    QByteArray name;
    qint64 rate = 0;        // bytes a second, each way
    qint64 kernelBytes = 0; // the kernels' buffers between the host's socket and the member
    bool reads = true;
    qint64 silenceFrom = -1, silenceTo = -1;
    Ending ending = Ending::None;
    qint64 endAt = -1;
    qint64 chatEveryMs = 0;

    // Host to member.
    std::deque<QByteArray> qtBuffer; // the host socket's unsent bytes
    qsizetype qtPos = 0;             // of its first chunk, taken already
    qint64 qtBytes = 0;
    std::deque<QByteArray> kernel; // taken by the host's kernel, not yet read by the member
    qsizetype kernelPos = 0;
    qint64 kernelHeld = 0;
    qint64 lastTakenAt = 0;
    QByteArray partial;
    std::vector<qint64> lastSeq; // by source: the last number received
    qint64 pendingDeliveries = 0;

    // Member to host.
    std::deque<QByteArray> out; // lines written, not yet in the host's kernel
    qsizetype outPos = 0;       // of the first of them, sent already
    bool outEmpty() const { return out.empty(); }
    qint64 nextSeq = 0;
    qint64 chatLinesToHost = 0; // complete chat lines that reached the host's kernel
    bool joinedSent = false;
    qint64 heldSince = -1; // its link up, its bytes waiting, the host taking none

    bool gone = false; // it ended, or the host gave it up
    bool givenUp = false;
    qint64 lastHeard = 0;

    bool silentAt(qint64 t) const
    {
        if (ending == Ending::Vanish && t >= endAt)
            return true;
        return t >= silenceFrom && t < silenceTo;
    }
    qint64 longestSilence() const { return silenceTo - silenceFrom; }
};

// The host's window: counts and checks what it shows instead of keeping it.
class SimView : public RecordingView {
public:
    std::vector<qint64> handled; // by source: chat lines shown
    QString failure;
    void appendTranscript(const ShownText& line) override
    {
        const QString text = line.text();
        // "m<index>: <number> ..."
        const qsizetype colon = text.indexOf(u':');
        if (!text.startsWith(u'm') || colon < 0)
            return;
        const int source = QStringView(text).mid(1, colon - 1).toInt();
        const qint64 seq = QStringView(text).mid(colon + 2).split(u' ').first().toLongLong();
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
    qint64 pasteAt = -1, floodAt = -1, pasteBytes = 0;

    ScriptedSocket& slot(int i) { return static_cast<ScriptedSocket&>(room->net.sckConnection(i)); }

    void fail(const QString& why)
    {
        if (!failure.isEmpty())
            return;
        failure = QStringLiteral("seed %1 at %2 ms, %3 members, traffic until %4 ms: %5")
                      .arg(seed).arg(now).arg(members.size()).arg(trafficEnd).arg(why);
        for (const Member& m : members) {
            failure += QStringLiteral("\n  m%1: %2 B/s, kernel %3, %4, silent %5-%6, ending %7 at %8, %9%10")
                           .arg(m.index).arg(m.rate).arg(m.kernelBytes)
                           .arg(m.reads ? "reads" : "never reads")
                           .arg(m.silenceFrom).arg(m.silenceTo).arg(int(m.ending)).arg(m.endAt)
                           .arg(m.gone ? "gone" : "in the room").arg(m.givenUp ? ", given up" : "");
        }
    }

    qint64 pick(std::initializer_list<qint64> from)
    {
        return *(from.begin() + rng.bounded(int(from.size())));
    }

    void build()
    {
        // Small rooms more often than large ones.
        const double u = rng.generateDouble();
        const int n = 2 + int(u * u * 31);
        trafficEnd = 2'000 + rng.bounded(28'000);
        settings.lFirstLocalPort = 22600;
        settings.lFirstRemotePort = 22700;
        settings.iMaxConnections = qint16(n);
        view.name = QStringLiteral("Host");
        view.handled.assign(size_t(n), 0);
        room = std::make_unique<Room>(settings, view, factory.factory(),
                                      dir.filePath(QStringLiteral("prefs.ini")));
        room->queue.clock.set([this] { return now; });
        room->createSlots();
        room->hosting().cmdHost_Click();
        members.resize(size_t(n));
        if (rng.bounded(3) == 0) {
            paster = rng.bounded(n);
            pasteAt = rng.bounded(int(trafficEnd / kStepMs)) * kStepMs;
            // From 100 KB to 32 MB, as many small ones as large.
            pasteBytes = qint64(100'000 * std::pow(320.0, rng.generateDouble()));
        }
        if (rng.bounded(4) == 0) {
            flooder = rng.bounded(n);
            floodAt = rng.bounded(int(trafficEnd / kStepMs)) * kStepMs;
        }
        for (int i = 0; i < n; ++i) {
            Member& m = members[size_t(i)];
            m.index = i;
            m.name = "m" + QByteArray::number(i);
            m.rate = kRates[rng.bounded(int(std::size(kRates)))];
            m.kernelBytes = kKernelBytes[rng.bounded(int(std::size(kKernelBytes)))];
            m.reads = rng.bounded(12) != 0;
            m.lastSeq.assign(size_t(n), -1);
            if (rng.bounded(3) == 0) {
                m.silenceFrom = 1'000 + rng.bounded(int(trafficEnd));
                m.silenceTo = m.silenceFrom + rng.bounded(40'001);
            }
            switch (rng.bounded(8)) {
            case 0: m.ending = Ending::Close; break;
            case 1: m.ending = Ending::Reset; break;
            case 2: m.ending = Ending::Vanish; break;
            default: break;
            }
            if (m.ending != Ending::None)
                m.endAt = 500 + rng.bounded(int(trafficEnd));
            m.chatEveryMs = rng.bounded(3) == 0 ? 0 : pick({50, 200, 1000});
            ScriptedSocket& s = slot(i);
            s.requestConnection(100 + i);
            s.sink = [this, i](const QByteArray& bytes) {
                Member& mm = members[size_t(i)];
                mm.qtBuffer.push_back(bytes);
                mm.qtBytes += bytes.size();
            };
            m.out.push_back("[Joined] " + m.name + "\r\n");
        }
    }

    void say(Member& m, qint64 length)
    {
        QByteArray line = "[Message] " + m.name + ": " + QByteArray::number(m.nextSeq++) + ' ';
        line += QByteArray(qMax<qint64>(0, length - line.size()), 'x');
        m.out.push_back(line + "\r\n");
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
            if (m.index == flooder && now == floodAt) {
                for (int k = 0; k < 2000; ++k)
                    say(m, 40);
            }
            // A paste its own link can send in time.
            if (m.index == paster && now == pasteAt) {
                const qint64 size = qMin(pasteBytes, m.rate * 20);
                const qint64 lineLength = 1'000 + rng.bounded(59'000);
                for (qint64 done = 0; done + lineLength <= size; done += lineLength)
                    say(m, lineLength);
            }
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
                    m.chatLinesToHost += chunk.count('\n');
                    if (!m.joinedSent) {
                        m.joinedSent = true;
                        --m.chatLinesToHost; // the "[Joined]" line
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
            // The host's kernel takes from Qt's buffer what fits.
            qint64 took = 0;
            while (!m.qtBuffer.empty() && m.kernelHeld < m.kernelBytes) {
                const QByteArray& front = m.qtBuffer.front();
                const qint64 n = qMin(m.kernelBytes - m.kernelHeld, qint64(front.size() - m.qtPos));
                m.kernel.push_back(m.qtPos == 0 && n == front.size() ? front : front.mid(m.qtPos, n));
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

    // Checks each line's source and number; only a line's start is kept.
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
            checkLine(m, m.partial);
            m.partial.clear();
            pos = end + 1;
        }
    }

    void checkLine(Member& m, const QByteArray& line)
    {
        if (!line.startsWith("[Message] m"))
            return;
        const qsizetype colon = line.indexOf(':');
        const int source = line.mid(11, colon - 11).toInt();
        const qint64 seq = line.mid(colon + 2, line.indexOf(' ', colon + 2) - colon - 2).toLongLong();
        qint64& last = m.lastSeq[size_t(source)];
        if (seq != last + 1)
            fail(QStringLiteral("m%1 got m%2's line %3 after %4").arg(m.index).arg(source).arg(seq).arg(last));
        last = seq;
    }

    void checkEvery()
    {
        if (room->queue.heldBytes() > OutgoingQueue::kMemoryBytes)
            fail(QStringLiteral("%1 bytes of waiting lines").arg(room->queue.heldBytes()));
        for (Member& m : members) {
            const bool connected = slot(m.index).state == SocketControl::sckConnected
                && !room->leaving(m.index);
            if (!m.gone && !connected) {
                m.gone = true;
                m.givenUp = true;
                // Only a member that takes nothing, or is silent longer than
                // the room forgives, may be given up.
                const bool allowed = !m.reads || m.longestSilence() > OutgoingQueue::kSilenceMs
                    || m.ending == Ending::Vanish;
                if (!allowed)
                    fail(QStringLiteral("m%1 (%2 B/s, silent %3 ms) was given up")
                             .arg(m.index).arg(m.rate).arg(m.longestSilence()));
            }
            if (m.gone)
                continue;
            if (m.qtBytes > 0 && now - m.lastTakenAt > 35'000)
                fail(QStringLiteral("m%1 has taken nothing for 35 s and is still in the room").arg(m.index));
            if (m.heldSince >= 0 && !m.silentAt(now) && now - m.heldSince >= 30'000)
                fail(QStringLiteral("m%1's paste held back 30 s: its kernel would end it (paused %2, held %3, incoming %4)")
                         .arg(m.index).arg(room->readingPaused(m.index)).arg(room->heldLines(m.index))
                         .arg(slot(m.index).incoming.size()));
            // The kernels end a link that has carried nothing for their user timeout.
            if (m.silentAt(now) && now - m.lastHeard >= kUserTimeoutMs) {
                m.ending = Ending::Vanish;
                end(m);
            }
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
        return room->queue.isEmpty();
    }

    void run()
    {
        build();
        const qint64 limit = trafficEnd + 60'000;
        for (now = 0; now < limit && failure.isEmpty(); now += kStepMs) {
            for (Member& m : members) {
                if (!m.gone && m.ending != Ending::None && m.ending != Ending::Vanish && now >= m.endAt
                    && (m.ending == Ending::Reset || m.outEmpty()))
                    end(m);
            }
            write();
            moveBytes();
            for (qint64 k = 0; k < kStepMs; ++k) {
                if (!room->queue.sendStep())
                    break;
            }
            if (now % OutgoingQueue::kCheckMs == 0)
                room->queue.checkLinks();
            if (now % 1000 == 0)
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
        // Every line that reached the host was handled, and reached every
        // member that stayed, unless it is still on its way to a slow one.
        for (const Member& s : members) {
            // Held back on purpose, for readers that keep up but take long.
            const bool held = room->readingPaused(s.index) || room->heldLines(s.index) > 0
                || !slot(s.index).incoming.isEmpty();
            if (view.handled[size_t(s.index)] != s.chatLinesToHost && !held) {
                fail(QStringLiteral("the host handled %1 of the %2 lines m%3 sent it")
                         .arg(view.handled[size_t(s.index)]).arg(s.chatLinesToHost).arg(s.index));
            }
            for (const Member& m : members) {
                if (m.gone || &m == &s)
                    continue;
                const qint64 got = m.lastSeq[size_t(s.index)] + 1;
                const bool onItsWay = room->queue.waitingChars(Connections::slotTarget(m.index)) > 0
                    || m.qtBytes > 0 || m.kernelHeld > 0;
                if (got != view.handled[size_t(s.index)] && !onItsWay)
                    fail(QStringLiteral("m%1 got %2 of m%3's %4 lines").arg(m.index).arg(got).arg(s.index)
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
    for (quint32 seed = first; seed < first + quint32(seeds); ++seed) {
        auto sim_ = std::make_unique<Sim>(seed);
        Sim& sim = *sim_;
        sim.run();
        const QString failure = sim.failure;
        sim_.reset();
        // What the room left to be deleted goes with it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!failure.isEmpty())
            qWarning("%s", qPrintable(failure));
        QVERIFY2(failure.isEmpty(), qPrintable(failure.section(u'\n', 0, 0)));
    }
}

QTEST_GUILESS_MAIN(TestFlow)
#include "tst_flow.moc"
