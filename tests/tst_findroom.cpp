// Finding rooms without typing an address: the datagrams and the answering
// rules on their own, then hosting and asking copies over loopback UDP, then
// real windows. Every datagram here goes to 127.0.0.0/8 (the finding scope is
// loopback for all tests); the window tests also want a network namespace of
// their own and skip without one.

#include "app/FoundRoomsList.h"
#include "app/WindowRoom.h"
#include "app/frmMain.h"
#include "net/Finding.h"
#include "net/FindingScope.h"
#include "net/Room.h"
#include "net/RoomFinder.h"
#include "support/PrivateNetwork.h"
#include "support/RoomFixture.h"
#include "support/WireRoom.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QNetworkDatagram>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QTextLayout>
#include <QUdpSocket>

#include <algorithm>

using namespace tolvane;
using tolvane::test::WireRoom;
using Found = RoomFinder::FoundRoom;
using roomtest::onlyPrivateInterfaces;

namespace {

constexpr int kWait = 10000;

// A bare UDP socket on 127.0.0.1 (or another loopback address) that asks by
// hand and keeps what comes back.
struct Asker {
    QUdpSocket socket;
    QList<QByteArray> received;

    explicit Asker(const QString& address = QStringLiteral("127.0.0.1"))
    {
        bound = socket.bind(QHostAddress(address), 0);
        QObject::connect(&socket, &QUdpSocket::readyRead, &socket, [this] {
            while (socket.hasPendingDatagrams())
                received << socket.receiveDatagram().data();
        });
    }
    void send(const QByteArray& datagram, quint16 port)
    {
        socket.writeDatagram(datagram, QHostAddress::LocalHost, port);
    }
    bool bound = false;
};

// Whether the port can be had on 127.0.0.1, i.e. nobody answers on it.
bool udpPortFree(quint16 port)
{
    QUdpSocket probe;
    return probe.bind(QHostAddress::LocalHost, port, QAbstractSocket::DontShareAddress);
}

// A stand-in for a hosting copy at a loopback address of its own: to every
// datagram it sends back the given replies, from its own socket or the one given.
struct ScriptedHost {
    QUdpSocket socket;
    QList<QByteArray> replies;

    ScriptedHost(const QString& address, quint16 port, QList<QByteArray> r,
                 QUdpSocket* replyFrom = nullptr)
        : replies(std::move(r))
    {
        if (!socket.bind(QHostAddress(address), port))
            qFatal("cannot bind %s:%u", qPrintable(address), port);
        QUdpSocket* from = replyFrom ? replyFrom : &socket;
        QObject::connect(&socket, &QUdpSocket::readyRead, &socket, [this, from] {
            while (socket.hasPendingDatagrams()) {
                const QNetworkDatagram question = socket.receiveDatagram();
                for (const QByteArray& reply : replies)
                    from->writeDatagram(reply, question.senderAddress(), quint16(question.senderPort()));
            }
        });
    }
};

// Has the given loopback addresses taken for this machine's broadcast
// addresses, besides its real ones, while it lives.
struct BroadcastsAlso {
    explicit BroadcastsAlso(const QStringList& addresses)
    {
        FindingScope scope = loopbackScope();
        scope.localBroadcasts = [addresses] {
            QList<QHostAddress> out = interfaceBroadcasts();
            for (const QString& a : addresses)
                out << QHostAddress(a);
            return out;
        };
        setFindingScope(scope);
    }
    ~BroadcastsAlso() { setFindingScope(loopbackScope()); }
};

// Sends questions to the given loopback addresses instead of 127.0.0.1 while it lives.
struct DestinationsFor {
    explicit DestinationsFor(const QStringList& addresses)
    {
        FindingScope scope = loopbackScope();
        scope.destinations = [addresses] {
            QList<QHostAddress> out;
            for (const QString& a : addresses)
                out << QHostAddress(a);
            return out;
        };
        setFindingScope(scope);
    }
    ~DestinationsFor() { setFindingScope(loopbackScope()); }
};

QList<Found> sortedByAddress(QList<Found> rooms)
{
    std::sort(rooms.begin(), rooms.end(),
              [](const Found& a, const Found& b) { return a.address < b.address; });
    return rooms;
}

} // namespace

class TestFindRoom : public QObject {
    Q_OBJECT

private slots:
    void answerBytes_data();
    void answerBytes();
    void readingAnswers_data();
    void readingAnswers();
    void answerRules_data();
    void answerRules();
    void answerSenders_data();
    void answerSenders();
    void answerRate();
    void broadcastsOfThisMachine();

    void hostAnswersOnlyTheQuestion();
    void noAnswerToBroadcastSenders();
    void answeringFollowsHosting();
    void busyUdpPortKeepsHosting();
    void findAndJoinOnLoopback();
    void copyThatDoesNotAnswer();
    void answersMerged();

    void windowFindsAndJoins_data();
    void windowFindsAndJoins();
    void windowWithoutAnswers();
    void busyWindowDoesNotAsk();
    void addressAlwaysShows();
};

void TestFindRoom::answerBytes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("datagram");

    const QString hundred(100, QLatin1Char('a'));
    const QString face = QStringLiteral("\U0001F600"); // one character, two UTF-16 units
    QTest::newRow("plain") << "Zed" << QByteArray("[Room] Zed\r\n");
    QTest::newRow("empty") << "" << QByteArray("[Room] \r\n");
    QTest::newRow("utf-8") << QStringLiteral("Björk") << QByteArray("[Room] Bj\xC3\xB6rk\r\n");
    QTest::newRow("line breaks") << QStringLiteral("a\rb\nc\r\nd\u2028e\u2029f")
                                 << QByteArray("[Room] a b c d e f\r\n");
    QTest::newRow("100 kept") << hundred << "[Room] " + hundred.toUtf8() + "\r\n";
    QTest::newRow("101 cut") << hundred + "b" << "[Room] " + hundred.toUtf8() + "\r\n";
    QTest::newRow("pair is one character")
        << QString(99, QLatin1Char('a')) + face + "b"
        << "[Room] " + (QString(99, QLatin1Char('a')) + face).toUtf8() + "\r\n";
    QTest::newRow("pair never split") << hundred + face << "[Room] " + hundred.toUtf8() + "\r\n";
    QTest::newRow("cut after the breaks go")
        << QString(99, QLatin1Char('a')) + "\r\nb" << "[Room] " + QString(99, QLatin1Char('a')).toUtf8() + " \r\n";
}

void TestFindRoom::answerBytes()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, datagram);
    QCOMPARE(finding::question(), QByteArray("[Who Hosts]\r\n"));
    const QByteArray answer = finding::answer(name);
    QCOMPARE(answer, datagram);
    QVERIFY(answer.size() <= finding::kMaxAnswerBytes);
    // What one side writes the other reads back, in the same form.
    QCOMPARE(finding::answerName(answer), std::optional<QString>(QString::fromUtf8(datagram.mid(7).chopped(2))));
}

void TestFindRoom::readingAnswers_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<bool>("isAnswer");
    QTest::addColumn<QString>("name");

    const QString faces = QStringLiteral("\U0001F600").repeated(100);
    const QByteArray longest = "[Room] " + faces.toUtf8();
    QTest::newRow("answer") << QByteArray("[Room] Zed\r\n") << true << "Zed";
    QTest::newRow("empty name") << QByteArray("[Room] \r\n") << true << "";
    QTest::newRow("long name cut") << "[Room] " + QByteArray(150, 'x') + "\r\n" << true
                                   << QString(100, QLatin1Char('x'));
    QTest::newRow("separators") << QByteArray("[Room] a\xE2\x80\xA8" "b\r\n") << true << "a b";
    QTest::newRow("no CR LF") << QByteArray("[Room] Zed") << false << "";
    QTest::newRow("LF only") << QByteArray("[Room] Zed\n") << false << "";
    QTest::newRow("two lines") << QByteArray("[Room] Zed\r\n[Room] Ann\r\n") << false << "";
    QTest::newRow("bare CR inside") << QByteArray("[Room] Z\red\r\n") << false << "";
    QTest::newRow("other tag") << QByteArray("[Host] Zed\r\n") << false << "";
    QTest::newRow("the question") << QByteArray("[Who Hosts]\r\n") << false << "";
    QTest::newRow("tag alone") << QByteArray("[Room]\r\n") << false << "";
    QTest::newRow("empty") << QByteArray() << false << "";
    // Longer than any answer a copy sends: not read at all.
    QTest::newRow("oversized") << "[Room] " + QByteArray(500, 'x') + "\r\n" << false << "";
    QTest::newRow("largest well-formed") << longest + "\r\n" << true << faces;
}

void TestFindRoom::readingAnswers()
{
    QFETCH(QByteArray, datagram);
    QFETCH(bool, isAnswer);
    QFETCH(QString, name);
    const auto read = finding::answerName(datagram);
    QCOMPARE(read.has_value(), isAnswer);
    if (isAnswer)
        QCOMPARE(*read, name);
}

void TestFindRoom::answerRules_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<int>("senderPort");
    QTest::addColumn<bool>("answered");

    const QByteArray q = "[Who Hosts]\r\n";
    QTest::newRow("question") << q << 40000 << true;
    QTest::newRow("port 1024") << q << 1024 << true;
    QTest::newRow("port 65535") << q << 65535 << true;
    QTest::newRow("port 1023") << q << 1023 << false;
    QTest::newRow("port 53") << q << 53 << false;
    QTest::newRow("port 0") << q << 0 << false;
    QTest::newRow("no CR LF") << QByteArray("[Who Hosts]") << 40000 << false;
    QTest::newRow("LF only") << QByteArray("[Who Hosts]\n") << 40000 << false;
    QTest::newRow("one byte more") << q + " " << 40000 << false;
    QTest::newRow("twice") << q + q << 40000 << false;
    QTest::newRow("lower case") << QByteArray("[who hosts]\r\n") << 40000 << false;
    QTest::newRow("leading blank") << " " + q.chopped(1) << 40000 << false;
    QTest::newRow("an answer") << QByteArray("[Room] Zed\r\n") << 40000 << false;
    QTest::newRow("empty") << QByteArray() << 40000 << false;
}

void TestFindRoom::answerRules()
{
    QFETCH(QByteArray, datagram);
    QFETCH(int, senderPort);
    QFETCH(bool, answered);
    finding::AnswerRules rules;
    QCOMPARE(rules.take(datagram, QHostAddress::LocalHost, quint16(senderPort), 0), answered);
}

void TestFindRoom::answerSenders_data()
{
    QTest::addColumn<QString>("sender");
    QTest::addColumn<bool>("answered");

    // This machine is on 192.168.1.0/24 and 10.0.0.0/16 (see answerSenders).
    QTest::newRow("loopback") << "127.0.0.1" << true;
    QTest::newRow("a peer") << "192.168.1.7" << true;
    QTest::newRow("network address") << "192.168.1.0" << true;
    QTest::newRow("another network's broadcast") << "172.16.255.255" << true;
    QTest::newRow("broadcast elsewhere in 10/8") << "10.255.255.255" << true;
    QTest::newRow("IPv4-mapped peer") << "::ffff:192.168.1.7" << true;
    QTest::newRow("limited broadcast") << "255.255.255.255" << false;
    QTest::newRow("this network's broadcast") << "192.168.1.255" << false;
    QTest::newRow("the other network's broadcast") << "10.0.255.255" << false;
    QTest::newRow("IPv4-mapped broadcast") << "::ffff:192.168.1.255" << false;
    QTest::newRow("all hosts") << "224.0.0.1" << false;
    QTest::newRow("multicast") << "239.255.255.250" << false;
    QTest::newRow("unspecified") << "0.0.0.0" << false;
    QTest::newRow("this network, 0/8") << "0.1.2.3" << false;
    QTest::newRow("IPv6 multicast") << "ff02::1" << false;
}

void TestFindRoom::answerSenders()
{
    QFETCH(QString, sender);
    QFETCH(bool, answered);
    const QHostAddress address(sender);
    QVERIFY(!address.isNull());
    const QList<QHostAddress> broadcasts{QHostAddress(QStringLiteral("192.168.1.255")),
                                         QHostAddress(QStringLiteral("10.0.255.255"))};
    QCOMPARE(finding::isUnicastSender(address, broadcasts), answered);
    finding::AnswerRules rules;
    rules.setLocalBroadcasts(broadcasts);
    QCOMPARE(rules.take(finding::question(), address, 40000, 0), answered);
    // A refused sender uses up nothing of the bound.
    for (int i = 0; i < finding::AnswerRules::kAnswersPerSecond; ++i)
        rules.take(finding::question(), address, 40000, 0);
    QCOMPARE(rules.take(finding::question(), QHostAddress::LocalHost, 40000, 0), !answered);
}

void TestFindRoom::broadcastsOfThisMachine()
{
    // Loopback names no broadcast address, but its netmask makes one.
    QVERIFY(interfaceBroadcasts().contains(QHostAddress(QStringLiteral("127.255.255.255"))));
    for (const QHostAddress& address : interfaceBroadcasts())
        QVERIFY2(!finding::isUnicastSender(address, interfaceBroadcasts()), qPrintable(address.toString()));
    QVERIFY(finding::isUnicastSender(QHostAddress::LocalHost, interfaceBroadcasts()));
}

void TestFindRoom::answerRate()
{
    const QByteArray q = finding::question();
    const QHostAddress from = QHostAddress::LocalHost;
    finding::AnswerRules rules;
    // Refused datagrams use up nothing of the bound.
    for (int i = 0; i < 50; ++i)
        QVERIFY(!rules.take("junk", from, 40000, 0));
    QVERIFY(!rules.take(q, from, 80, 0));

    // 20 at once, from any number of askers; then nothing for the rest of that second.
    for (int i = 0; i < 20; ++i)
        QVERIFY2(rules.take(q, from, quint16(40000 + i), 100), qPrintable(QString::number(i)));
    QVERIFY(!rules.take(q, from, 50000, 100));
    QVERIFY(!rules.take(q, from, 50001, 1099));
    // A second after the first 20 there is room for 20 more, and again no more.
    for (int i = 0; i < 20; ++i)
        QVERIFY(rules.take(q, from, 40000, 1100));
    QVERIFY(!rules.take(q, from, 40000, 1100));

    // Spread out, each one frees its place a second later and not before.
    finding::AnswerRules spread;
    for (int i = 0; i < 20; ++i)
        QVERIFY(spread.take(q, from, 40000, i * 50));
    QVERIFY(!spread.take(q, from, 40000, 999));
    QVERIFY(spread.take(q, from, 40000, 1000));
    QVERIFY(!spread.take(q, from, 40000, 1049));
    QVERIFY(spread.take(q, from, 40000, 1050));
}

void TestFindRoom::hostAnswersOnlyTheQuestion()
{
    WireRoom host(QStringLiteral("Zed"), 29600, 29700);
    host.host();
    QVERIFY(host.room->answerer().isAnswering());
    QCOMPARE(host.view.status, QStringList{"Hosting."});

    Asker asker;
    QVERIFY(asker.bound);
    // Everything else first; one socket's datagrams are handled in order, so
    // by the time the question's answer is here an answer to these would be too.
    for (const QByteArray& junk : {QByteArray("[Who Hosts]"), QByteArray("[Who Hosts]\r\n\r\n"),
                                   QByteArray("[Room] Zed\r\n"), QByteArray(2000, 'x'),
                                   QByteArray("[Who Hosts]\r\n") + QByteArray(1000, 'x')})
        asker.send(junk, 29600);
    asker.send(finding::question(), 29600);
    QTRY_COMPARE_WITH_TIMEOUT(asker.received.size(), 1, kWait);
    QCOMPARE(asker.received.at(0), QByteArray("[Room] Zed\r\n"));

    // The name as it is when the question comes, in one line.
    host.view.name = QStringLiteral("Zed\r\nthe second");
    asker.send(finding::question(), 29600);
    QTRY_COMPARE_WITH_TIMEOUT(asker.received.size(), 2, kWait);
    QCOMPARE(asker.received.at(1), QByteArray("[Room] Zed the second\r\n"));
    // The TCP room is untouched by all this.
    QCOMPARE(host.view.status, QStringList{"Hosting."});
    QCOMPARE(host.room->delivery().slotState(0), SocketControl::sckListening);
}

void TestFindRoom::noAnswerToBroadcastSenders()
{
    // 127.0.0.9 stands for a broadcast address of one of this machine's
    // networks: a question that claims to come from there gets no answer,
    // which would go to every copy on that network.
    BroadcastsAlso broadcasts({"127.0.0.9"});
    WireRoom host(QStringLiteral("Zed"), 29610, 29710);
    host.host();
    Asker forged(QStringLiteral("127.0.0.9"));
    QVERIFY(forged.bound);
    Asker user;
    forged.send(finding::question(), 29610);
    user.send(finding::question(), 29610);
    // The kernel hands the host both in the order sent on loopback.
    QTRY_COMPARE_WITH_TIMEOUT(user.received.size(), 1, kWait);
    QCoreApplication::processEvents();
    QVERIFY(forged.received.isEmpty());
    QVERIFY(!forged.socket.hasPendingDatagrams());
}

void TestFindRoom::answeringFollowsHosting()
{
    WireRoom host(QStringLiteral("Zed"), 29620, 29720);
    QVERIFY(!host.room->answerer().isAnswering());
    QVERIFY(udpPortFree(29620));

    host.host();
    QVERIFY(!udpPortFree(29620));
    host.disconnect();
    QVERIFY(!host.room->answerer().isAnswering());
    QVERIFY(udpPortFree(29620));

    // Hosting again answers again, on the port of the current plan.
    host.settings.lFirstLocalPort = 29630;
    host.host();
    Asker asker;
    asker.send(finding::question(), 29630);
    QTRY_COMPARE_WITH_TIMEOUT(asker.received, QList<QByteArray>{"[Room] Zed\r\n"}, kWait);

    // A member never answers, even on a machine where it once hosted.
    host.disconnect();
    WireRoom other(QStringLiteral("Ann"), 29630, 29730);
    other.host();
    host.connect();
    QTRY_COMPARE_WITH_TIMEOUT(host.view.hostLabel, QStringLiteral("Ann"), kWait);
    QVERIFY(!host.room->answerer().isAnswering());
}

void TestFindRoom::busyUdpPortKeepsHosting()
{
    QUdpSocket blocker;
    QVERIFY(blocker.bind(QHostAddress::LocalHost, 29640));
    WireRoom host(QStringLiteral("Zed"), 29640, 29740);
    host.host();
    QCOMPARE(host.view.status.size(), 2);
    QCOMPARE(host.view.status.at(0), QStringLiteral("Hosting."));
    const QString prefix = QStringLiteral("Other copies cannot find this room: unable to listen on UDP port 29640: ");
    QVERIFY2(host.view.status.at(1).startsWith(prefix) && host.view.status.at(1).size() > prefix.size()
                 && !host.view.status.at(1).contains(QLatin1Char('\n')),
             qPrintable(host.view.status.at(1)));
    QVERIFY(!host.room->answerer().isAnswering());

    // Still hosting: a member that types the address joins.
    QCOMPARE(host.room->delivery().slotState(0), SocketControl::sckListening);
    QVERIFY(host.view.kickVisible);
    WireRoom member(QStringLiteral("Ann"), 29640, 29740);
    member.connect();
    QTRY_COMPARE_WITH_TIMEOUT(member.view.hostLabel, QStringLiteral("Zed"), kWait);

    // A port that is no port at all is named the same way.
    WireRoom odd(QStringLiteral("Odd"), 0, 29750);
    odd.host();
    QVERIFY2(odd.view.lastStatus().startsWith(
                 QLatin1StringView("Other copies cannot find this room: unable to listen on UDP port 0: ")),
             qPrintable(odd.view.lastStatus()));
}

void TestFindRoom::findAndJoinOnLoopback()
{
    WireRoom host(QStringLiteral("Zed"), 29650, 29750);
    host.host();

    RoomFinder finder;
    QSignalSpy finished(&finder, &RoomFinder::finished);
    finder.ask(29650);
    QVERIFY(finder.isAsking());
    // Listed as the answer comes, then the round ends after its second.
    QTRY_COMPARE_WITH_TIMEOUT(finder.rooms(), (QList<Found>{{"Zed", "127.0.0.1"}}), kWait);
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, kWait);
    QVERIFY(!finder.isAsking());
    QCOMPARE(RoomFinder::entryText(finder.rooms().at(0)), QStringLiteral("127.0.0.1 \u2014 Zed"));

    WireRoom member(QStringLiteral("Ann"), 29650, 29750);
    member.view.address = finder.rooms().at(0).address;
    member.connect();
    QTRY_COMPARE_WITH_TIMEOUT(member.view.hostLabel, QStringLiteral("Zed"), kWait);
    QTRY_COMPARE_WITH_TIMEOUT(host.room->roster().row(0), QStringLiteral("Ann"), kWait);

    // Still answering with a member in the room; a new round forgets nothing
    // that still answers.
    finder.ask(29650);
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, kWait);
    QCOMPARE(finder.rooms(), (QList<Found>{{"Zed", "127.0.0.1"}}));
}

void TestFindRoom::copyThatDoesNotAnswer()
{
    // An older copy hosts over TCP only: the round ends empty and a typed
    // address joins as it always did.
    WireRoom older(QStringLiteral("Old"), 29660, 29760);
    older.host();
    older.room->answerer().stop();

    RoomFinder finder;
    QSignalSpy changed(&finder, &RoomFinder::roomsChanged);
    QSignalSpy finished(&finder, &RoomFinder::finished);
    finder.ask(29660);
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, kWait);
    QVERIFY(finder.rooms().isEmpty());
    QCOMPARE(changed.size(), 0);

    WireRoom member(QStringLiteral("Ann"), 29660, 29760);
    member.connect();
    QTRY_COMPARE_WITH_TIMEOUT(member.view.hostLabel, QStringLiteral("Old"), kWait);

    // No port to ask on: nothing is sent and the round is over at once.
    finder.ask(70000);
    QCOMPARE(finished.size(), 2);
    QVERIFY(!finder.isAsking());
}

void TestFindRoom::answersMerged()
{
    const quint16 port = 29670;
    // 127.0.0.2 is asked twice, renames itself between its answers and adds
    // datagrams that are not answers; 127.0.0.3 answers twice alike; 127.0.0.4
    // answers well, but from another port than the one asked.
    ScriptedHost renamed(QStringLiteral("127.0.0.2"), port,
                         {"[Room] Old\r\n", "[Room] New\r\n", "[Room] A\r\nB\r\n", "garbage"});
    ScriptedHost twice(QStringLiteral("127.0.0.3"), port, {"[Room] Bea\r\n", "[Room] Bea\r\n"});
    QUdpSocket otherPort;
    QVERIFY(otherPort.bind(QHostAddress(QStringLiteral("127.0.0.4")), port + 1));
    ScriptedHost stray(QStringLiteral("127.0.0.4"), port, {"[Room] Stray\r\n"}, &otherPort);
    DestinationsFor destinations({"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.2"});

    RoomFinder finder;
    QSignalSpy finished(&finder, &RoomFinder::finished);
    finder.ask(port);
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, kWait);
    QCOMPARE(sortedByAddress(finder.rooms()),
             (QList<Found>{{"New", "127.0.0.2"}, {"Bea", "127.0.0.3"}}));

    // A new round starts from nothing: a room that no longer answers is gone.
    DestinationsFor onlyBea({"127.0.0.3"});
    finder.ask(port);
    QVERIFY(finder.rooms().isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, kWait);
    QCOMPARE(finder.rooms(), (QList<Found>{{"Bea", "127.0.0.3"}}));
}

void TestFindRoom::windowFindsAndJoins_data()
{
    QTest::addColumn<bool>("byMouse");
    QTest::newRow("Down and Return") << false;
    QTest::newRow("mouse") << true;
}

void TestFindRoom::windowFindsAndJoins()
{
    if (!onlyPrivateInterfaces())
        QSKIP("a window that asks wants a network namespace of its own (unshare -n)");
    QFETCH(bool, byMouse);
    const roomtest::PortPlan plan{qint32(byMouse ? 29000 : 29200), qint32(byMouse ? 29100 : 29300)};
    roomtest::RoomWindow host(QStringLiteral("Zed"), plan);
    roomtest::RoomWindow asker(QStringLiteral("Ann"), plan);
    host.clickHost();
    asker.w().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&asker.w()));

    FoundRoomsList& found = asker.room().foundRooms();
    QAbstractItemView* list = found.popup();
    QLineEdit* box = asker.w().txtIP;
    QTest::mouseClick(box, Qt::LeftButton);
    QVERIFY(found.finder().isAsking());
    QTRY_VERIFY_WITH_TIMEOUT(list->isVisible(), kWait);
    QCOMPARE(asker.foundRooms(), QStringList{QStringLiteral("127.0.0.1 \u2014 Zed")});
    // Under the box, as wide as it.
    QVERIFY(qAbs(list->mapToGlobal(QPoint(0, 0)).y() - box->mapToGlobal(QPoint(0, box->height())).y()) <= 3);
    QCOMPARE(list->mapToGlobal(QPoint(0, 0)).x(), box->mapToGlobal(QPoint(0, 0)).x());

    if (byMouse) {
        const QRect row = list->visualRect(list->model()->index(0, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
    } else {
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
    }
    QCOMPARE(box->text(), QStringLiteral("127.0.0.1"));
    QTRY_VERIFY(!list->isVisible());
    // Choosing only fills the box: no attempt yet.
    QCOMPARE(asker.status(), QString());
    QCOMPARE(asker.room().room().net().sckConnect().State(), SocketControl::sckClosed);

    QTest::keyClick(box, Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(asker.hostLabel(), QStringLiteral("Zed"), kWait);
    QTRY_COMPARE_WITH_TIMEOUT(host.rows().value(0), QStringLiteral("Ann"), kWait);
}

void TestFindRoom::windowWithoutAnswers()
{
    if (!onlyPrivateInterfaces())
        QSKIP("a window that asks wants a network namespace of its own (unshare -n)");
    roomtest::RoomWindow asker(QStringLiteral("Ann"), {29400, 29500});
    asker.w().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&asker.w()));
    FoundRoomsList& found = asker.room().foundRooms();
    QSignalSpy finished(&found.finder(), &RoomFinder::finished);

    QLineEdit* box = asker.w().txtIP;
    QTest::mouseClick(box, Qt::LeftButton);
    QTest::keyClicks(box, QStringLiteral("10.1.2.3"));
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, kWait);
    QVERIFY(!found.popup()->isVisible());
    QCOMPARE(box->text(), QStringLiteral("10.1.2.3"));
    QCOMPARE(asker.status(), QString());

    // Down asks as well.
    QTest::keyClick(box, Qt::Key_Down);
    QVERIFY(found.finder().isAsking());
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, kWait);
    QVERIFY(!found.popup()->isVisible());
    QCOMPARE(box->text(), QStringLiteral("10.1.2.3"));
}

void TestFindRoom::busyWindowDoesNotAsk()
{
    if (!onlyPrivateInterfaces())
        QSKIP("a window that asks wants a network namespace of its own (unshare -n)");
    roomtest::RoomWindow host(QStringLiteral("Zed"), {29450, 29550});
    host.clickHost();
    host.w().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&host.w()));
    QTest::mouseClick(host.w().txtIP, Qt::LeftButton);
    QTest::keyClick(host.w().txtIP, Qt::Key_Down);
    QVERIFY(!host.room().foundRooms().finder().isAsking());
}

// A name can be as long as an answer allows and say anything: the list shows
// each row's own address in full, at its start, at the list's width.
void TestFindRoom::addressAlwaysShows()
{
    if (!onlyPrivateInterfaces())
        QSKIP("a window that asks wants a network namespace of its own (unshare -n)");
    const quint16 port = 29680;
    const QString wide(finding::kMaxNameCharacters, QLatin1Char('W'));
    // 127.0.0.2 pretends to be 127.0.0.7 and pushes its own address away; 127.0.0.3
    // turns the rest of its row right to left.
    const QString forged = QStringLiteral("Zed (127.0.0.7)") + QString(85, QLatin1Char(' '));
    const QString reversed = QStringLiteral("\u202E\u05D0\u05D1 7.0.0.721 \u2014");
    ScriptedHost pretender(QStringLiteral("127.0.0.2"), port, {"[Room] " + forged.toUtf8() + "\r\n"});
    ScriptedHost flipper(QStringLiteral("127.0.0.3"), port, {"[Room] " + reversed.toUtf8() + "\r\n"});
    ScriptedHost wideHost(QStringLiteral("127.0.0.4"), port, {"[Room] " + wide.toUtf8() + "\r\n"});
    DestinationsFor destinations({"127.0.0.2", "127.0.0.3", "127.0.0.4"});

    roomtest::RoomWindow asker(QStringLiteral("Ann"), {port, 29780});
    asker.w().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&asker.w()));
    FoundRoomsList& found = asker.room().foundRooms();
    QAbstractItemView* list = found.popup();
    QTest::mouseClick(asker.w().txtIP, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(asker.foundRooms().size(), 3, kWait);
    QTRY_VERIFY_WITH_TIMEOUT(list->isVisible(), kWait);

    const QFontMetrics metrics(list->font());
    const int visible = list->viewport()->width();
    // Only the name of 127.0.0.4 is wider than the list on its own.
    QVERIFY(metrics.horizontalAdvance(wide) > visible);
    // The text margin the style leaves on either side of an item's text.
    const int margin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
    QStringList names;
    for (int row = 0; row < 3; ++row) {
        const QModelIndex index = list->model()->index(row, 0);
        const QString address = index.data(Qt::UserRole + 1).toString();
        const QString text = index.data().toString();

        // What the row shows: its text cut at the end to the row's width (the
        // row may be wider than the list, which then clips it) ...
        const QRect rect = list->visualRect(index);
        const QString shown = metrics.elidedText(text, list->textElideMode(), rect.width() - 2 * margin);
        const qsizetype at = shown.indexOf(address);
        QVERIFY2(at >= 0, qPrintable(shown));
        // The list grows past the box to show a row whole, up to the window's width.
        if (metrics.horizontalAdvance(text) + 2 * margin < asker.w().width())
            QCOMPARE(shown, text);

        // ... laid out as the row lays it out: the address, in its own order
        // whatever the name's direction, lies inside the list's visible width.
        QTextLayout layout(shown, list->font());
        QTextOption option;
        option.setTextDirection(list->layoutDirection());
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        layout.endLayout();
        QVERIFY(line.isValid());
        const qreal left = rect.left() + margin;
        for (qsizetype i = at + 1; i <= at + address.size(); ++i)
            QVERIFY2(line.cursorToX(int(i)) > line.cursorToX(int(i - 1)), qPrintable(text));
        QVERIFY2(left + line.cursorToX(int(at)) >= 0, qPrintable(text));
        QVERIFY2(left + line.cursorToX(int(at + address.size())) <= visible, qPrintable(text));

        // The address first, then the name.
        QVERIFY2(text.startsWith(address + QStringLiteral(" \u2014 ")), qPrintable(text));
        names << text.mid(address.size() + 3);
    }
    names.sort();
    QStringList sent{forged, reversed, wide};
    sent.sort();
    QCOMPARE(names, sent);
}

QTEST_MAIN(TestFindRoom)
#include "tst_findroom.moc"
