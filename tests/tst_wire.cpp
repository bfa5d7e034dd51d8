#include "app/Languages.h"
#include "features/Chat.h"
#include "net/Hosting.h"
#include "net/Joining.h"
#include "net/Kicking.h"
#include "net/Lobby.h"
#include "net/Room.h"
#include "net/TcpSocketControl.h"
#include "protocol/BoardPicture.h"
#include "protocol/LineFormat.h"
#include "settings/Preferences.h"
#include "support/RecordingView.h"
#include "support/WireRoom.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QTcpServer>
#include <QTranslator>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace tolvane;
using tolvane::test::RecordingView;
using tolvane::test::WireRoom;

namespace {

constexpr int kWait = 10000;

// A resolver that knows the names given (every one at 127.0.0.1) and answers
// later, as a real lookup does; it notes every name it is asked. Tests never
// ask the system's resolver, which could send queries off this machine.
struct FakeResolver {
    QStringList known;
    QStringList asked;

    TcpSocketControl::Lookup lookup()
    {
        return [this](const QString& name, QObject* context,
                      std::function<void(const QHostInfo&)> done) {
            asked.append(name);
            QHostInfo info;
            if (known.contains(name)) {
                info.setAddresses({QHostAddress(QHostAddress::LocalHost)});
            } else {
                info.setError(QHostInfo::HostNotFound);
                info.setErrorString(QStringLiteral("Host not found"));
            }
            QTimer::singleShot(0, context, [info, done] { done(info); });
        };
    }
};

// A loopback port whose listener has taken one connection and takes no more:
// its accept queue stays full, so the system drops further connection requests
// and whoever dials it hears nothing at all.
struct SilentPort {
    int fd = -1;
    QTcpSocket filler;

    ~SilentPort()
    {
        if (fd >= 0)
            ::close(fd);
    }
    bool open(quint16 port)
    {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int one = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
            || ::listen(fd, 0) != 0)
            return false;
        filler.connectToHost(QHostAddress::LocalHost, port);
        return QTest::qWaitFor([this] { return filler.state() == QAbstractSocket::ConnectedState; },
                               kWait);
    }
};

// A bare TCP peer that speaks the protocol by hand.
struct RawPeer {
    QTcpSocket socket;
    QByteArray received;

    RawPeer()
    {
        QObject::connect(&socket, &QTcpSocket::readyRead, &socket,
                         [this] { received += socket.readAll(); });
    }
    void dial(quint16 port) { socket.connectToHost(QHostAddress::LocalHost, port); }
    void send(const QByteArray& bytes)
    {
        socket.write(bytes);
        socket.flush();
    }
};

QByteArray wireLine(const QString& text) { return text.toUtf8() + "\r\n"; }

// What SendPeopleList, SendBoard and then SendPersonName put on the
// newcomer's connection.
QByteArray rosterForNewcomer(const QStringList& rows, const QString& hostName, int k,
                             const QImage& board = tolvane::test::blankBoard())
{
    QByteArray out;
    for (int i = 0; i < rows.size(); ++i)
        out += wireLine("[People] " + numericField(qint64(i)) + rows[i]);
    out += wireLine("[Host Refresh] " + hostName);
    out += wireLine("[Board] " + boardPayload(board));
    out += wireLine("[People] " + numericField(qint64(k)) + rows[k]);
    return out;
}

QStringList rowsWith(int n, const QList<std::pair<int, QString>>& names)
{
    QStringList rows(n, QStringLiteral("[Open]"));
    for (const auto& [i, name] : names)
        rows[i] = name;
    return rows;
}

} // namespace

class TestWire : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void hostSpeaksExactBytes();
    void peerSpeaksBeforeItIsAccepted();
    void firstLineEndsAtCrLfOnly();
    void peerThatLeavesAtOnce();
    void slotThatCannotListenNamesItsPort();
    void portsOutOfRange();
    void rejoinTwentyTimes();
    void memberThatVanishedComesBack();
    void twoMembersOnOneMachine();
    void firstSlotTakenMovesToNextPair_data();
    void firstSlotTakenMovesToNextPair();
    void noHostUnableToConnect();
    void badAddressUnableToConnect_data();
    void badAddressUnableToConnect();
    void addressesTheResolverAccepts_data();
    void addressesTheResolverAccepts();
    void hostThatNeverAnswers();
    void closeStopsAPendingAttempt();
    void quitHandshake();
    void connectionsWatchTheirLink();
};

void TestWire::initTestCase()
{
    // The status lines that count read as the program shows them in English.
    auto* english = new QTranslator(this);
    QVERIFY(english->load(QStringLiteral("tolvane_en"), tolvane::languages::kCatalogueFolder));
    QCoreApplication::installTranslator(english);
}

void TestWire::hostSpeaksExactBytes()
{
    WireRoom host(QStringLiteral("Zed"), 30600, 30700);
    host.host();
    QCOMPARE(host.view.status, QStringList{"Hosting."});
    host.view.board.fill(Qt::yellow);
    host.view.board.setPixel(240, 192, qRgb(0, 0, 128));

    // A connection hears nothing until it has said "[Joined]": until then it
    // waits outside the room.
    RawPeer ann;
    ann.dial(30600);
    QTRY_COMPARE_WITH_TIMEOUT(host.room->net().lobby.waiting(), 1, kWait);
    QCOMPARE(host.room->delivery().slotState(0), SocketControl::sckListening);
    QVERIFY(ann.received.isEmpty());

    ann.send("[Joined] Ann\r\n");
    QByteArray annExpected = "[Host] Zed\r\n";
    annExpected += rosterForNewcomer(rowsWith(8, {{0, "Ann"}}), "Zed", 0, host.view.board);
    QTRY_COMPARE_WITH_TIMEOUT(ann.received, annExpected, kWait);
    QCOMPARE(host.view.lastStatus(), QStringLiteral("Ann joined."));

    // The second peer lands on the next slot port; its name is not ASCII.
    RawPeer bea;
    bea.dial(30601);
    QTRY_COMPARE_WITH_TIMEOUT(bea.socket.state(), QAbstractSocket::ConnectedState, kWait);
    QByteArray beaExpected = "[Host] Zed\r\n";
    bea.send("[Joined] Bj\xC3");
    bea.send("\xB6rk\r\n");
    const QString bjork = QStringLiteral("Björk");
    beaExpected += rosterForNewcomer(rowsWith(8, {{0, "Ann"}, {1, bjork}}), "Zed", 1, host.view.board);
    annExpected += wireLine("[Joined] " + bjork) + wireLine("[People] 0000000001" + bjork);
    QTRY_COMPARE_WITH_TIMEOUT(bea.received, beaExpected, kWait);
    QTRY_COMPARE_WITH_TIMEOUT(ann.received, annExpected, kWait);
    QCOMPARE(host.room->roster().row(1), bjork);

    // Chat from one member reaches the other once, as it was sent.
    ann.send("[Message] Ann: hi\r\n");
    beaExpected += "[Message] Ann: hi\r\n";
    QTRY_COMPARE_WITH_TIMEOUT(bea.received, beaExpected, kWait);
    QCOMPARE(host.view.transcript, QStringList{"Ann: hi"});

    // An orderly leave: the host lets it go with its own goodbye, closes
    // that slot and tells the rest.
    bea.send("[Disconnect]\r\n");
    beaExpected += "[Disconnect]\r\n";
    annExpected += "[Disconnected] 0000000001\r\n";
    QTRY_COMPARE_WITH_TIMEOUT(ann.received, annExpected, kWait);
    QTRY_COMPARE_WITH_TIMEOUT(bea.socket.state(), QAbstractSocket::UnconnectedState, kWait);
    QCOMPARE(host.view.lastStatus(), bjork + " disconnected.");
    QCOMPARE(host.room->roster().row(1), QStringLiteral("[Open]"));
    QCOMPARE(bea.received, beaExpected);

    // A kick: the member hears who removed it and the host's goodbye, and
    // only then does its connection end, a line of its own on the way.
    host.room->kicking().cmdKick_Click({true});
    ann.send("[Message] Ann: one more\r\n");
    annExpected += "[Kicked By] Zed\r\n[Disconnect]\r\n";
    QTRY_COMPARE_WITH_TIMEOUT(ann.socket.state(), QAbstractSocket::UnconnectedState, kWait);
    QCOMPARE(ann.received, annExpected);
}

void TestWire::peerSpeaksBeforeItIsAccepted()
{
    WireRoom host(QStringLiteral("Zed"), 30610, 30710, 3);
    host.host();
    // Written before the connection is even up; the host must not lose it.
    RawPeer ann;
    ann.dial(30610);
    ann.socket.write("[Joined] Ann\r\n[Message] Ann: early\r\n");
    const QByteArray expected = "[Host] Zed\r\n" + rosterForNewcomer(rowsWith(3, {{0, "Ann"}}), "Zed", 0);
    QTRY_COMPARE_WITH_TIMEOUT(ann.received, expected, kWait);
    QCOMPARE(host.view.transcript, QStringList{"Ann: early"});
}

// The pen cuts the first line where the room's own buffer does: at CR LF and
// nowhere else. A "[Joined]" ended by LF alone is no line yet: it hears
// nothing, takes no slot and is closed unfinished, as any unfinished first
// line is. Once a CR LF ends it, it is a member with a roster row: the
// greeting never comes without the row.
void TestWire::firstLineEndsAtCrLfOnly()
{
    WireRoom host(QStringLiteral("Zed"), 30870, 30970, 3);
    host.host();
    Lobby& lobby = host.room->net().lobby;
    lobby.pen.setLimit(std::chrono::milliseconds(1500));
    RawPeer lf;
    lf.dial(30870);
    QTRY_COMPARE_WITH_TIMEOUT(lobby.waiting(), 1, kWait);
    lf.send("[Joined] Ann\n");
    QTRY_COMPARE_WITH_TIMEOUT(lf.socket.state(), QAbstractSocket::UnconnectedState, kWait);
    QCOMPARE(lobby.waiting(), 0);
    QVERIFY(lf.received.isEmpty());
    QCOMPARE(host.room->delivery().slotState(0), SocketControl::sckListening);
    QCOMPARE(host.room->roster().rows(), rowsWith(3, {}));
    QCOMPARE(host.view.status, (QStringList{"Hosting.", "1 unfinished connection from 1 address was closed in the last minute"}));

    RawPeer bea;
    bea.dial(30870);
    QTRY_COMPARE_WITH_TIMEOUT(lobby.waiting(), 1, kWait);
    bea.send("[Joined] Bea\n");
    bea.send("\r\n");
    const QString name = QStringLiteral("Bea\n");
    QTRY_COMPARE_WITH_TIMEOUT(bea.received, "[Host] Zed\r\n" + rosterForNewcomer(rowsWith(3, {{0, name}}), "Zed", 0),
                              kWait);
    QCOMPARE(host.room->roster().row(0), name);
}

void TestWire::peerThatLeavesAtOnce()
{
    WireRoom host(QStringLiteral("Zed"), 30690, 30790, 3);
    host.host();
    RawPeer gone;
    gone.dial(30690);
    QTRY_COMPARE_WITH_TIMEOUT(host.room->net().lobby.waiting(), 1, kWait);
    gone.socket.abort();
    // It never was a member: it left the pen, and slot 0 listened all along.
    QTRY_COMPARE_WITH_TIMEOUT(host.room->net().lobby.waiting(), 0, kWait);
    QCOMPARE(host.room->delivery().slotState(0), SocketControl::sckListening);
    QCOMPARE(host.room->delivery().slotState(1), SocketControl::sckClosed);
    QCOMPARE(host.view.status, QStringList{"Hosting."});
    QVERIFY(host.room->queue().isEmpty());

    RawPeer next;
    next.dial(30690);
    QTRY_COMPARE_WITH_TIMEOUT(next.socket.state(), QAbstractSocket::ConnectedState, kWait);
    next.send("[Joined] Next\r\n");
    QTRY_VERIFY_WITH_TIMEOUT(next.received.startsWith("[Host] Zed\r\n"), kWait);
}

void TestWire::slotThatCannotListenNamesItsPort()
{
    QTcpServer blocker;
    QVERIFY(blocker.listen(QHostAddress::LocalHost, 30650));

    WireRoom host(QStringLiteral("Zed"), 30650, 30750);
    host.host();
    // The reason, and no room: nothing claims to be hosting.
    QCOMPARE(host.view.status.size(), 1);
    QVERIFY2(host.view.status.at(0).startsWith(QLatin1StringView("Unable to listen on port 30650: ")),
             qPrintable(host.view.status.at(0)));
    QVERIFY(host.view.status.at(0).size() > QStringLiteral("Unable to listen on port 30650: ").size());
    QCOMPARE(host.room->delivery().slotState(0), SocketControl::sckClosed);
    QVERIFY(host.room->roster().rows().isEmpty());
    QVERIFY(!host.view.kickVisible);
    QVERIFY(host.view.hostLabel.isEmpty());

    // Freed, the port works on the next try.
    blocker.close();
    host.host();
    QCOMPARE(host.view.busyNotices, 0);
    QCOMPARE(host.view.lastStatus(), QStringLiteral("Hosting."));
    RawPeer peer;
    peer.dial(30650);
    QTRY_COMPARE_WITH_TIMEOUT(peer.socket.state(), QAbstractSocket::ConnectedState, kWait);
    peer.send("[Joined] Peer\r\n");
    QTRY_VERIFY_WITH_TIMEOUT(peer.received.startsWith("[Host] Zed\r\n"), kWait);
}

void TestWire::portsOutOfRange()
{
    // The settings are not checked when they are stored; the sockets refuse them.
    WireRoom host(QStringLiteral("Zed"), 70000, 30700);
    host.host();
    QCOMPARE(host.view.status.size(), 1);
    QVERIFY2(host.view.status.at(0).startsWith(QLatin1StringView("Unable to listen on port 70000: ")),
             qPrintable(host.view.status.at(0)));
    QCOMPARE(host.room->delivery().slotState(0), SocketControl::sckClosed);

    WireRoom member(QStringLiteral("Ann"), 30600, 70000, 2);
    member.connect();
    QCOMPARE(member.view.status, (QStringList{"Connecting...",
                                              "Unable to connect. The port is outside 0 to 65535."}));
    QCOMPARE(member.memberState(), SocketControl::sckClosed);
    QVERIFY(member.room->roster().rows().isEmpty());
}

void TestWire::rejoinTwentyTimes()
{
    WireRoom host(QStringLiteral("Zed"), 30620, 30720);
    WireRoom member(QStringLiteral("Ann"), 30620, 30720);
    host.host();

    for (int round = 1; round <= 20; ++round) {
        const QByteArray at = "round " + QByteArray::number(round);
        member.connect();
        QVERIFY2(member.view.busyNotices == 0, at.constData());
        QTRY_VERIFY2_WITH_TIMEOUT(member.memberState() == SocketControl::sckConnected, at.constData(),
                                  kWait);
        // Always the first port pair, so always slot 0.
        QCOMPARE(member.room->net().sckConnect().LocalPort, 30720);
        QTRY_VERIFY2_WITH_TIMEOUT(host.room->roster().row(0) == "Ann", at.constData(), kWait);
        QTRY_VERIFY2_WITH_TIMEOUT(member.room->roster().row(0) == "Ann", at.constData(), kWait);
        QCOMPARE(member.view.hostLabel, QStringLiteral("Zed"));

        member.disconnect();
        QTRY_VERIFY2_WITH_TIMEOUT(member.view.lastStatus() == "Disconnected.", at.constData(), kWait);
        QCOMPARE(member.memberState(), SocketControl::sckClosed);
        QVERIFY(member.room->roster().rows().isEmpty());
        QCOMPARE(host.room->roster().row(0), QStringLiteral("[Open]"));
        QTRY_VERIFY2_WITH_TIMEOUT(host.room->delivery().slotState(0) == SocketControl::sckListening,
                                  at.constData(), kWait);
    }
    QCOMPARE(host.view.status.count(QStringLiteral("Ann joined.")), 20);
    QCOMPARE(host.view.status.count(QStringLiteral("Ann disconnected.")), 20);
}

void TestWire::memberThatVanishedComesBack()
{
    WireRoom host(QStringLiteral("Zed"), 30800, 30900);
    host.host();
    {
        WireRoom first(QStringLiteral("Ann"), 30800, 30900);
        first.connect();
        QTRY_COMPARE_WITH_TIMEOUT(first.view.hostLabel, QStringLiteral("Zed"), kWait);
        // Its program ends without a word: this side closes first.
    }
    QTRY_COMPARE_WITH_TIMEOUT(host.room->delivery().slotState(0), SocketControl::sckListening, kWait);
    // Gone without "[Disconnect]", and still seen to have left.
    QCOMPARE(host.room->roster().row(0), QStringLiteral("[Open]"));
    QCOMPARE(host.view.lastStatus(), QStringLiteral("Ann disconnected."));

    WireRoom again(QStringLiteral("Ann"), 30800, 30900);
    again.connect();
    QTRY_COMPARE_WITH_TIMEOUT(again.view.hostLabel, QStringLiteral("Zed"), kWait);
    QTRY_COMPARE_WITH_TIMEOUT(host.view.status.count(QStringLiteral("Ann joined.")), 2, kWait);
}

void TestWire::twoMembersOnOneMachine()
{
    WireRoom host(QStringLiteral("Zed"), 30630, 30730);
    WireRoom al(QStringLiteral("Al"), 30630, 30730);
    WireRoom bea(QStringLiteral("Bea"), 30630, 30730);
    host.host();

    al.connect();
    QTRY_COMPARE_WITH_TIMEOUT(host.room->roster().row(0), QStringLiteral("Al"), kWait);

    // Bea's first pair (30730 -> 30630) is Al's: she moves on to 30731 -> 30631.
    // The clash shows while Connect runs, so the click itself moves her on.
    bea.connect();
    QCOMPARE(bea.room->net().sckConnect().LocalPort, 30731);
    QCOMPARE(bea.room->net().sckConnect().RemotePort, 30631);
    QTRY_COMPARE_WITH_TIMEOUT(host.room->roster().row(1), QStringLiteral("Bea"), kWait);
    QVERIFY(!bea.view.status.contains(QStringLiteral("Unable to connect.")));
    QTRY_COMPARE_WITH_TIMEOUT(bea.room->roster().rows(), rowsWith(8, {{0, "Al"}, {1, "Bea"}}), kWait);
    QTRY_COMPARE_WITH_TIMEOUT(al.room->roster().rows(), rowsWith(8, {{0, "Al"}, {1, "Bea"}}), kWait);
    QVERIFY(al.view.status.contains(QStringLiteral("Bea joined.")));
    QCOMPARE(bea.view.hostLabel, QStringLiteral("Zed"));

    // Chat goes through the host to the other member, once.
    al.room->chat().Send(QStringLiteral("one\ntwo"));
    QTRY_COMPARE_WITH_TIMEOUT(bea.view.transcript, (QStringList{"Al: one", "Al: two"}), kWait);
    QCOMPARE(host.view.transcript, (QStringList{"Al: one", "Al: two"}));
    QCOMPARE(al.view.transcript, (QStringList{"Al: one", "Al: two"}));

    // The host kicks Bea: she returns to idle, knowing who removed her, Al is told.
    host.room->kicking().cmdKick_Click({false, true});
    QTRY_COMPARE_WITH_TIMEOUT(bea.view.lastStatus(), QStringLiteral("Zed removed you from the room."), kWait);
    QTRY_COMPARE_WITH_TIMEOUT(al.view.lastStatus(), QStringLiteral("Kicked Bea."), kWait);
    QCOMPARE(al.room->roster().row(1), QStringLiteral("[Open]"));
    QVERIFY(bea.room->roster().rows().isEmpty());
    QCOMPARE(bea.view.hostLabel, QStringLiteral("The room has ended."));
    QVERIFY(!bea.room->busy());

    // The host stops: Al returns to idle.
    host.disconnect();
    QTRY_COMPARE_WITH_TIMEOUT(al.view.lastStatus(), QStringLiteral("Disconnected."), kWait);
    QVERIFY(al.room->roster().rows().isEmpty());
    QCOMPARE(al.view.hostLabel, QStringLiteral("The room has ended."));
    QVERIFY(!al.room->busy());
}

void TestWire::firstSlotTakenMovesToNextPair_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("firstPort");
    QTest::addColumn<QStringList>("lookups");
    QTest::newRow("address") << "127.0.0.1" << 30640 << QStringList();
    // The next pair dials the address the name gave, without a second lookup.
    QTest::newRow("name") << "zed_pc" << 30310 << QStringList{"zed_pc"};
}

void TestWire::firstSlotTakenMovesToNextPair()
{
    QFETCH(QString, address);
    QFETCH(int, firstPort);
    QFETCH(QStringList, lookups);
    const qint32 firstRemote = firstPort + 100;
    WireRoom host(QStringLiteral("Zed"), firstPort, firstRemote);
    host.host();
    // A peer from an ephemeral port takes slot 0, so the first port stops listening.
    RawPeer other;
    other.dial(quint16(firstPort));
    QTRY_COMPARE_WITH_TIMEOUT(other.socket.state(), QAbstractSocket::ConnectedState, kWait);
    other.send("[Joined] Other\r\n");
    QTRY_VERIFY_WITH_TIMEOUT(other.received.startsWith("[Host] Zed\r\n"), kWait);

    // Binding the first remote port works, but the host refuses: the next pair is tried.
    WireRoom mo(QStringLiteral("Mo"), firstPort, firstRemote);
    FakeResolver resolver{{QStringLiteral("zed_pc")}, {}};
    mo.memberSocket().lookup = resolver.lookup();
    mo.view.address = address;
    mo.connect();
    QTRY_COMPARE_WITH_TIMEOUT(host.room->roster().row(1), QStringLiteral("Mo"), kWait);
    QCOMPARE(mo.memberSocket().LocalPort, firstRemote + 1);
    QTRY_COMPARE_WITH_TIMEOUT(mo.view.hostLabel, QStringLiteral("Zed"), kWait);
    QCOMPARE(mo.view.status.first(), QStringLiteral("Connecting..."));
    QVERIFY(mo.view.status.filter(QStringLiteral("Unable to connect.")).isEmpty());
    QCOMPARE(resolver.asked, lookups);
}

void TestWire::noHostUnableToConnect()
{
    // Nothing listens on 30660 to 30662.
    WireRoom member(QStringLiteral("Ann"), 30660, 30760, 3);
    member.connect();
    const QString unable = QStringLiteral("Unable to connect. Connection refused.");
    QTRY_COMPARE_WITH_TIMEOUT(member.view.lastStatus(), unable, kWait);
    QCOMPARE(member.view.status, (QStringList{"Connecting...", unable}));
    QCOMPARE(member.memberSocket().LocalPort, 30763); // raised past the last pair
    QCOMPARE(member.memberState(), SocketControl::sckClosed);
    QVERIFY(member.room->roster().rows().isEmpty());
    QVERIFY(member.room->queue().isEmpty());
    QVERIFY(!member.room->busy());
}

void TestWire::badAddressUnableToConnect_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<int>("lookups");
    // Nothing to look up: every pair is refused at once.
    QTest::newRow("empty") << "" << "No host address was given." << 0;
    // The resolver's answer is the reason; one lookup, however many pairs.
    QTest::newRow("blank") << " " << "Host not found." << 1;
    QTest::newRow("unknown name") << "no_such_pc.lan" << "Host not found." << 1;
}

void TestWire::badAddressUnableToConnect()
{
    QFETCH(QString, address);
    QFETCH(QString, reason);
    QFETCH(int, lookups);
    WireRoom member(QStringLiteral("Ann"), 30670, 30770);
    FakeResolver resolver;
    member.memberSocket().lookup = resolver.lookup();
    member.view.address = address;
    member.connect();
    const QStringList expected{"Connecting...", "Unable to connect. " + reason};
    QTRY_COMPARE_WITH_TIMEOUT(member.view.status, expected, kWait);
    QCOMPARE(resolver.asked.size(), lookups);
    QCOMPARE(member.memberState(), SocketControl::sckClosed);
    QVERIFY(member.room->roster().rows().isEmpty());
    QVERIFY(member.room->queue().isEmpty());
    QVERIFY(!member.room->busy());
}

void TestWire::addressesTheResolverAccepts_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("lookedUp");
    QTest::newRow("IPv4") << "127.0.0.1" << false;
    QTest::newRow("IPv6") << "::1" << false;
    QTest::newRow("underscore") << "bob_pc" << true;
    QTest::newRow("dotted, underscore") << "bob_pc.local" << true;
    QTest::newRow("trailing dot") << "Bob-PC.lan." << true;
}

void TestWire::addressesTheResolverAccepts()
{
    QFETCH(QString, address);
    QFETCH(bool, lookedUp);
    WireRoom host(QStringLiteral("Zed"), 30300, 30400, 2);
    WireRoom member(QStringLiteral("Ann"), 30300, 30400, 2);
    FakeResolver resolver{{QStringLiteral("bob_pc"), QStringLiteral("bob_pc.local"),
                           QStringLiteral("Bob-PC.lan.")}, {}};
    member.memberSocket().lookup = resolver.lookup();
    host.host();
    member.view.address = address;
    member.connect();
    QTRY_COMPARE_WITH_TIMEOUT(member.view.hostLabel, QStringLiteral("Zed"), kWait);
    QTRY_COMPARE_WITH_TIMEOUT(host.room->roster().row(0), QStringLiteral("Ann"), kWait);
    QCOMPARE(resolver.asked, lookedUp ? QStringList{address} : QStringList());
}

void TestWire::hostThatNeverAnswers()
{
    SilentPort first;
    SilentPort second;
    QVERIFY(first.open(30320));
    QVERIFY(second.open(30321));
    WireRoom member(QStringLiteral("Ann"), 30320, 30420, 2);
    member.memberSocket().connectTimeout = std::chrono::milliseconds(200);
    member.connect();
    QCOMPARE(member.memberState(), SocketControl::sckConnecting);
    // Neither pair answers: each is given up after the time limit.
    const QString unable = QStringLiteral("Unable to connect. The host did not answer within 0.2 s.");
    QTRY_COMPARE_WITH_TIMEOUT(member.view.lastStatus(), unable, kWait);
    QCOMPARE(member.view.status, (QStringList{"Connecting...", unable}));
    QCOMPARE(member.memberSocket().LocalPort, 30422); // raised past the last pair
    QVERIFY(member.room->roster().rows().isEmpty());
    QVERIFY(member.room->queue().isEmpty());
    QVERIFY(!member.room->busy());
}

void TestWire::closeStopsAPendingAttempt()
{
    SilentPort silent;
    QVERIFY(silent.open(30330));
    TcpSocketControl socket;
    socket.LocalPort = 30430;
    socket.RemotePort = 30330;
    QVERIFY(socket.Connect(QStringLiteral("127.0.0.1")));
    QCOMPARE(socket.State(), SocketControl::sckConnecting);
    socket.Close();
    QCOMPARE(socket.State(), SocketControl::sckClosed);
    // The attempt is gone at once, and with it its hold on the local port.
    QTcpSocket probe;
    QVERIFY2(probe.bind(QHostAddress::Any, 30430, QAbstractSocket::DontShareAddress),
             qPrintable(probe.errorString()));
}

void TestWire::quitHandshake()
{
    WireRoom host(QStringLiteral("Zed"), 30680, 30780);
    WireRoom member(QStringLiteral("Ann"), 30680, 30780);
    host.host();
    member.connect();
    QTRY_COMPARE_WITH_TIMEOUT(host.room->roster().row(0), QStringLiteral("Ann"), kWait);

    QVERIFY(!member.room->Unload());
    QVERIFY(!member.room->exitConfirmed());
    QCOMPARE(member.view.lastStatus(), QStringLiteral("Disconnecting..."));
    // The host answers by closing the slot; the member then asks its window to close.
    QTRY_COMPARE_WITH_TIMEOUT(member.view.closeRequests, 1, kWait);
    QVERIFY(member.room->quitting());
    QCOMPARE(member.view.lastStatus(), QStringLiteral("Disconnected."));
    QCOMPARE(host.view.lastStatus(), QStringLiteral("Ann disconnected."));
    QVERIFY(member.room->Unload()); // no second question
}

void TestWire::connectionsWatchTheirLink()
{
    WireRoom host(QStringLiteral("Zed"), 30840, 30940);
    WireRoom member(QStringLiteral("Ann"), 30840, 30940);
    host.host();
    member.connect();
    QTRY_COMPARE_WITH_TIMEOUT(host.room->roster().row(0), QStringLiteral("Ann"), kWait);

    // A peer that falls silent is found on a dialled and on an accepted
    // connection alike: both carry the probes and the bound on unacknowledged data.
    using T = TcpSocketControl;
    const QList<std::pair<const char*, SocketControl*>> ends{
        {"dialled", &member.room->net().sckConnect()},
        {"accepted", &host.room->net().sckConnection(0)}};
    for (const auto& [which, control] : ends) {
        const auto* socket = control->findChild<QTcpSocket*>();
        QVERIFY2(socket && socket->state() == QAbstractSocket::ConnectedState, which);
        const int fd = int(socket->socketDescriptor());
        const auto option = [fd](int level, int name) {
            int value = -1;
            socklen_t size = sizeof value;
            return ::getsockopt(fd, level, name, &value, &size) == 0 ? value : -1;
        };
        QVERIFY2(option(SOL_SOCKET, SO_KEEPALIVE) != 0, which);
        QCOMPARE(option(IPPROTO_TCP, TCP_KEEPIDLE), int(T::kKeepAliveIdle.count()));
        QCOMPARE(option(IPPROTO_TCP, TCP_KEEPINTVL), int(T::kKeepAliveInterval.count()));
        QCOMPARE(option(IPPROTO_TCP, TCP_KEEPCNT), T::kKeepAliveCount);
        QCOMPARE(option(IPPROTO_TCP, TCP_USER_TIMEOUT), int(T::kUnackedTimeout.count()));
    }
}

QTEST_GUILESS_MAIN(TestWire)
#include "tst_wire.moc"
