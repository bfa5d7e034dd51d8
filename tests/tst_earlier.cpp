// The recent talk a host sends each newcomer ("[Earlier]" lines right after
// its board), and how a member takes it: over scripted sockets for the wire,
// over loopback between two real windows for what the member sees.

#include "app/WindowRoom.h"
#include "app/frmMain.h"
#include "features/Announcer.h"
#include "features/Chat.h"
#include "features/TextPane.h"
#include "net/Hosting.h"
#include "net/Joining.h"
#include "net/Room.h"
#include "protocol/BoardPicture.h"
#include "protocol/Tags.h"
#include "support/RecordingView.h"
#include "support/RoomFixture.h"
#include "support/ScriptedRoom.h"
#include "support/ScriptedSocket.h"
#include "support/WireRoom.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace tolvane;
using tolvane::test::RecordingView;
using tolvane::test::ScriptedFactory;
using tolvane::test::ScriptedSocket;

namespace {

// Ports of the scripted rooms (hosting also opens a real UDP socket on the
// first) and of the rooms over loopback.
constexpr qint32 kLocal = 19600;
constexpr qint32 kRemote = 19700;
constexpr roomtest::PortPlan kLoopbackPlan{19800, 19900, 4};
constexpr qint32 kWireLocal = 19620;
constexpr qint32 kWireRemote = 19720;

const QString kBegins = QStringLiteral("— Earlier in the room, before you joined —");
const QString kEnds = QStringLiteral("— End of the earlier talk —");

struct ScriptedRoom : tolvane::test::ScriptedRoomBase {
    explicit ScriptedRoom(const QString& name) : ScriptedRoomBase(name, kLocal, kRemote) {}

    void host()
    {
        room->hosting().cmdHost_Click();
        QCOMPARE(view.lastStatus(), QStringLiteral("Hosting."));
    }
    // A peer on slot i, its greeting taken off the queue.
    void accept(int i)
    {
        slot(i).requestConnection(100 + i);
        room->queue().clear();
    }
    void joined()
    {
        room->joining().cmdConnect_Click();
        member().peerConnects();
        room->queue().clear();
    }

    // The lines queued for slot i, in order.
    QStringList queuedFor(int i) const
    {
        QStringList out;
        for (const auto& [text, target] : room->queue().entries()) {
            if (target == PeerId::slot(i))
                out.append(text);
        }
        return out;
    }
    QStringList earlierFor(int i) const { return queuedFor(i).filter(QRegularExpression("^\\[Earlier\\] ")); }
};

QByteArray blankBoardLine()
{
    return makeLine(TagId::Board, boardPayload(tolvane::test::blankBoard())).toUtf8() + "\r\n";
}

QStringList earlierLines(const QStringList& lines)
{
    QStringList out;
    for (const QString& l : lines)
        out.append(QStringLiteral("[Earlier] ") + l);
    return out;
}

} // namespace

class TestEarlier : public QObject {
    Q_OBJECT

private slots:
    void newcomerGetsTheTalkAfterItsBoard();
    void bounds_data();
    void bounds();
    void hostsSwitch();
    void memberTakesIt_data();
    void memberTakesIt();
    void exactBytes();
    void betweenTwoWindows();
};

// Oldest first, right after the board and before the newcomer's own row;
// chat lines only, as the transcript holds them (own lines and relayed ones),
// and none from before the room began.
void TestEarlier::newcomerGetsTheTalkAfterItsBoard()
{
    ScriptedRoom r(QStringLiteral("Zed"));
    r.room->chat().Send(QStringLiteral("typed while idle"));
    r.host();
    r.accept(1);
    r.room->roster().setRow(1, QStringLiteral("Bob"));
    r.slot(1).arrive("[Message] Bob: hello \xe2\x81\xa7there\r\n");
    r.room->chat().Send(QStringLiteral("hi Bob"));
    r.slot(1).arrive("[Joined] Bob again\r\n[Message] no colon\r\n");
    r.room->queue().clear();
    const QStringList said{QStringLiteral("Bob: hello \u2067there"), QStringLiteral("Zed: hi Bob"),
                           QStringLiteral("no colon")};
    QCOMPARE(r.view.transcript, said);

    r.accept(0);
    r.slot(0).arrive("[Joined] Ann\r\n");
    const QStringList lines = r.queuedFor(0);
    const qsizetype board = lines.indexOf(QRegularExpression("\\[Board\\] .*"));
    QVERIFY(board > 0);
    QCOMPARE(lines.mid(board + 1, said.size()), earlierLines(said));
    QCOMPARE(lines.mid(board + 1 + said.size()),
             QStringList{QStringLiteral("[People] 0000000000Ann")});
    // Not for the others, who were there.
    QVERIFY(r.earlierFor(1).isEmpty());

    // A new room starts without a past.
    r.room->cmdDisconnect_Click();
    r.host();
    r.accept(0);
    r.slot(0).arrive("[Joined] Ann\r\n");
    QVERIFY(r.earlierFor(0).isEmpty());
}

// The last 100 lines, at most 256 Ki characters of them, the oldest dropped
// first; a line over the bound by itself takes all before it along.
void TestEarlier::bounds_data()
{
    QTest::addColumn<QStringList>("said");
    QTest::addColumn<QStringList>("sent");

    QStringList many;
    for (int i = 0; i < 150; ++i)
        many.append(QStringLiteral("Bob: line %1").arg(i));
    QTest::newRow("150 lines: the last 100") << many << many.mid(50);
    QTest::newRow("exactly 100") << many.mid(0, 100) << many.mid(0, 100);

    // 40 lines of 10,000 characters: 26 fit in 262,144.
    QStringList long10k;
    for (int i = 0; i < 40; ++i)
        long10k.append(QStringLiteral("Bob: %1 ").arg(i, 2, 10, QChar(u'0')).leftJustified(10000, u'x'));
    QTest::newRow("characters") << long10k << long10k.mid(14);

    // 262,130 + 4 + 14 characters: 256 Ki exactly.
    QStringList exact{QStringLiteral("Bob: ") + QString(256 * 1024 - 18 - 5, u'a'), QStringLiteral("Bob:"),
                      QStringLiteral("Bob: just fits")};
    QTest::newRow("up to the bound") << exact << exact;
    exact[2] += u'!';
    QTest::newRow("one over") << exact << exact.mid(1);

    const QString huge = QStringLiteral("Bob: ") + QString(256 * 1024, u'h');
    QTest::newRow("newest line alone over the bound")
        << QStringList{QStringLiteral("Bob: before"), huge} << QStringList{};
    QTest::newRow("lines after one over the bound")
        << QStringList{QStringLiteral("Bob: before"), huge, QStringLiteral("Bob: after")}
        << QStringList{QStringLiteral("Bob: after")};
}

void TestEarlier::bounds()
{
    QFETCH(QStringList, said);
    QFETCH(QStringList, sent);
    ScriptedRoom r(QStringLiteral("Zed"));
    r.host();
    r.accept(1);
    QByteArray bytes;
    for (const QString& line : said)
        bytes += "[Message] " + line.toUtf8() + "\r\n";
    r.slot(1).arrive(bytes);
    r.room->queue().clear();
    r.accept(0);
    r.slot(0).arrive("[Joined] Ann\r\n");
    QCOMPARE(r.earlierFor(0), earlierLines(sent));
}

// Off in Port Settings, newcomers get no recent talk; back on, they do again.
void TestEarlier::hostsSwitch()
{
    ScriptedRoom r(QStringLiteral("Zed"));
    r.host();
    r.room->chat().Send(QStringLiteral("first"));
    r.settings.bShowEarlier = false;
    r.accept(0);
    r.slot(0).arrive("[Joined] Ann\r\n");
    QVERIFY(r.queuedFor(0).filter(QRegularExpression("^\\[Board\\] ")).size() == 1);
    QVERIFY(r.earlierFor(0).isEmpty());

    r.settings.bShowEarlier = true;
    r.accept(1);
    r.slot(1).arrive("[Joined] Bob\r\n");
    QCOMPARE(r.earlierFor(1), QStringList{QStringLiteral("[Earlier] Zed: first")});
}

// What a member shows for what its host sends: the run of "[Earlier]" lines
// right after the first board, between two marks and without any notice;
// "[Earlier]" anywhere else is dropped, as is any tag it does not know.
void TestEarlier::memberTakesIt_data()
{
    QTest::addColumn<QByteArray>("arrivals");
    QTest::addColumn<QStringList>("transcript");
    QTest::addColumn<QStringList>("noticed");

    const QByteArray board = blankBoardLine();
    const QByteArray greeting = "[Host] Zed\r\n[People] 0000000000Ann\r\n[Host Refresh] Zed\r\n";
    QTest::newRow("the run, then the own row")
        << greeting + board + "[Earlier] Bob: one\r\n[Earlier] Zed: two\r\n[People] 0000000001Ann\r\n"
               "[Message] Bob: new\r\n"
        << QStringList{kBegins, "Bob: one", "Zed: two", kEnds, "Bob: new"}
        << QStringList{"Bob: new"};
    QTest::newRow("a chat line ends the run")
        << greeting + board + "[Earlier] Bob: one\r\n[Message] Bob: new\r\n"
        << QStringList{kBegins, "Bob: one", kEnds, "Bob: new"} << QStringList{"Bob: new"};
    QTest::newRow("an unknown tag ends the run, and does nothing")
        << greeting + board + "[Earlier] Bob: one\r\n[Later] Bob: x\r\n[Earlier] Bob: two\r\n"
        << QStringList{kBegins, "Bob: one", kEnds} << QStringList{};
    QTest::newRow("before the board") << greeting + "[Earlier] Bob: one\r\n" + board
                                      << QStringList{} << QStringList{};
    QTest::newRow("not right after the board")
        << greeting + board + "[People] 0000000001Bob\r\n[Earlier] Bob: one\r\n" << QStringList{}
        << QStringList{};
    QTest::newRow("after a second board")
        << greeting + board + "[Message] Bob: new\r\n" + board + "[Earlier] Bob: one\r\n"
        << QStringList{"Bob: new"} << QStringList{"Bob: new"};
    QTest::newRow("a board that does not decode opens no run")
        << greeting + "[Board] bm90IGEgcGljdHVyZQ==\r\n[Earlier] Bob: one\r\n" << QStringList{}
        << QStringList{};
    QTest::newRow("no talk, no marks") << greeting + board + "[People] 0000000001Ann\r\n"
                                       << QStringList{} << QStringList{};
    // A host that sends more than its own bounds: the member keeps the first
    // 100 lines and 256 Ki characters of them, and drops the rest unseen.
    QByteArray flood = greeting + board;
    QStringList firstHundred{kBegins};
    for (int i = 0; i < 150; ++i) {
        flood += "[Earlier] Bob: " + QByteArray::number(i) + "\r\n";
        if (i < 100)
            firstHundred.append(QStringLiteral("Bob: %1").arg(i));
    }
    firstHundred.append(kEnds);
    QTest::newRow("150 lines: the first 100")
        << flood + "[Message] Bob: new\r\n" << firstHundred + QStringList{"Bob: new"}
        << QStringList{"Bob: new"};
    const QByteArray half(131'068, 'h'); // twice this and "Bob: over" is one over
    QTest::newRow("256 Ki characters at most")
        << greeting + board + "[Earlier] " + half + "\r\n[Earlier] " + half
               + "\r\n[Earlier] Bob: over\r\n[Earlier] Bob: after\r\n"
        << QStringList{kBegins, QString::fromLatin1(half), QString::fromLatin1(half)} << QStringList{};
    QTest::newRow("kept as it came")
        << greeting + board + "[Earlier] \xe2\x81\xa9" "Bob\xe2\x80\xae: \r\n[Earlier] \r\n"
        << QStringList{kBegins, "\u2069Bob\u202e: ", ""} << QStringList{};
}

void TestEarlier::memberTakesIt()
{
    QFETCH(QByteArray, arrivals);
    QFETCH(QStringList, transcript);
    QFETCH(QStringList, noticed);
    ScriptedRoom r(QStringLiteral("Ann"));
    r.joined();
    r.member().arrive(arrivals);
    QCOMPARE(r.view.transcript, transcript);
    QCOMPARE(r.view.arrived, noticed);
    // Everything of the run, marks included, came without notice.
    QStringList quiet = transcript;
    for (const QString& line : noticed)
        quiet.removeOne(line);
    QCOMPARE(r.view.quiet, quiet);
    // Nothing of it goes anywhere: a member relays nothing.
    QVERIFY(r.room->queue().isEmpty());
}

// What a peer of its own reads on the wire: UTF-8 lines, each the tag, one
// space and the transcript's characters, right after the board line.
void TestEarlier::exactBytes()
{
    tolvane::test::WireRoom zed(QStringLiteral("Zed"), kWireLocal, kWireRemote, 2);
    zed.host();
    QTcpSocket bob;
    QByteArray bobHeard;
    connect(&bob, &QTcpSocket::readyRead, &bob, [&] { bobHeard += bob.readAll(); });
    bob.connectToHost(QHostAddress::LocalHost, quint16(kWireLocal));
    bob.write("[Joined] Bob\r\n[Message] Bob: h\xC3\xA9llo \xE2\x81\xA7\xD7\xA9\r\n");
    QTRY_COMPARE(zed.view.transcript.size(), 1);
    zed.room->chat().Send(QStringLiteral("hi:  there"));

    QTcpSocket ann;
    QByteArray heard;
    connect(&ann, &QTcpSocket::readyRead, &ann, [&] { heard += ann.readAll(); });
    ann.connectToHost(QHostAddress::LocalHost, quint16(kWireLocal + 1));
    ann.write("[Joined] Ann\r\n");
    const QByteArray expected = "\r\n[Earlier] Bob: h\xC3\xA9llo \xE2\x81\xA7\xD7\xA9\r\n"
                                "[Earlier] Zed: hi:  there\r\n"
                                "[People] 0000000001Ann\r\n";
    QTRY_VERIFY2(heard.endsWith(expected), heard.right(200).constData());
    const qsizetype board = heard.indexOf("[Board] ");
    QVERIFY(board > 0);
    // Nothing between the board and the recent talk.
    QCOMPARE(heard.indexOf("\r\n", board) + expected.size(), heard.size());
    QVERIFY(!bobHeard.contains("[Earlier]"));
}

// Ann joins a room with a past, over loopback: she sees it between the marks
// before anything new, her screen reader and notifier are told nothing of it,
// and a line from a member is never taken as the host's recent talk.
void TestEarlier::betweenTwoWindows()
{
    roomtest::RoomWindow zed(QStringLiteral("Zed"), kLoopbackPlan);
    roomtest::RoomWindow bob(QStringLiteral("Bob"), kLoopbackPlan);
    roomtest::RoomWindow ann(QStringLiteral("Ann"), kLoopbackPlan);
    zed.clickHost();
    QCOMPARE(zed.lastStatus(), QStringLiteral("Hosting."));
    bob.connectToHost();
    QTRY_COMPARE(zed.rows().value(0), QStringLiteral("Bob"));
    bob.room().room().chat().Send(QStringLiteral("one"));
    QTRY_COMPARE(zed.transcript(), roomtest::transcriptOf({"Bob: one"}));
    zed.room().room().chat().Send(QStringLiteral("two"));
    QTRY_COMPARE(bob.transcript(), roomtest::transcriptOf({"Bob: one", "Zed: two"}));
    // From a member, the tag is nothing: not shown, not relayed.
    bob.room().room().delivery().toHost(QStringLiteral("[Earlier] Bob: forged"));

    QSignalSpy announced(ann.w().announcer, &Announcer::announced);
    ann.connectToHost();
    QTRY_COMPARE(ann.transcript(), roomtest::transcriptOf({kBegins, "Bob: one", "Zed: two", kEnds}));
    bob.room().room().chat().Send(QStringLiteral("three"));
    QTRY_COMPARE(ann.transcript(),
                 roomtest::transcriptOf({kBegins, "Bob: one", "Zed: two", kEnds, "Bob: three"}));
    const auto told = [&announced](const QString& what) {
        for (const QList<QVariant>& call : announced) {
            if (call.at(0).toString().contains(what))
                return true;
        }
        return false;
    };
    QTRY_VERIFY(told(QStringLiteral("three")));
    for (const QList<QVariant>& call : announced) {
        QVERIFY2(!call.at(0).toString().contains(QStringLiteral("one")), qPrintable(call.at(0).toString()));
        QVERIFY2(!call.at(0).toString().contains(QStringLiteral("Earlier")), qPrintable(call.at(0).toString()));
    }
    QCOMPARE(zed.transcript(), roomtest::transcriptOf({"Bob: one", "Zed: two", "Bob: three"}));
}

QTEST_MAIN(TestEarlier)
#include "tst_earlier.moc"
