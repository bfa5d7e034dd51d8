// Who speaks what ("[Features]", "[People Features]") and private lines
// ("[Whisper]", "[Whisper Lost]"): the host's and the member's side over
// scripted sockets as tables, then a host and members of this program with
// an older peer over loopback, an older host, and the window's menu.

#include "app/ContextMenuKey.h"
#include "app/WindowRoom.h"
#include "app/frmMain.h"
#include "features/Chat.h"
#include "features/FeatureContext.h"
#include "features/MessageBox.h"
#include "features/TextPane.h"
#include "net/Hosting.h"
#include "net/Joining.h"
#include "net/Room.h"
#include "protocol/Roster.h"
#include "protocol/Tags.h"
#include "support/RecordingView.h"
#include "support/RoomFixture.h"
#include "support/ScriptedRoom.h"
#include "support/ScriptedSocket.h"
#include "support/WireRoom.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

#include <memory>

using namespace tolvane;
using tolvane::test::RecordingView;
using tolvane::test::ScriptedFactory;
using tolvane::test::ScriptedSocket;
using tolvane::test::WireRoom;
using Why = WhisperOffer::Why;

namespace {

constexpr qint32 kLocal = 33100;
constexpr qint32 kRemote = 33200;
constexpr qint32 kWireLocal = 33300;
constexpr qint32 kWireRemote = 33400;
constexpr roomtest::PortPlan kWindowPlan{33500, 33600, 4};
constexpr qint32 kOldHostPort = 33700;

const QString kGone = QStringLiteral("%1 has left: your private line did not reach them.");

struct ScriptedRoom : tolvane::test::ScriptedRoomBase {
    explicit ScriptedRoom(const QString& name) : ScriptedRoomBase(name, kLocal, kRemote) {}
    FeatureContext& features() { return room->features(); }

    void host() { room->hosting().cmdHost_Click(); }
    // A peer on slot i that joins under that name, saying what it can do
    // after its "[Joined]" (nothing at all: an older copy).
    void join(int i, const QByteArray& name, const QByteArray& features = {})
    {
        slot(i).requestConnection(100 + i);
        slot(i).arrive("[Joined] " + name + "\r\n" + features);
    }
    void joined()
    {
        room->joining().cmdConnect_Click();
        member().peerConnects();
        room->queue().clear();
    }

    // The lines queued for a target, in order.
    QStringList queuedFor(PeerId target) const
    {
        QStringList out;
        for (const auto& [text, to] : room->queue().entries()) {
            if (to == target)
                out.append(text);
        }
        return out;
    }
    QStringList queuedFor(int i) const { return queuedFor(PeerId::slot(i)); }
    // Every queued line with its slot, "k: line".
    QStringList queued() const
    {
        QStringList out;
        for (const auto& [text, to] : room->queue().entries())
            out.append(QStringLiteral("%1: %2").arg(to.isSlot() ? to.index() : -1).arg(text));
        return out;
    }
};

QStringList matching(const QStringList& lines, const char* pattern)
{
    return lines.filter(QRegularExpression(QLatin1String(pattern)));
}

// Zed hosts Ann (slot 0, this program), Old (slot 1, an older copy) and Cal
// (slot 2, this program); the queue is empty after.
void seatThree(ScriptedRoom& r)
{
    r.host();
    r.join(0, "Ann", "[Features] whisper\r\n");
    r.join(1, "Old");
    r.join(2, "Cal", "[Features] files whisper whisper\r\n");
    r.room->queue().clear();
}

} // namespace

class TestWhisper : public QObject {
    Q_OBJECT

private slots:
    void hostTellsWhoSpeaksWhat();
    void hostPassesWhispers_data();
    void hostPassesWhispers();
    void memberLearnsWhoSpeaksWhat_data();
    void memberLearnsWhoSpeaksWhat();
    void memberWhispersAndHearsItWasLost();
    void hostAndTwoMembersOverLoopback();
    void underAnOlderHost();
    void rosterMenu();
};

// A member of this program says what it can do right after "[Joined]"; the
// host answers with its own words and the others', numbers the member, and
// tells the members that speak the line about it. An older copy hears none
// of it, and its row offers nothing.
void TestWhisper::hostTellsWhoSpeaksWhat()
{
    ScriptedRoom r(QStringLiteral("Zed"));
    r.host();
    r.join(0, "Ann", "[Features] whisper\r\n");
    QStringList ann = r.queuedFor(0);
    // The answer comes after the greeting of "[Joined]" (roster, board, own row).
    QCOMPARE(ann.mid(ann.size() - 2),
             (QStringList{"[People] 0000000000Ann", "[Features] whisper"}));
    r.room->queue().clear();

    r.join(1, "Old");
    QCOMPARE(matching(r.queued(), "Features"), QStringList{});

    r.join(2, "Cal", "[Features] files whisper whisper\r\n");
    // Cal learns of Ann; Ann of Cal; Old of nobody.
    QCOMPARE(matching(r.queuedFor(2), "Features"),
             (QStringList{"[Features] whisper", "[People Features] 00000000000000000001whisper"}));
    QCOMPARE(matching(r.queuedFor(0), "Features"),
             QStringList{"[People Features] 00000000020000000002whisper"});
    QCOMPARE(matching(r.queuedFor(1), "Features"), QStringList{});

    const auto offer = [&r](int row) {
        const WhisperOffer o = r.features().whisperOffer(row);
        return QStringLiteral("%1 #%2").arg(int(o.why)).arg(o.number);
    };
    const auto expect = [](Why why, qint32 number) { return QStringLiteral("%1 #%2").arg(int(why)).arg(number); };
    QCOMPARE(offer(0), expect(Why::Offered, 1));
    QCOMPARE(offer(1), expect(Why::TargetCannot, 0));
    QCOMPARE(offer(2), expect(Why::Offered, 2));
    QCOMPARE(offer(3), expect(Why::Nobody, 0));
    QCOMPARE(offer(-1), expect(Why::Nobody, 0)); // the host does not whisper to itself

    // Said twice, it is answered once; Ann leaves and her number goes with
    // her: whoever sits there next gets a new one.
    r.room->queue().clear();
    r.slot(2).arrive("[Features] whisper\r\n");
    QCOMPARE(matching(r.queuedFor(2), "Features"), QStringList{});
    r.slot(0).arrive("[Disconnect]\r\n");
    QCOMPARE(offer(0), expect(Why::Nobody, 0));
    r.join(0, "Dee", "[Features] whisper\r\n");
    QCOMPARE(offer(0), expect(Why::Offered, 3));
    // A "[Features]" before "[Joined]" seats nobody.
    r.slot(3).requestConnection(103);
    r.slot(3).arrive("[Features] whisper\r\n");
    QCOMPARE(offer(3), expect(Why::Nobody, 0));
}

// What the host does with a private line from a member: to the one member
// its number names, from the sender's number; to the host itself (number 0);
// back as lost. Never shown on the host unless it is for it, never kept for
// newcomers, never relayed to anyone else.
void TestWhisper::hostPassesWhispers_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QStringList>("queued");
    QTest::addColumn<QStringList>("shown");

    QTest::newRow("to Cal") << 0 << QByteArray("[Whisper] 0000000002Ann: psst")
                            << QStringList{"2: [Whisper] 0000000001Ann: psst"} << QStringList{};
    QTest::newRow("from Cal to Ann, text kept whole")
        << 2 << QByteArray("[Whisper] 0000000001Cal: a: b \xe2\x81\xa7[x]")
        << QStringList{"0: [Whisper] 0000000002Cal: a: b \u2067[x]"} << QStringList{};
    QTest::newRow("to the host") << 0 << QByteArray("[Whisper] 0000000000Ann: hi Zed") << QStringList{}
                                 << QStringList{"(to you) Ann: hi Zed"};
    QTest::newRow("empty text to the host") << 0 << QByteArray("[Whisper] 0000000000") << QStringList{}
                                            << QStringList{"(to you) "};
    QTest::newRow("to a number nobody has") << 0 << QByteArray("[Whisper] 0000000009Ann: x")
                                            << QStringList{"0: [Whisper Lost] 0000000009"} << QStringList{};
    QTest::newRow("from an older copy: it has no number")
        << 1 << QByteArray("[Whisper] 0000000002Old: x") << QStringList{} << QStringList{};
    QTest::newRow("a number that is no number")
        << 0 << QByteArray("[Whisper] 00000000x2Ann: x") << QStringList{} << QStringList{};
    QTest::newRow("a negative number") << 0 << QByteArray("[Whisper] -000000002Ann: x") << QStringList{}
                                       << QStringList{};
    QTest::newRow("too short for its number") << 0 << QByteArray("[Whisper] 2") << QStringList{}
                                              << QStringList{};
    QTest::newRow("the host's own lines, from a member")
        << 0 << QByteArray("[Whisper Lost] 0000000002\r\n[People Features] 00000000010000000009whisper")
        << QStringList{} << QStringList{};
}

void TestWhisper::hostPassesWhispers()
{
    QFETCH(int, from);
    QFETCH(QByteArray, line);
    QFETCH(QStringList, queued);
    QFETCH(QStringList, shown);
    ScriptedRoom r(QStringLiteral("Zed"));
    seatThree(r);
    r.slot(from).arrive(line + "\r\n");
    QCOMPARE(r.queued(), queued);
    QCOMPARE(r.view.transcript, shown);
    QCOMPARE(r.view.privately, shown);
    // Noticed as any line from someone else.
    QCOMPARE(r.view.arrived.size(), shown.size());
    QVERIFY(r.room->recentTalk().lines().empty());
    // The row offers of the others did not move.
    QCOMPARE(r.features().whisperOffer(1).why, Why::TargetCannot);
}

// A member takes what its host says of itself and of the rows; a host that
// says nothing (an older one) offers nothing, and the rows with it.
void TestWhisper::memberLearnsWhoSpeaksWhat_data()
{
    QTest::addColumn<QByteArray>("arrivals");
    QTest::addColumn<QList<int>>("offers"); // host, rows 0 to 2: Why
    QTest::addColumn<qint32>("bobNumber");

    const QByteArray rows = "[Host] Zed\r\n[People] 0000000000Ann\r\n[People] 0000000001Bob\r\n"
                            "[People] 0000000002Old\r\n";
    const int ok = int(Why::Offered), nobody = int(Why::Nobody), cannot = int(Why::TargetCannot),
              host = int(Why::HostCannot);
    QTest::newRow("this program's host")
        << rows + "[Features] whisper\r\n[People Features] 00000000010000000007whisper\r\n"
        << QList<int>{ok, cannot, ok, cannot} << 7;
    QTest::newRow("words it does not know are passed over")
        << rows + "[Features] files whisper later\r\n[People Features] 00000000010000000007 files  whisper x\r\n"
        << QList<int>{ok, cannot, ok, cannot} << 7;
    QTest::newRow("an older host") << rows << QList<int>{host, host, host, host} << 0;
    QTest::newRow("a host that cannot whisper, with a row that can")
        << rows + "[Features] files\r\n[People Features] 00000000010000000007whisper\r\n"
        << QList<int>{host, host, host, host} << 7;
    QTest::newRow("a row that cannot") << rows + "[Features] whisper\r\n[People Features] 00000000010000000007files\r\n"
                                       << QList<int>{ok, cannot, cannot, cannot} << 7;
    QTest::newRow("an open row's features are not taken")
        << rows + "[Features] whisper\r\n[People Features] 00000000030000000007whisper\r\n"
        << QList<int>{ok, cannot, cannot, cannot} << 0;
    QTest::newRow("a row that opens forgets them")
        << rows + "[Features] whisper\r\n[People Features] 00000000010000000007whisper\r\n"
                  "[Disconnected] 0000000001\r\n"
        << QList<int>{ok, cannot, nobody, cannot} << 0;
    QTest::newRow("a rename keeps them")
        << rows + "[Features] whisper\r\n[People Features] 00000000010000000007whisper\r\n"
                  "[People] 0000000001Bobby\r\n"
        << QList<int>{ok, cannot, ok, cannot} << 7;
    QTest::newRow("number 0 or none is no number")
        << rows + "[Features] whisper\r\n[People Features] 00000000010000000000whisper\r\n"
                  "[People Features] 0000000002whisper\r\n"
        << QList<int>{ok, cannot, cannot, cannot} << 0;
}

void TestWhisper::memberLearnsWhoSpeaksWhat()
{
    QFETCH(QByteArray, arrivals);
    QFETCH(QList<int>, offers);
    QFETCH(qint32, bobNumber);
    ScriptedRoom r(QStringLiteral("Ann"));
    r.joined();
    r.member().arrive(arrivals);
    QList<int> got;
    for (int row = -1; row < 3; ++row)
        got.append(int(r.features().whisperOffer(row).why));
    QCOMPARE(got, offers);
    QCOMPARE(r.room->roster().number(1), bobNumber);
    // A member answers none of it.
    QVERIFY(r.room->queue().isEmpty());
}

// Ann writes privately to Bob (number 7): lines for the host only, shown in
// her own transcript marked as private; the box is the room's again after.
// The host's word that Bob had gone by then, and Bob's leaving before she
// sends, both say so in her status pane.
void TestWhisper::memberWhispersAndHearsItWasLost()
{
    ScriptedRoom r(QStringLiteral("Ann"));
    r.joined();
    r.member().arrive("[Host] Zed\r\n[People] 0000000000Ann\r\n[People] 0000000001Bob\r\n"
                      "[Features] whisper\r\n[People Features] 00000000010000000007whisper\r\n"
                      "[Whisper] 0000000007Bob: psst\r\n[Whisper] 0000000000Zed: and me\r\n");
    QCOMPARE(r.view.transcript, (QStringList{"(to you) Bob: psst", "(to you) Zed: and me"}));
    QCOMPARE(r.view.privately, r.view.transcript);
    QCOMPARE(r.view.arrived, (QStringList{"Bob: psst", "Zed: and me"}));

    Chat& chat = r.room->chat();
    chat.whisperTo(7, QStringLiteral("Bob"));
    QVERIFY(chat.Send(QStringLiteral("one\r\ntwo")));
    QCOMPARE(r.queuedFor(PeerId::member()),
             (QStringList{"[Whisper] 0000000007Ann: one", "[Whisper] 0000000007Ann: two"}));
    QCOMPARE(r.view.privately.mid(2), (QStringList{"(to Bob) Ann: one", "(to Bob) Ann: two"}));
    QVERIFY(!chat.whisper());
    QVERIFY(chat.Send(QStringLiteral("to all")));
    QCOMPARE(r.queuedFor(PeerId::member()).last(), QStringLiteral("[Message] Ann: to all"));
    QCOMPARE(r.view.transcript.last(), QStringLiteral("Ann: to all"));
    QCOMPARE(r.view.privately.size(), 4);

    // The host found nobody under 7 any more; a number never written to is no news.
    r.member().arrive("[Whisper Lost] 0000000007\r\n[Whisper Lost] 0000000008\r\n");
    QCOMPARE(r.view.status.filter(QStringLiteral("private")), QStringList{kGone.arg("Bob")});

    // Bob leaves while Ann writes to him: nothing goes, the line and the
    // private box stay.
    chat.whisperTo(7, QStringLiteral("Bob"));
    r.member().arrive("[Disconnected] 0000000001\r\n");
    r.room->queue().clear();
    QVERIFY(!chat.Send(QStringLiteral("still there?")));
    QVERIFY(r.room->queue().isEmpty());
    QCOMPARE(r.view.lastStatus(), kGone.arg("Bob"));
    QVERIFY(chat.whisper());
    QCOMPARE(r.view.privately.size(), 4);
}

// Zed hosts Ann and Bob of this program and Old, an older copy, over real
// sockets. A private line reaches its one target only: not Old, not the
// host's transcript or notices, not the recent talk a newcomer gets.
void TestWhisper::hostAndTwoMembersOverLoopback()
{
    WireRoom zed(QStringLiteral("Zed"), kWireLocal, kWireRemote, 5);
    WireRoom ann(QStringLiteral("Ann"), kWireLocal, kWireRemote, 5);
    WireRoom bob(QStringLiteral("Bob"), kWireLocal, kWireRemote, 5);
    zed.host();
    ann.connect();
    QTRY_COMPARE(zed.room->roster().rows().value(0), QStringLiteral("Ann"));
    bob.connect();
    QTRY_COMPARE(zed.room->roster().rows().value(1), QStringLiteral("Bob"));

    QTcpSocket old;
    QByteArray oldHeard;
    connect(&old, &QTcpSocket::readyRead, &old, [&] { oldHeard += old.readAll(); });
    old.connectToHost(QHostAddress::LocalHost, quint16(kWireLocal + 2));
    old.write("[Joined] Old\r\n");
    QTRY_COMPARE(zed.room->roster().rows().value(2), QStringLiteral("Old"));

    // Ann learns that Bob can take private lines, and that Old cannot.
    const int bobRow = 1, oldRow = 2;
    QTRY_COMPARE(ann.room->features().whisperOffer(bobRow).why, Why::Offered);
    QTRY_COMPARE(ann.room->roster().rows().value(oldRow), QStringLiteral("Old"));
    QCOMPARE(ann.room->features().whisperOffer(oldRow).why, Why::TargetCannot);
    QCOMPARE(zed.room->features().whisperOffer(2).why, Why::TargetCannot);
    QCOMPARE(ann.room->features().whisperOffer(-1).why, Why::Offered);
    QTRY_COMPARE(bob.room->features().whisperOffer(0).why, Why::Offered);

    // Ann to Bob.
    const WhisperOffer toBob = ann.room->features().whisperOffer(bobRow);
    ann.room->chat().whisperTo(toBob.number, QStringLiteral("Bob"));
    QVERIFY(ann.room->chat().Send(QStringLiteral("psst")));
    QTRY_COMPARE(bob.view.transcript, QStringList{"(to you) Ann: psst"});
    QCOMPARE(bob.view.privately, QStringList{"(to you) Ann: psst"});
    QCOMPARE(bob.view.arrived, QStringList{"Ann: psst"});
    QCOMPARE(ann.view.transcript, QStringList{"(to Bob) Ann: psst"});
    QCOMPARE(ann.view.privately, QStringList{"(to Bob) Ann: psst"});

    // The host whispers to Ann, and Ann back to the host.
    zed.room->chat().whisperTo(zed.room->features().whisperOffer(0).number, QStringLiteral("Ann"));
    QVERIFY(zed.room->chat().Send(QStringLiteral("hi Ann")));
    QTRY_COMPARE(ann.view.transcript.size(), 2);
    QCOMPARE(ann.view.transcript.last(), QStringLiteral("(to you) Zed: hi Ann"));
    QCOMPARE(ann.view.arrived, QStringList{"Zed: hi Ann"});
    ann.room->chat().whisperTo(0, QStringLiteral("Zed"));
    QVERIFY(ann.room->chat().Send(QStringLiteral("hi Zed")));
    QTRY_COMPARE(zed.view.transcript.size(), 2);
    QCOMPARE(zed.view.transcript, (QStringList{"(to Ann) Zed: hi Ann", "(to you) Ann: hi Zed"}));
    QCOMPARE(zed.view.arrived, QStringList{"Ann: hi Zed"});

    // A room line after them reaches everyone, and is the only thing Old hears.
    bob.room->chat().Send(QStringLiteral("hello all"));
    QTRY_VERIFY(oldHeard.contains("[Message] Bob: hello all\r\n"));
    QTRY_COMPARE(ann.view.transcript.last(), QStringLiteral("Bob: hello all"));
    QCOMPARE(bob.view.transcript, (QStringList{"(to you) Ann: psst", "Bob: hello all"}));
    QCOMPARE(zed.view.arrived, (QStringList{"Ann: hi Zed", "Bob: hello all"}));
    for (const char* said : {"psst", "hi Ann", "hi Zed", "Whisper", "Features"})
        QVERIFY2(!oldHeard.contains(said), said);

    // A newcomer's recent talk holds the room line alone.
    QTcpSocket dee;
    QByteArray deeHeard;
    connect(&dee, &QTcpSocket::readyRead, &dee, [&] { deeHeard += dee.readAll(); });
    dee.connectToHost(QHostAddress::LocalHost, quint16(kWireLocal + 3));
    dee.write("[Joined] Dee\r\n");
    QTRY_VERIFY(deeHeard.contains("[People] 0000000003Dee\r\n"));
    QCOMPARE(QString::fromUtf8(deeHeard).split(QStringLiteral("\r\n")).filter(QStringLiteral("[Earlier]")),
             QStringList{"[Earlier] Bob: hello all"});
    QCOMPARE(zed.room->recentTalk().lines().size(), size_t(1));

    // Ann begins a line to Bob; he leaves before she sends it.
    ann.room->chat().whisperTo(toBob.number, QStringLiteral("Bob"));
    bob.disconnect();
    QTRY_VERIFY(ann.room->roster().isOpen(bobRow));
    QVERIFY(!ann.room->chat().Send(QStringLiteral("are you there?")));
    QCOMPARE(ann.view.lastStatus(), kGone.arg("Bob"));

    // Sent under his number after all (a line on its way as he left): the
    // host finds nobody and says so; nobody else gets it.
    ann.room->delivery().toHost(QStringLiteral("[Whisper] %1Ann: late").arg(toBob.number, 10, 10, QChar(u'0')));
    ann.room->joining().sendWhisper(0, QStringLiteral("Zed"), QStringLiteral("Ann: marker"));
    QTRY_COMPARE(zed.view.transcript.last(), QStringLiteral("(to you) Ann: marker"));
    QTRY_COMPARE(ann.view.status.filter(QStringLiteral("private")), (QStringList{kGone.arg("Bob"), kGone.arg("Bob")}));
    QVERIFY(!oldHeard.contains("late"));
    QVERIFY(!deeHeard.contains("late"));
}

// Ann under an older host: it says nothing of what it can do, so nothing
// private is offered; the room works as before, and her "[Features]" line
// is one it passes over.
void TestWhisper::underAnOlderHost()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, quint16(kOldHostPort)));
    WireRoom ann(QStringLiteral("Ann"), kOldHostPort, kOldHostPort + 10, 4);
    ann.connect();
    QTRY_VERIFY(server.hasPendingConnections());
    QTcpSocket* peer = server.nextPendingConnection();
    QByteArray heard;
    connect(peer, &QTcpSocket::readyRead, peer, [&] { heard += peer->readAll(); });
    peer->write("[Host] Old\r\n[People] 0000000000Ann\r\n[People] 0000000001Bob\r\n[Host Refresh] Old\r\n"
                "[Message] Bob: hello\r\n");
    QTRY_COMPARE(ann.view.transcript, QStringList{"Bob: hello"});
    QCOMPARE(ann.room->features().whisperOffer(1).why, Why::HostCannot);
    QCOMPARE(ann.room->features().whisperOffer(-1).why, Why::HostCannot);
    ann.room->chat().Send(QStringLiteral("hi"));
    QTRY_COMPARE(heard, QByteArray("[Joined] Ann\r\n[Features] whisper\r\n[Message] Ann: hi\r\n"));
}

// The members list's menu, from the Menu key: "Whisper to …" for a member
// of this program, disabled with the reason for an older copy; choosing it
// makes the Comment box private, beside it "To Ann only:", until Esc or the
// line is sent.
void TestWhisper::rosterMenu()
{
    roomtest::RoomWindow zed(QStringLiteral("Zed"), kWindowPlan);
    roomtest::RoomWindow ann(QStringLiteral("Ann"), kWindowPlan);
    zed.clickHost();
    ann.connectToHost();
    QTRY_COMPARE(zed.rows().value(0), QStringLiteral("Ann"));
    QTcpSocket old;
    old.connectToHost(QHostAddress::LocalHost, quint16(kWindowPlan.firstLocalPort + 1));
    old.write("[Joined] Old\r\n");
    QTRY_COMPARE(zed.rows().value(1), QStringLiteral("Old"));
    QTRY_COMPARE(zed.room().room().features().whisperOffer(0).why, Why::Offered);

    frmMain& w = zed.w();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QListView* list = w.lstConnections;
    const auto openMenuAt = [&](int row) -> QMenu* {
        list->setFocus();
        list->setCurrentIndex(list->model()->index(row, 0));
        ContextMenuKey::openMenuOf(list);
        QMenu* menu = nullptr;
        [&] { QTRY_VERIFY((menu = w.findChild<QMenu*>(QStringLiteral("rosterMenu"))) && menu->isVisible()); }();
        return menu;
    };
    const auto shown = [](const QString& text) {
        QString plain = text;
        plain.remove(QChar(0x2068)).remove(QChar(0x2069));
        return plain;
    };

    QMenu* menu = openMenuAt(1);
    QAction* entry = menu->findChild<QAction*>(QStringLiteral("whisperTo"));
    QVERIFY(entry);
    QCOMPARE(shown(entry->text()), QStringLiteral("Whisper to Old\u2026"));
    QVERIFY(!entry->isEnabled());
    QCOMPARE(shown(entry->toolTip()), QStringLiteral("Old's copy cannot receive private lines"));
    menu->close();
    QTRY_VERIFY(!w.findChild<QMenu*>(QStringLiteral("rosterMenu")));

    // The mouse names the row under it, whichever is current.
    list->setCurrentIndex(list->model()->index(0, 0));
    const QPoint onOld = list->visualRect(list->model()->index(1, 0)).center();
    QContextMenuEvent click(QContextMenuEvent::Mouse, onOld, list->viewport()->mapToGlobal(onOld));
    QApplication::sendEvent(list->viewport(), &click);
    QTRY_VERIFY((menu = w.findChild<QMenu*>(QStringLiteral("rosterMenu"))) && menu->isVisible());
    QVERIFY(!menu->findChild<QAction*>(QStringLiteral("whisperTo"))->isEnabled());
    menu->close();
    QTRY_VERIFY(!w.findChild<QMenu*>(QStringLiteral("rosterMenu")));

    menu = openMenuAt(0);
    entry = menu->findChild<QAction*>(QStringLiteral("whisperTo"));
    QVERIFY(entry && entry->isEnabled());
    QCOMPARE(shown(entry->text()), QStringLiteral("Whisper to Ann\u2026"));
    menu->setActiveAction(entry);
    QTest::keyClick(menu, Qt::Key_Return);
    QTRY_VERIFY(!w.findChild<QMenu*>(QStringLiteral("rosterMenu")));
    QVERIFY(w.lblWhisper->isVisible());
    QCOMPARE(shown(w.lblWhisper->text()), QStringLiteral("To Ann only:"));
    QTRY_COMPARE(w.focusWidget(), w.txtMessage);
    QCOMPARE(QAccessible::queryAccessibleInterface(w.txtMessage)->text(QAccessible::Name),
             QStringLiteral("Comment, to Ann only"));
    // Esc: back to the room.
    QTest::keyClick(w.txtMessage, Qt::Key_Escape);
    QVERIFY(!w.lblWhisper->isVisible());
    QCOMPARE(QAccessible::queryAccessibleInterface(w.txtMessage)->text(QAccessible::Name),
             QStringLiteral("Comment"));

    // Again, and a line sent: Ann alone gets it, marked; the box is the room's again.
    menu = openMenuAt(0);
    menu->setActiveAction(menu->findChild<QAction*>(QStringLiteral("whisperTo")));
    QTest::keyClick(menu, Qt::Key_Return);
    QTRY_VERIFY(!w.findChild<QMenu*>(QStringLiteral("rosterMenu")));
    QTest::keyClicks(w.txtMessage, QStringLiteral("just you"));
    QTest::keyClick(w.txtMessage, Qt::Key_Return);
    QVERIFY(!w.lblWhisper->isVisible());
    QVERIFY(w.txtMessage->text().isEmpty());
    QTRY_COMPARE(ann.transcript(), roomtest::transcriptOf({"(to you) Zed: just you"}));
    QCOMPARE(zed.transcript(), roomtest::transcriptOf({"(to Ann) Zed: just you"}));
    // Marked apart from the room's lines: italics in the private colour.
    QTextCursor at(w.txtDialog->document()->firstBlock());
    at.movePosition(QTextCursor::NextCharacter);
    QVERIFY(at.charFormat().fontItalic());
    QCOMPARE(at.charFormat().foreground().color(), TextPane::privateColour());

    // On Ann's side, the host has an entry of its own.
    frmMain& a = ann.w();
    a.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&a));
    a.lstConnections->setFocus();
    a.lstConnections->setCurrentIndex(a.lstConnections->model()->index(1, 0));
    ContextMenuKey::openMenuOf(a.lstConnections);
    QMenu* annMenu = nullptr;
    QTRY_VERIFY((annMenu = a.findChild<QMenu*>(QStringLiteral("rosterMenu"))) && annMenu->isVisible());
    QAction* toOld = annMenu->findChild<QAction*>(QStringLiteral("whisperTo"));
    QAction* toHost = annMenu->findChild<QAction*>(QStringLiteral("whisperToHost"));
    QVERIFY(toOld && toHost);
    QVERIFY(!toOld->isEnabled());
    QVERIFY(toHost->isEnabled());
    QCOMPARE(shown(toHost->text()), QStringLiteral("Whisper to Zed (host)\u2026"));
    annMenu->close();
}

QTEST_MAIN(TestWhisper)
#include "tst_whisper.moc"
