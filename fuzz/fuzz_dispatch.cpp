// Feeds arbitrary bytes, cut into arbitrary arrivals, through the receive
// buffers, the line cutting and the dispatcher of a hosting room with connected
// slots or of a connected member, with scripted sockets and no window.
//
// Input layout (every read past the end gives zero):
//   byte 0      bit 0: 0 hosting, 1 member; bits 1-3: slots - 1 (1 to 8);
//               bit 4: the send queue alone instead (see fuzzQueue below)
//   byte 1      hosting: which slots stay connected (bit k for slot k); the
//               others were accepted and their peers closed again
//   then ops, each one byte o, by o % 8:
//     0, 1, 2   arrival of up to 255 bytes (length byte) on source o / 8
//     3         arrival of up to 16383 bytes (two length bytes, low first, the
//               count in their low 14 bits); with bit 14 set, the bytes go
//               base64-encoded as the payload of one "[Board]" line instead
//     4         1 + o / 8 runs of the send step
//     5         the peer of source o / 8 closes
//     6         hosting: a peer connects to the listening slot;
//               member: joins again once its socket was closed
//     7         a piece (length byte + 1) repeated (count byte + 1) times,
//               at most 16 KiB, as one arrival on source o / 8; instead, once
//               per input, with o = 255, a count byte of 252 or more and a
//               piece that makes no CR LF: the piece repeated in 15 to 18
//               arrivals of 64 KiB, around the receive buffer's line bound
// A source is slot (s % slots) when hosting and the member socket otherwise.
//
// Besides the sanitizers, two properties are checked. Every source's bytes also
// go through a LineBuffer of their own, whose lines must equal those of the
// whole stream cut at once: how the network splits the bytes must never change
// which lines arrive. And every text the room sends must reach a peer as it
// was meant: valid UTF-16 (so UTF-8 carries it unchanged) and within the
// receiver's line bound. A picture the view is given is always the board's
// logical size.

#include "net/FindingScope.h"
#include "net/Hosting.h"
#include "net/Joining.h"
#include "net/Room.h"
#include "protocol/BoardPicture.h"
#include "protocol/LineBuffer.h"
#include "protocol/OutgoingQueue.h"
#include "support/RecordingView.h"
#include "support/ScriptedSocket.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <vector>

using namespace tolvane;
using tolvane::test::ScriptedFactory;
using tolvane::test::ScriptedSocket;

namespace {

class Input {
public:
    Input(const uint8_t* data, size_t size) : m_p(data), m_end(data + size) {}
    bool done() const { return m_p >= m_end; }
    uint8_t byte() { return m_p < m_end ? *m_p++ : 0; }
    QByteArray bytes(size_t n)
    {
        n = std::min(n, size_t(m_end - m_p));
        QByteArray b(reinterpret_cast<const char*>(m_p), qsizetype(n));
        m_p += n;
        return b;
    }

private:
    const uint8_t* m_p;
    const uint8_t* m_end;
};

ScriptedSocket& scripted(SocketControl& s) { return static_cast<ScriptedSocket&>(s); }

// The whole stream cut at every CR LF, lines past the bound dropped.
QStringList cutWhole(const QByteArray& all, qsizetype maxLine)
{
    QStringList out;
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = all.indexOf("\r\n", start);
        if (end < 0)
            break;
        if (end - start <= maxLine)
            out.append(QString::fromUtf8(all.constData() + start, end - start));
        start = end + 2;
    }
    return out;
}

// The bound of the buffer that takes a source's bytes: members take more
// from their host than the host takes from them.
qsizetype boundFor(int source)
{
    return source < 0 ? LineBuffer::kMaxLineFromHost : LineBuffer::kMaxLine;
}

struct Shadow {
    explicit Shadow(int source) : split(boundFor(source)) {}
    LineBuffer split;
    QByteArray whole;
    QStringList lines;
};

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "fuzz_dispatch: %s\n", what);
    std::abort();
}

void connectListeningSlot(Room& room)
{
    for (int i = 0; i < room.delivery().slotBound(); ++i) {
        if (room.delivery().slotState(i) == SocketControl::sckListening) {
            static qintptr id = 0;
            scripted(room.net().sckConnection(i)).requestConnection(++id);
            return;
        }
    }
}


// The send queue on its own, fed by a small room of its own: sources whose
// received lines queue lines for any targets, peers that stop and start
// reading, connections that end and are made again on the same slot.
// Checked: a line reaches only the connection it was queued for, and each
// connection gets its lines in the order they were queued; the queue's count
// of what a source has waiting agrees with the lines themselves, so it pauses
// a source past its bound and lets it go only at half; a peer is given up only
// past the non-reader rule; and once every peer reads, everything drains.
//
// Ops, each one byte o (t = (o / 8) % targets, where target 0 is the member
// socket and k the slot k - 1; a source is named the same way), by o % 8:
//   0, 1    the room handles a line from source t (skipped while it is paused
//           or closed): next byte b, lines for (b % 8) + 1 targets from t + 1
//           on that are connected, each of length byte * 16 (b bit 3: about
//           256 Ki characters instead, up to 32 Mi in all); b bit 4: one line
//           for every connected target but t
//   2       2 + o / 8 runs of the send step
//   3       the peer of t stops reading (its socket keeps what it is sent)
//   4       the peer of t reads again (its socket empties)
//   5       the connection of t ends; if it had ended, a new one is made
//   6       a line of the user's own for t (if connected), length byte * 16,
//           at the end (o bit 6 clear) or at the front
//   7       the non-reader watch runs, with every full socket stalled 10 s
// A long line is a view of one shared buffer of x's, already in UTF-8 as the
// queue holds it, rather than a string of its own: making 256 Ki characters
// for each line, and converting them to UTF-8 and back, under the sanitizers
// was most of what an input cost. Without an id in front, the long line of
// each op has a length of its own instead (kLongLine less the number of long
// lines made before it), and is known by it and its target. What the queue
// sends is looked at as the bytes it is, never made into text again.
constexpr qint64 kLongLine = 256 * 1024;
// Far above the longest short line (255 * 16 characters), far below any long one.
constexpr qint64 kLongerThan = 64 * 1024;

QByteArray longLine(qint64 before)
{
    static const QByteArray filler(kLongLine, 'x');
    return QByteArray::fromRawData(filler.constData(), kLongLine - before);
}

class FuzzOutlet : public Outlet {
public:
    struct Peer {
        bool connected = true;
        bool reading = true;
        int epoch = 0;
        qint64 unsent = 0;
        qint64 taken = 0;
        qint64 lastOrder = -1; // of the last line this connection got
        qint64 waitingChars = 0;
    };
    struct Line {
        int target = 0;
        int epoch = 0;
        int source = kNoSource;
        int sourceEpoch = 0;
        qint64 order = 0; // -1: put at the front
        qint64 chars = 0;
    };

    // The fuzzer numbers its targets -1 (the member socket), 0, 1, ...
    static constexpr int kNoSource = -2;
    static int key(PeerId id) { return id.isMember() ? -1 : id.index(); }

    explicit FuzzOutlet(int targets) : peers(size_t(targets)) {}

    static int index(int target) { return target + 1; }
    Peer& peer(int target) { return peers[size_t(index(target))]; }
    const Peer& peer(int target) const { return peers[size_t(index(target))]; }

    bool isConnected(PeerId id) const override { return isConnected(key(id)); }
    void send(PeerId id, const QByteArray& bytes) override { send(key(id), bytes); }
    qint64 unsentBytes(PeerId id) const override { return peer(key(id)).unsent; }
    qint64 stalledMs(PeerId id) const override { return stalledMs(key(id)); }
    qint64 takenBytes(PeerId id) const override { return peer(key(id)).taken; }

    bool isConnected(int target) const
    {
        return index(target) >= 0 && size_t(index(target)) < peers.size() && peer(target).connected;
    }
    void send(int target, const QByteArray& bytes)
    {
        if (!isConnected(target))
            fail("sent a line on a closed socket");
        // The lines are ASCII, so their bytes are their characters. A short
        // line is known by the id it starts with, a long one by its length and
        // target (any target, so that a line sent to the wrong one says so).
        const qint64 size = bytes.size() + 2; // the line end the socket adds
        auto it = waiting.end();
        if (bytes.size() > kLongerThan) {
            const auto sized = [&](bool sameTarget) {
                return std::find_if(waiting.begin(), waiting.end(), [&](const auto& e) {
                    return e.second.chars == size && (!sameTarget || e.second.target == target);
                });
            };
            it = sized(true);
            if (it == waiting.end())
                it = sized(false);
        } else {
            it = waiting.find(bytes.left(bytes.indexOf(' ')).toLongLong());
        }
        if (it == waiting.end())
            fail("sent a line that was not waiting");
        const Line line = it->second;
        forget(it);
        Peer& p = peer(target);
        if (line.target != target || line.epoch != p.epoch)
            fail("sent a line to a connection it was not queued for");
        if (line.order >= 0) {
            if (line.order <= p.lastOrder)
                fail("a connection's lines left out of order");
            p.lastOrder = line.order;
        }
        if (!p.reading)
            p.unsent += size;
        else
            p.taken += size;
        ++sent;
    }
    qint64 stalledMs(int target) const
    {
        return peer(target).unsent > 0 && !peer(target).reading ? OutgoingQueue::kDeadMs : 0;
    }

    void add(qint64 id, const Line& line)
    {
        waiting[id] = line;
        peer(line.target).waitingChars += line.chars;
    }
    void forget(std::map<qint64, Line>::iterator it)
    {
        peer(it->second.target).waitingChars -= it->second.chars;
        waiting.erase(it);
    }
    // The lines of a connection that ended.
    void forgetTarget(int target)
    {
        std::erase_if(waiting, [&](const auto& e) { return e.second.target == target; });
        peer(target).waitingChars = 0;
    }
    qint64 waitingChars(int target) const { return peer(target).waitingChars; }
    // What the source's current connection has waiting, as the queue should count it.
    // Lines for a peer the queue found behind count against nobody.
    std::pair<qint64, qint64> counted(int source, int sourceEpoch, const OutgoingQueue& queue) const
    {
        std::vector<bool> skip(peers.size());
        for (size_t i = 0; i < peers.size(); ++i) {
            const int t = int(i) - 1;
            skip[i] = queue.isSlow(t < 0 ? PeerId::member() : PeerId::slot(t));
        }
        qint64 lines = 0;
        qint64 chars = 0;
        for (const auto& [id, line] : waiting) {
            if (line.source == source && line.sourceEpoch == sourceEpoch && !skip[size_t(index(line.target))]) {
                ++lines;
                chars += line.chars;
            }
        }
        return {lines, chars};
    }

    std::vector<Peer> peers;
    std::map<qint64, Line> waiting; // by id, the first word of the text
    qint64 sent = 0;
};

void fuzzQueue(Input& in, int targetTotal)
{
    FuzzOutlet outlet(targetTotal);
    OutgoingQueue queue(outlet);
    const auto nameOf = [](int target) {
        return target < 0 ? PeerId::member() : PeerId::slot(target);
    };
    std::set<int> paused;
    qint64 nextId = 0;
    qint64 nextOrder = 0;
    qint64 longBudget = 32 * 1024 * 1024;
    qint64 longLines = 0;

    QObject::connect(&queue, &OutgoingQueue::sourceDrained, [&](PeerId id) {
        const int source = FuzzOutlet::key(id);
        if (!paused.erase(source))
            fail("let a source go that was not paused");
        const auto [lines, chars] = outlet.counted(source, outlet.peer(source).epoch, queue);
        if (lines > OutgoingQueue::kSourceLines / 2 || chars > OutgoingQueue::kSourceBytes / 2)
            fail("let a source go before its lines drained to half");
    });
    const auto close = [&](int target) {
        FuzzOutlet::Peer& p = outlet.peer(target);
        p.connected = false;
        // Dropping lines may let a source go: the lines are gone from the count first.
        outlet.forgetTarget(target);
        queue.dropTarget(nameOf(target));
        queue.forgetSource(nameOf(target));
        paused.erase(target);
    };
    QObject::connect(&queue, &OutgoingQueue::targetStalled, [&](PeerId id) {
        const int target = FuzzOutlet::key(id);
        const FuzzOutlet::Peer& p = outlet.peer(target);
        // Only a peer that takes nothing, or a member found slow, is given up.
        const bool slow = queue.isSlow(nameOf(target));
        const bool stalled = p.unsent > 0 && !p.reading;
        if (!p.connected || !(stalled || (target >= 0 && slow)))
            fail("gave up a peer that keeps up");
        close(target);
    });
    // A short line of the given length, or the long one given (at the end).
    const auto queueLine = [&](int target, int source, qint64 length, bool atFront, const QByteArray& utf8) {
        const qint64 id = nextId++;
        QString text;
        if (utf8.isNull()) {
            text = QString::number(id) + u' ';
            text += QString(qMax<qint64>(0, length - text.size()), u'x');
        }
        const qint64 order = atFront ? -1 : nextOrder++;
        outlet.add(id, {target, outlet.peer(target).epoch, source,
            source == FuzzOutlet::kNoSource ? 0 : outlet.peer(source).epoch, order,
            (utf8.isNull() ? text.size() : utf8.size()) + 2});
        if (!utf8.isNull())
            queue.appendUtf8(utf8, nameOf(target));
        else if (atFront)
            queue.insertAtFront(text, nameOf(target));
        else
            queue.append(text, nameOf(target));
    };

    while (!in.done()) {
        const uint8_t op = in.byte();
        const int t = (op / 8) % targetTotal - 1;
        switch (op % 8) {
        case 0:
        case 1: {
            const uint8_t b = in.byte();
            // Long lines within a budget, so an input cannot ask for gigabytes.
            const bool isLong = b & 8 && longBudget > 0;
            const qint64 length = isLong ? kLongLine : qint64(in.byte()) * 16;
            if (paused.count(t) || !outlet.isConnected(t))
                break;
            const QByteArray longText = isLong ? longLine(longLines++) : QByteArray();
            queue.chargeTo(nameOf(t));
            for (int k = 1, n = 0; k <= targetTotal && n < (b % 8) + 1; ++k) {
                const int target = (t + 1 + k) % targetTotal - 1;
                // The room queues only for connections that are up.
                if (!outlet.isConnected(target) || (b & 16 && target == t))
                    continue;
                queueLine(target, t, length, false, longText);
                longBudget -= isLong ? length : 0;
                n += b & 16 ? 0 : 1;
            }
            queue.chargeTo(OutgoingQueue::kNoSource);
            const bool over = queue.overBound(nameOf(t));
            const auto [lines, chars] = outlet.counted(t, outlet.peer(t).epoch, queue);
            if (over != (lines > OutgoingQueue::kSourceLines || chars > OutgoingQueue::kSourceBytes))
                fail("a source's count in the queue disagrees with its lines");
            if (over)
                paused.insert(t);
            break;
        }
        case 2:
            for (int i = 0; i < 2 + op / 8; ++i) {
                const qint64 before = outlet.sent;
                if (queue.sendStep() != (outlet.sent == before + 1))
                    fail("the send step's answer is not what it sent");
            }
            break;
        case 3:
            outlet.peer(t).reading = false;
            break;
        case 4:
            outlet.peer(t).reading = true;
            outlet.peer(t).unsent = 0;
            break;
        case 5:
            if (outlet.isConnected(t)) {
                close(t);
            } else {
                FuzzOutlet::Peer& p = outlet.peer(t);
                p = FuzzOutlet::Peer{true, true, p.epoch + 1, 0, 0, -1, 0};
            }
            break;
        case 6: {
            const qint64 length = qint64(in.byte()) * 16;
            if (outlet.isConnected(t))
                queueLine(t, FuzzOutlet::kNoSource, length, op & 64, QByteArray());
            break;
        }
        case 7:
            queue.checkLinks();
            // A member hopelessly behind is given up from the event loop.
            QCoreApplication::sendPostedEvents(&queue, QEvent::MetaCall);
            break;
        }
        if (queue.size() != qint64(outlet.waiting.size()))
            fail("the queue's size disagrees with its lines");
        for (int target = -1; target < targetTotal - 1; ++target) {
            if (op % 8 == 7 && queue.isSlow(nameOf(target)) && outlet.waitingChars(target) == 0
                && outlet.peer(target).unsent == 0)
                fail("a peer with nothing waiting is still counted as slow");
        }
    }

    // Once every peer reads, whatever waits for a connected peer leaves.
    for (int t = -1; t < targetTotal - 1; ++t) {
        outlet.peer(t).reading = true;
        outlet.peer(t).unsent = 0;
        if (!outlet.isConnected(t)) {
            outlet.forgetTarget(t);
            queue.dropTarget(nameOf(t));
        }
    }
    while (queue.sendStep()) {
    }
    if (!queue.isEmpty() || !outlet.waiting.empty())
        fail("lines were left behind with every peer reading");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static int argc = 1;
    static char name[] = "fuzz_dispatch";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    // A hosting room also answers questions for its name; on loopback only.
    setFindingScope(loopbackScope());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Input in(data, size);
    const uint8_t head = in.byte();
    if (head & 0x10) {
        // The member socket and 1 to 8 slots.
        fuzzQueue(in, 2 + ((head >> 1) & 7));
        return 0;
    }
    const bool hosting = (head & 1) == 0;
    const int slotTotal = 1 + ((head >> 1) & 7);

    Settings settings;
    settings.lFirstLocalPort = 43000;
    settings.lFirstRemotePort = 43100;
    settings.iMaxConnections = qint16(slotTotal);
    test::RecordingView view;
    view.name = QStringLiteral("Host");
    view.address = QStringLiteral("127.0.0.1");
    ScriptedFactory factory;
    Room room(settings, view, factory.factory(), QString());
    room.createSlots();

    if (hosting) {
        room.hosting().cmdHost_Click();
        for (int i = 0; i < slotTotal; ++i)
            connectListeningSlot(room);
        const uint8_t keep = in.byte();
        for (int i = 0; i < slotTotal; ++i) {
            if (!(keep >> i & 1))
                scripted(room.net().sckConnection(i)).peerCloses();
        }
    } else {
        room.joining().cmdConnect_Click();
        scripted(room.net().sckConnect()).peerConnects();
    }

    std::map<int, Shadow> shadows;
    const auto socketOf = [&](int source) -> ScriptedSocket& {
        return scripted(source < 0 ? room.net().sckConnect() : room.net().sckConnection(source));
    };
    const auto arrive = [&](int source, const QByteArray& bytes) {
        Shadow& s = shadows.try_emplace(source, source).first->second;
        s.lines += s.split.feed(bytes);
        // The bound, and a CR that may be the first half of the line end.
        if (s.split.pendingBytes() > s.split.maxLine() + 1)
            fail("receive buffer past its bound");
        s.whole += bytes;
        ScriptedSocket& socket = socketOf(source);
        if (socket.State() == SocketControl::sckConnected)
            socket.arrive(bytes);
    };

    bool amplified = false;
    while (!in.done()) {
        const uint8_t op = in.byte();
        const int source = hosting ? (op / 8) % slotTotal : -1;
        switch (op % 8) {
        case 0:
        case 1:
        case 2:
            arrive(source, in.bytes(in.byte()));
            break;
        case 3: {
            const size_t low = in.byte();
            const size_t length = low | size_t(in.byte()) << 8;
            const QByteArray bytes = in.bytes(length & 0x3fff);
            arrive(source, length & 0x4000 ? "[Board] " + bytes.toBase64() + "\r\n" : bytes);
            break;
        }
        case 4:
            for (int i = 0; i <= op / 8; ++i)
                room.queue().sendStep();
            break;
        case 5:
            if (socketOf(source).State() == SocketControl::sckConnected)
                socketOf(source).peerCloses();
            break;
        case 6:
            if (hosting) {
                connectListeningSlot(room);
            } else if (room.net().sckConnect().State() == SocketControl::sckClosed) {
                room.joining().cmdConnect_Click();
                if (room.net().sckConnect().State() == SocketControl::sckConnecting)
                    scripted(room.net().sckConnect()).peerConnects();
            }
            break;
        case 7: {
            const QByteArray piece = in.bytes(size_t(in.byte()) + 1);
            const int count = in.byte() + 1;
            if (piece.isEmpty())
                break;
            // The long arrival is for lines past the bound: a piece that
            // makes line ends would only make a costly pile of short lines.
            if (op != 255 || count <= 252 || (piece + piece).contains("\r\n")) {
                arrive(source, piece.repeated(qMin<qsizetype>(count, 16384 / piece.size())));
                break;
            }
            if (amplified)
                break;
            amplified = true;
            // Whole repetitions of the piece, so the stream stays the piece repeated.
            constexpr qsizetype kArrival = 64 * 1024;
            const QByteArray chunk = piece.repeated(kArrival / piece.size());
            for (int i = 0; i < 15 + count % 4; ++i)
                arrive(source, chunk);
            break;
        }
        }
    }
    for (int i = 0; i < 4; ++i)
        room.queue().sendStep();

    for (const ScriptedSocket* socket : std::as_const(factory.made)) {
        // What the member sends goes to a host; what a slot sends, to a member.
        const qsizetype bound = boundFor(socket == &room.net().sckConnect() ? 0 : -1);
        for (const QString& text : socket->sent) {
            if (!QStringView(text).isValidUtf16())
                fail("sent a text that UTF-8 cannot carry");
            if (!text.endsWith(u"\r\n") || text.toUtf8().size() - 2 > bound)
                fail("sent a line its receiver drops");
        }
    }
    if (view.boardPictures > 0
        && (view.board.size() != kBoardSize || view.board.format() != QImage::Format_RGB32))
        fail("took a picture that is not the board's size");
    for (const auto& [source, s] : shadows) {
        if (s.lines != cutWhole(s.whole, s.split.maxLine()))
            fail("lines depend on how the bytes were split");
    }
    return 0;
}
