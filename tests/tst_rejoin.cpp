// A member that loses its host by a dead link, a reset, or a close without
// the goodbye of a host of this program tries the same address again by
// itself, and comes back to the talk it had plus what it missed; one that the
// host let go or removed, or that left, does not, and keeps the talk on
// screen. Over scripted sockets with a clock the test moves, and over
// loopback for how a real connection ends.

#include "features/Chat.h"
#include "net/Backoff.h"
#include "net/Hosting.h"
#include "net/Joining.h"
#include "net/Kicking.h"
#include "net/Room.h"
#include "net/TcpSocketControl.h"
#include "protocol/BoardPicture.h"
#include "support/HostileFixture.h"
#include "support/RecordingView.h"
#include "support/ScriptedSocket.h"
#include "support/WireRoom.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

#include <sys/socket.h>

using namespace tolvane;
using namespace std::chrono_literals;
using tolvane::test::RecordingView;
using tolvane::test::ScriptedFactory;
using tolvane::test::ScriptedSocket;

namespace {

// The scripted room's ports, and the loopback ports of the reset test.
constexpr qint32 kLocal = 19610;
constexpr qint32 kRemote = 19710;
constexpr quint16 kLoopbackHost = 19810;
constexpr quint16 kLoopbackMember = 19910;
// A scripted host on loopback and its member; rooms of real copies.
constexpr quint16 kRawHost = 19820;
constexpr quint16 kRawMember = 19920;
constexpr qint32 kKickLocal = 19630;
constexpr qint32 kKickRemote = 19730;
constexpr qint32 kCrashLocal = 19640;
constexpr qint32 kCrashRemote = 19740;
constexpr int kWait = 20000;

const QString kAwayBegins = QStringLiteral("— While you were away —");
const QString kAwayEnds = QStringLiteral("— End of what you missed —");
const QString kEnded = QStringLiteral("The room has ended.");

QString lostLine(int seconds)
{
    return QStringLiteral("Lost the connection to the host. Trying again in %1 s.").arg(seconds);
}

// A member room over scripted sockets; its back-off runs on a clock the test
// moves, and its links are what the test says.
struct Member {
    QTemporaryDir dir;
    Settings settings;
    RecordingView view;
    ScriptedFactory factory;
    std::unique_ptr<Room> room;
    qint64 now = 1000000;
    QStringList links{QStringLiteral("wlan0 192.0.2.1")};

    explicit Member(qint16 maxConnections = 3)
    {
        settings.lFirstLocalPort = kLocal;
        settings.lFirstRemotePort = kRemote;
        settings.iMaxConnections = maxConnections;
        view.name = QStringLiteral("Ann");
        view.address = QStringLiteral("192.0.2.2");
        room = std::make_unique<Room>(settings, view, factory.factory(),
                                      dir.filePath(QStringLiteral("brisolo.ini")));
        room->createSlots();
        joining().backoff().setClock([this] { return now; });
        joining().links = [this] { return links; };
    }

    Joining& joining() { return room->joining(); }
    ScriptedSocket& socket() { return static_cast<ScriptedSocket&>(room->net().sckConnect()); }

    // Connected and greeted by the host, as after Connect.
    void inTheRoom()
    {
        room->joining().cmdConnect_Click();
        socket().peerConnects();
        socket().arrive("[Host] Zed\r\n[People] 0000000000Ann\r\n[Message] Zed: hello\r\n");
        QCOMPARE(room->roster().row(0), QStringLiteral("Ann"));
    }

    QStringList connects() const
    {
        QStringList out;
        for (const QString& c : static_cast<const ScriptedSocket&>(room->net().sckConnect()).calls) {
            if (c.startsWith(QLatin1StringView("Connect")))
                out.append(c);
        }
        return out;
    }

    // The wait runs out on the clock, and its timer fires.
    void waitRunsOut()
    {
        QVERIFY(joining().retryTimer().isActive());
        now += joining().retryTimer().interval();
        joining().tryAgain();
    }

    // Every port pair of the try fails after Connect returned.
    void tryFails(const QString& reason = QStringLiteral("Network is unreachable"))
    {
        for (int i = 0; i < settings.iMaxConnections; ++i)
            socket().failAttempt(reason);
    }
};

} // namespace

class TestRejoin : public QObject {
    Q_OBJECT

private slots:
    void backoffWaits();
    void rejoinsAfterALoss_data();
    void rejoinsAfterALoss();
    void triesForFiveMinutes();
    void linkThatComesUpBringsTheTryForward();
    void noRejoin_data();
    void noRejoin();
    void disconnectStopsTheTries();
    void privateRoomKeepsItsKey();
    void refusedPasswordEndsTheTries();
    void resetToldFromClose_data();
    void resetToldFromClose();
    void hostEnds_data();
    void hostEnds();
    void kickWithBytesWaiting();
    void hostProgramEndsAndHostsAgain();
};

// 2 s, doubling to 30 s, while a try can begin within 5 minutes of the loss;
// a new loss starts over.
void TestRejoin::backoffWaits()
{
    Backoff b;
    qint64 now = 5000;
    b.setClock([&now] { return now; });
    QVERIFY(!b.active());
    QCOMPARE(b.nextWait(), std::nullopt);

    b.start();
    QVERIFY(b.active());
    QList<qint64> waits;
    QList<qint64> tries;
    while (const auto wait = b.nextWait()) {
        waits.append(wait->count());
        now += wait->count();
        tries.append(now - 5000);
        now += 700; // each try takes a while to fail
    }
    QCOMPARE(waits.mid(0, 6), (QList<qint64>{2000, 4000, 8000, 16000, 30000, 30000}));
    QVERIFY(tries.last() <= 300000);
    QVERIFY(tries.last() + 700 + 30000 > 300000);
    QCOMPARE(tries.size(), 12);
    QVERIFY(!b.active());

    b.start();
    QCOMPARE(b.nextWait(), std::optional(2000ms));
    QCOMPARE(b.nextWait(), std::optional(4000ms));
    b.stop();
    QCOMPARE(b.nextWait(), std::nullopt);
}

// Lost to a reset or a dead link: the member says so, waits, tries the same
// address over every port pair, and is back once the host greets it again
// with its roster, board and recent talk.
void TestRejoin::rejoinsAfterALoss_data()
{
    QTest::addColumn<QString>("reason");
    QTest::newRow("reset") << QStringLiteral("The host reset the connection.");
    QTest::newRow("dead link") << QStringLiteral("Connection timed out");
}

void TestRejoin::rejoinsAfterALoss()
{
    QFETCH(QString, reason);
    Member m;
    m.inTheRoom();
    const QStringList firstConnect = m.connects();
    QCOMPARE(firstConnect, QStringList{QStringLiteral("Connect 192.0.2.2 19710->19610")});

    m.socket().loseConnection(reason);
    QCOMPARE(m.view.lastStatus(), lostLine(2));
    QCOMPARE(m.socket().state, SocketControl::sckClosed);
    QVERIFY(m.room->roster().rows().isEmpty());
    // The talk stays while the member tries again.
    QCOMPARE(m.view.transcript, QStringList{"Zed: hello"});
    QVERIFY(m.view.hostLabel.isEmpty());
    QVERIFY(m.joining().rejoining());
    QCOMPARE(m.joining().retryTimer().interval(), 2000);

    // Meanwhile Host, Connect and Port Settings meet the busy notice.
    m.room->hosting().cmdHost_Click();
    m.room->joining().cmdConnect_Click();
    QCOMPARE(m.view.busyNotices, 2);
    QVERIFY(m.room->busy());
    QCOMPARE(m.connects(), firstConnect);

    // The same address, though the box now holds another.
    m.view.address = QStringLiteral("198.51.100.9");
    m.waitRunsOut();
    QCOMPARE(m.connects().mid(1), QStringList{QStringLiteral("Connect 192.0.2.2 19710->19610")});
    m.tryFails();
    QCOMPARE(m.connects().mid(1), (QStringList{QStringLiteral("Connect 192.0.2.2 19710->19610"),
                                               QStringLiteral("Connect 192.0.2.2 19711->19611"),
                                               QStringLiteral("Connect 192.0.2.2 19712->19612")}));
    // One plain line for the loss and one for each failed try.
    QCOMPARE(m.view.status.mid(m.view.status.indexOf(lostLine(2))), (QStringList{lostLine(2), lostLine(4)}));

    m.waitRunsOut();
    m.socket().peerConnects();
    QCOMPARE(m.room->queue().entries().value(0).first, QStringLiteral("[Joined] Ann"));
    m.socket().arrive("[Host] Zed\r\n[People] 0000000000Ann\r\n");
    QCOMPARE(m.view.status.mid(m.view.status.size() - 2),
             (QStringList{QStringLiteral("You have connected to Zed."), QStringLiteral("Back in the room.")}));
    QVERIFY(!m.joining().rejoining());
    QVERIFY(!m.joining().retryTimer().isActive());
    QCOMPARE(m.room->roster().row(0), QStringLiteral("Ann"));

    // Lost again later: the tries start over from 2 s.
    m.socket().loseConnection(reason);
    QCOMPARE(m.view.lastStatus(), lostLine(2));
}

// Tries that keep failing go on for 5 minutes from the loss, then end with
// the usual sentence; a try that connects and is lost before the host says
// anything goes on with the same waits.
void TestRejoin::triesForFiveMinutes()
{
    Member m;
    m.inTheRoom();
    const qint64 lostAt = m.now;
    m.socket().loseConnection();
    QStringList said{lostLine(2)};

    m.waitRunsOut();
    m.socket().peerConnects();
    m.socket().loseConnection(); // before a word from the host
    said.append(lostLine(4));
    QCOMPARE(m.view.status.mid(m.view.status.indexOf(lostLine(2))), said);

    // The room's Connect is refused at once on every pair, as when the
    // link is down and the system knows it.
    m.socket().connectSucceeds = [](const ScriptedSocket&, const QString&) { return false; };
    qint64 lastTry = 0;
    int tries = 0;
    while (m.joining().rejoining()) {
        m.waitRunsOut();
        lastTry = m.now - lostAt;
        ++tries;
    }
    QCOMPARE(tries, 12); // at 6, 14, 30, 60, 90, ... 300 s
    QCOMPARE(lastTry, 300000);
    QCOMPARE(m.view.lastStatus(), QStringLiteral("Unable to connect. scripted connect failure."));
    QVERIFY(!m.joining().retryTimer().isActive());
    QVERIFY(!m.room->busy());
    // Given up: the talk stays until Connect.
    QCOMPARE(m.view.transcript, QStringList{"Zed: hello"});
    QCOMPARE(m.view.hostLabel, kEnded);
    QCOMPARE(m.joining().roomEnd(), Joining::RoomEnd::Lost);
    const QStringList waits = m.view.status.filter(QStringLiteral("Trying again in"));
    QCOMPARE(waits.mid(0, 6), (QStringList{lostLine(2), lostLine(4), lostLine(8), lostLine(16),
                                           lostLine(30), lostLine(30)}));

    // Idle again: Connect works as ever.
    m.socket().connectSucceeds = {};
    m.room->joining().cmdConnect_Click();
    QCOMPARE(m.view.busyNotices, 0);
    QCOMPARE(m.view.lastStatus(), QStringLiteral("Connecting..."));
    QVERIFY(m.view.transcript.isEmpty());
    QVERIFY(m.view.hostLabel.isEmpty());
}

// The Wi-Fi comes back: the next look at the links finds it and tries at
// once, without waiting out the back-off.
void TestRejoin::linkThatComesUpBringsTheTryForward()
{
    Member m;
    m.inTheRoom();
    m.links.clear(); // the interface went down with the link
    m.socket().loseConnection();
    for (int i = 0; i < 3; ++i) {
        m.waitRunsOut();
        m.tryFails();
    }
    QCOMPARE(m.view.lastStatus(), lostLine(16));
    const int before = m.connects().size();

    m.joining().lookAtLinks(); // nothing new
    QCOMPARE(m.connects().size(), before);
    m.links = {QStringLiteral("wlan0 192.0.2.1")};
    m.joining().lookAtLinks();
    QCOMPARE(m.connects().size(), before + 1);
    QVERIFY(!m.joining().retryTimer().isActive());
    m.socket().peerConnects();
    m.socket().arrive("[Host] Zed\r\n");
    QCOMPARE(m.view.lastStatus(), QStringLiteral("Back in the room."));
}

// Let go by the host (a kick, a "[Disconnect]" line, its stopping), or gone
// by the user's own Disconnect or Close: no tries.
void TestRejoin::noRejoin_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("said");
    QTest::newRow("kicked") << "kicked" << "Disconnected.";
    QTest::newRow("host's [Disconnect], then its close") << "host disconnect" << "Disconnected.";
    QTest::newRow("host's [Disconnect], then a reset") << "host disconnect reset" << "Disconnected.";
    QTest::newRow("host stops hosting") << "host closes" << "Disconnected.";
    QTest::newRow("own Disconnect") << "disconnect" << "Disconnected.";
    QTest::newRow("own Close, host answers") << "close" << "Disconnected.";
    QTest::newRow("own Close, link lost meanwhile") << "close lost" << "Lost the connection to the host.";
}

void TestRejoin::noRejoin()
{
    QFETCH(QString, how);
    QFETCH(QString, said);
    Member m;
    m.inTheRoom();
    if (how == QLatin1StringView("kicked")) {
        m.socket().arrive("[Kicked] 0000000000\r\n");
        m.socket().peerCloses();
    } else if (how.startsWith(QLatin1StringView("host disconnect"))) {
        m.socket().arrive("[Disconnect]\r\n");
        QCOMPARE(m.room->roster().row(0), QStringLiteral("Ann")); // nothing else changes
        if (how.endsWith(QLatin1StringView("reset")))
            m.socket().loseConnection(QStringLiteral("The host reset the connection."));
        else
            m.socket().peerCloses();
    } else if (how == QLatin1StringView("host closes")) {
        m.socket().peerCloses();
    } else if (how == QLatin1StringView("disconnect")) {
        m.room->cmdDisconnect_Click();
        QCOMPARE(m.view.lastStatus(), QStringLiteral("Disconnecting..."));
        m.socket().peerCloses();
    } else {
        QVERIFY(!m.room->Unload());
        QVERIFY(!m.room->exitConfirmed());
        if (how == QLatin1StringView("close"))
            m.socket().peerCloses();
        else
            m.socket().loseConnection();
        QVERIFY(m.room->quitting());
    }
    QCOMPARE(m.view.lastStatus(), said);
    QVERIFY(!m.joining().rejoining());
    QVERIFY(!m.joining().retryTimer().isActive());
    QVERIFY(!m.room->busy());
    QCOMPARE(m.connects().size(), 1);
    // The talk stays to be read; the room shows it is over.
    QCOMPARE(m.view.transcript, QStringList{"Zed: hello"});
    QCOMPARE(m.view.hostLabel, kEnded);
    QVERIFY(m.room->roster().rows().isEmpty());
    QVERIFY(m.joining().roomEnd() != Joining::RoomEnd::None);
}

// Disconnect ends the tries, between two of them or during one.
void TestRejoin::disconnectStopsTheTries()
{
    for (const bool duringATry : {false, true}) {
        Member m;
        m.inTheRoom();
        m.socket().loseConnection();
        if (duringATry) {
            m.waitRunsOut();
            QCOMPARE(m.socket().state, SocketControl::sckConnecting);
        }
        m.room->cmdDisconnect_Click();
        QCOMPARE(m.view.lastStatus(), QStringLiteral("Disconnected."));
        QCOMPARE(m.view.transcript, QStringList{"Zed: hello"});
        QCOMPARE(m.view.hostLabel, kEnded);
        QCOMPARE(m.socket().state, SocketControl::sckClosed);
        QVERIFY(!m.joining().rejoining());
        QVERIFY(!m.joining().retryTimer().isActive());
        QVERIFY(!m.room->busy());
    }
}

// A private room's member tries with the password it joined with: no
// question, and the key derived for the host's hint is kept.
void TestRejoin::privateRoomKeepsItsKey()
{
    if (!RoomKey::tlsAvailable())
        QSKIP("this Qt has no TLS with pre-shared keys");
    Member m;
    m.room->net().roomKey.setPassword(QStringLiteral("brisk otter"));
    m.inTheRoom();
    m.socket().loseConnection();
    m.waitRunsOut();
    QCOMPARE(m.connects().size(), 2);
    QCOMPARE(m.room->net().roomKey.password(), QStringLiteral("brisk otter"));
    QCOMPARE(m.view.passwordAsks, 0);
}

// The room refuses the password (it was changed on a new Host): the tries
// end with the usual sentence, on the first pair.
void TestRejoin::refusedPasswordEndsTheTries()
{
    Member m;
    m.inTheRoom();
    m.socket().loseConnection();
    m.waitRunsOut();
    m.socket().failAttempt(QStringLiteral("The room password does not match."), true);
    QCOMPARE(m.view.lastStatus(), QStringLiteral("Unable to connect. The room password does not match."));
    QCOMPARE(m.connects().size(), 2);
    QVERIFY(!m.joining().rejoining());
    QVERIFY(!m.joining().retryTimer().isActive());
    QCOMPARE(m.view.passwordAsks, 0);
}

// Over loopback: a host whose connection ends in a reset is lost (and tried
// again); one that closes it, even with the member's lines unread or
// answered by a reset after its close, has let the member go.
void TestRejoin::resetToldFromClose_data()
{
    QTest::addColumn<QString>("end");
    QTest::addColumn<bool>("lost");
    QTest::newRow("reset") << "reset" << true;
    QTest::newRow("close") << "close" << false;
    QTest::newRow("close, then a reset for a late line") << "close then reset" << false;
}

void TestRejoin::resetToldFromClose()
{
    QFETCH(QString, end);
    QFETCH(bool, lost);
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, kLoopbackHost));
    TcpSocketControl member;
    member.LocalPort = kLoopbackMember;
    member.RemotePort = kLoopbackHost;
    QSignalSpy connected(&member, &SocketControl::Connected);
    QSignalSpy closed(&member, &SocketControl::CloseEvent);
    QVERIFY(member.Connect(QStringLiteral("127.0.0.1")));
    QTRY_VERIFY(server.hasPendingConnections());
    std::unique_ptr<QTcpSocket> peer(server.nextPendingConnection());
    QTRY_COMPARE(connected.size(), 1);
    QCOMPARE(member.State(), SocketControl::sckConnected);

    member.SendData(QStringLiteral("[Message] Ann: unread\r\n"));
    QTRY_VERIFY(peer->bytesAvailable() > 0 || peer->waitForReadyRead(50));
    const int fd = int(peer->socketDescriptor());
    if (end == QLatin1StringView("reset")) {
        const linger abortive{1, 0};
        QCOMPARE(::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive), 0);
        peer->abort();
    } else {
        ::shutdown(fd, SHUT_WR);
        if (end == QLatin1StringView("close then reset")) {
            const linger abortive{1, 0};
            QCOMPARE(::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive), 0);
            peer->abort();
        } else {
            peer->disconnectFromHost();
        }
    }
    QTRY_COMPARE(closed.size(), 1);
    QCOMPARE(member.State() == SocketControl::sckError, lost);
    if (lost)
        QCOMPARE(member.lastError(), QStringLiteral("The host reset the connection."));
}

namespace {

QByteArray lines(const QStringList& list)
{
    QByteArray out;
    for (const QString& line : list)
        out += line.toUtf8() + "\r\n";
    return out;
}

QStringList numbered(const QString& tag, int from, int to)
{
    QStringList out;
    for (int k = from; k <= to; ++k)
        out.append(QStringLiteral("%1Zed: line %2").arg(tag).arg(k));
    return out;
}

// The greeting a host of this program gives a member that joined: the
// roster, the board, its recent talk and the newcomer's own row.
QByteArray greeting(const QStringList& earlier, bool board = true)
{
    QStringList out{QStringLiteral("[Host] Zed"), QStringLiteral("[People] 0000000000Ann"),
                    QStringLiteral("[Host Refresh] Zed")};
    if (board) {
        out.append(BoardLineCache().line(tolvane::test::blankBoard()));
        for (const QString& line : earlier)
            out.append(QStringLiteral("[Earlier] ") + line);
    }
    out.append(QStringLiteral("[People] 0000000000Ann"));
    return lines(out);
}

// A scripted host's side of one connection: it takes the member's
// "[Joined]" and greets it.
std::unique_ptr<QTcpSocket> greet(QTcpServer& server, const QByteArray& hello)
{
    if (!tolvane::test::waitFor([&] { return server.hasPendingConnections(); }, kWait))
        return nullptr;
    std::unique_ptr<QTcpSocket> peer(server.nextPendingConnection());
    QByteArray in;
    if (!tolvane::test::waitFor([&] {
            in += peer->readAll();
            return in.contains("[Joined] Ann\r\n");
        }, kWait)
        || !tolvane::test::writeAll(*peer, hello))
        return nullptr;
    return peer;
}

void resetNow(QTcpSocket& peer)
{
    const linger abortive{1, 0};
    ::setsockopt(int(peer.socketDescriptor()), SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
    peer.abort();
}

} // namespace

// Over loopback, a host of this program (it sent "[Board]") that ends the
// connection without a word is lost, by a close as by a reset: the member
// tries again, and back in the room it keeps its 300 lines and is shown just
// the ten it missed. Its goodbye or its kick notice is final, even when a
// reset follows; an older host (no board) is lost only to a reset.
void TestRejoin::hostEnds_data()
{
    QTest::addColumn<bool>("board");
    QTest::addColumn<QByteArray>("last");
    QTest::addColumn<bool>("reset");
    QTest::addColumn<Joining::RoomEnd>("end");
    QTest::addColumn<QString>("said");
    const QString lost = lostLine(2);
    QTest::newRow("crash: close") << true << QByteArray() << false << Joining::RoomEnd::Lost << lost;
    QTest::newRow("crash: reset") << true << QByteArray() << true << Joining::RoomEnd::Lost << lost;
    QTest::newRow("goodbye, then a close")
        << true << QByteArray("[Disconnect]\r\n") << false << Joining::RoomEnd::Goodbye << "Disconnected.";
    QTest::newRow("goodbye, then a reset")
        << true << QByteArray("[Disconnect]\r\n") << true << Joining::RoomEnd::Goodbye << "Disconnected.";
    QTest::newRow("kicked, then a reset")
        << true << QByteArray("[Kicked By] Zed\r\n") << true << Joining::RoomEnd::Kicked
        << "Zed removed you from the room.";
    QTest::newRow("older host: close") << false << QByteArray() << false << Joining::RoomEnd::Goodbye
                                       << "Disconnected.";
    QTest::newRow("older host: reset") << false << QByteArray() << true << Joining::RoomEnd::Lost << lost;
}

void TestRejoin::hostEnds()
{
    QFETCH(bool, board);
    QFETCH(QByteArray, last);
    QFETCH(bool, reset);
    QFETCH(Joining::RoomEnd, end);
    QFETCH(QString, said);

    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, kRawHost));
    tolvane::test::WireRoom ann(QStringLiteral("Ann"), kRawHost, kRawMember, 1);
    ann.connect();
    // 100 lines of recent talk with the greeting, then 200 said in the room.
    auto peer = greet(server, greeting(numbered(QString(), 1, 100), board));
    QVERIFY(peer);
    QVERIFY(tolvane::test::writeAll(*peer, lines(numbered(QStringLiteral("[Message] "), 101, 300))));
    QTRY_COMPARE_WITH_TIMEOUT(ann.view.transcript.size(), board ? 302 : 200, kWait);
    QCOMPARE(ann.view.transcript.last(), QStringLiteral("Zed: line 300"));
    // A line of Ann's own that the host never takes in.
    ann.room->chat().Send(QStringLiteral("into the void"));
    QByteArray heard;
    QVERIFY(tolvane::test::waitFor([&] { return (heard += peer->readAll()).contains("Ann: into the void"); }, kWait));
    const QStringList before = ann.view.transcript;

    if (!last.isEmpty())
        QVERIFY(tolvane::test::writeAll(*peer, last));
    if (reset)
        resetNow(*peer);
    else
        peer->disconnectFromHost();
    QTRY_COMPARE_WITH_TIMEOUT(ann.view.lastStatus(), said, kWait);
    QCOMPARE(ann.room->joining().roomEnd(), end);
    QCOMPARE(ann.room->joining().rejoining(), end == Joining::RoomEnd::Lost);
    // Whatever the end, the talk stays.
    QCOMPARE(ann.view.transcript, before);
    QVERIFY(ann.room->roster().rows().isEmpty());
    if (end != Joining::RoomEnd::Lost) {
        QCOMPARE(ann.view.hostLabel, kEnded);
        QVERIFY(!ann.room->busy());
        return;
    }
    if (!board)
        return;

    // The host is back: the next try finds it, and its greeting holds its
    // last 100 lines, ten of them said while Ann was away.
    ann.room->joining().tryAgain();
    peer = greet(server, greeting(numbered(QString(), 211, 310)));
    QVERIFY(peer);
    QVERIFY(tolvane::test::writeAll(*peer, "[Message] Zed: welcome back\r\n"));
    QTRY_COMPARE_WITH_TIMEOUT(ann.view.transcript.size(), before.size() + 13, kWait);
    QCOMPARE(ann.view.transcript.mid(0, before.size()), before);
    const QStringList missed = QStringList{kAwayBegins} + numbered(QString(), 301, 310)
                               + QStringList{kAwayEnds, QStringLiteral("Zed: welcome back")};
    QCOMPARE(ann.view.transcript.mid(before.size()), missed);
    QVERIFY(ann.view.status.contains(QStringLiteral("Back in the room.")));
    QCOMPARE(ann.room->joining().roomEnd(), Joining::RoomEnd::None);
    QCOMPARE(ann.view.hostLabel, QStringLiteral("Zed"));
}

// A kick while the host still has bytes for the member, and lines from the
// member it has not read: the member hears who removed it, stays out, and
// keeps its talk; Connect works again at once.
void TestRejoin::kickWithBytesWaiting()
{
    tolvane::test::WireRoom zed(QStringLiteral("Zed"), kKickLocal, kKickRemote, 2);
    tolvane::test::WireRoom ann(QStringLiteral("Ann"), kKickLocal, kKickRemote, 2);
    zed.host();
    ann.connect();
    QTRY_COMPARE_WITH_TIMEOUT(zed.room->roster().row(0), QStringLiteral("Ann"), kWait);
    QTRY_COMPARE_WITH_TIMEOUT(ann.view.hostLabel, QStringLiteral("Zed"), kWait);

    // Two MiB for Ann, then, the moment a line of hers reaches the system
    // (before Zed reads it), the kick.
    QStringList paste;
    for (int k = 0; k < 200; ++k)
        paste.append(QStringLiteral("%1 ").arg(k) + QString(10000, u'z'));
    zed.room->chat().Send(paste.join(u'\n'));
    bool kicked = false;
    const auto kick = QObject::connect(&ann.room->net().sckConnect(), &SocketControl::BytesTaken, [&] {
        if (kicked)
            return;
        kicked = true;
        QVERIFY(zed.room->delivery().slotConnected(0));
        zed.room->kicking().cmdKick_Click({true});
    });
    ann.room->chat().Send(QStringLiteral("still here"));
    QTRY_VERIFY_WITH_TIMEOUT(kicked, kWait);
    QObject::disconnect(kick);

    QTRY_COMPARE_WITH_TIMEOUT(ann.view.lastStatus(), QStringLiteral("Zed removed you from the room."), kWait);
    QCOMPARE(ann.room->joining().roomEnd(), Joining::RoomEnd::Kicked);
    QVERIFY(!ann.room->joining().rejoining());
    QVERIFY(!ann.room->joining().retryTimer().isActive());
    QCOMPARE(ann.view.hostLabel, kEnded);
    QVERIFY(ann.view.transcript.contains(QStringLiteral("Ann: still here")));
    QVERIFY(!ann.room->busy());
    QCOMPARE(zed.view.lastStatus(), QStringLiteral("Kicked Ann."));

    // Connect again at once: a fresh room, its window wiped.
    ann.connect();
    QCOMPARE(ann.view.busyNotices, 0);
    QVERIFY(!ann.view.transcript.contains(QStringLiteral("Ann: still here")));
    QTRY_COMPARE_WITH_TIMEOUT(ann.view.hostLabel, QStringLiteral("Zed"), kWait);
}

// The hosting program ends without a word (its sockets close as the system
// closes them for a killed program) and is started and hosts again a few
// seconds later: its members come back by themselves.
void TestRejoin::hostProgramEndsAndHostsAgain()
{
    auto zed = std::make_unique<tolvane::test::WireRoom>(QStringLiteral("Zed"), kCrashLocal, kCrashRemote, 2);
    tolvane::test::WireRoom ann(QStringLiteral("Ann"), kCrashLocal, kCrashRemote, 2);
    zed->host();
    ann.connect();
    QTRY_COMPARE_WITH_TIMEOUT(ann.view.hostLabel, QStringLiteral("Zed"), kWait);
    zed->room->chat().Send(QStringLiteral("before"));
    QTRY_VERIFY_WITH_TIMEOUT(ann.view.transcript.contains(QStringLiteral("Zed: before")), kWait);

    zed.reset();
    QTRY_COMPARE_WITH_TIMEOUT(ann.view.lastStatus(), lostLine(2), kWait);
    QCOMPARE(ann.room->joining().roomEnd(), Joining::RoomEnd::Lost);

    zed = std::make_unique<tolvane::test::WireRoom>(QStringLiteral("Zed"), kCrashLocal, kCrashRemote, 2);
    zed->host();
    QTRY_VERIFY_WITH_TIMEOUT(ann.view.status.contains(QStringLiteral("Back in the room.")), kWait);
    QTRY_COMPARE_WITH_TIMEOUT(zed->room->roster().row(0), QStringLiteral("Ann"), kWait);
    QVERIFY(ann.view.transcript.contains(QStringLiteral("Zed: before")));

    // Its goodbye, when it stops hosting, is final.
    zed->disconnect();
    QTRY_COMPARE_WITH_TIMEOUT(ann.view.lastStatus(), QStringLiteral("Disconnected."), kWait);
    QCOMPARE(ann.room->joining().roomEnd(), Joining::RoomEnd::Goodbye);
    QVERIFY(!ann.room->joining().rejoining());
    QVERIFY(ann.view.transcript.contains(QStringLiteral("Zed: before")));
}

QTEST_MAIN(TestRejoin)
#include "tst_rejoin.moc"
