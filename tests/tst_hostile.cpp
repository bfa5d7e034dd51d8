// A raw TCP peer misbehaves against a host with two well-behaved members, and
// against a member. Whatever it sends, the room must not crash, must keep
// answering, must hold its receive buffers to their bound, and the members
// must hear every line meant for them, in order.
//
// Ports 26000 to 28999: below the range the system hands out to outgoing
// connections (32768 and up), which could hold a port just as a room needs it.

#include "features/Chat.h"
#include "net/Connections.h"
#include "net/Hosting.h"
#include "net/Joining.h"
#include "net/Lobby.h"
#include "net/TcpSocketControl.h"
#include "protocol/BoardPicture.h"
#include "protocol/LineBuffer.h"
#include "protocol/LineFormat.h"
#include "support/BoardPng.h"
#include "support/HostileFixture.h"
#include "support/ScriptedSocket.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTest>

#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <QTimer>

#include <vector>

using namespace tolvane;
using namespace tolvane::test;

namespace {

using Chunks = QList<QByteArray>;

// What a receive buffer may hold: the bound and a CR that may start the line end.
constexpr qsizetype kBound = LineBuffer::kMaxLine;
constexpr qsizetype kHeldFromMember = LineBuffer::kMaxLine + 1;
constexpr qsizetype kHeldFromHost = LineBuffer::kMaxLineFromHost + 1;

QByteArray lines(std::initializer_list<QByteArray> list)
{
    QByteArray out;
    for (const QByteArray& line : list)
        out += line + "\r\n";
    return out;
}

// The raw peer's own chat lines between the chunks: each starts on a line of
// its own, so whatever came before cannot swallow it.
QByteArray marker(int i)
{
    return "\r\n[Message] Raw: " + QByteArray::number(i) + "\r\n";
}

QStringList markers(int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out.append(QStringLiteral("Raw: %1").arg(i));
    return out;
}

QByteArray segment(const QByteArray& fields) { return "[Line] " + fields; }

QByteArray board(const QImage& picture) { return "[Board] " + boardPayload(picture).toLatin1(); }

// What goes wrong on either side of the wire.
void addCommonRows()
{
    QRandomGenerator random(20240611);
    Chunks noise;
    for (int i = 0; i < 4; ++i) {
        QByteArray bytes(256 * 1024, Qt::Uninitialized);
        random.fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
        noise.append(bytes);
    }
    QTest::newRow("random bytes") << noise << false;

    QTest::newRow("NUL bytes") << Chunks{
        QByteArray(64 * 1024, '\0'),
        lines({QByteArray("[Mes\0sage] hidden", 17), QByteArray("[Message] a\0b", 13),
               QByteArray("\0[Message] c", 12), "[Line] " + QByteArray(50, '\0'),
               QByteArray("[Joined]\0", 9)}),
        QByteArray(10, '\0') + "\r\n",
    } << false;

    QTest::newRow("invalid UTF-8") << Chunks{
        lines({"[Message] \xff\xfe\xfd", "[Message] \xc0\x80 overlong NUL", "[Message] \xed\xa0\x80 surrogate",
               "[Message] \xf4\x90\x80\x80 past U+10FFFF", "[Message] cut short \xe2\x82",
               "[Message]\xf0\x9f\x98\x80 four bytes where the space goes", "[Mess\xffge] x",
               "\x80\x80[Message] y"}),
        // A character split between two writes still arrives whole.
        "[Message] \xe2", "\x82\xac split\r\n",
        // Every byte invalid: each becomes a three-byte replacement character.
        "[Message] " + QByteArray(400 * 1024, '\xff') + "\r\n",
    } << false;

    QTest::newRow("10 MiB without CR LF") << Chunks{QByteArray(10 * 1024 * 1024, 'x')} << false;
    QTest::newRow("10 MiB chat line") << Chunks{"[Message] " + QByteArray(10 * 1024 * 1024, 'y')} << false;
    QTest::newRow("10 MiB of bare CR and LF") << Chunks{QByteArray(5 * 1024 * 1024, '\r'),
                                                        QByteArray(5 * 1024 * 1024, '\n')}
                                              << false;
}

} // namespace

class tst_Hostile : public QObject {
    Q_OBJECT

private slots:
    void garbageOnHost_data();
    void garbageOnHost();
    void garbageOnMember_data();
    void garbageOnMember();
    void connectAndDropOnHost();
    void connectAndDropOnMember();
    void floodOnHost_data();
    void floodOnHost();
    void longNamesOnHost();
    void floodOnMember();
    void neverReadsOnHost();
    void slowReaderDoesNotPaceTheRoom();
    void neverReadsOnMember();

    // Faults the hostile peers and the fuzzer found.
    void floodFromOneSlotIsPaced();
    void linesBeforeACloseAreHandled_data();
    void linesBeforeACloseAreHandled();
    void burstThenCloseOverRealSockets();
    void resetWhileLinesWaitLosesNothing();
    void bigPasteReachesAReaderThatKeepsUp();
    void characterAfterTheTagGoesWhole_data();
    void characterAfterTheTagGoesWhole();
    void lineAtTheBoundSplitAtItsLineEnd_data();
    void lineAtTheBoundSplitAtItsLineEnd();
};

// ---------------------------------------------------------------------------
// Against a host with Ann and Bob in the room.

void tst_Hostile::garbageOnHost_data()
{
    QTest::addColumn<Chunks>("chunks");
    // Inert: nothing but the raw peer's own chat lines may change anything.
    QTest::addColumn<bool>("inert");
    addCommonRows();

    const QByteArray ok50 = "0000000150" "-000000150" "0000000200" "0000000020" "0016711680";
    QTest::newRow("payloads too short, too long, not numbers, no row") << Chunks{
        lines({"[Line]", "[Line] ", segment(ok50.left(49)), segment(ok50 + "0123"),
               segment("00000001x0-000000150000000020000000002000016711680"),
               segment(QByteArray(50, '9')), // past 32 bits
               segment("         1         2         3         4         5"), "[Clear Draw] extra",
               "[Clear Draw]x", "[Joined]", "[Joined]x", "[Change Name]", "[Message]", "[Message]x",
               "[Message] " + QByteArray(kBound - 10, 'm'), "[Message] " + QByteArray(kBound - 9, 'M'),
               "[", "]", "[Message", "]]]] x", "[] x", "[message] lower case", " [Message] leading blank"}),
        // Names at the line bound: their roster rows travel with ten more bytes.
        lines({"[Joined] " + QByteArray(kBound - 9, 'j')}),
        lines({"[Change Name] " + QByteArray(kBound - 14, 'n')}),
    } << false;

    QTest::newRow("tags taken only from the host") << Chunks{
        lines({"[Host] Evil", "[Host Change Name] Evil", "[People] 0000000000Evil",
               "[People] 0000000001Evil", "[Disconnected] 0000000000", "[Kicked] 0000000001",
               "[Host Refresh] Evil", board(blankBoard())}),
    } << true;
}

void tst_Hostile::garbageOnHost()
{
    QFETCH(Chunks, chunks);
    QFETCH(bool, inert);

    // A port range of its own for every row.
    static quint16 port = 27000;
    port += 100;
    HostedRoom r(port);
    QVERIFY2(r.open(), qPrintable(r.failure));
    int slot = -1;
    auto raw = r.connectRaw(&slot);
    QVERIFY2(raw, qPrintable(r.failure));
    QVERIFY(writeAll(*raw, "[Joined] Raw\r\n"));
    QVERIFY(r.settle());

    Room& host = *r.host.room;
    qsizetype maxPending = 0;
    connect(&host.net(), &Connections::dataArrival, this, [&](PeerId id) {
        if (id == PeerId::slot(slot))
            maxPending = qMax(maxPending, host.pendingBytes(PeerId::slot(slot)));
    });
    const QStringList statusBefore = r.host.view.status;
    const QStringList rowsBefore = host.roster().rows();
    const int clearsBefore = r.host.view.canvasClears;

    for (int i = 0; i < chunks.size(); ++i) {
        QVERIFY(writeAll(*raw, chunks.at(i) + marker(i)));
        // Ann goes on talking while the peer misbehaves.
        r.ann.say(QStringLiteral("between %1").arg(i));
    }
    QVERIFY(writeAll(*raw, marker(int(chunks.size()))));
    QVERIFY(waitFor([&] { return r.host.view.transcript.contains(QStringLiteral("Raw: %1").arg(chunks.size())); },
                    60000));
    QVERIFY(r.settle());

    QCOMPARE(startingWith(r.host.view.transcript, QStringLiteral("Raw: ")), markers(int(chunks.size()) + 1));
    QString why;
    QVERIFY2(r.membersHeardEverything(&why), qPrintable(why));
    QVERIFY2(maxPending <= kHeldFromMember, qPrintable(QString::number(maxPending)));
    QCOMPARE(host.pendingBytes(PeerId::slot(slot)), 0);

    // Ann and Bob keep their rows everywhere; whatever the peer did to its own
    // row, the members' rosters follow the host's.
    QCOMPARE(host.roster().row(0), QStringLiteral("Ann"));
    QCOMPARE(host.roster().row(1), QStringLiteral("Bob"));
    QVERIFY(r.ann.room->roster().rows() == host.roster().rows());
    QVERIFY(r.bob.room->roster().rows() == host.roster().rows());
    QVERIFY(r.ann.view.segments == r.host.view.segments);
    QVERIFY(r.bob.view.segments == r.host.view.segments);
    QCOMPARE(r.ann.view.hostLabel, QStringLiteral("Hal"));
    QCOMPARE(r.host.view.hostLabel, QStringLiteral("Hal"));
    // A host takes no board from a member and passes none on: Ann and Bob
    // have only the one they got when they joined.
    QCOMPARE(r.host.view.boardPictures, 0);
    QCOMPARE(r.ann.view.boardPictures, 1);
    QCOMPARE(r.bob.view.boardPictures, 1);

    if (inert) {
        QCOMPARE(r.host.view.status, statusBefore);
        QCOMPARE(host.roster().rows(), rowsBefore);
        QVERIFY(r.host.view.segments.isEmpty());
        QCOMPARE(r.host.view.canvasClears, clearsBefore);
    }
}

void tst_Hostile::connectAndDropOnHost()
{
    HostedRoom r(26000);
    QVERIFY2(r.open(), qPrintable(r.failure));
    Room& host = *r.host.room;
    int requests = 0;
    int closes = 0;
    connect(&host.net(), &Connections::slotConnectionRequest, this, [&] { ++requests; });
    connect(&host.net(), &Connections::peerClosed, this, [&](PeerId id) {
        if (id.isSlot())
            ++closes;
    });
    constexpr int kCycles = 500;
    const Lobby& lobby = host.net().lobby;
    for (int i = 0; i < kCycles; ++i) {
        // Some leave at once, some after announcing themselves, some halfway
        // through a line; only those that announced themselves took a slot.
        const quint16 port = r.listeningPort();
        QVERIFY2(port != 0, qPrintable(QString::number(i)));
        const int joins = (i + 2) / 3;
        QTcpSocket raw;
        raw.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(waitFor([&] { return raw.state() == QAbstractSocket::ConnectedState; }, 10000));
        if (i % 3 == 1)
            raw.write("[Joined] Ghost " + QByteArray::number(i) + "\r\n");
        else if (i % 3 == 2)
            raw.write("[Message] Ghost: half a li");
        QVERIFY(waitFor([&] { return raw.bytesToWrite() == 0; }, 10000));
        QVERIFY(waitFor([&] { return requests == joins && (i % 3 == 1 || lobby.waiting() > 0
                                                          || raw.state() != QAbstractSocket::ConnectedState); },
                        10000));
        raw.abort();
        QVERIFY2(waitFor([&] { return closes == joins && lobby.waiting() == 0; }, 10000),
                 qPrintable(QString::number(i)));
        if (i % 50 == 0)
            r.ann.say(QStringLiteral("cycle %1").arg(i));
    }
    QVERIFY(r.settle());
    QString why;
    QVERIFY2(r.membersHeardEverything(&why), qPrintable(why));

    QVERIFY(host.delivery().slotConnected(0));
    QVERIFY(host.delivery().slotConnected(1));
    QVERIFY(r.listeningPort() != 0);
    for (int i = 2; i < host.delivery().slotBound(); ++i)
        QCOMPARE(host.pendingBytes(PeerId::slot(i)), 0);
    // The dropped connections are all let go: only Ann's and Bob's remain.
    QVERIFY(waitFor([&] { return host.net().findChildren<QTcpSocket*>().size() == 2; }, 10000));
    QCOMPARE(startingWith(r.host.view.transcript, QStringLiteral("Ghost")), QStringList());
    // Every third peer announced itself; the others heard of each one, and of
    // its leaving.
    const QStringList ghosts = startingWith(r.ann.view.status, QStringLiteral("Ghost "));
    QCOMPARE(ghosts.filter(QRegularExpression(QStringLiteral(" joined\\.$"))).size(), (kCycles + 1) / 3);
    QCOMPARE(ghosts.filter(QRegularExpression(QStringLiteral(" disconnected\\.$"))).size(),
             (kCycles + 1) / 3);
}

void tst_Hostile::floodOnHost_data()
{
    QTest::addColumn<int>("slotCount");
    QTest::addColumn<QByteArray>("tag");
    QTest::addColumn<int>("lines");
    // How many of them the host takes before the peer leaves; all when 0.
    QTest::addColumn<int>("until");
    QTest::newRow("100,000 chat lines") << 4 << QByteArray("[Message] Flood: ") << 100000 << 0;
    QTest::newRow("20,000 renames") << 4 << QByteArray("[Change Name] Flood ") << 20000 << 0;
    // Each one costs the host a roster line for every slot, for the sender.
    QTest::newRow("2,000 joins, 1,000 slots") << 1000 << QByteArray("[Joined] Flood ") << 2000 << 150;
}

// One member floods the host with a line the host answers or relays. The
// host takes the flood no faster than the room carries it: its queue stays
// small, Ann and Bob go on chatting while it lasts, nobody is cut off, and
// everything the host took reaches the others in order.
void tst_Hostile::floodOnHost()
{
    QFETCH(int, slotCount);
    QFETCH(QByteArray, tag);
    QFETCH(int, lines);
    QFETCH(int, until);

    static quint16 port = 24000;
    port += 1100;
    HostedRoom r(port, slotCount);
    QVERIFY2(r.open(), qPrintable(r.failure));
    int slot = -1;
    auto raw = r.connectRaw(&slot);
    QVERIFY2(raw, qPrintable(r.failure));
    QVERIFY(writeAll(*raw, "[Joined] Raw\r\n"));
    QVERIFY(r.settle());
    Room& host = *r.host.room;

    QByteArray flood;
    for (int i = 0; i < lines; ++i)
        flood += tag + QByteArray::number(i) + "\r\n";
    raw->write(flood);
    const QString last = QString::fromUtf8(tag.mid(tag.indexOf("] ") + 2)) + QString::number(lines - 1);
    // Ann's probes go into the host's transcript too, and one may follow the
    // flood's last line before the loop looks: the whole transcript is searched.
    qsizetype searched = 0;
    bool lastSeen = false;
    const auto floodTaken = [&] {
        if (tag.startsWith("[Message]")) {
            const QStringList& seen = r.host.view.transcript;
            for (; searched < seen.size() && !lastSeen; ++searched)
                lastSeen = seen.at(searched) == last;
            return lastSeen;
        }
        if (tag.startsWith("[Change Name]"))
            return host.roster().row(slot) == last;
        return startingWith(r.host.view.status, QStringLiteral("Flood ")).size() >= until;
    };

    // The host's queue is sent faster than the tick, one line per send step as
    // always, to keep the test short.
    int peakQueue = 0;
    qsizetype peakHeld = 0;
    qsizetype maxPending = 0;
    int probe = 0;
    int heardDuringFlood = 0;
    QString said = r.ann.say(QStringLiteral("probe %1").arg(probe));
    QElapsedTimer clock;
    clock.start();
    while (!floodTaken()) {
        // Only a net against a host that stops taking lines; a sanitizer build on a
        // busy machine needs minutes for the largest flood.
        QVERIFY2(clock.elapsed() < 240000, "the host did not take the flood");
        QVERIFY2(host.delivery().slotConnected(slot), "the flooding member was cut off");
        for (int i = 0; i < 100 && host.queue().sendStep(); ++i)
            peakQueue = qMax(peakQueue, host.queue().size());
        raw->readAll();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        peakQueue = qMax(peakQueue, host.queue().size());
        peakHeld = qMax(peakHeld, host.heldLines(PeerId::slot(slot)));
        maxPending = qMax(maxPending, host.pendingBytes(PeerId::slot(slot)));
        if (r.bob.view.transcript.contains(said)) {
            ++heardDuringFlood;
            said = r.ann.say(QStringLiteral("probe %1").arg(++probe));
        }
    }
    qInfo("flood of %d lines: host took it in %lld ms; Bob heard %d of Ann's lines meanwhile; the queue "
          "peaked at %d lines, %lld lines held back",
          until ? until : lines, clock.elapsed(), heardDuringFlood, peakQueue, peakHeld);
    QVERIFY2(heardDuringFlood >= 3, qPrintable(QString::number(heardDuringFlood)));
    QVERIFY2(peakQueue <= slotCount + 2 * OutgoingQueue::kSourceLines + 16, qPrintable(QString::number(peakQueue)));
    // What the host holds back is what it took in one read of the socket.
    QVERIFY(peakHeld * (tag.size() + 2) <= TcpSocketControl::kReadBufferBytes + kHeldFromMember);
    QVERIFY2(maxPending <= kHeldFromMember, qPrintable(QString::number(maxPending)));
    if (until) {
        // What it sent before it left is still handled, then it leaves.
        raw->abort();
        QVERIFY(waitFor([&] { return host.roster().row(slot) == Roster::kOpen; }, 240000));
    }
    QVERIFY(r.settle(120000));

    QString why;
    QVERIFY2(r.membersHeardEverything(&why), qPrintable(why));
    QVERIFY(r.ann.room->roster().rows() == host.roster().rows());
    QVERIFY(r.bob.room->roster().rows() == host.roster().rows());
    QVERIFY(host.delivery().slotConnected(0) && host.delivery().slotConnected(1));
    if (tag.startsWith("[Message]")) {
        QStringList expected;
        for (int i = 0; i < lines; ++i)
            expected.append(QStringLiteral("Flood: %1").arg(i));
        QVERIFY(startingWith(r.host.view.transcript, QStringLiteral("Flood: ")) == expected);
    }
    if (until) {
        // Ann heard of every join the host took, in order.
        const QStringList joins = startingWith(r.host.view.status, QStringLiteral("Flood "));
        QVERIFY(startingWith(r.ann.view.status, QStringLiteral("Flood ")).mid(0, joins.size()) == joins);
    }
}

// Raw members join with names of a million characters. The host keeps and
// passes on each cut to kMaxName, so what a newcomer is sent stays a few rows
// of the bound, and Ann and Bob hear the names cut too.
void tst_Hostile::longNamesOnHost()
{
    HostedRoom r(26600, 8);
    QVERIFY2(r.open(), qPrintable(r.failure));
    Room& host = *r.host.room;
    std::vector<std::unique_ptr<QTcpSocket>> raws;
    QStringList cutNames;
    for (int k = 0; k < 4; ++k) {
        int slot = -1;
        auto raw = r.connectRaw(&slot);
        QVERIFY2(raw, qPrintable(r.failure));
        QVERIFY(writeAll(*raw, "[Joined] " + QByteArray(1000000, char('p' + k)) + "\r\n"));
        const QString cut(kMaxName, QChar(u'p' + k));
        QVERIFY(waitFor([&] { return host.roster().row(slot) == cut; }, 30000));
        cutNames.append(cut);
        raws.push_back(std::move(raw));
    }
    // Everything a newcomer hears up to its own row, sent back after its roster.
    int slot = -1;
    auto newcomer = r.connectRaw(&slot);
    QVERIFY2(newcomer, qPrintable(r.failure));
    QVERIFY(writeAll(*newcomer, "[Joined] Newt\r\n"));
    const QByteArray ownRow = "[People] " + QByteArray::number(slot).rightJustified(10, '0') + "Newt\r\n";
    QByteArray heard;
    QVERIFY(waitFor([&] {
        heard += newcomer->readAll();
        const qsizetype refresh = heard.indexOf("[Host Refresh] Hal\r\n");
        return refresh >= 0 && heard.indexOf(ownRow, refresh) >= 0;
    }, 30000));
    heard.truncate(heard.indexOf(ownRow, heard.indexOf("[Host Refresh] Hal\r\n")) + ownRow.size());
    const qsizetype row = QByteArray("[People] 0000000000").size() + kMaxName + 2;
    const qsizetype bound = QByteArray("[Host] Hal\r\n").size() + 9 * row + QByteArray("[Host Refresh] Hal\r\n").size()
        + ("[Board] " + boardPayload(blankBoard())).size() + 2;
    QVERIFY2(heard.size() <= bound, qPrintable(QStringLiteral("%1 bytes, bound %2").arg(heard.size()).arg(bound)));
    for (const QString& cut : cutNames)
        QVERIFY(heard.contains(cut.toUtf8() + "\r\n"));

    QVERIFY(r.settle());
    QVERIFY(r.ann.room->roster().rows() == host.roster().rows());
    QVERIFY(r.bob.room->roster().rows() == host.roster().rows());
    for (const QString& cut : cutNames)
        QVERIFY(r.ann.view.status.contains(cut + QStringLiteral(" joined.")));
}

void tst_Hostile::neverReadsOnHost()
{
    HostedRoom r(26200);
    QVERIFY2(r.open(), qPrintable(r.failure));
    int slot = -1;
    auto raw = r.connectRaw(&slot, 1);
    QVERIFY2(raw, qPrintable(r.failure));
    QVERIFY(writeAll(*raw, "[Joined] Sloth\r\n"));
    Room& host = *r.host.room;
    QVERIFY(waitFor([&] { return host.roster().row(slot) == QLatin1String("Sloth"); }, 10000));

    auto* socket = qobject_cast<TcpSocketControl*>(&host.net().sckConnection(slot));
    QVERIFY(socket);
    const PeerId target = PeerId::slot(slot);
    qint64 peakUnsent = 0;
    connect(&host.queue(), &OutgoingQueue::lineSent, this, [&](PeerId to, const QString&) {
        if (to == target)
            peakUnsent = qMax(peakUnsent, socket->unsentBytes());
    });

    // Ann talks in long lines. The operating system's buffers take a few MiB,
    // then the host keeps the lines for the peer in its queue; a peer that
    // has taken nothing for 30 s is given up.
    const QString text = QString(64 * 1024, u's');
    int said = 0;
    bool gaveUp = false;
    while (!gaveUp && said < 16 * 200 && host.queue().waitingChars(target) < 8 * 1024 * 1024) {
        QStringList batch;
        for (int i = 0; i < 16; ++i)
            batch.append(QStringLiteral("%1 %2").arg(said++).arg(text));
        r.ann.room->chat().Send(batch.join(u'\n'));
        // Bob goes on hearing Ann while the peer holds its lines up.
        const QString lastSaid = QStringLiteral("Ann: %1 ").arg(said - 1);
        QVERIFY(waitFor([&] {
            gaveUp = !host.delivery().slotConnected(slot);
            return gaveUp || (!r.bob.view.transcript.isEmpty() && r.bob.view.transcript.last().startsWith(lastSaid));
        }, 60000));
    }
    if (!gaveUp)
        gaveUp = waitFor([&] { return !host.delivery().slotConnected(slot); }, OutgoingQueue::kDeadMs + 10000);
    qInfo("never-reading peer: given up after %d long lines; its unsent bytes peaked at %lld", said, peakUnsent);
    QVERIFY2(gaveUp, "the host still holds the connection of a peer that never reads");
    QVERIFY(peakUnsent <= OutgoingQueue::kBusyBytes + text.size() + 64);
    // Handled like a peer that closed.
    QVERIFY(r.listeningPort() != 0);
    QCOMPARE(host.queue().waitingChars(target), 0);

    QVERIFY(r.settle(120000));
    QString why;
    QVERIFY2(r.membersHeardEverything(&why), qPrintable(why));
    QCOMPARE(startingWith(r.bob.heard(), QStringLiteral("Ann: ")).size(), said + 1);
}

// A member that reads, but slowly: Ann's long lines overrun it. Bob must hear
// Ann at the room's pace, not at the slow member's.
void tst_Hostile::slowReaderDoesNotPaceTheRoom()
{
    HostedRoom r(26600);
    QVERIFY2(r.open(), qPrintable(r.failure));
    int slot = -1;
    auto raw = r.connectRaw(&slot, 16 * 1024);
    QVERIFY2(raw, qPrintable(r.failure));
    QVERIFY(writeAll(*raw, "[Joined] Snail\r\n"));
    Room& host = *r.host.room;
    QVERIFY(waitFor([&] { return host.roster().row(slot) == QLatin1String("Snail"); }, 10000));
    qint64 taken = 0;
    QTimer reader;
    connect(&reader, &QTimer::timeout, this, [&] { taken += raw->read(16 * 1024).size(); });
    reader.start(100);

    // Far more than the operating system's buffers and the queue's bound for
    // one peer hold.
    constexpr int kLines = 300;
    const QString text(64 * 1024, u's');
    QStringList batch;
    for (int i = 0; i < kLines; ++i)
        batch.append(QStringLiteral("%1 %2").arg(i).arg(text));
    r.ann.room->chat().Send(batch.join(u'\n'));
    const QString last = QStringLiteral("Ann: %1 ").arg(kLines - 1);
    QVERIFY(waitFor([&] { return !r.bob.view.transcript.isEmpty() && r.bob.view.transcript.last().startsWith(last); },
                    300000));
    // Bob had them all while the slow member had taken only a part.
    qInfo("the slow member had taken %lld bytes when Bob had all %lld", taken, qint64(kLines) * text.size());
    QVERIFY(taken < qint64(kLines) * text.size() / 2);
    QCOMPARE(startingWith(r.bob.heard(), QStringLiteral("Ann: ")).size(), kLines);
}

// ---------------------------------------------------------------------------
// Against a member: the raw peer plays the host.

namespace {

// A raw host: takes a member's connection and greets it as a host would.
class RawHost {
public:
    explicit RawHost(quint16 port) { server.listen(QHostAddress::LocalHost, port); }

    // Lets the member join: accepts it, waits for its "[Joined]" line (unless
    // this host never reads) and sends the greeting and the roster.
    bool admit(Copy& member, qint64 readBufferSize = 0)
    {
        if (!server.isListening()) {
            failure = server.errorString();
            return false;
        }
        member.room->joining().cmdConnect_Click();
        failure = member.view.status.join(u'|');
        if (!waitFor([&] { return server.hasPendingConnections(); }, 10000))
            return false;
        peer.reset(server.nextPendingConnection());
        peer->setParent(nullptr);
        peer->setReadBufferSize(readBufferSize);
        if (!waitFor([&] { return member.room->delivery().memberConnected(); }, 10000))
            return false;
        if (readBufferSize == 0 && !heard("[Joined] " + member.view.name.toUtf8() + "\r\n"))
            return false;
        QByteArray greeting = "[Host] Raw\r\n";
        for (int i = 0; i < member.settings.iMaxConnections; ++i) {
            greeting += "[People] " + QByteArray::number(i).rightJustified(10, '0')
                + (i == 0 ? member.view.name.toUtf8() : QByteArray("[Open]")) + "\r\n";
        }
        return writeAll(*peer, greeting)
            && waitFor([&] { return member.room->roster().row(0) == member.view.name; }, 10000);
    }

    // Waits until the member sent these bytes, and forgets what it sent so far.
    bool heard(const QByteArray& bytes, int timeoutMs = 10000)
    {
        const bool ok = waitFor(
            [&] {
                m_received += peer->readAll();
                return m_received.contains(bytes);
            },
            timeoutMs);
        m_received.clear();
        return ok;
    }

    QTcpServer server;
    std::unique_ptr<QTcpSocket> peer;
    QString failure;

private:
    QByteArray m_received;
};

constexpr int kMemberSlots = 4;

} // namespace

void tst_Hostile::garbageOnMember_data()
{
    QTest::addColumn<Chunks>("chunks");
    QTest::addColumn<bool>("inert");
    addCommonRows();

    QTest::newRow("payloads too short, too long, not numbers, no row") << Chunks{
        lines({"[People]", "[People] 12", "[People] 00000000x1Evil", "[People] 0000000099Evil",
               "[People] -000000001Evil", "[People] 0000032768Evil", "[People] 9999999999Evil",
               "[Disconnected]", "[Disconnected] abc", "[Disconnected] 0000000099",
               "[Disconnected] -000000001", "[Kicked] 99999999999", "[Kicked] 0000000004",
               "[Kicked]", "[Line] 1", "[Line] " + QByteArray(49, '0'),
               segment("0000000000000000000000000000000000000000000000000x"), "[Host]",
               "[Host Change Name]", "[Host Change Name] " + QByteArray(kBound - 19, 'h'), "[Joined]",
               "[Message]", "[People] 0000000003" + QByteArray(kBound - 19, 'p')}),
    } << false;

    QTest::newRow("tags taken only from members") << Chunks{
        lines({"[Change Name] Evil", "[Disconnect]", "[Disconnect] now", "[Host Refresh] Evil"}),
    } << true;

    QImage wrongSize(242, 193, QImage::Format_RGB32);
    wrongSize.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(wrongSize);
    const QByteArray good = board(blankBoard());
    QTest::newRow("boards that do not hold") << Chunks{
        lines({"[Board]", "[Board] ", "[Board] !!!!", good.chopped(1), good.left(good.size() / 2) + "====",
               "[Board] " + png.toBase64(), "[Board] " + QByteArray(kBound - 8, 'A')}),
        // Valid rows whose pixel data go on with some GB of compressed zeros.
        lines({"[Board] " + boardBomb().toBase64(), "[Board] " + boardBomb().toBase64()}),
    } << true;
}

void tst_Hostile::garbageOnMember()
{
    QFETCH(Chunks, chunks);
    QFETCH(bool, inert);

    static quint16 port = 28000;
    port += 100;
    RawHost raw(port);
    QVERIFY2(raw.server.isListening(), qPrintable(raw.server.errorString()));
    Copy mia(QStringLiteral("Mia"), port, port + 50, kMemberSlots);
    QVERIFY2(raw.admit(mia), qPrintable(raw.failure));
    Room& room = *mia.room;

    qsizetype maxPending = 0;
    connect(&room.net(), &Connections::dataArrival, this, [&](PeerId id) {
        if (id.isMember())
            maxPending = qMax(maxPending, room.pendingBytes(id));
    });
    const QStringList statusBefore = mia.view.status;
    const QStringList rowsBefore = room.roster().rows();

    for (int i = 0; i < chunks.size(); ++i)
        QVERIFY(writeAll(*raw.peer, chunks.at(i) + marker(i)));
    QVERIFY(writeAll(*raw.peer, marker(int(chunks.size()))));
    QVERIFY(waitFor([&] { return mia.view.transcript.contains(QStringLiteral("Raw: %1").arg(chunks.size())); },
                    60000));

    QCOMPARE(startingWith(mia.view.transcript, QStringLiteral("Raw: ")), markers(int(chunks.size()) + 1));
    QVERIFY2(maxPending <= kHeldFromHost, qPrintable(QString::number(maxPending)));
    QCOMPARE(room.pendingBytes(PeerId::member()), 0);
    QVERIFY(room.delivery().memberConnected());
    QCOMPARE(room.roster().count(), kMemberSlots);
    QCOMPARE(room.roster().row(0), QStringLiteral("Mia"));

    // Still answering: Mia's own line reaches the host.
    mia.say(QStringLiteral("still here"));
    QVERIFY(raw.heard("[Message] Mia: still here\r\n"));

    if (inert) {
        QCOMPARE(mia.view.status, statusBefore);
        QCOMPARE(room.roster().rows(), rowsBefore);
        QCOMPARE(mia.view.hostLabel, QStringLiteral("Raw"));
    }
    QCOMPARE(mia.view.boardPictures, 0);
}

void tst_Hostile::connectAndDropOnMember()
{
    RawHost raw(26300);
    QVERIFY2(raw.server.isListening(), qPrintable(raw.server.errorString()));
    Copy mia(QStringLiteral("Mia"), 26300, 26350, kMemberSlots);
    Room& room = *mia.room;
    constexpr int kCycles = 500;
    for (int i = 0; i < kCycles; ++i) {
        // The host drops Mia at once, after greeting her, or halfway through a line.
        room.joining().cmdConnect_Click();
        QVERIFY2(waitFor([&] { return raw.server.hasPendingConnections(); }, 10000),
                 qPrintable(QStringLiteral("cycle %1, Mia's status: %2").arg(i).arg(mia.view.status.join(u'|'))));
        std::unique_ptr<QTcpSocket> peer(raw.server.nextPendingConnection());
        peer->setParent(nullptr);
        QVERIFY(waitFor([&] { return room.delivery().memberConnected(); }, 10000));
        if (i % 3 == 1)
            peer->write("[Host] Ghost\r\n[People] 0000000001Ghost\r\n");
        else if (i % 3 == 2)
            peer->write("[Message] Ghost: half a li");
        peer->flush();
        peer->abort();
        QVERIFY2(waitFor([&] { return room.net().sckConnect().State() == SocketControl::sckClosed; }, 10000),
                 qPrintable(QString::number(i)));
        // Dropped with her "[Joined]" unread, she is reset rather than closed,
        // and tries again by herself: Disconnect stops that.
        if (room.joining().rejoining()) {
            QVERIFY(mia.view.lastStatus().startsWith(QStringLiteral("Lost the connection to the host. Trying again in ")));
            room.cmdDisconnect_Click();
        }
        QVERIFY(!room.busy());
        QCOMPARE(mia.view.lastStatus(), QStringLiteral("Disconnected."));
        QCOMPARE(room.roster().count(), 0);
        QCOMPARE(room.pendingBytes(PeerId::member()), 0);
    }
    // Joins again as if nothing had happened, and is heard.
    QVERIFY2(raw.admit(mia), qPrintable(raw.failure));
    mia.say(QStringLiteral("back"));
    QVERIFY(raw.heard("[Message] Mia: back\r\n"));
    QVERIFY(mia.view.transcript == QStringList{QStringLiteral("Mia: back")});
    QCOMPARE(room.net().findChildren<QTcpSocket*>().size(), 1);
}

void tst_Hostile::floodOnMember()
{
    RawHost raw(26400);
    Copy mia(QStringLiteral("Mia"), 26400, 26450, kMemberSlots);
    QVERIFY2(raw.admit(mia), qPrintable(raw.failure));
    Room& room = *mia.room;
    qsizetype maxPending = 0;
    connect(&room.net(), &Connections::dataArrival, this, [&](PeerId id) {
        if (id.isMember())
            maxPending = qMax(maxPending, room.pendingBytes(id));
    });

    constexpr int kLines = 100000;
    QByteArray flood;
    QStringList expected;
    for (int i = 0; i < kLines; ++i) {
        flood += "[Message] Flood: " + QByteArray::number(i) + "\r\n";
        expected.append(QStringLiteral("Flood: %1").arg(i));
    }
    raw.peer->write(flood);
    // Mia still talks while she takes the flood.
    mia.say(QStringLiteral("probe"));
    QVERIFY(raw.heard("[Message] Mia: probe\r\n", 60000));
    QVERIFY(waitFor([&] { return mia.view.transcript.size() >= kLines + 1; }, 120000));
    mia.view.transcript.removeAll(QStringLiteral("Mia: probe"));
    QVERIFY(mia.view.transcript == expected);
    QVERIFY2(maxPending <= kHeldFromHost, qPrintable(QString::number(maxPending)));
}

void tst_Hostile::neverReadsOnMember()
{
    RawHost raw(26500);
    Copy mia(QStringLiteral("Mia"), 26500, 26550, kMemberSlots);
    QVERIFY2(raw.admit(mia, 1), qPrintable(raw.failure));
    Room& room = *mia.room;
    auto* socket = qobject_cast<TcpSocketControl*>(&room.net().sckConnect());
    QVERIFY(socket);
    qint64 peakUnsent = 0;
    connect(&room.queue(), &OutgoingQueue::lineSent, this,
            [&] { peakUnsent = qMax(peakUnsent, socket->unsentBytes()); });
    const QString text = QString(64 * 1024, u's');
    const PeerId target = PeerId::member();
    // Mia talks until her lines wait in her queue for a host that never
    // reads; it is given up once it has taken nothing for 30 s.
    for (int batch = 0; room.delivery().memberConnected() && batch < 200; ++batch) {
        for (int i = 0; i < 16; ++i)
            mia.say(text);
        if (room.queue().waitingChars(target) > 1024 * 1024)
            break;
        QVERIFY(waitFor([&] { return !room.delivery().memberConnected() || room.queue().isEmpty() || socket->stalledMs() > 500; },
                        60000));
    }
    QVERIFY(waitFor([&] { return !room.delivery().memberConnected(); }, OutgoingQueue::kDeadMs + 10000));
    qInfo("host that never reads: its unsent bytes peaked at %lld", peakUnsent);
    QVERIFY(peakUnsent <= OutgoingQueue::kBusyBytes + text.size() + 64);
    // Given up by the room, or by the kernel whose window stayed closed as
    // long: then she tries again by herself, and Disconnect stops that.
    if (room.joining().rejoining()) {
        QVERIFY(mia.view.lastStatus().startsWith(QStringLiteral("Lost the connection to the host. Trying again in ")));
        room.cmdDisconnect_Click();
    }
    // Handled like the host closing: the member's window is reset.
    QVERIFY(waitFor([&] { return !room.busy(); }, 10000));
    QCOMPARE(mia.view.lastStatus(), QStringLiteral("Disconnected."));
    QCOMPARE(room.roster().count(), 0);
    QVERIFY(room.queue().isEmpty());
}

// ---------------------------------------------------------------------------
// Faults the hostile peers and the fuzzer found.

// A flood from one slot over scripted sockets: the host handles it a bound at
// a time, every line in order, and dropping a leaving member's lines is cheap.
void tst_Hostile::floodFromOneSlotIsPaced()
{
    Settings settings;
    settings.lFirstLocalPort = 43000;
    settings.iMaxConnections = 3;
    RecordingView view;
    view.name = QStringLiteral("Hal");
    ScriptedFactory sockets;
    Room host(settings, view, sockets.factory(), QString());
    host.createSlots();
    host.hosting().cmdHost_Click();
    const auto slot = [&](int i) -> ScriptedSocket& {
        return static_cast<ScriptedSocket&>(host.net().sckConnection(i));
    };
    for (int i = 0; i < 3; ++i)
        slot(i).requestConnection(i + 1);
    while (host.queue().sendStep()) {
    }

    constexpr int kLines = 100000;
    QByteArray flood;
    for (int i = 0; i < kLines; ++i)
        flood += "[Message] F: " + QByteArray::number(i) + "\r\n";
    slot(2).arrive(flood);
    QVERIFY(host.readingPaused(PeerId::slot(2)));
    QVERIFY(host.queue().size() <= OutgoingQueue::kSourceLines + 2);
    QVERIFY(host.heldLines(PeerId::slot(2)) > kLines / 2);

    int peak = 0;
    bool left = false;
    while (host.heldLines(PeerId::slot(2)) > 0 || !host.queue().isEmpty()) {
        if (!host.queue().sendStep())
            QCoreApplication::processEvents();
        peak = qMax(peak, host.queue().size());
        if (!left && view.transcript.size() > kLines / 2) {
            // Slot 1's member leaves halfway: its lines go at once, slot 0's stay.
            slot(1).peerCloses();
            left = true;
            QVERIFY(host.queue().entries().size() == host.queue().size());
        }
    }
    QVERIFY2(peak <= OutgoingQueue::kSourceLines + 2, qPrintable(QString::number(peak)));
    QCOMPARE(view.transcript.size(), kLines);
    QCOMPARE(slot(0).sent.size(), kLines + 1); // after its "[Host]" greeting
    for (int i = 0; i < kLines; ++i)
        QCOMPARE(slot(0).sent.at(i + 1), QStringLiteral("[Message] F: %1\r\n").arg(i));
    QVERIFY(slot(1).sent.size() < kLines / 2 + 2);
    QVERIFY(!host.readingPaused(PeerId::slot(2)));
    QVERIFY(slot(2).State() == SocketControl::sckConnected);
}

void tst_Hostile::linesBeforeACloseAreHandled_data()
{
    QTest::addColumn<bool>("onHost");
    QTest::addColumn<bool>("announced");
    // A paste of many lines and then the program ends: the host has stopped
    // reading at the source's bound when the close comes.
    QTest::newRow("host, burst past the bound") << true << true;
    // The last bytes and the close come together, before the bytes are read.
    QTest::newRow("host, bytes not yet read") << true << false;
    QTest::newRow("member, bytes not yet read") << false << false;
}

void tst_Hostile::linesBeforeACloseAreHandled()
{
    QFETCH(bool, onHost);
    QFETCH(bool, announced);
    constexpr int kLines = 3000;
    Settings settings;
    settings.lFirstLocalPort = 43000;
    settings.lFirstRemotePort = 43100;
    settings.iMaxConnections = 3;
    RecordingView view;
    view.name = QStringLiteral("Hal");
    view.address = QStringLiteral("127.0.0.1");
    ScriptedFactory sockets;
    Room room(settings, view, sockets.factory(), QString());
    room.createSlots();
    const auto slot = [&](int i) -> ScriptedSocket& {
        return static_cast<ScriptedSocket&>(room.net().sckConnection(i));
    };
    auto& member = static_cast<ScriptedSocket&>(room.net().sckConnect());
    ScriptedSocket* sender = &member;
    QByteArray burst;
    if (onHost) {
        room.hosting().cmdHost_Click();
        for (int i = 0; i < 3; ++i)
            slot(i).requestConnection(i + 1);
        sender = &slot(2);
        burst = "[Joined] Flo\r\n";
    } else {
        room.joining().cmdConnect_Click();
        member.peerConnects();
        burst = "[Host] Flo\r\n";
    }
    while (room.queue().sendStep()) {
    }
    // A member's window empties its transcript when it leaves the room, so
    // there the lines are news of joins, which stay in the status pane.
    const QByteArray tag = onHost ? "[Message] Flo: " : "[Joined] Flo ";
    for (int i = 0; i < kLines; ++i)
        burst += tag + QByteArray::number(i) + "\r\n";
    burst += tag + "a last line cut sho";
    if (announced) {
        sender->arrive(burst);
        QVERIFY(room.readingPaused(PeerId::slot(2)));
    } else {
        sender->incoming = burst;
    }
    sender->peerCloses();

    while (room.heldLines(onHost ? PeerId::slot(2) : PeerId::member()) > 0 || !room.queue().isEmpty()) {
        if (!room.queue().sendStep())
            QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    if (onHost) {
        QCOMPARE(view.transcript.size(), kLines);
        for (int i = 0; i < kLines; ++i)
            QCOMPARE(view.transcript.at(i), QStringLiteral("Flo: %1").arg(i));
        QCOMPARE(view.lastStatus(), QStringLiteral("Flo disconnected."));
        QCOMPARE(room.roster().row(2), Roster::kOpen);
        // Slot 0 heard every line, in order, and then that Flo left.
        const QStringList heard = slot(0).sent;
        QCOMPARE(startingWith(heard, QStringLiteral("[Message] ")).size(), kLines);
        QCOMPARE(heard.last(), QStringLiteral("[Disconnected] 0000000002\r\n"));
        QCOMPARE(heard.at(heard.size() - 2), QStringLiteral("[Message] Flo: %1\r\n").arg(kLines - 1));
        QCOMPARE(room.queue().accountCount(), 0);
    } else {
        const QStringList joins = startingWith(view.status, QStringLiteral("Flo "));
        QCOMPARE(joins.size(), kLines);
        QCOMPARE(joins.last(), QStringLiteral("Flo %1 joined.").arg(kLines - 1));
        QCOMPARE(view.lastStatus(), QStringLiteral("Disconnected."));
        QVERIFY(!room.busy());
    }
}

void tst_Hostile::burstThenCloseOverRealSockets()
{
    // A member pastes thousands of lines and leaves at once; the others hear
    // every line before they hear of its leaving.
    HostedRoom r(26400);
    QVERIFY2(r.open(), qPrintable(r.failure));
    auto raw = r.connectRaw();
    QVERIFY2(raw, qPrintable(r.failure));
    constexpr int kLines = 3000;
    QByteArray burst = "[Joined] Flo\r\n";
    for (int i = 0; i < kLines; ++i)
        burst += "[Message] Flo: " + QByteArray::number(i) + "\r\n";
    raw->write(burst);
    raw->disconnectFromHost();
    QVERIFY(waitFor([&] { return raw->state() == QAbstractSocket::UnconnectedState; }, 30000));
    const auto leftIn = [](const Copy& c) {
        return c.view.status.contains(QStringLiteral("Flo disconnected."));
    };
    QVERIFY(waitFor([&] { return leftIn(r.ann) && leftIn(r.bob); }, 120000));
    for (const Copy* c : {&r.ann, &r.bob}) {
        const QStringList heard = startingWith(c->view.transcript, QStringLiteral("Flo: "));
        QCOMPARE(heard.size(), kLines);
        QCOMPARE(heard.last(), QStringLiteral("Flo: %1").arg(kLines - 1));
    }
    QCOMPARE(startingWith(r.host.view.transcript, QStringLiteral("Flo: ")).size(), kLines);
}

void tst_Hostile::resetWhileLinesWaitLosesNothing()
{
    // A member writes thousands of lines and crashes: its program ends with
    // data it never read, so its kernel sends a reset, while the host still
    // has lines for it. Everything the host's kernel took reaches the others.
    HostedRoom r(26700);
    QVERIFY2(r.open(), qPrintable(r.failure));
    int slot = -1;
    auto raw = r.connectRaw(&slot, 1);
    QVERIFY2(raw, qPrintable(r.failure));
    Room& host = *r.host.room;
    constexpr int kLines = 3000;
    // More than the host's read buffer, so part waits in its kernel; no more
    // than its kernel takes while the host does not read.
    const QByteArray pad(48, 'c');
    QByteArray burst = "[Joined] Cra\r\n";
    for (int i = 0; i < kLines; ++i)
        burst += "[Message] Cra: " + QByteArray::number(i) + ' ' + pad + "\r\n";
    QVERIFY(burst.size() > 64 * 1024);
    QVERIFY(writeAll(*raw, burst));
    QVERIFY(waitFor([&] { return host.roster().row(slot) == QLatin1String("Cra"); }, 10000));
    // Every byte acknowledged by the host's kernel.
    QVERIFY(waitFor([&] {
        int unacknowledged = -1;
        return ::ioctl(int(raw->socketDescriptor()), SIOCOUTQ, &unacknowledged) == 0 && unacknowledged == 0;
    }, 10000));
    raw->abort();
    // The host writes to the reset connection while it still works through the lines.
    r.ann.say(QStringLiteral("are you there"));
    const auto leftIn = [](const Copy& c) {
        return c.view.status.contains(QStringLiteral("Cra disconnected."));
    };
    QVERIFY(waitFor([&] { return leftIn(r.ann) && leftIn(r.bob); }, 120000));
    QCOMPARE(startingWith(r.host.view.transcript, QStringLiteral("Cra: ")).size(), kLines);
    for (const Copy* c : {&r.ann, &r.bob}) {
        const QStringList heard = startingWith(c->view.transcript, QStringLiteral("Cra: "));
        QCOMPARE(heard.size(), kLines);
        QVERIFY(heard.last().startsWith(QStringLiteral("Cra: %1 ").arg(kLines - 1)));
    }
}

void tst_Hostile::bigPasteReachesAReaderThatKeepsUp()
{
    // 300 lines of 60,000 characters in one write: a member that reads as
    // fast as its socket allows gets all of them and stays in the room,
    // with a member beside it that never reads.
    HostedRoom r(26800);
    QVERIFY2(r.open(), qPrintable(r.failure));
    int sloth = -1;
    auto never = r.connectRaw(&sloth, 1);
    QVERIFY2(never, qPrintable(r.failure));
    QVERIFY(writeAll(*never, "[Joined] Sloth\r\n"));
    Room& host = *r.host.room;
    QVERIFY(waitFor([&] { return host.roster().row(sloth) == QLatin1String("Sloth"); }, 10000));
    int paster = -1;
    auto paste = r.connectRaw(&paster);
    QVERIFY2(paste, qPrintable(r.failure));
    constexpr int kLines = 300;
    const QByteArray text(60000, 'p');
    QByteArray all = "[Joined] Pat\r\n";
    for (int i = 0; i < kLines; ++i)
        all += "[Message] Pat: " + QByteArray::number(i) + ' ' + text + "\r\n";
    paste->write(all);
    const QString last = QStringLiteral("Pat: %1 ").arg(kLines - 1);
    QVERIFY(waitFor([&] {
        paste->readAll();
        return !r.bob.view.transcript.isEmpty() && r.bob.view.transcript.last().startsWith(last);
    }, 120000));
    QCOMPARE(startingWith(r.bob.heard(), QStringLiteral("Pat: ")).size(), kLines);
    QCOMPARE(startingWith(r.ann.heard(), QStringLiteral("Pat: ")).size(), kLines);
    QVERIFY(r.bob.room->delivery().memberConnected());
    QVERIFY(r.ann.room->delivery().memberConnected());
}

void tst_Hostile::characterAfterTheTagGoesWhole_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("payload");
    const QString face = QString::fromUtf8("\xf0\x9f\x98\x80"); // two UTF-16 units
    QTest::newRow("after the tag") << u"[Message]"_qs + face + u"Ann: hi"_qs << u"[Message]"_qs << u"Ann: hi"_qs;
    QTest::newRow("first of a line without tag") << face + u"rest"_qs << QString() << u"rest"_qs;
    QTest::newRow("last of the line") << u"[Message]"_qs + face << u"[Message]"_qs << QString();
    QTest::newRow("one unit as before") << u"[Message]\u00e9Ann"_qs << u"[Message]"_qs << u"Ann"_qs;
    QTest::newRow("in the payload") << u"[Message] "_qs + face << u"[Message]"_qs << face;
}

void tst_Hostile::characterAfterTheTagGoesWhole()
{
    QFETCH(QString, line);
    QFETCH(QString, tag);
    QFETCH(QString, payload);
    const CutLine cut = cutLine(line);
    QCOMPARE(cut.tag, tag);
    QCOMPARE(cut.payload, payload);
    QVERIFY(QStringView(cut.payload).isValidUtf16());
}

// A line exactly at the bound is kept wherever the network splits it.
void tst_Hostile::lineAtTheBoundSplitAtItsLineEnd_data()
{
    QTest::addColumn<qsizetype>("split");
    QTest::newRow("whole") << qsizetype(0);
    QTest::newRow("before the CR") << kBound;
    QTest::newRow("between CR and LF") << kBound + 1;
}

void tst_Hostile::lineAtTheBoundSplitAtItsLineEnd()
{
    QFETCH(qsizetype, split);
    const QByteArray bytes = QByteArray(kBound, 'x') + "\r\n[Joined] Bob\r\n";
    LineBuffer buffer;
    QStringList lines = buffer.feed(bytes.left(split));
    QVERIFY(buffer.pendingBytes() <= kHeldFromMember);
    lines += buffer.feed(bytes.mid(split));
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(0).size(), kBound);
    QCOMPARE(lines.at(1), QStringLiteral("[Joined] Bob"));
}

QTEST_GUILESS_MAIN(tst_Hostile)
#include "tst_hostile.moc"
