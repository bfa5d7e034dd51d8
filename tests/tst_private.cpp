// Private rooms over real TLS on loopback: who gets in, what each failure
// says, what a copy without TLS hears, the bound on guessing, and what the
// wire shows to anyone who reads it.

#include "app/Languages.h"
#include "features/Chat.h"
#include "features/Drawing.h"
#include "net/Finding.h"
#include "net/Lobby.h"
#include "net/Pen.h"
#include "net/RoomFinder.h"
#include "net/RoomKey.h"
#include "support/WireRoom.h"

#include <QSslConfiguration>
#include <QSslPreSharedKeyAuthenticator>
#include <QSslSocket>
#include <QTcpServer>
#include <QTranslator>
#include <QTcpSocket>
#include <QThreadPool>
#include <QtTest>

#include <memory>
#include <vector>

using namespace tolvane;
using tolvane::test::WireRoom;

namespace {

const QString kPassword = QStringLiteral("correct horse battery staple");

// Each test case takes ports of its own, so lingering connections of one never
// meet the next. Ports 21200 to 23999: below the range the system hands out to
// outgoing connections (32768 and up), which could hold a port just as a room
// needs it.
qint32 nextPorts()
{
    static qint32 base = 21000;
    base += 200;
    return base;
}

bool hasStatus(const WireRoom& r, const QString& line) { return r.view.status.contains(line); }

// Whether Host started a room; checked where it is clicked, so that a taken
// port fails there with the status pane's reason rather than later as a timeout.
bool startsHosting(WireRoom& r)
{
    r.host();
    return r.view.lastStatus().startsWith(QLatin1String("Hosting"));
}

// A plain TCP forwarder between a member and the host that keeps every byte
// it passes, in each direction.
class Tap : public QObject {
public:
    QByteArray toHost;
    QByteArray toMember;

    bool listen(quint16 port, quint16 hostPort)
    {
        m_hostPort = hostPort;
        connect(&m_server, &QTcpServer::newConnection, this, &Tap::onConnection);
        return m_server.listen(QHostAddress::LocalHost, port);
    }

private:
    void onConnection()
    {
        while (QTcpSocket* member = m_server.nextPendingConnection()) {
            auto* host = new QTcpSocket(member);
            host->connectToHost(QHostAddress::LocalHost, m_hostPort);
            connect(member, &QTcpSocket::readyRead, this, [this, member, host] {
                const QByteArray bytes = member->readAll();
                toHost += bytes;
                if (host->state() == QAbstractSocket::ConnectedState)
                    host->write(bytes);
                else
                    m_early += bytes;
            });
            connect(host, &QTcpSocket::connected, this, [this, host] {
                host->write(m_early);
                m_early.clear();
            });
            connect(host, &QTcpSocket::readyRead, this, [this, member, host] {
                const QByteArray bytes = host->readAll();
                toMember += bytes;
                member->write(bytes);
            });
        }
    }

    QTcpServer m_server;
    quint16 m_hostPort = 0;
    QByteArray m_early;
};

// Splits a byte stream into TLS records; false when it is anything else.
bool onlyTlsRecords(const QByteArray& stream, QString* why)
{
    qsizetype at = 0;
    while (at < stream.size()) {
        if (stream.size() - at < 5) {
            *why = QStringLiteral("a cut record header at %1").arg(at);
            return false;
        }
        const auto type = quint8(stream.at(at));
        const auto major = quint8(stream.at(at + 1));
        const int length = (quint8(stream.at(at + 3)) << 8) | quint8(stream.at(at + 4));
        // change_cipher_spec, alert, handshake, application_data; TLS 1.x
        if (type < 0x14 || type > 0x17 || major != 3) {
            *why = QStringLiteral("byte %1 opens no TLS record").arg(at);
            return false;
        }
        at += 5 + length;
    }
    return at == stream.size();
}

// A TLS client of the test's own, to fail handshakes at will without a
// derivation each time.
std::unique_ptr<QSslSocket> guess(quint16 port, QByteArray key)
{
    auto socket = std::make_unique<QSslSocket>();
    socket->setSslConfiguration(RoomKey::tlsConfiguration());
    QObject::connect(socket.get(), &QSslSocket::preSharedKeyAuthenticationRequired,
                     [key](QSslPreSharedKeyAuthenticator* a) {
                         a->setIdentity("tolvane");
                         a->setPreSharedKey(key);
                     });
    socket->connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
    return socket;
}

// A copy without TLS: it connects, writes its lines and keeps what it hears.
struct PlainVisitor {
    QTcpSocket socket;
    QByteArray heard;

    PlainVisitor(quint16 port, const QByteArray& lines)
    {
        QObject::connect(&socket, &QTcpSocket::connected, [this, lines] { socket.write(lines); });
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] { heard += socket.readAll(); });
        socket.connectToHost(QHostAddress::LocalHost, port);
    }
    bool closed() const { return socket.state() == QAbstractSocket::UnconnectedState; }
};

// What a private member's copy sends first: its ClientHello, caught by a
// listener that never answers.
QByteArray clientHello()
{
    static QByteArray hello;
    if (!hello.isEmpty())
        return hello;
    QTcpServer catcher;
    if (!catcher.listen(QHostAddress::LocalHost))
        return {};
    QSslSocket client;
    client.setSslConfiguration(RoomKey::tlsConfiguration());
    client.connectToHostEncrypted(QStringLiteral("127.0.0.1"), catcher.serverPort());
    if (!catcher.waitForNewConnection(5000))
        return {};
    QTcpSocket* caught = catcher.nextPendingConnection();
    if (!QTest::qWaitFor([&] { return (hello += caught->readAll()).size() > 100; }, 5000))
        hello.clear();
    return hello;
}

// Connections from other addresses that never become members: each address
// keeps `each` open and opens another as soon as the host closes one. A
// squatter says nothing, or only a handshake's first byte, or a whole
// ClientHello (or, to an open room, half of "[Joined]").
class Squatters : public QObject {
public:
    Squatters(quint16 port, QByteArray says, int addresses, int each)
        : m_port(port), m_says(std::move(says))
    {
        for (int a = 0; a < addresses; ++a) {
            const QHostAddress from(QStringLiteral("127.0.0.%1").arg(2 + a));
            for (int i = 0; i < each; ++i)
                open(from);
        }
    }
    ~Squatters() override
    {
        m_stopped = true;
        for (QTcpSocket* s : findChildren<QTcpSocket*>())
            s->abort();
    }
    int closedByHost = 0;

private:
    void open(const QHostAddress& from)
    {
        auto* s = new QTcpSocket(this);
        s->bind(from);
        QObject::connect(s, &QTcpSocket::connected, s, [this, s] { s->write(m_says); });
        QObject::connect(s, &QTcpSocket::disconnected, this, [this, s, from] {
            s->deleteLater();
            if (m_stopped)
                return;
            ++closedByHost;
            open(from);
        });
        s->connectToHost(QHostAddress::LocalHost, m_port);
    }

    quint16 m_port;
    QByteArray m_says;
    bool m_stopped = false;
};

} // namespace

class tst_Private : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void keyIsScryptOfThePassword_data();
    void keyIsScryptOfThePassword();
    void samePasswordChatsAndDraws();
    void failuresReadAsTheirSentence_data();
    void failuresReadAsTheirSentence();
    void passwordAskedForJoins();
    void copyWithoutTlsHearsOnlyPrivateRoom();
    void guessingIsBounded();
    void handshakeWithoutAnswerEnds();
    void wireShowsOnlyTls();
    void findingTellsPrivateRooms();
    void squattersKeepNoMemberOut_data();
    void squattersKeepNoMemberOut();
    void keyDerivedOffTheWindowThread();
    void disconnectCancelsTheDerivation();
    void wrongPasswordAskedForAgain();
};

void tst_Private::initTestCase()
{
    // The status lines that count read as the program shows them in English.
    auto* english = new QTranslator(this);
    QVERIFY(english->load(QStringLiteral("tolvane_en"), languages::kCatalogueFolder));
    QCoreApplication::installTranslator(english);
    if (!RoomKey::tlsAvailable())
        QSKIP("Qt has no TLS backend with ECDHE-PSK-CHACHA20-POLY1305 here");
}

void tst_Private::keyIsScryptOfThePassword_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QByteArray>("hint");
    QTest::addColumn<QByteArray>("key");
    // Worked out with Python's hashlib.scrypt, a separate implementation.
    QTest::newRow("ASCII") << kPassword << QByteArray("00112233445566778899aabbccddeeff")
                           << QByteArray::fromHex("de24605660a4b91dbbb44f3ddbd5ddc1c751aa666d79fc221a3a0c0d006fa4de");
    QTest::newRow("UTF-8") << QStringLiteral("p\u00e4ssw\u00f6rd \u2713") << QByteArray("0123456789abcdef0123456789abcdef")
                           << QByteArray::fromHex("751c2119b6d1fdf3117fa3a3c175c3b53953c00825f0d09f7ffebb59c43d604a");
}

// Other implementations derive the same key from the same password and hint.
void tst_Private::keyIsScryptOfThePassword()
{
    QFETCH(QString, password);
    QFETCH(QByteArray, hint);
    QFETCH(QByteArray, key);
    QCOMPARE(RoomKey::derive(password, hint), key);

    // The host's hint: 32 lowercase hexadecimal characters, new on every Host.
    RoomKey host;
    host.setPassword(password);
    host.startHosting();
    const QByteArray first = host.hint();
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(QString::fromLatin1(first)).hasMatch());
    QTRY_VERIFY(host.hostKeyReady());
    QCOMPARE(host.hostKey(), RoomKey::derive(password, first));
    host.startHosting();
    QVERIFY(host.hint() != first);
    QVERIFY(!host.hostKeyReady());
    QTRY_VERIFY(host.hostKeyReady());
}

// Two copies with the same password chat and draw, and a late joiner gets
// the board, all through TLS.
void tst_Private::samePasswordChatsAndDraws()
{
    const qint32 ports = nextPorts();
    WireRoom host(QStringLiteral("Hal"), ports, ports + 100);
    WireRoom ann(QStringLiteral("Ann"), ports, ports + 100);
    WireRoom bea(QStringLiteral("Bea"), ports, ports + 100);
    for (WireRoom* r : {&host, &ann, &bea})
        r->room->net().roomKey.setPassword(kPassword);

    host.host();
    QCOMPARE(host.view.lastStatus(), QStringLiteral("Hosting a private room."));
    ann.connect();
    QTRY_VERIFY_WITH_TIMEOUT(hasStatus(ann, QStringLiteral("You have connected to Hal.")), 10000);
    QTRY_VERIFY(hasStatus(host, QStringLiteral("Ann joined.")));

    ann.room->chat().Send(QStringLiteral("hello from Ann"));
    QTRY_VERIFY(host.view.transcript.contains(QStringLiteral("Ann: hello from Ann")));
    host.room->chat().Send(QStringLiteral("hello from Hal"));
    QTRY_VERIFY(ann.view.transcript.contains(QStringLiteral("Hal: hello from Hal")));

    host.room->drawing().press(1, 0, 150, 150);
    host.room->drawing().drag(1, 0, 900, 600);
    QTRY_VERIFY(!ann.view.segments.isEmpty());

    host.view.board.fill(Qt::yellow);
    host.view.board.setPixel(240, 192, qRgb(0, 0, 128));
    bea.connect();
    QTRY_VERIFY_WITH_TIMEOUT(bea.view.boardPictures > 0, 10000);
    QCOMPARE(bea.view.board, host.view.board);
    QTRY_VERIFY(hasStatus(ann, QStringLiteral("Bea joined.")));
}

void tst_Private::failuresReadAsTheirSentence_data()
{
    QTest::addColumn<QString>("hostPassword");
    QTest::addColumn<QString>("memberPassword");
    QTest::addColumn<QString>("sentence");
    QTest::addColumn<QString>("hostLine");

    QTest::newRow("wrong password")
        << kPassword << QStringLiteral("correct horse battery stapler")
        << QStringLiteral("Unable to connect. The room password does not match.")
        << QStringLiteral("A copy at 127.0.0.1 gave a wrong room password.");
    // Never plain text instead: an impostor could pose as an open host.
    QTest::newRow("password for an open room")
        << QString() << kPassword
        << QStringLiteral("Unable to connect. This room is open: clear Room Password to join it.") << QString();
    QTest::newRow("no password, asked, cancelled")
        << kPassword << QString() << QStringLiteral("Unable to connect. The room needs a password.") << QString();
}

// Each failure is one sentence in the status pane, and the member is idle again.
void tst_Private::failuresReadAsTheirSentence()
{
    QFETCH(QString, hostPassword);
    QFETCH(QString, memberPassword);
    QFETCH(QString, sentence);
    QFETCH(QString, hostLine);

    const qint32 ports = nextPorts();
    WireRoom host(QStringLiteral("Hal"), ports, ports + 100);
    WireRoom ann(QStringLiteral("Ann"), ports, ports + 100);
    host.room->net().roomKey.setPassword(hostPassword);
    ann.room->net().roomKey.setPassword(memberPassword);
    QVERIFY2(startsHosting(host), qPrintable(host.view.status.join(u'\n')));
    ann.connect();

    QTRY_COMPARE_WITH_TIMEOUT(ann.view.lastStatus(), sentence, 15000);
    QCOMPARE(ann.view.status.filter(QStringLiteral("Unable to connect.")).size(), 1);
    QCOMPARE(ann.memberState(), SocketControl::sckClosed);
    QVERIFY(!ann.room->busy());
    QCOMPARE(ann.view.passwordAsks, memberPassword.isEmpty() && !hostPassword.isEmpty() ? 1 : 0);
    // Only one attempt: the room's answer holds for every port pair.
    QVERIFY(!hasStatus(host, QStringLiteral("Ann joined.")));
    if (!hostLine.isEmpty())
        QTRY_VERIFY(hasStatus(host, hostLine));
    else
        QVERIFY(!host.view.status.filter(QStringLiteral("wrong room password")).size());
    // The host is still open to others.
    QTRY_VERIFY(host.room->delivery().slotState(0) == SocketControl::sckListening);
}

// Asked for the password, the user gives it: the same Connect joins.
void tst_Private::passwordAskedForJoins()
{
    const qint32 ports = nextPorts();
    WireRoom host(QStringLiteral("Hal"), ports, ports + 100);
    WireRoom ann(QStringLiteral("Ann"), ports, ports + 100);
    host.room->net().roomKey.setPassword(kPassword);
    ann.view.passwordAnswer = kPassword;
    QVERIFY2(startsHosting(host), qPrintable(host.view.status.join(u'\n')));
    ann.connect();
    QTRY_VERIFY_WITH_TIMEOUT(hasStatus(ann, QStringLiteral("You have connected to Hal.")), 10000);
    QCOMPARE(ann.view.passwordAsks, 1);
    QCOMPARE(ann.room->net().roomKey.password(), kPassword);
    ann.room->chat().Send(QStringLiteral("in at last"));
    QTRY_VERIFY(host.view.transcript.contains(QStringLiteral("Ann: in at last")));
    // The first, plain attempt never joined.
    QCOMPARE(host.view.status.filter(QStringLiteral("Ann joined.")).size(), 1);
}

// A copy that does not speak TLS (an older one) hears one plain line and the close.
void tst_Private::copyWithoutTlsHearsOnlyPrivateRoom()
{
    const qint32 ports = nextPorts();
    WireRoom host(QStringLiteral("Hal"), ports, ports + 100);
    host.room->net().roomKey.setPassword(kPassword);
    QVERIFY2(startsHosting(host), qPrintable(host.view.status.join(u'\n')));
    host.room->chat().Send(QStringLiteral("nothing for outsiders"));

    PlainVisitor old(quint16(ports), "[Joined] Old\r\n[Message] Old: hi\r\n");
    QTRY_VERIFY_WITH_TIMEOUT(old.closed(), 10000);
    QCOMPARE(old.heard, QByteArray("[Private Room]\r\n"));
    QVERIFY(!hasStatus(host, QStringLiteral("Old joined.")));
    QVERIFY(!host.view.transcript.contains(QStringLiteral("Old: hi")));
    QTRY_VERIFY(host.room->delivery().slotState(0) == SocketControl::sckListening);
}

// Five failed handshakes a minute from one address; its further connections
// that minute are closed at once, and the host says so once a minute.
void tst_Private::guessingIsBounded()
{
    const qint32 ports = nextPorts();
    WireRoom host(QStringLiteral("Hal"), ports, ports + 100);
    RoomKey& key = host.room->net().roomKey;
    qint64 now = 0;
    key.setClock([&now] { return now; });
    key.setPassword(kPassword);
    QVERIFY2(startsHosting(host), qPrintable(host.view.status.join(u'\n')));
    QTRY_VERIFY(key.hostKeyReady());

    for (int i = 0; i < RoomKey::kMaxFailures; ++i) {
        auto socket = guess(quint16(ports), QByteArray(32, char('a' + i)));
        QTRY_VERIFY_WITH_TIMEOUT(socket->state() == QAbstractSocket::UnconnectedState, 10000);
        QVERIFY(!socket->isEncrypted());
        now += 1000;
    }
    QTRY_COMPARE(host.view.status.filter(QStringLiteral("A copy at 127.0.0.1 gave a wrong room password.")).size(), 1);

    // Even a copy with the right key is not heard now.
    {
        PlainVisitor eve(quint16(ports), "[Joined] Eve\r\n");
        QTRY_VERIFY_WITH_TIMEOUT(eve.closed(), 10000);
        QCOMPARE(eve.heard, QByteArray());
        auto socket = guess(quint16(ports), key.hostKey());
        QTRY_VERIFY_WITH_TIMEOUT(socket->state() == QAbstractSocket::UnconnectedState, 10000);
        QVERIFY(!socket->isEncrypted());
    }

    // Once the oldest failures are a minute old, tries are taken again; the
    // host's second line comes a minute after its first.
    now = 61000;
    auto socket = guess(quint16(ports), QByteArray(32, 'z'));
    QTRY_VERIFY_WITH_TIMEOUT(socket->state() == QAbstractSocket::UnconnectedState, 10000);
    QTRY_COMPARE(host.view.status.filter(QStringLiteral("gave a wrong room password")).size(), 2);
    // Later still, the right key gets in.
    now = 200000;
    auto right = guess(quint16(ports), key.hostKey());
    QTRY_VERIFY_WITH_TIMEOUT(right->isEncrypted(), 10000);
    QTRY_VERIFY(host.room->delivery().slotConnected(0));
}

// A member whose host never answers the handshake gives up after 10 s.
void tst_Private::handshakeWithoutAnswerEnds()
{
    const qint32 ports = nextPorts();
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::Any, quint16(ports)));
    WireRoom ann(QStringLiteral("Ann"), ports, ports + 100);
    ann.room->net().roomKey.setPassword(kPassword);
    ann.connect();
    QTRY_VERIFY(silent.hasPendingConnections());
    QTRY_COMPARE_WITH_TIMEOUT(ann.view.lastStatus(),
                              QStringLiteral("Unable to connect. The room did not finish the handshake within 10 s."),
                              20000);
    QCOMPARE(ann.memberState(), SocketControl::sckClosed);
}

// Whoever reads the wire of a private room sees TLS records from the first
// byte on: no chat text, no name, no tag of the line protocol.
void tst_Private::wireShowsOnlyTls()
{
    const qint32 ports = nextPorts();
    const qint32 tapPort = ports + 50;
    WireRoom host(QStringLiteral("Halvard"), ports, ports + 100);
    // The member dials the tap, which forwards to the host's first port.
    WireRoom ann(QStringLiteral("Annelise"), tapPort, ports + 100, 1);
    Tap tap;
    QVERIFY(tap.listen(quint16(tapPort), quint16(ports)));
    host.room->net().roomKey.setPassword(kPassword);
    ann.room->net().roomKey.setPassword(kPassword);
    QVERIFY2(startsHosting(host), qPrintable(host.view.status.join(u'\n')));
    ann.connect();
    QTRY_VERIFY_WITH_TIMEOUT(hasStatus(ann, QStringLiteral("You have connected to Halvard.")), 10000);
    ann.room->chat().Send(QStringLiteral("the quick brown fox"));
    host.room->chat().Send(QStringLiteral("jumps over the lazy dog"));
    host.room->drawing().press(1, 0, 150, 150);
    host.room->drawing().drag(1, 0, 900, 600);
    QTRY_VERIFY(ann.view.transcript.contains(QStringLiteral("Halvard: jumps over the lazy dog")));
    QTRY_VERIFY(host.view.transcript.contains(QStringLiteral("Annelise: the quick brown fox")));
    QTRY_VERIFY(!ann.view.segments.isEmpty());

    for (const QByteArray& stream : {tap.toHost, tap.toMember}) {
        QVERIFY(!stream.isEmpty());
        QCOMPARE(quint8(stream.at(0)), quint8(0x16));
        QString why;
        QVERIFY2(onlyTlsRecords(stream, &why), qPrintable(why));
        for (const char* plain : {"quick brown", "lazy dog", "Annelise", "Halvard", "[Host]", "[Joined]",
                                  "[Message]", "[People]", "[Line]", "[Board]"})
            QVERIFY2(!stream.contains(plain), plain);
    }
}

// Room finding tells a private room from an open one.
void tst_Private::findingTellsPrivateRooms()
{
    bool isPrivate = false;
    const auto name = finding::answerName(finding::answer(QStringLiteral("Hal"), true), &isPrivate);
    QCOMPARE(name, std::optional<QString>(QStringLiteral("Hal")));
    QVERIFY(isPrivate);
    QCOMPARE(finding::answer(QStringLiteral("Hal"), true), QByteArray("[Private Room] Hal\r\n"));
    QVERIFY(finding::answerName(finding::answer(QStringLiteral("Hal")), &isPrivate));
    QVERIFY(!isPrivate);
    QCOMPARE(RoomFinder::entryText({QStringLiteral("Hal"), QStringLiteral("192.0.2.7"), true}),
             QStringLiteral("192.0.2.7 (password) \u2014 Hal"));
}

void tst_Private::squattersKeepNoMemberOut_data()
{
    QTest::addColumn<bool>("privateRoom");
    QTest::addColumn<QByteArray>("says");
    QTest::newRow("private, silent") << true << QByteArray();
    QTest::newRow("private, one handshake byte") << true << QByteArray(1, 0x16);
    QTest::newRow("private, half-open ClientHellos") << true << clientHello();
    QTest::newRow("open, silent") << false << QByteArray();
    QTest::newRow("open, half a first line") << false << QByteArray("[Joi");
}

// Twelve other addresses hold more connections than the pen takes from each,
// reopening every one the host closes; a member still joins within 5 s, the
// squatters take no slot, and the host tells what it closed in one line a
// minute, naming how many addresses.
void tst_Private::squattersKeepNoMemberOut()
{
    QFETCH(bool, privateRoom);
    QFETCH(QByteArray, says);
    if (privateRoom && says.size() > 1)
        QVERIFY(says.startsWith(char(0x16)));
    const qint32 ports = nextPorts();
    WireRoom host(QStringLiteral("Hal"), ports, ports + 100);
    WireRoom ann(QStringLiteral("Ann"), ports, ports + 100);
    if (privateRoom) {
        host.room->net().roomKey.setPassword(kPassword);
        ann.room->net().roomKey.setPassword(kPassword);
    }
    QVERIFY2(startsHosting(host), qPrintable(host.view.status.join(u'\n')));
    if (privateRoom)
        QTRY_VERIFY(host.room->net().roomKey.hostKeyReady());
    Lobby& lobby = host.room->net().lobby;
    // The pen's minute passes when the test says so.
    qint64 skipped = 0;
    lobby.pen.setClock([&skipped] { return Clock::steadyMs() + skipped; });

    constexpr int kAddresses = 12;
    Squatters squatters(quint16(ports), says, kAddresses, Pen::kPerAddress + 4);
    // Every address at its bound (but for those being reopened), and
    // displacing its own oldest.
    QTRY_VERIFY_WITH_TIMEOUT(squatters.closedByHost >= kAddresses * 4, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(lobby.waiting() >= kAddresses * (Pen::kPerAddress - 2), 10000);
    QVERIFY(lobby.waiting() <= kAddresses * Pen::kPerAddress);

    QElapsedTimer clock;
    clock.start();
    ann.connect();
    QTRY_VERIFY_WITH_TIMEOUT(hasStatus(ann, QStringLiteral("You have connected to Hal.")), 5000);
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    QTRY_VERIFY(hasStatus(host, QStringLiteral("Ann joined.")));
    for (int i = 1; i < host.room->delivery().slotBound(); ++i)
        QVERIFY(!host.room->delivery().slotConnected(i));
    QCOMPARE(host.room->roster().row(0), QStringLiteral("Ann"));
    for (int a = 0; a < kAddresses; ++a)
        QVERIFY(lobby.pen.waitingFrom(QStringLiteral("127.0.0.%1").arg(2 + a)) <= Pen::kPerAddress);

    // What was closed first is told at once, in one line however many
    // addresses; all that follows waits for the pen's minute, and is told in
    // one line again.
    const QRegularExpression told(QStringLiteral(
        "^(\\d+) unfinished connections? from (\\d+) address(es)? (was|were) closed in the last minute$"));
    QCOMPARE(host.view.status.filter(told).size(), 1);
    const QRegularExpressionMatch first = told.match(host.view.status.filter(told).at(0));
    QVERIFY(first.captured(1).toInt() >= first.captured(2).toInt());
    QVERIFY(first.captured(2).toInt() >= 1 && first.captured(2).toInt() <= kAddresses);
    skipped = Pen::kNoticeEveryMs;
    // A minute on, every connection that waited is overdue too.
    QTRY_COMPARE_WITH_TIMEOUT(host.view.status.filter(told).size(), 2, 10000);
    const QRegularExpressionMatch minute = told.match(host.view.status.filter(told).at(1));
    QVERIFY(minute.captured(1).toInt() >= kAddresses * (Pen::kPerAddress - 2));
    QCOMPARE(minute.captured(2).toInt(), kAddresses);
    // Silence is not a guess: nobody is refused for it.
    QVERIFY(!host.room->net().roomKey.refuses(QHostAddress(QStringLiteral("127.0.0.2"))));
    QVERIFY(host.view.status.filter(QStringLiteral("wrong room password")).isEmpty());
}

// scrypt runs on a worker thread: the window's thread goes on with its events
// while the key is derived.
void tst_Private::keyDerivedOffTheWindowThread()
{
    const qint32 ports = nextPorts();
    WireRoom host(QStringLiteral("Hal"), ports, ports + 100);
    WireRoom ann(QStringLiteral("Ann"), ports, ports + 100);
    host.room->net().roomKey.setPassword(kPassword);
    ann.room->net().roomKey.setPassword(kPassword);
    QVERIFY2(startsHosting(host), qPrintable(host.view.status.join(u'\n')));
    QTRY_VERIFY(host.room->net().roomKey.hostKeyReady());
    RoomKey& key = ann.room->net().roomKey;
    ann.connect();
    QTRY_VERIFY(key.derivingMemberKey());
    bool answered = false;
    QTimer::singleShot(0, this, [&] { answered = key.derivingMemberKey(); });
    QTRY_VERIFY(answered);
    QTRY_VERIFY_WITH_TIMEOUT(hasStatus(ann, QStringLiteral("You have connected to Hal.")), 10000);

    // The key is kept for the room's hint: joining again derives nothing.
    ann.disconnect();
    QTRY_COMPARE(ann.memberState(), SocketControl::sckClosed);
    QTRY_VERIFY(host.room->delivery().slotState(0) == SocketControl::sckListening);
    ann.connect();
    QVERIFY(!key.derivingMemberKey());
    QTRY_COMPARE_WITH_TIMEOUT(ann.view.status.filter(QStringLiteral("You have connected to Hal.")).size(), 2, 10000);
    QVERIFY(!key.derivingMemberKey());
}

// Disconnect while the key is derived ends the attempt at once; the key, when
// it comes, dials nothing.
void tst_Private::disconnectCancelsTheDerivation()
{
    const qint32 ports = nextPorts();
    WireRoom host(QStringLiteral("Hal"), ports, ports + 100);
    WireRoom ann(QStringLiteral("Ann"), ports, ports + 100);
    host.room->net().roomKey.setPassword(kPassword);
    ann.room->net().roomKey.setPassword(kPassword);
    QVERIFY2(startsHosting(host), qPrintable(host.view.status.join(u'\n')));
    QTRY_VERIFY(host.room->net().roomKey.hostKeyReady());
    RoomKey& key = ann.room->net().roomKey;
    ann.connect();
    QTRY_VERIFY(key.derivingMemberKey());
    ann.disconnect();
    QCOMPARE(ann.view.lastStatus(), QStringLiteral("Disconnected."));
    QCOMPARE(ann.memberState(), SocketControl::sckClosed);
    QVERIFY(!ann.room->busy());
    QVERIFY(!key.derivingMemberKey());
    // The worker ends on its own; nothing follows from it.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    QCOMPARE(ann.memberState(), SocketControl::sckClosed);
    QCOMPARE(host.room->net().lobby.waiting(), 0);
    QVERIFY(!host.room->delivery().slotConnected(0));
    QCOMPARE(ann.view.lastStatus(), QStringLiteral("Disconnected."));
}

// A password the room refused is dropped: the next Connect asks again, with
// an empty box, and the right answer joins.
void tst_Private::wrongPasswordAskedForAgain()
{
    const qint32 ports = nextPorts();
    WireRoom host(QStringLiteral("Hal"), ports, ports + 100);
    WireRoom ann(QStringLiteral("Ann"), ports, ports + 100);
    host.room->net().roomKey.setPassword(kPassword);
    ann.view.passwordAnswer = QStringLiteral("wrong guess");
    QVERIFY2(startsHosting(host), qPrintable(host.view.status.join(u'\n')));
    ann.connect();
    QTRY_COMPARE_WITH_TIMEOUT(ann.view.lastStatus(),
                              QStringLiteral("Unable to connect. The room password does not match."), 10000);
    QCOMPARE(ann.view.passwordAsks, 1);
    QCOMPARE(ann.room->net().roomKey.password(), QString());

    ann.view.passwordAnswer = kPassword;
    ann.connect();
    QTRY_VERIFY_WITH_TIMEOUT(hasStatus(ann, QStringLiteral("You have connected to Hal.")), 10000);
    QCOMPARE(ann.view.passwordAsks, 2);
}

QTEST_MAIN(tst_Private)
#include "tst_private.moc"
