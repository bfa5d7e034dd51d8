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

using Entries = QList<std::pair<QString, QString>>; // text, target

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

QString slotTarget(int i) { return Connections::slotTarget(i); }
const QString kMember = QStringLiteral("sckConnect");

} // namespace

class TestQueue : public QObject {
    Q_OBJECT

private slots:
    void targetNames();
    void waitingLineIsOvertaken();
    void sameTargetInOrderWithOneLineEnd();
    void twoDigitSlotIndex();
    void unconnectedMemberLineWaits();
    void memberLineLeavesOnceConnected();
    void oneLinePerStep();
    void frontInsertion();
    void frontInsertionOnEmptyQueue();
    void droppedTargetKeepsTheRest();
    void clearEmptiesBothLists();
    void malformedTargetsWait_data();
    void malformedTargetsWait();
    void stepOnEmptyQueue();
    void timerDrainsTheQueue();
    void timerRestsWhileNothingCanBeSent();
    void timerWakesOnAppend();
};

void TestQueue::targetNames()
{
    QCOMPARE(Connections::memberTarget(), QStringLiteral("sckConnect"));
    QCOMPARE(Connections::slotTarget(0), QStringLiteral("sckConnection(0)"));
    QCOMPARE(Connections::slotTarget(12), QStringLiteral("sckConnection(12)"));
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
    QCOMPARE(sentSpy.at(0), (QVariantList{slotTarget(1), QStringLiteral("a")}));
    QCOMPARE(f.queue.size(), 2);
    QVERIFY(f.queue.sendStep());
    QVERIFY(f.queue.sendStep());
    QCOMPARE(sentSpy.count(), 3);
    QCOMPARE(sentSpy.at(1), (QVariantList{slotTarget(0), QStringLiteral("b")}));
    QCOMPARE(sentSpy.at(2), (QVariantList{kMember, QStringLiteral("c")}));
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

void TestQueue::malformedTargetsWait_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("no index") << "sckConnection()";
    QTest::newRow("prefix only") << "sckConnection";
    QTest::newRow("open parenthesis only") << "sckConnection(";
    QTest::newRow("letters") << "sckConnection(x)";
    QTest::newRow("negative") << "sckConnection(-1)";
    QTest::newRow("no such slot") << "sckConnection(99)";
    QTest::newRow("beyond 16 bits") << "sckConnection(65536)";
    QTest::newRow("member name in another case") << "SckConnect";
    QTest::newRow("empty") << "";
}

void TestQueue::malformedTargetsWait()
{
    QFETCH(QString, target);
    Fixture f;
    for (int i = 0; i < 13; ++i)
        f.connectSlot(i);
    f.member().state = SocketControl::sckConnected;
    f.queue.append(QStringLiteral("x"), target);

    QVERIFY(!f.queue.sendStep());
    QCOMPARE(f.queue.size(), 1);
    QVERIFY(f.member().sent.isEmpty());
    for (int i = 0; i < 13; ++i)
        QVERIFY(f.slot(i).sent.isEmpty());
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

QTEST_GUILESS_MAIN(TestQueue)
#include "tst_queue.moc"
