// Feeds arbitrary bytes, as what a peer sends, to a connection a private host
// has just taken into its pen: a real TcpSocketControl with a room key and a
// pen, listening on loopback in this process, and a plain QTcpSocket that
// writes the input. What is exercised is the host's own handling before and
// during the handshake: the first-byte sniff, the "[Private Room]" answer, the
// key callback, the failure count per address, the pen's limit and the close;
// TLS itself is the library's.
//
// Input layout:
//   byte 0    bits 0 and 3 both set: the peer keeps its side open after its
//                    bytes, so the host ends the connection on the pen's
//                    limit (shortened to a few ms); otherwise the peer
//                    half-closes at once. (One input in four waits the limit:
//                    the others run several times faster.)
//             bit 1: the first byte arrives on its own before the rest
//             bit 2: the clock stands still, so this input's failure counts
//                    with the last ones (otherwise a minute passes first)
//   the rest  the bytes the peer sends
//
// Checked besides the sanitizers: a connection is taken into the pen exactly
// when the room key does not refuse its address (five wrong keys within the
// minute); it never leaves the pen for a slot, so the room gets no connection
// request and no data (nobody here knows the key); a peer whose first
// byte does not open a TLS record is told "[Private Room]" CR LF and nothing
// else; one that does is never told it; an address is named in the status
// at most once a minute.
//
// At start-up the harness makes a real member join a private host through a
// relay that notes what the member sends, and writes its first flight (the
// ClientHello) and both flights (with the key exchange) into the first corpus
// folder as seeds, beside a plain line. That member has its key derived
// before it dials, so its one connection carries both flights.

#include "bench/Measure.h"
#include "net/Lobby.h"
#include "net/RoomKey.h"
#include "net/TcpSocketControl.h"
#include "protocol/Tags.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThreadPool>
#include <QTimer>

#include <sys/socket.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

using namespace tolvane;

namespace {

using bench::waitUntil;

const QString kPassword = QStringLiteral("correct horse");
// Ports for the host's listener and the seed relay; the first free one is used.
constexpr qint32 kFirstPort = 43200;
constexpr int kPortTries = 100;
// How long an input that keeps its side open waits for the host's limit.
constexpr std::chrono::milliseconds kShortHandshake{5};
// What no input should ever need; past it the input is a finding (a hang).
constexpr int kBoundMs = 2000;

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "fuzz_handshake: %s\n", what);
    std::abort();
}

// The host: the room key, the pen, a listening control and the slot that
// takes each connection that leaves the pen, as a hosting room's sockets do.
struct Host {
    RoomKey key;
    Lobby lobby;
    TcpSocketControl listener;
    TcpSocketControl slot;
    qint64 now = 0; // the failure count's clock, ms
    qint64 lastNoticeAt = -1;
    int accepted = 0;
    int closes = 0;
    int dataArrivals = 0;
    bool connected = false;

    Host()
    {
        key.setClock([this] { return now; });
        key.setPassword(kPassword);
        lobby.roomKey = &key;
        listener.roomKey = &key;
        listener.lobby = &lobby;
        slot.roomKey = &key;
        QObject::connect(&key, &RoomKey::notice, [this](const QString&) {
            if (lastNoticeAt >= 0 && now - lastNoticeAt < RoomKey::kFailureWindowMs)
                fail("named an address twice within a minute");
            lastNoticeAt = now;
        });
        QObject::connect(&listener, &SocketControl::ConnectionRequest, [this](qintptr id) {
            ++accepted;
            slot.Accept(id);
        });
        QObject::connect(&slot, &SocketControl::CloseEvent, [this] { ++closes; });
        QObject::connect(&slot, &SocketControl::Connected, [this] { connected = true; });
        QObject::connect(&slot, &SocketControl::DataArrival, [this] { ++dataArrivals; });
    }

    bool start()
    {
        // The worker that derives the key ends once done, and with it the
        // library's state for that thread; held by an idle worker, the leak
        // check could not tell it from a leak.
        QThreadPool::globalInstance()->setExpiryTimeout(0);
        key.startHosting();
        if (!waitUntil([this] { return key.hostKeyReady(); }, 60000))
            return false;
        QThreadPool::globalInstance()->waitForDone();
        for (qint32 port = kFirstPort; port < kFirstPort + kPortTries; ++port) {
            listener.LocalPort = port;
            if (listener.Listen())
                return true;
        }
        return false;
    }
    quint16 port() const { return quint16(listener.LocalPort); }
};

Host* g_host = nullptr;

// A relay between a real member and the host, which keeps what the member
// sends: its first flight before the host's first answer, then the rest.
QByteArray g_firstFlight;
QByteArray g_bothFlights;

void captureMemberFlights(Host& host)
{
    QTcpServer relay;
    for (qint32 port = kFirstPort + kPortTries; port < kFirstPort + 2 * kPortTries; ++port) {
        if (relay.listen(QHostAddress::LocalHost, quint16(port)))
            break;
    }
    if (!relay.isListening())
        return;
    QTcpSocket toHost;
    QTcpSocket* fromMember = nullptr;
    bool hostAnswered = false;
    QObject::connect(&relay, &QTcpServer::newConnection, [&] {
        fromMember = relay.nextPendingConnection();
        toHost.connectToHost(QHostAddress::LocalHost, host.port());
        toHost.waitForConnected(5000);
        QObject::connect(fromMember, &QTcpSocket::readyRead, [&] {
            const QByteArray bytes = fromMember->readAll();
            if (!hostAnswered)
                g_firstFlight += bytes;
            g_bothFlights += bytes;
            toHost.write(bytes);
        });
        QObject::connect(&toHost, &QTcpSocket::readyRead, [&] {
            hostAnswered = true;
            fromMember->write(toHost.readAll());
        });
    });

    RoomKey memberKey;
    memberKey.setPassword(kPassword);
    memberKey.deriveMemberKey(host.key.hint());
    waitUntil([&] { return !memberKey.memberKey(host.key.hint()).isEmpty(); }, 60000);
    TcpSocketControl member;
    member.roomKey = &memberKey;
    member.RemotePort = relay.serverPort();
    bool joined = false;
    QObject::connect(&member, &SocketControl::Connected, [&] { joined = true; });
    if (member.Connect(QStringLiteral("127.0.0.1")))
        waitUntil([&] { return joined || member.State() == SocketControl::sckError; }, 60000);
    if (!joined)
        std::fprintf(stderr, "fuzz_handshake: the seed member did not join (%s)\n", qPrintable(member.lastError()));
    member.Close();
    toHost.abort();
    host.slot.Close();
    waitUntil([&] { return false; }, 50);
}

// The first folder among the arguments: libFuzzer's corpus, where new
// inputs go; the seeds are written there unless they are already.
void writeSeeds(int argc, char** argv)
{
    QString dir;
    for (int i = 1; i < argc && dir.isEmpty(); ++i) {
        if (argv[i][0] != '-' && QFileInfo(QString::fromLocal8Bit(argv[i])).isDir())
            dir = QString::fromLocal8Bit(argv[i]);
    }
    if (dir.isEmpty())
        return;
    const auto write = [&](const char* name, const QByteArray& bytes) {
        QFile f(QDir(dir).filePath(QLatin1StringView(name)));
        if (bytes.size() > 1 && !f.exists() && f.open(QIODevice::WriteOnly))
            f.write(bytes);
    };
    write("seed_client_hello", QByteArray(1, '\0') + g_firstFlight);
    write("seed_client_hello_split", QByteArray(1, '\2') + g_firstFlight);
    write("seed_key_exchange", QByteArray(1, '\0') + g_bothFlights);
    write("seed_key_exchange_kept_open", QByteArray(1, '\x09') + g_bothFlights);
    write("seed_plain_line", QByteArray(1, '\0') + "[Joined] Mia\r\n");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static int qtArgc = 1;
    static char name[] = "fuzz_handshake";
    static char* qtArgv[] = {name, nullptr};
    static QCoreApplication app(qtArgc, qtArgv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    if (!RoomKey::tlsAvailable())
        fail("this Qt has no TLS backend with the cipher suite");
    static Host host;
    if (!host.start())
        fail("the private host did not start");
    g_host = &host;
    captureMemberFlights(host);
    if (g_firstFlight.isEmpty() || g_firstFlight[0] != 0x16)
        fail("no ClientHello was captured");
    writeSeeds(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Host& host = *g_host;
    const uint8_t control = size > 0 ? data[0] : 0;
    const QByteArray bytes = size > 1 ? QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1))
                                      : QByteArray();
    const bool keepOpen = (control & 9) == 9;
    const bool split = control & 2;
    if (!(control & 4))
        host.now += RoomKey::kFailureWindowMs;
    host.lobby.pen.setLimit(keepOpen ? kShortHandshake : Pen::kLimit);

    const bool refused = host.key.refuses(QHostAddress(QHostAddress::LocalHost));
    const int acceptedBefore = host.accepted;
    const quint64 takenBefore = host.lobby.taken();
    host.connected = false;
    host.dataArrivals = 0;

    QTcpSocket peer;
    QByteArray answer;
    QObject::connect(&peer, &QTcpSocket::readyRead, [&] { answer += peer.readAll(); });
    peer.connectToHost(QHostAddress::LocalHost, host.port());
    if (!peer.waitForConnected(kBoundMs))
        fail("the host's listener did not take the connection");
    const auto taken = [&] { return host.lobby.taken() > takenBefore; };
    const auto hostDone = [&] {
        return host.accepted > acceptedBefore || host.lobby.waiting() == 0
            || peer.state() == QAbstractSocket::UnconnectedState;
    };
    // Wait for the host's side first, so the bytes meet the pen, not the
    // listener (or the refusal of an address that failed too often).
    waitUntil([&] { return taken() || peer.state() == QAbstractSocket::UnconnectedState; }, kBoundMs);
    if (taken() == refused)
        fail(refused ? "heard an address past its failures for the minute" : "refused an address in good standing");
    if (taken()) {
        if (split && !bytes.isEmpty()) {
            peer.write(bytes.left(1));
            peer.flush();
            QCoreApplication::processEvents();
            peer.write(bytes.mid(1));
        } else {
            peer.write(bytes);
        }
        peer.flush();
        if (!keepOpen)
            ::shutdown(int(peer.socketDescriptor()), SHUT_WR);
        if (!waitUntil(hostDone, kBoundMs))
            fail("the host neither answered nor closed in time");
    }
    if (host.accepted > acceptedBefore || host.connected)
        fail("a connection without the key left the pen for a slot");
    if (host.dataArrivals > 0 || !host.slot.GetData().isEmpty())
        fail("the room was handed data before the handshake was done");

    // What the host answered, once it closed its side.
    waitUntil([&] { return peer.state() == QAbstractSocket::UnconnectedState; }, kBoundMs);
    answer += peer.readAll();
    const QByteArray privateRoom = makeLine(TagId::PrivateRoom).toLatin1() + "\r\n";
    if (taken() && !bytes.isEmpty() && bytes[0] != 0x16 && answer != privateRoom)
        fail("a peer without TLS was not told \"[Private Room]\" alone");
    if (!bytes.isEmpty() && bytes[0] == 0x16 && answer.contains(privateRoom))
        fail("a peer that opened with TLS was told \"[Private Room]\"");

    peer.abort();
    host.slot.Close();
    // The host's socket from this input goes before the next input, on the
    // peer's reset rather than after its linger: what an input allocates is
    // freed by its end, so libFuzzer's leak check stays quiet (and cheap).
    const auto hostSockets = [&] {
        return host.slot.findChildren<QTcpSocket*>().size() + host.lobby.findChildren<QTcpSocket*>().size();
    };
    if (!waitUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return hostSockets() == 0;
        }, kBoundMs))
        fail("the host kept the socket of a connection its peer reset");
    return 0;
}
