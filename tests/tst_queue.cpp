#include "net/Connections.h"
#include "protocol/OutgoingQueue.h"
#include "support/ScriptedSocket.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace tolvane;
using tolvane::test::ScriptedFactory;
using tolvane::test::ScriptedSocket;

namespace {

using Entries = QList<std::pair<QString, PeerId>>; // text, target

// The member socket and slots 0 to 12, all closed, with a queue over them.
struct Fixture {
    ScriptedFactory factory;
    Connections net{factory.factory()};
    OutgoingQueue queue{net};

    Fixture()
    {
        net.createSlots(13);
        QObject::connect(&net, &Connections::anyConnected, &queue, &OutgoingQueue::wake);
    }

    ScriptedSocket& member() { return static_cast<ScriptedSocket&>(net.sckConnect()); }
    ScriptedSocket& slot(int i) { return static_cast<ScriptedSocket&>(net.sckConnection(i)); }
    void connectSlot(int i) { slot(i).state = SocketControl::sckConnected; }

    Entries entries() const { return queue.entries(); }
};

PeerId slotTarget(int i) { return PeerId::slot(i); }
const PeerId kMember = PeerId::member();

// Looks at slot 1's link once a tick of the watch, the link taking `took`
// bytes between looks and holding `unsent` in the socket.
void look(Fixture& f, int slot, qint64 took, qint64 unsent, int looks = 1)
{
    for (int i = 0; i < looks; ++i) {
        f.slot(slot).taken += took;
        f.slot(slot).unsent = unsent;
        f.queue.checkLinks();
    }
}


} // namespace

class TestQueue : public QObject {
    Q_OBJECT

private slots:
    void peerIds();
    void waitingLineIsOvertaken();
    void sameTargetInOrderWithOneLineEnd();
    void utf8LineGoesOutAsGiven();
    void twoDigitSlotIndex();
    void unconnectedMemberLineWaits();
    void memberLineLeavesOnceConnected();
    void oneLinePerStep();
    void frontInsertion();
    void frontInsertionOnEmptyQueue();
    void droppedTargetKeepsTheRest();
    void clearEmptiesBothLists();
    void slotsBeyondTheRoomWait_data();
    void slotsBeyondTheRoomWait();
    void stepOnEmptyQueue();
    void timerDrainsTheQueue();
    void timerRestsWhileNothingCanBeSent();
    void timerWakesOnAppend();
    void targetsTakeTurns();
    void fullSocketIsPassedOver();
    void sourceOverItsBound();
    void readerJudgedOverTime_data();
    void readerJudgedOverTime();
    void lineWrittenBeforeTheLook_data();
    void lineWrittenBeforeTheLook();
    void longLinesJudgedByTheLink_data();
    void longLinesJudgedByTheLink();
    void slowReaderCarriesItsOwnBacklog();
    void givingUp_data();
    void givingUp();
    void linesHeldOnceWithinMemory();
    void stallIsFoundWhileOthersAreServed();
    void leavingLeavesNoAccount();
};

void TestQueue::peerIds()
{
    // The member socket is no slot, and each slot is itself alone.
    QVERIFY(PeerId::member().isMember());
    QVERIFY(PeerId::member() != PeerId::slot(0));
    QVERIFY(PeerId::slot(0).isSlot());
    QCOMPARE(PeerId::slot(12).index(), 12);
    QVERIFY(PeerId::slot(1) != PeerId::slot(12));
    QVERIFY(PeerId::slot(12) == PeerId::slot(12));
    QCOMPARE(PeerId::slot(3).toString(), QStringLiteral("slot 3"));
}

void TestQueue::waitingLineIsOvertaken()
{
    Fixture f;
    f.connectSlot(1);
    f.queue.append(QStringLiteral("A"), slotTarget(2));
    f.queue.append(QStringLiteral("B"), slotTarget(1));

    QVERIFY(f.queue.sendStep());
    QCOMPARE(f.slot(1).sent, QStringList{"B\r\n"});
    QVERIFY(f.slot(2).sent.isEmpty());
    QCOMPARE(f.entries(), (Entries{{"A", slotTarget(2)}}));

    // A keeps waiting, step after step, until its slot connects.
    QVERIFY(!f.queue.sendStep());
    QCOMPARE(f.entries(), (Entries{{"A", slotTarget(2)}}));
    f.connectSlot(2);
    QVERIFY(f.queue.sendStep());
    QCOMPARE(f.slot(2).sent, QStringList{"A\r\n"});
    QVERIFY(f.queue.isEmpty());
}

void TestQueue::sameTargetInOrderWithOneLineEnd()
{
    Fixture f;
    f.connectSlot(0);
    f.queue.append(QStringLiteral("[Host] Zed"), slotTarget(0));
    f.queue.append(QStringLiteral("[People] 0000000000Ann"), slotTarget(0));
    f.queue.append(QString(), slotTarget(0));

    QVERIFY(f.queue.sendStep());
    QCOMPARE(f.slot(0).sent, QStringList{"[Host] Zed\r\n"});
    QVERIFY(f.queue.sendStep());
    QVERIFY(f.queue.sendStep());
    QCOMPARE(f.slot(0).sent,
             (QStringList{"[Host] Zed\r\n", "[People] 0000000000Ann\r\n", "\r\n"}));
    QVERIFY(!f.queue.sendStep());
}

void TestQueue::utf8LineGoesOutAsGiven()
{
    Fixture f;
    f.connectSlot(0);
    QList<QByteArray> sent;
    f.slot(0).sink = [&](const QByteArray& bytes) { sent.append(bytes); };
    const QByteArray utf8 = QStringLiteral("[Message] \u00c5sa: \u2603").toUtf8();
    f.queue.append(QStringLiteral("[Host] Zed"), slotTarget(0));
    f.queue.appendUtf8(utf8, slotTarget(0));
    f.queue.append(QStringLiteral("[Refresh] Zed"), slotTarget(0));
    // Counted by its bytes, like a line converted on the way in.
    QCOMPARE(f.queue.waitingChars(slotTarget(0)), qint64(12 + utf8.size() + 2 + 15));
    QCOMPARE(f.queue.heldBytes(), f.queue.waitingChars(slotTarget(0)));

    while (f.queue.sendStep()) {
    }
    QCOMPARE(sent, (QList<QByteArray>{"[Host] Zed\r\n", utf8 + "\r\n", "[Refresh] Zed\r\n"}));
    QCOMPARE(f.queue.heldBytes(), qint64(0));
}

void TestQueue::twoDigitSlotIndex()
{
    Fixture f;
    // Slots 1 and 2 are connected too, so reading only one digit would show.
    f.connectSlot(1);
    f.connectSlot(2);
    f.connectSlot(12);
    f.queue.append(QStringLiteral("for twelve"), slotTarget(12));

    QVERIFY(f.queue.sendStep());
    QCOMPARE(f.slot(12).sent, QStringList{"for twelve\r\n"});
    QVERIFY(f.slot(1).sent.isEmpty());
    QVERIFY(f.slot(2).sent.isEmpty());
}

void TestQueue::unconnectedMemberLineWaits()
{
    Fixture f;
    // Slot 0 is connected, but a member line never goes to a slot.
    f.connectSlot(0);
    f.member().state = SocketControl::sckConnecting;
    f.queue.append(QStringLiteral("[Joined] Ann"), kMember);

    for (int i = 0; i < 5; ++i)
        QVERIFY(!f.queue.sendStep());
    QCOMPARE(f.entries(), (Entries{{"[Joined] Ann", kMember}}));
    QVERIFY(f.member().sent.isEmpty());
    QVERIFY(f.slot(0).sent.isEmpty());

    // A later slot line still leaves past it.
    f.queue.append(QStringLiteral("[Host] Zed"), slotTarget(0));
    QVERIFY(f.queue.sendStep());
    QCOMPARE(f.slot(0).sent, QStringList{"[Host] Zed\r\n"});
    QCOMPARE(f.entries(), (Entries{{"[Joined] Ann", kMember}}));
}

void TestQueue::memberLineLeavesOnceConnected()
{
    Fixture f;
    f.queue.append(QStringLiteral("[Joined] Ann"), kMember);
    QVERIFY(!f.queue.sendStep());
    f.member().state = SocketControl::sckConnected;
    QVERIFY(f.queue.sendStep());
    QCOMPARE(f.member().sent, QStringList{"[Joined] Ann\r\n"});
    QVERIFY(f.queue.isEmpty());
}

void TestQueue::oneLinePerStep()
{
    Fixture f;
    f.connectSlot(0);
    f.connectSlot(1);
    f.member().state = SocketControl::sckConnected;
    f.queue.append(QStringLiteral("a"), slotTarget(1));
    f.queue.append(QStringLiteral("b"), slotTarget(0));
    f.queue.append(QStringLiteral("c"), kMember);

    QSignalSpy sentSpy(&f.queue, &OutgoingQueue::lineSent);
    QVERIFY(f.queue.sendStep());
    QCOMPARE(sentSpy.count(), 1);
    QCOMPARE(sentSpy.at(0), (QVariantList{QVariant::fromValue(slotTarget(1)), QStringLiteral("a")}));
    QCOMPARE(f.queue.size(), 2);
    QVERIFY(f.queue.sendStep());
    QVERIFY(f.queue.sendStep());
    QCOMPARE(sentSpy.count(), 3);
    QCOMPARE(sentSpy.at(1), (QVariantList{QVariant::fromValue(slotTarget(0)), QStringLiteral("b")}));
    QCOMPARE(sentSpy.at(2), (QVariantList{QVariant::fromValue(kMember), QStringLiteral("c")}));
}

void TestQueue::frontInsertion()
{
    Fixture f;
    f.queue.append(QStringLiteral("[Message] Ann: one"), kMember);
    f.queue.append(QStringLiteral("[Message] Ann: two"), kMember);
    f.queue.append(QStringLiteral("[Line] x"), kMember);
    f.queue.insertAtFront(QStringLiteral("[Disconnect]"), kMember);

    QCOMPARE(f.entries(), (Entries{{"[Disconnect]", kMember},
                                   {"[Message] Ann: one", kMember},
                                   {"[Message] Ann: two", kMember},
                                   {"[Line] x", kMember}}));
    f.member().state = SocketControl::sckConnected;
    QVERIFY(f.queue.sendStep());
    QCOMPARE(f.member().sent, QStringList{"[Disconnect]\r\n"});
}

void TestQueue::frontInsertionOnEmptyQueue()
{
    Fixture f;
    f.queue.insertAtFront(QStringLiteral("[Disconnect]"), kMember);
    QCOMPARE(f.entries(), (Entries{{"[Disconnect]", kMember}}));
    QVERIFY(f.queue.timerActive());
}

void TestQueue::droppedTargetKeepsTheRest()
{
    Fixture f;
    f.queue.append(QStringLiteral("a"), slotTarget(1));
    f.queue.append(QStringLiteral("b"), slotTarget(10));
    f.queue.append(QStringLiteral("c"), slotTarget(1));
    f.queue.append(QStringLiteral("d"), kMember);
    f.queue.append(QStringLiteral("e"), slotTarget(1));
    f.queue.append(QStringLiteral("f"), slotTarget(0));

    // Slot 1's peer left: nothing meant for it may reach the next peer there.
    f.queue.dropTarget(slotTarget(1));
    QCOMPARE(f.entries(),
             (Entries{{"b", slotTarget(10)}, {"d", kMember}, {"f", slotTarget(0)}}));

    f.connectSlot(1);
    QVERIFY(!f.queue.sendStep());
    QVERIFY(f.slot(1).sent.isEmpty());
}

void TestQueue::clearEmptiesBothLists()
{
    Fixture f;
    f.queue.append(QStringLiteral("a"), slotTarget(0));
    f.queue.append(QStringLiteral("b"), kMember);
    f.queue.clear();
    QVERIFY(f.queue.isEmpty());
    f.connectSlot(0);
    f.member().state = SocketControl::sckConnected;
    QVERIFY(!f.queue.sendStep());
    QVERIFY(f.slot(0).sent.isEmpty());
    QVERIFY(f.member().sent.isEmpty());
}

void TestQueue::slotsBeyondTheRoomWait_data()
{
    QTest::addColumn<int>("slot");
    QTest::newRow("no such slot") << 99;
    QTest::newRow("beyond 16 bits") << 65536;
}

// A line for a slot the room does not have reaches no other socket; it
// waits until its target is dropped.
void TestQueue::slotsBeyondTheRoomWait()
{
    QFETCH(int, slot);
    Fixture f;
    for (int i = 0; i < 13; ++i)
        f.connectSlot(i);
    f.member().state = SocketControl::sckConnected;
    f.queue.append(QStringLiteral("x"), PeerId::slot(slot));

    QVERIFY(!f.queue.sendStep());
    QCOMPARE(f.queue.size(), 1);
    QVERIFY(f.member().sent.isEmpty());
    for (int i = 0; i < 13; ++i)
        QVERIFY(f.slot(i).sent.isEmpty());
    f.queue.dropTarget(PeerId::slot(slot));
    QVERIFY(f.queue.isEmpty());
}

void TestQueue::stepOnEmptyQueue()
{
    Fixture f;
    f.connectSlot(0);
    QSignalSpy sentSpy(&f.queue, &OutgoingQueue::lineSent);
    QVERIFY(!f.queue.sendStep());
    QVERIFY(f.queue.isEmpty());
    QCOMPARE(sentSpy.count(), 0);
    QVERIFY(f.slot(0).sent.isEmpty());
    QVERIFY(!f.queue.timerActive());
}

void TestQueue::timerDrainsTheQueue()
{
    Fixture f;
    f.connectSlot(3);
    f.member().state = SocketControl::sckConnected;
    for (int i = 0; i < 20; ++i)
        f.queue.append(QStringLiteral("line %1").arg(i), slotTarget(3));
    f.queue.append(QStringLiteral("last"), kMember);
    QVERIFY(f.queue.timerActive());

    QTRY_VERIFY_WITH_TIMEOUT(f.queue.isEmpty(), 10000);
    QCOMPARE(f.slot(3).sent.size(), 20);
    for (int i = 0; i < 20; ++i)
        QCOMPARE(f.slot(3).sent.at(i), QStringLiteral("line %1\r\n").arg(i));
    QCOMPARE(f.member().sent, QStringList{"last\r\n"});
    // With nothing left, the timer goes to rest.
    QTRY_VERIFY_WITH_TIMEOUT(!f.queue.timerActive(), 10000);
}

void TestQueue::timerRestsWhileNothingCanBeSent()
{
    Fixture f;
    f.queue.append(QStringLiteral("[Host] Zed"), slotTarget(4));
    f.queue.append(QStringLiteral("[Joined] Ann"), kMember);
    QVERIFY(f.queue.timerActive());
    QTRY_VERIFY_WITH_TIMEOUT(!f.queue.timerActive(), 10000);
    QCOMPARE(f.queue.size(), 2);

    // A slot reaching State 7 wakes it, and only the line for that slot leaves.
    f.slot(4).peerConnects();
    QVERIFY(f.queue.timerActive());
    QTRY_COMPARE_WITH_TIMEOUT(f.slot(4).sent, QStringList{"[Host] Zed\r\n"}, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!f.queue.timerActive(), 10000);
    QCOMPARE(f.entries(), (Entries{{"[Joined] Ann", kMember}}));

    // So does the member socket connecting.
    f.member().peerConnects();
    QTRY_COMPARE_WITH_TIMEOUT(f.member().sent, QStringList{"[Joined] Ann\r\n"}, 10000);
    QVERIFY(f.queue.isEmpty());
}

void TestQueue::timerWakesOnAppend()
{
    Fixture f;
    f.connectSlot(0);
    QVERIFY(!f.queue.timerActive());
    f.queue.append(QStringLiteral("first"), slotTarget(0));
    QTRY_COMPARE_WITH_TIMEOUT(f.slot(0).sent, QStringList{"first\r\n"}, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!f.queue.timerActive(), 10000);
    f.queue.append(QStringLiteral("second"), slotTarget(0));
    QTRY_COMPARE_WITH_TIMEOUT(f.slot(0).sent, (QStringList{"first\r\n", "second\r\n"}), 10000);
}

void TestQueue::targetsTakeTurns()
{
    Fixture f;
    f.connectSlot(0);
    f.connectSlot(1);
    f.member().state = SocketControl::sckConnected;
    for (const char* text : {"0a", "0b", "0c"})
        f.queue.append(QString::fromLatin1(text), slotTarget(0));
    for (const char* text : {"1a", "1b"})
        f.queue.append(QString::fromLatin1(text), slotTarget(1));
    f.queue.append(QStringLiteral("ma"), kMember);

    QStringList order;
    connect(&f.queue, &OutgoingQueue::lineSent, [&](PeerId, const QString& text) { order.append(text); });
    while (f.queue.sendStep()) {
    }
    // A long backlog for slot 0 does not hold up slot 1 or the member socket.
    QCOMPARE(order, (QStringList{"0a", "1a", "ma", "0b", "1b", "0c"}));
    QCOMPARE(f.slot(0).sent, (QStringList{"0a\r\n", "0b\r\n", "0c\r\n"}));
}

void TestQueue::fullSocketIsPassedOver()
{
    Fixture f;
    f.connectSlot(0);
    f.connectSlot(1);
    f.slot(0).unsent = OutgoingQueue::kBusyBytes + 1;
    f.queue.append(QStringLiteral("for 0"), slotTarget(0));
    f.queue.append(QStringLiteral("for 1"), slotTarget(1));

    QTRY_COMPARE_WITH_TIMEOUT(f.slot(1).sent, QStringList{"for 1\r\n"}, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!f.queue.timerActive(), 10000);
    QVERIFY(f.slot(0).sent.isEmpty());
    // At the limit the socket takes lines again; its peer taking bytes wakes the timer.
    f.slot(0).unsent = OutgoingQueue::kBusyBytes;
    QObject::connect(&f.net, &Connections::anyBytesTaken, &f.queue, &OutgoingQueue::wake);
    emit f.slot(0).BytesTaken();
    QTRY_COMPARE_WITH_TIMEOUT(f.slot(0).sent, QStringList{"for 0\r\n"}, 10000);
}

void TestQueue::sourceOverItsBound()
{
    Fixture f;
    f.connectSlot(0);
    f.connectSlot(1);
    QSignalSpy drained(&f.queue, &OutgoingQueue::sourceDrained);
    f.queue.chargeTo(PeerId::slot(2));
    for (int i = 0; i < OutgoingQueue::kSourceLines; ++i)
        f.queue.append(QStringLiteral("x"), slotTarget(i % 2));
    QVERIFY(!f.queue.overBound(PeerId::slot(2)));
    f.queue.append(QStringLiteral("one more"), slotTarget(0));
    f.queue.chargeTo(OutgoingQueue::kNoSource);
    // The user's own lines count against nobody.
    for (int i = 0; i < 3 * OutgoingQueue::kSourceLines; ++i)
        f.queue.append(QStringLiteral("own"), slotTarget(1));
    QVERIFY(f.queue.overBound(PeerId::slot(2)));
    QVERIFY(!f.queue.overBound(PeerId::slot(1)));

    // Told once, when half of its lines are left.
    while (drained.isEmpty() && f.queue.sendStep()) {
    }
    QCOMPARE(drained.count(), 1);
    QCOMPARE(drained.at(0).at(0).value<PeerId>(), PeerId::slot(2));
    QVERIFY(!f.queue.overBound(PeerId::slot(2)));
    while (f.queue.sendStep()) {
    }
    QCOMPARE(drained.count(), 1);

    // A source whose connection ended is not told, and whoever comes next on
    // its slot starts afresh.
    f.queue.chargeTo(PeerId::slot(2));
    for (int i = 0; i <= OutgoingQueue::kSourceLines; ++i)
        f.queue.append(QStringLiteral("y"), slotTarget(0));
    QVERIFY(f.queue.overBound(PeerId::slot(2)));
    f.queue.forgetSource(PeerId::slot(2));
    QVERIFY(!f.queue.overBound(PeerId::slot(2)));
    f.queue.chargeTo(PeerId::slot(2));
    f.queue.append(QStringLiteral("new peer"), slotTarget(1));
    QVERIFY(!f.queue.overBound(PeerId::slot(2)));
    f.queue.chargeTo(OutgoingQueue::kNoSource);
    while (f.queue.sendStep()) {
    }
    QCOMPARE(drained.count(), 1);
}

void TestQueue::readerJudgedOverTime_data()
{
    QTest::addColumn<qint64>("tookPerLook");
    QTest::addColumn<QList<bool>>("blocked");
    QTest::addColumn<bool>("slow");
    const qint64 perLook = OutgoingQueue::kMinRate * OutgoingQueue::kCheckMs / 1000;
    const QList<bool> always(8, true);
    // A single 1 MiB line sits in a 1 MB/s link's socket for a second: its
    // level says full, its pace says fine.
    QTest::newRow("1 MB/s link, big line waiting") << perLook << always << false;
    QTest::newRow("half of that") << perLook / 2 << always << false;
    QTest::newRow("silent, socket full") << qint64(0) << always << true;
    QTest::newRow("200 KB/s, socket full") << perLook / 5 << always << true;
    // Taking all it is given: the queue, not the link, sets the pace.
    QList<bool> sometimes = always;
    sometimes[4] = false; // within every judgement of the eight looks
    QTest::newRow("silent, but emptied once") << qint64(0) << sometimes << false;
}

void TestQueue::readerJudgedOverTime()
{
    QFETCH(qint64, tookPerLook);
    QFETCH(QList<bool>, blocked);
    QFETCH(bool, slow);
    Fixture f;
    f.connectSlot(1);
    f.queue.append(QString(1024 * 1024, u'p'), slotTarget(1));
    f.queue.append(QStringLiteral("next"), slotTarget(1));
    QVERIFY(f.queue.sendStep());
    for (bool b : std::as_const(blocked))
        look(f, 1, tookPerLook, b ? 512 * 1024 : 0);
    QCOMPARE(f.queue.isSlow(slotTarget(1)), slow);
}

void TestQueue::lineWrittenBeforeTheLook_data()
{
    QTest::addColumn<bool>("takes");
    QTest::addColumn<bool>("slow");
    QTest::newRow("takes every line it is given") << true << false;
    QTest::newRow("takes none") << false << true;
}

// Qt hands a socket's bytes to the kernel only when the event loop next runs,
// so the line the tick wrote just before a look is always still there. The
// queue, not the link, sets the pace of a reader that takes each line by the
// next tick, and it must go on pacing the sources.
void TestQueue::lineWrittenBeforeTheLook()
{
    QFETCH(bool, takes);
    QFETCH(bool, slow);
    Fixture f;
    qint64 ms = 0;
    f.queue.clock.set([&ms] { return ms; });
    f.connectSlot(1);
    ScriptedSocket& socket = f.slot(1);
    const QString line = QStringLiteral("[People] 0000000007Somebody");
    const qint64 size = line.size() + 2;
    for (int i = 0; i < 20; ++i)
        f.queue.append(line, slotTarget(1));
    for (int i = 0; i < 10; ++i) {
        ms += OutgoingQueue::kCheckMs;
        if (takes) {
            socket.taken += socket.unsent;
            socket.unsent = 0;
        }
        QVERIFY(f.queue.sendStep());
        socket.unsent += size;
        f.queue.checkLinks();
    }
    QCOMPARE(f.queue.isSlow(slotTarget(1)), slow);
}

void TestQueue::longLinesJudgedByTheLink_data()
{
    QTest::addColumn<qint64>("lineBytes");
    QTest::addColumn<int>("looksPerLine");
    QTest::addColumn<qint64>("writtenBeforeLookMs");
    QTest::addColumn<bool>("slow");
    // Lines longer than a busy socket holds: the kernel takes each whole in
    // one go once it has room, and the queue writes the next at once, so a
    // look often finds the socket holding nothing but a line it was just
    // given. Its link's pace decides, not that view.
    QTest::newRow("300 KB/s, a line written in the look's own millisecond")
        << qint64(60'000) << 2 << qint64(0) << true;
    QTest::newRow("400 KB/s, emptied before every look") << qint64(40'000) << 1 << qint64(1) << true;
    QTest::newRow("1 MB/s, emptied before every look") << qint64(100'000) << 1 << qint64(1) << false;
    QTest::newRow("1 MB/s, a line written in the look's own millisecond")
        << qint64(100'000) << 1 << qint64(0) << false;
}

void TestQueue::longLinesJudgedByTheLink()
{
    QFETCH(qint64, lineBytes);
    QFETCH(int, looksPerLine);
    QFETCH(qint64, writtenBeforeLookMs);
    QFETCH(bool, slow);
    Fixture f;
    qint64 ms = 0;
    f.queue.clock.set([&ms] { return ms; });
    f.connectSlot(1);
    ScriptedSocket& socket = f.slot(1);
    const QString line(lineBytes - 2, u'p');
    for (int i = 0; i < 40; ++i)
        f.queue.append(line, slotTarget(1));
    for (int look = 0; look < 20; ++look) {
        ms += OutgoingQueue::kCheckMs;
        if (look % looksPerLine == 0) {
            // The kernel takes the whole line; the queue writes the next.
            socket.taken += socket.unsent;
            socket.unsent = 0;
            ms -= writtenBeforeLookMs;
            QVERIFY(f.queue.sendStep());
            socket.unsent += lineBytes;
            ms += writtenBeforeLookMs;
        }
        f.queue.checkLinks();
    }
    QCOMPARE(f.queue.isSlow(slotTarget(1)), slow);
}

void TestQueue::slowReaderCarriesItsOwnBacklog()
{
    Fixture f;
    f.connectSlot(0);
    f.connectSlot(1);
    f.queue.chargeTo(PeerId::slot(3));
    f.queue.append(QStringLiteral("x"), slotTarget(0));
    f.queue.append(QStringLiteral("x"), slotTarget(1));
    f.queue.chargeTo(OutgoingQueue::kNoSource);
    QVERIFY(f.queue.sendStep());
    QVERIFY(f.queue.sendStep());
    // Slot 1's peer has gone silent with its socket full.
    f.queue.chargeTo(PeerId::slot(3));
    for (int i = 0; i < 2 * OutgoingQueue::kSourceLines; ++i)
        f.queue.append(QStringLiteral("x"), slotTarget(1));
    f.queue.chargeTo(OutgoingQueue::kNoSource);
    QVERIFY(f.queue.overBound(PeerId::slot(3)));
    QSignalSpy drained(&f.queue, &OutgoingQueue::sourceDrained);
    look(f, 1, 0, OutgoingQueue::kBusyBytes + 1, 7);
    QVERIFY(f.queue.isSlow(slotTarget(1)));
    // Found slow, its backlog is its own: the source reads on at once...
    QCOMPARE(drained.count(), 1);
    QVERIFY(!f.queue.overBound(PeerId::slot(3)));
    // ...however much more waits for it.
    f.queue.chargeTo(PeerId::slot(3));
    for (int i = 0; i < 4 * OutgoingQueue::kSourceLines; ++i)
        f.queue.append(QStringLiteral("x"), slotTarget(1));
    QVERIFY(!f.queue.overBound(PeerId::slot(3)));
    // Lines for a peer that keeps up still count.
    for (int i = 0; i <= OutgoingQueue::kSourceLines; ++i)
        f.queue.append(QStringLiteral("y"), slotTarget(0));
    QVERIFY(f.queue.overBound(PeerId::slot(3)));
    f.queue.chargeTo(OutgoingQueue::kNoSource);

    // Once slot 1 has taken all it had, it is a peer like any other again.
    f.slot(1).peerTakes();
    while (f.queue.sendStep()) {
    }
    look(f, 1, 0, 0);
    QVERIFY(!f.queue.isSlow(slotTarget(1)));
    f.queue.chargeTo(PeerId::slot(3));
    for (int i = 0; i <= OutgoingQueue::kSourceLines; ++i)
        f.queue.append(QStringLiteral("z"), slotTarget(1));
    QVERIFY(f.queue.overBound(PeerId::slot(3)));
}

void TestQueue::givingUp_data()
{
    QTest::addColumn<int>("target");
    QTest::addColumn<bool>("slow");
    QTest::addColumn<qint64>("waiting");
    QTest::addColumn<qint64>("stalledMs");
    QTest::addColumn<bool>("givenUp");
    const qint64 bound = OutgoingQueue::kGiveUpBytes;
    const qint64 dead = OutgoingQueue::kDeadMs;
    const qint64 little = 100;
    QTest::newRow("member, nothing taken for 30 s") << 5 << false << little << dead << true;
    QTest::newRow("member, took something 29.9 s ago") << 5 << true << little << dead - 100 << false;
    // A silence the room forgives, with a paste's worth waiting.
    QTest::newRow("member, silent 25 s, 32 MB waiting") << 5 << true << qint64(32'000'000)
                                                        << flow::kSilenceMs << false;
    QTest::newRow("slow member past the bound") << 5 << true << bound + 1 << qint64(0) << true;
    QTest::newRow("slow member at the bound") << 5 << true << bound << qint64(0) << false;
    // A big paste for a peer that keeps up is no reason.
    QTest::newRow("member keeping up, past the bound") << 5 << false << bound + 1 << qint64(0) << false;
    // The user's own paste waits for a host that holds it back on purpose.
    QTest::newRow("host, slow, past the bound") << -1 << true << bound + 1 << qint64(0) << false;
    QTest::newRow("host, nothing taken for 30 s") << -1 << false << little << dead << true;
}

void TestQueue::givingUp()
{
    QFETCH(int, target);
    QFETCH(bool, slow);
    QFETCH(qint64, waiting);
    QFETCH(qint64, stalledMs);
    QFETCH(bool, givenUp);
    Fixture f;
    ScriptedSocket& socket = target < 0 ? f.member() : f.slot(target);
    socket.state = SocketControl::sckConnected;
    const PeerId name = target < 0 ? kMember : slotTarget(target);
    f.queue.append(QStringLiteral("seen"), name);
    f.queue.sendStep();
    const qint64 unsent = OutgoingQueue::kBusyBytes + 1;
    // waiting counts what the socket holds and the line end too.
    f.queue.append(QString(waiting - unsent - 2, u'q'), name);
    QSignalSpy stalled(&f.queue, &OutgoingQueue::targetStalled);
    for (int i = 0; i < 7; ++i) {
        socket.unsent = unsent;
        socket.taken += slow ? 0 : OutgoingQueue::kMinRate;
        f.queue.checkLinks();
    }
    QCOMPARE(f.queue.isSlow(name), slow);
    socket.stalled = stalledMs;
    f.queue.checkLinks();
    QCoreApplication::processEvents();
    QCOMPARE(stalled.count(), givenUp ? 1 : 0);
    if (givenUp)
        QCOMPARE(stalled.at(0).at(0).value<PeerId>(), name);
}

void TestQueue::linesHeldOnceWithinMemory()
{
    Fixture f;
    for (int i = 0; i < 13; ++i)
        f.connectSlot(i);
    // A relay for twelve members holds its text once.
    const QString line(1'000'000, u'r');
    for (int i = 1; i < 13; ++i)
        f.queue.append(line, slotTarget(i));
    QCOMPARE(f.queue.heldBytes(), qint64(1'000'002));

    // Two slow members past the memory for waiting lines: the one with most
    // waiting goes, the other stays.
    const qint64 half = OutgoingQueue::kMemoryBytes / 2;
    f.queue.append(QString(half, u'a'), slotTarget(1));
    f.queue.append(QString(half, u'b'), slotTarget(1));
    f.queue.append(QString(half / 2, u'c'), slotTarget(2));
    QVERIFY(f.queue.heldBytes() > OutgoingQueue::kMemoryBytes);
    QSignalSpy stalled(&f.queue, &OutgoingQueue::targetStalled);
    for (int i = 0; i < 8; ++i) {
        for (int s : {1, 2})
            f.slot(s).unsent = OutgoingQueue::kBusyBytes + 1;
        f.queue.checkLinks();
    }
    QVERIFY(f.queue.isSlow(slotTarget(1)));
    QVERIFY(f.queue.isSlow(slotTarget(2)));
    QCoreApplication::processEvents();
    QCOMPARE(stalled.count(), 1);
    QCOMPARE(stalled.at(0).at(0).value<PeerId>(), slotTarget(1));
    f.queue.dropTarget(slotTarget(1));
    QVERIFY(f.queue.heldBytes() < OutgoingQueue::kMemoryBytes);
}

void TestQueue::stallIsFoundWhileOthersAreServed()
{
    // Slot 0 always has a line to take, so the queue never rests; slot 1's
    // peer has gone silent with its socket full.
    Fixture f;
    f.connectSlot(0);
    f.connectSlot(1);
    f.slot(1).unsent = OutgoingQueue::kBusyBytes + 1;
    f.slot(1).stalled = OutgoingQueue::kDeadMs;
    f.queue.append(QStringLiteral("for the silent one"), slotTarget(1));
    for (int i = 0; i < 60000; ++i)
        f.queue.append(QStringLiteral("busy %1").arg(i), slotTarget(0));
    QSignalSpy stalled(&f.queue, &OutgoingQueue::targetStalled);
    QTRY_COMPARE_WITH_TIMEOUT(stalled.count(), 1, 20000);
    QCOMPARE(stalled.at(0).at(0).value<PeerId>(), slotTarget(1));
    QVERIFY(f.queue.waitingChars(slotTarget(0)) > 0);
}

void TestQueue::leavingLeavesNoAccount()
{
    Fixture f;
    f.connectSlot(0);
    f.connectSlot(1);
    for (int round = 0; round < 100; ++round) {
        // Slot 1's last line is its leaving: its source is forgotten while
        // that line is handled, and the news of it is queued afterwards.
        f.queue.chargeTo(PeerId::slot(1));
        f.queue.append(QStringLiteral("[Message] Ann: bye"), slotTarget(0));
        f.queue.forgetSource(PeerId::slot(1));
        f.queue.append(QStringLiteral("[Disconnected] 0000000001"), slotTarget(0));
        f.queue.chargeTo(OutgoingQueue::kNoSource);
        while (f.queue.sendStep()) {
        }
    }
    QCOMPARE(f.queue.accountCount(), 0);
}

QTEST_GUILESS_MAIN(TestQueue)
#include "tst_queue.moc"
