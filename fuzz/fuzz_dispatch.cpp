// Feeds arbitrary bytes, cut into arbitrary arrivals, through the receive
// buffers, the line cutting and the dispatcher of a hosting room with connected
// slots or of a connected member, with scripted sockets and no window.
//
// Input layout (every read past the end gives zero):
//   byte 0      bit 0: 0 hosting, 1 member; bits 1-3: slots - 1 (1 to 8)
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
#include "support/RecordingView.h"
#include "support/ScriptedSocket.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>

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
    for (int i = 0; i < room.slotBound(); ++i) {
        if (room.slotState(i) == SocketControl::sckListening) {
            static qintptr id = 0;
            scripted(room.net.sckConnection(i)).requestConnection(++id);
            return;
        }
    }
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
                scripted(room.net.sckConnection(i)).peerCloses();
        }
    } else {
        room.joining().cmdConnect_Click();
        scripted(room.net.sckConnect()).peerConnects();
    }

    std::map<int, Shadow> shadows;
    const auto socketOf = [&](int source) -> ScriptedSocket& {
        return scripted(source < 0 ? room.net.sckConnect() : room.net.sckConnection(source));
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
                room.queue.sendStep();
            break;
        case 5:
            if (socketOf(source).State() == SocketControl::sckConnected)
                socketOf(source).peerCloses();
            break;
        case 6:
            if (hosting) {
                connectListeningSlot(room);
            } else if (room.net.sckConnect().State() == SocketControl::sckClosed) {
                room.joining().cmdConnect_Click();
                if (room.net.sckConnect().State() == SocketControl::sckConnecting)
                    scripted(room.net.sckConnect()).peerConnects();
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
        room.queue.sendStep();

    for (const ScriptedSocket* socket : std::as_const(factory.made)) {
        // What the member sends goes to a host; what a slot sends, to a member.
        const qsizetype bound = boundFor(socket == &room.net.sckConnect() ? 0 : -1);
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
