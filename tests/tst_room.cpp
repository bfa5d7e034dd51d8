/*
 * Drives one Room, as host and as member, through scripted TCP sockets and a recording window, and
 * compares the outcome with exact expected values. A test builds a ScriptedRoom, brings it into a
 * role with host(), hostWith(), connect() or joined(), then plays the user's click or the peer's
 * bytes. What arrives passes the dispatcher and comes out as queue entries, roster rows and window
 * records, which the test reads back. The free helpers spell out expected wire lines and build
 * pictures, good and damaged, for "[Board]" lines. State carries over from step to step within one
 * room, so the set-up empties the queue before the part under test begins.
 */
#include "features/Chat.h"
#include "features/Drawing.h"
#include "net/Hosting.h"
#include "net/Joining.h"
#include "net/Kicking.h"
#include "net/Room.h"
#include "protocol/BoardPicture.h"
#include "protocol/Dispatcher.h"
#include "protocol/LineFormat.h"
#include "settings/Preferences.h"
#include "support/BoardPng.h"
#include "support/RecordingView.h"
#include "support/ScriptedSocket.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <memory>

using namespace tolvane;
using tolvane::test::RecordingView;
using tolvane::test::ScriptedFactory;
using tolvane::test::ScriptedSocket;
using tolvane::test::Segment;
using tolvane::test::blankBoard;
using tolvane::test::boardBomb;
using tolvane::test::boardPng;
using tolvane::test::rgbBoardRows;
using tolvane::test::zlibOf;

namespace {

// The text a roster row shows while nobody sits in it. On the host it does not decide whether a
// row is free: a peer may bear this very name, which is why peerClosesSlot() asks isOpen() as
// well.
const QString kOpen = QStringLiteral("[Open]");

PeerId slotTarget(int i) { return PeerId::slot(i); }

// One queue entry as the tables write it.
QString entry(PeerId target, const QString& text) { return target.toString() + " <- " + text; }
QString toSlot(int i, const QString& text) { return entry(slotTarget(i), text); }
QString toMember(const QString& text) { return entry(PeerId::member(), text); }

// Gives one entry per slot, in the order of the indexes. List comparisons depend on order, so the
// tables name slots ascending, as the host queues them: toSlots({0, 2}, "x") is the entry for slot
// 0, then the one for slot 2.
QStringList toSlots(const QList<int>& indexes, const QString& text)
{
    QStringList out;
    for (int i : indexes)
        out.append(toSlot(i, text));
    return out;
}

// A number as the protocol writes it: ten characters, padded with zeros, a minus sign taking the
// first place. So 5 gives 0000000005 and -15 gives -000000015.
QString field(qint64 v) { return numericField(v); }

// A segment's five fields.
QString segmentPayload(qint64 x1, qint64 y1, qint64 x2, qint64 y2, qint64 colour)
{
    // The order is start point, end point, colour. Five fields of ten characters make 50; with the
    // seven characters of "[Line] " a whole line has 57, the length press() checks.
    return field(x1) + field(y1) + field(x2) + field(y2) + field(colour);
}

// The scripted rooms' port plan. Their TCP sockets are scripted, but hosting
// also answers room-finding questions on a real UDP socket on the first port:
// never a port below 1024, which only root may take, nor one a real copy uses.
constexpr qint32 kLocal = 41600;
// Slot i of a host has local port kLocal + i and remote port kRemote + i. A member uses the pair
// the other way round, so its first dial reads 41700->41600. The bases lie 100 apart, so the
// ranges of at most eight slots used here do not meet.
constexpr qint32 kRemote = 41700;

// One room over scripted sockets, with a recording window. Nothing here runs the
// event loop, so the send timer never fires and the queue can be read whole.
struct ScriptedRoom {
    // A directory of its own for each room, removed with it, so the mere existence of the file
    // tells a test whether preferences were written.
    QTemporaryDir dir;
    // The Room looks at this object while it runs, not at a copy taken when it was built: tests
    // change a port here afterwards and find the new number in a status line or in the saved
    // preferences.
    Settings settings;
    RecordingView view;
    ScriptedFactory factory;
    // Declared last so that it is destroyed first: the Room works with the settings and the view
    // above and must not outlive them.
    std::unique_ptr<Room> room;

    // Ports, slot limit and window fields are filled in before the Room is built, and
    // createSlots() runs before a test asks anything of it. The default limit of 8 gives slots 0
    // to 7 and, once hosting, eight roster rows.
    explicit ScriptedRoom(qint16 maxConnections = 8, const QString& name = QStringLiteral("Zed"))
    {
        settings.lFirstLocalPort = kLocal;
        settings.lFirstRemotePort = kRemote;
        settings.iMaxConnections = maxConnections;
        view.name = name;
        view.address = QStringLiteral("127.0.0.1");
        room = std::make_unique<Room>(settings, view, factory.factory(), preferencesPath());
        room->createSlots();
    }

    QString preferencesPath() const { return dir.filePath(QStringLiteral("brisolo.ini")); }

    // The cast holds because the Room was given the scripted factory to make its sockets. With
    // another factory it would be undefined behaviour.
    ScriptedSocket& member() { return static_cast<ScriptedSocket&>(room->net().sckConnect()); }
    ScriptedSocket& slot(int i) { return static_cast<ScriptedSocket&>(room->net().sckConnection(i)); }
    qint16 slotState(int i) const { return room->delivery().slotState(i); }

    // The whole queue, in order and with targets, so a comparison fails on an extra, a missing and
    // a misplaced line alike.
    QStringList queued() const
    {
        QStringList out;
        for (const auto& [text, target] : room->queue().entries())
            out.append(entry(target, text));
        return out;
    }

    // Scanned from slot 0 up, so the result is ascending. Several slots can listen at once: one
    // that frees up listens again beside the one already waiting for the next peer.
    QList<int> listening() const
    {
        QList<int> out;
        for (int i = 0; i < room->net().slotCount(); ++i) {
            if (slotState(i) == SocketControl::sckListening)
                out.append(i);
        }
        return out;
    }

    QList<int> connectedSlots() const
    {
        QList<int> out;
        for (int i = 0; i < room->net().slotCount(); ++i) {
            if (room->delivery().slotConnected(i))
                out.append(i);
        }
        return out;
    }

    // These three stand for clicks on the window's buttons. What a peer does in answer has to be
    // played by hand on the scripted sockets.
    void host() { room->hosting().cmdHost_Click(); }
    void disconnect() { room->cmdDisconnect_Click(); }
    void connect() { room->joining().cmdConnect_Click(); }

    // Hosting with the given slots accepted, as a peer connecting to each would,
    // and the given names in their rows; the greetings are taken off the queue.
    void hostWith(const QList<int>& accepted, const QStringList& names = {})
    {
        // Peers are accepted in the order given, even on a slot that does not listen yet. With {0,
        // 1, 2, 5} slots 0 to 2 connect in turn and 3 listens; then 5 is taken out of turn and the
        // lowest closed slot, 4, starts to listen too.
        host();
        for (int i : accepted)
            slot(i).requestConnection(100 + i);
        // Names go with slots by position, not by number: the fourth name for {0, 1, 2, 5} lands
        // in row 5. With fewer names than slots, the remaining peers are connected but have not
        // said who they are, and their rows stay open.
        for (int k = 0; k < accepted.size() && k < names.size(); ++k)
            room->roster().setRow(accepted[k], names[k]);
        room->queue().clear();
    }

    // A member whose attempt connected, with the "[Joined]" line taken off the queue.
    void joined()
    {
        connect();
        member().peerConnects();
        // Connect queues two opening lines, "[Joined]" and "[Features]", and both go here. Before
        // peerConnects() the attempt is merely pending.
        room->queue().clear();
    }

    // A negative source means the member's connection to its host, any other number the slot the
    // bytes come in on. The bytes are raw: one call may bring several lines or a part of one, and
    // a line counts once its CR LF is there.
    void arrive(int source, const QByteArray& bytes)
    {
        if (source < 0)
            member().arrive(bytes);
        else
            slot(source).arrive(bytes);
    }

    // Leaves out Close and other calls, so that the dials can be compared alone. An entry names
    // the host, then local port and remote port.
    QStringList connectCalls()
    {
        QStringList out;
        for (const QString& c : member().calls) {
            if (c.startsWith(QLatin1StringView("Connect")))
                out.append(c);
        }
        return out;
    }
};

QStringList openRows(int n) { return QStringList(n, kOpen); }

// Pictures for "[Board]" lines.

// Random strokes in the sixteen colours of the palette, as a busy room leaves them.
QImage busyBoard(int strokes, quint32 seed)
{
    static const QRgb palette[16] = {
        qRgb(255, 255, 255), qRgb(0, 0, 0),     qRgb(192, 192, 192), qRgb(128, 128, 128),
        qRgb(128, 0, 0),     qRgb(255, 0, 0),   qRgb(128, 64, 0),    qRgb(255, 128, 0),
        qRgb(0, 128, 0),     qRgb(0, 255, 0),   qRgb(128, 128, 0),   qRgb(255, 255, 0),
        qRgb(128, 0, 128),   qRgb(255, 0, 255), qRgb(0, 0, 128),     qRgb(0, 0, 255)};
    // The seed decides the whole picture, so a failing case can be repeated.
    QRandomGenerator rng(seed);
    QImage board = blankBoard();
    QPainter p(&board);
    for (int i = 0; i < strokes; ++i) {
        // Width 0 is Qt's cosmetic pen, one pixel wide, and QPainter does not smooth lines by
        // default. So no blended shades appear and the board stays within its sixteen colours.
        p.setPen(QPen(QColor(palette[rng.bounded(16)]), 0));
        // bounded() excludes its limit: the ends run from 0 to 240 across and 0 to 192 down, the
        // full extent of a 241 by 193 board.
        p.drawLine(rng.bounded(241), rng.bounded(193), rng.bounded(241), rng.bounded(193));
    }
    return board;
}

// Every pixel its own random colour: far more than a palette holds.
QImage noiseBoard()
{
    // The fixed seed is needed: boardOnMember_data() calls this twice, for the bytes sent and for
    // the picture expected, and both calls must give the same pixels.
    QRandomGenerator rng(7);
    QImage board = blankBoard();
    // There are 241 * 193 = 46,513 pixels against the 256 entries of a PNG palette. The alpha byte
    // is forced to full, so the random bits vary the colour alone.
    for (int y = 0; y < board.height(); ++y) {
        for (int x = 0; x < board.width(); ++x)
            board.setPixel(x, y, rng.generate() | 0xff000000u);
    }
    return board;
}

// The picture as a member should see it: laid on a white board at the top left, so that
// transparent pixels and the part a smaller picture does not cover come out white.
QImage onWhite(const QImage& picture)
{
    QImage board = blankBoard();
    QPainter p(&board);
    p.drawImage(0, 0, picture);
    return board;
}

// Uses Qt's own writer instead of boardPayload(), to get files as another program would send them.
// The format argument also allows a BMP, which a member must drop.
QByteArray encoded(const QImage& image, const char* format = "png")
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, format).write(image);
    return bytes;
}

// A chunk put in right after the header; its CRC is left zero.
QByteArray withChunk(QByteArray png, const char* type, const QByteArray& data)
{
    // A PNG chunk is a big-endian length of four bytes, four letters of type, the data and a CRC.
    // The length counts the data alone.
    QByteArray chunk(4, '\0');
    qToBigEndian<quint32>(quint32(data.size()), chunk.data());
    chunk += QByteArray(type, 4) + data + QByteArray(4, '\0');
    // The signature takes 8 bytes and the header chunk 25: 4 of length, 4 of type, 13 of data and
    // 4 of CRC. Offset 33 is the first place for another chunk, since the header must come first.
    return png.insert(8 + 25, chunk);
}

QByteArray boardLine(const QByteArray& payload) { return "[Board] " + payload + "\r\n"; }

// The filtered rows of an 8-bit RGB picture interlaced with Adam7: seven
// passes over sub-grids of it, each its own rows with a filter byte (0).
QByteArray adam7Rows(const QImage& picture)
{
    // Start column, start row, column step and row step of a pass. The first takes pixels 0, 8, 16
    // up to 240 of a row, which is 31 pixels and 1 + 31 * 3 = 94 bytes.
    static constexpr int kPasses[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                          {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    QByteArray rows;
    for (const auto& [x0, y0, dx, dy] : kPasses) {
        for (int y = y0; y < picture.height(); y += dy) {
            // A pass has its own rows and so its own filter bytes. At a height of 193 the passes
            // have 25, 25, 24, 49, 48, 97 and 96 rows, 364 in all where a plain picture has 193.
            // The picture must be wide enough for every pass to have a column, as the board is.
            rows += '\0';
            for (int x = x0; x < picture.width(); x += dx) {
                const QRgb c = picture.pixel(x, y);
                rows += char(qRed(c));
                rows += char(qGreen(c));
                rows += char(qBlue(c));
            }
        }
    }
    return rows;
}

// The entries queued for one target, in order.
QList<QString> queuedFor(const Room& room, int slot)
{
    // Hands out the queue's own strings, not rebuilt ones like queued() does. Tests compare
    // constData() of the results to see whether two entries share one text.
    QList<QString> out;
    for (const auto& [text, target] : room.queue().entries()) {
        if (target == slotTarget(slot))
            out.append(text);
    }
    return out;
}

// Takes the rows by value, so a base list used for several table rows is left as it was. An index
// must already exist: {{3, "Bob"}} needs at least four rows.
QStringList withRows(QStringList rows, const QList<std::pair<int, QString>>& changes)
{
    for (const auto& [i, text] : changes)
        rows[i] = text;
    return rows;
}

// How a connection ends without our own Close: the peer closes it, or it is
// lost (the peer's machine stopped answering).
enum class End { Closed, Lost };

// On the host both ends free the slot in the same way. On a member they differ: a close by the
// host ends the room, a lost connection is tried again.
void endConnection(ScriptedSocket& socket, End end)
{
    if (end == End::Lost)
        socket.loseConnection();
    else
        socket.peerCloses();
}

} // namespace

// Qt Test runs the private slots one by one. A test with a partner ending in _data runs once for
// each row the partner adds and reads the columns with QFETCH. Each test makes its own
// ScriptedRoom, so none depends on another having run.
class TestRoom : public QObject {
    Q_OBJECT

private slots:
    // Hosting
    void hostButton();
    void hostButtonWhenBusy_data();
    void hostButtonWhenBusy();
    void hostWithNoSlots();
    void slotThatCannotListenIsNamed();
    void acceptOnSlotZero();
    void everySlotConnectedNoneListens();
    void peerClosesSlot_data();
    void peerClosesSlot();
    void peerClosesSlotBeforeJoining();
    void peerClosesLowerSlotWhileHigherListens();
    void newPeerOnSlotStartsWithAnEmptyBuffer();
    void disconnectWhileHosting();
    void disconnectWhenIdle();
    void disconnectWhileAttemptPending();

    // Dispatcher
    void dispatch_data();
    void dispatch();
    void joinedOnHost();
    void boardOnMember_data();
    void boardOnMember();
    void namesFromPeersAreCut();
    void newcomerGetsRowsOfBoundedNames();
    void rosterLinesAreShared();
    void boardEncodedOnceUntilItChanges();
    void disconnectFromSlotThree();
    void linesOfOneArrivalInOrder();

    // Joining
    void connectStartsAnAttempt();
    void connectRetriesNextPortPair();
    void connectRefusedForEveryPair();
    void pendingAttemptFailsMovesOn();
    void hostNameLookedUpOncePerConnect();
    void hostNameThatDoesNotResolve();
    void connectWhenBusy();
    void memberDisconnect_data();
    void memberDisconnect();
    void memberClosedByHost_data();
    void memberClosedByHost();
    void memberClosedDuringQuit_data();
    void memberClosedDuringQuit();

    // Exit
    void unloadIdle();
    void unloadWhileHosting();
    void unloadAnsweredNo();
    void unloadWhileJoined();
    void unloadWhenHostNeverCloses();
    void unloadWhileAttemptPending();

    // Kicking
    void kick_data();
    void kick();

    // Chat
    void sendTargets_data();
    void sendTargets();
    void sendSplitsLines_data();
    void sendSplitsLines();
    void nameEnter_data();
    void nameEnter();

    // Drawing
    void press_data();
    void press();
    void dragFromLastPoint();
    void dragNeedsLeftButtonAlone_data();
    void dragNeedsLeftButtonAlone();
    void dragFarOutsideIsClamped();
    void drawingOnHostGoesToEverySlot();
    void drawingWithoutConnection();
    void clearDraw();
};

// ---------------------------------------------------------------------------
// Hosting

void TestRoom::hostButton()
{
    ScriptedRoom r;
    // Leftovers of an earlier room are planted, a transcript line here and a queued text below.
    // Host has to start from nothing, so both must be gone afterwards.
    r.view.transcript = {QStringLiteral("old line")};
    r.room->queue().append(QStringLiteral("stale"), PeerId::member());
    r.host();

    QCOMPARE(r.room->roster().rows(), openRows(8));
    for (int i = 0; i < 8; ++i) {
        // The port pairs are set on all eight slots although only slot 0 begins to listen: slot 3,
        // for one, gets 41603 and 41703.
        QCOMPARE(r.slot(i).LocalPort, kLocal + i);
        QCOMPARE(r.slot(i).RemotePort, kRemote + i);
    }
    QCOMPARE(r.listening(), QList<int>{0});
    QCOMPARE(r.slot(0).calls, QStringList{"Listen 41600"});
    QCOMPARE(r.view.status, QStringList{"Hosting."});
    QCOMPARE(r.view.hostLabel, QStringLiteral("Zed"));
    QVERIFY(r.view.kickVisible);
    QVERIFY(r.view.transcript.isEmpty());
    QCOMPARE(r.view.canvasClears, 1);
    QVERIFY(r.queued().isEmpty());
    // Host also closes the member socket, so that a Room does not act as member of another room
    // while it hosts its own.
    QCOMPARE(r.member().calls, QStringList{"Close"});
    QCOMPARE(r.view.busyNotices, 0);
    QVERIFY(r.room->hosting().isHostingTest());
    QVERIFY(r.room->busy());
}

void TestRoom::hostButtonWhenBusy_data()
{
    QTest::addColumn<QString>("busy");
    QTest::newRow("already hosting") << "hosting";
    QTest::newRow("member attempt pending") << "connecting";
    QTest::newRow("member attempt failed") << "failed";
    QTest::newRow("member connected") << "joined";
    // One socket in use is enough for a refusal, even the last slot of a room that was not opened
    // by Host.
    QTest::newRow("slot 7 listening") << "slot";
}

void TestRoom::hostButtonWhenBusy()
{
    QFETCH(QString, busy);
    ScriptedRoom r;
    if (busy == "hosting") {
        r.host();
    } else if (busy == "connecting") {
        r.connect();
    } else if (busy == "failed") {
        r.connect();
        // The state is set by hand. A member socket left in error still counts as in use until it
        // is closed.
        r.member().state = SocketControl::sckError;
    } else if (busy == "joined") {
        r.joined();
    } else {
        r.slot(7).state = SocketControl::sckListening;
    }
    // Everything Host would change is recorded first. A refused click may add a busy notice and
    // nothing else, above all no Close, which would cut the connection in use.
    const QStringList status = r.view.status;
    const QStringList rows = r.room->roster().rows();
    const QStringList queued = r.queued();
    const QString hostLabel = r.view.hostLabel;
    const bool kick = r.view.kickVisible;
    const QStringList memberCalls = r.member().calls;
    const QStringList slotCalls = r.slot(0).calls;

    r.host();
    QCOMPARE(r.view.busyNotices, 1);
    QCOMPARE(r.view.status, status);
    QCOMPARE(r.room->roster().rows(), rows);
    QCOMPARE(r.queued(), queued);
    QCOMPARE(r.view.hostLabel, hostLabel);
    QCOMPARE(r.view.kickVisible, kick);
    QCOMPARE(r.member().calls, memberCalls);
    QCOMPARE(r.slot(0).calls, slotCalls);
}

void TestRoom::hostWithNoSlots()
{
    // With a limit of 0 there are no rows and no listener, yet Host reports the room and shows the
    // label and the kick button. Slot 0 can still be asked here, and its empty call list shows
    // that Host left it alone.
    ScriptedRoom r(0);
    r.host();
    QVERIFY(r.room->roster().rows().isEmpty());
    QVERIFY(r.listening().isEmpty());
    QVERIFY(r.slot(0).calls.isEmpty());
    QCOMPARE(r.view.status, QStringList{"Hosting."});
    QCOMPARE(r.view.hostLabel, QStringLiteral("Zed"));
    QVERIFY(r.view.kickVisible);
    // Nothing is in use, so another Host is not refused.
    QVERIFY(!r.room->busy());
    r.host();
    QCOMPARE(r.view.busyNotices, 0);
}

void TestRoom::slotThatCannotListenIsNamed()
{
    ScriptedRoom r;
    // Changed after the Room was built. The status line below names 40000, so Host takes the port
    // as it is at the click.
    r.settings.lFirstLocalPort = 40000;
    r.slot(0).listenSucceeds = [](const ScriptedSocket&) { return false; };
    r.view.transcript = {QStringLiteral("old line")};
    r.host();
    // No room opened: the reason, and the window back as it was before Host.
    QCOMPARE(r.view.status, QStringList{"Unable to listen on port 40000: scripted listen failure"});
    QVERIFY(r.listening().isEmpty());
    QVERIFY(r.room->roster().rows().isEmpty());
    QVERIFY(!r.view.kickVisible);
    QVERIFY(r.view.hostLabel.isEmpty());
    // The old transcript is the exception to the window going back: Host empties it even when no
    // room opens.
    QVERIFY(r.view.transcript.isEmpty());
    QVERIFY(!r.room->hosting().isHostingTest());
    QVERIFY(!r.room->busy());

    // Once the port is free again, Host works without a Disconnect first.
    r.slot(0).listenSucceeds = {};
    r.host();
    // A busy notice here would mean that the failed try had left a socket in use.
    QCOMPARE(r.view.busyNotices, 0);
    QCOMPARE(r.listening(), QList<int>{0});
    QCOMPARE(r.view.lastStatus(), QStringLiteral("Hosting."));
}

void TestRoom::acceptOnSlotZero()
{
    ScriptedRoom r;
    r.host();
    r.slot(0).requestConnection(42);

    // The listening socket takes the connection itself, so a Close has to stand between Listen and
    // Accept. 42 is the id of the request, handed on to Accept unchanged.
    QCOMPARE(r.slot(0).calls, (QStringList{"Listen 41600", "Close", "Accept 42"}));
    QCOMPARE(r.slotState(0), SocketControl::sckConnected);
    // The greeting goes to the newcomer alone and carries the host's name. Listening passes to the
    // next slot and its own port, 41600 + 1.
    QCOMPARE(r.queued(), QStringList{toSlot(0, "[Host] Zed")});
    QCOMPARE(r.listening(), QList<int>{1});
    QCOMPARE(r.slot(1).calls, QStringList{"Listen 41601"});
    // The row waits for the member's "[Joined]" line.
    QCOMPARE(r.room->roster().rows(), openRows(8));
    QCOMPARE(r.view.status, QStringList{"Hosting."});
}

void TestRoom::everySlotConnectedNoneListens()
{
    ScriptedRoom r(3);
    r.host();
    for (int i = 0; i < 3; ++i)
        r.slot(i).requestConnection(i + 1);
    QCOMPARE(r.connectedSlots(), (QList<int>{0, 1, 2}));
    // No closed slot is left to take over the listening, so a full room has no open port for
    // another peer.
    QVERIFY(r.listening().isEmpty());
    QCOMPARE(r.queued(), (QStringList{toSlot(0, "[Host] Zed"), toSlot(1, "[Host] Zed"),
                                      toSlot(2, "[Host] Zed")}));

    // A slot that frees up listens again.
    r.slot(1).peerCloses();
    QCOMPARE(r.listening(), QList<int>{1});
}

void TestRoom::peerClosesSlot_data()
{
    QTest::addColumn<End>("end");
    QTest::addColumn<QString>("name");
    QTest::newRow("closed by the peer") << End::Closed << QStringLiteral("Bob");
    QTest::newRow("lost") << End::Lost << QStringLiteral("Bob");
    // A row is taken by who sits in it, not by what it reads.
    QTest::newRow("closed, named as an empty row") << End::Closed << kOpen;
    QTest::newRow("lost, named as an empty row") << End::Lost << kOpen;
}

void TestRoom::peerClosesSlot()
{
    QFETCH(End, end);
    QFETCH(QString, name);
    ScriptedRoom r;
    r.hostWith({0, 1, 2}, {"Ann", name, "Cy"});
    // Must hold for the rows where the name reads "[Open]" too. Judging by the text, the host
    // would take the row for free and announce nobody's leaving.
    QVERIFY(!r.room->roster().isOpen(1));
    // One line waits for a slot that stays and one for the slot about to go, to show that entries
    // are dropped by target and the rest keep their place ahead of the new notices.
    r.room->queue().append(QStringLiteral("[Message] Zed: for Ann"), slotTarget(0));
    r.room->queue().append(QStringLiteral("[Message] Zed: for Bob"), slotTarget(1));

    // Bob's connection drops without a "[Disconnect]": handled as if he had sent one.
    endConnection(r.slot(1), end);
    // Slot 3 was listening already, as the next one after 0 to 2. Slot 1 joins it on its own port.
    QCOMPARE(r.listening(), (QList<int>{1, 3}));
    QCOMPARE(r.view.lastStatus(), name + QStringLiteral(" disconnected."));
    QVERIFY(r.room->roster().isOpen(1));
    QCOMPARE(r.room->roster().rows(), withRows(openRows(8), {{0, "Ann"}, {2, "Cy"}}));
    // What waited for Bob is dropped; the others are told which row opened.
    QCOMPARE(r.queued(), (QStringList{toSlot(0, "[Message] Zed: for Ann"),
                                      toSlot(0, "[Disconnected] 0000000001"),
                                      toSlot(2, "[Disconnected] 0000000001")}));
}

void TestRoom::peerClosesSlotBeforeJoining()
{
    ScriptedRoom r;
    // Two slots but one name: slot 1 is connected while its row is still open.
    r.hostWith({0, 1}, {"Ann"});
    const QStringList status = r.view.status;
    // Slot 1's peer never said who it was: there is nobody to announce.
    r.slot(1).peerCloses();
    QCOMPARE(r.listening(), (QList<int>{1, 2}));
    QCOMPARE(r.view.status, status);
    QCOMPARE(r.room->roster().rows(), withRows(openRows(8), {{0, "Ann"}}));
    QVERIFY(r.queued().isEmpty());
}

void TestRoom::peerClosesLowerSlotWhileHigherListens()
{
    ScriptedRoom r;
    r.hostWith({0, 1});
    QCOMPARE(r.listening(), QList<int>{2});
    r.slot(0).peerCloses();
    // Slot 2 goes on listening when slot 0 frees up, so two ports are open at once. When 2 is
    // taken, 0 already listens and 1 is connected, which leaves 3 as the lowest closed slot.
    QCOMPARE(r.listening(), (QList<int>{0, 2}));
    // Either listening slot takes the next peer; the lowest closed one listens next.
    r.slot(2).requestConnection(7);
    QCOMPARE(r.listening(), (QList<int>{0, 3}));
}

void TestRoom::newPeerOnSlotStartsWithAnEmptyBuffer()
{
    ScriptedRoom r;
    r.hostWith({0});
    // Half a line from the peer that then leaves must not prefix the next peer's text.
    r.arrive(0, "[Message] Ann: half a li");
    r.slot(0).peerCloses();
    r.slot(0).requestConnection(9);
    r.room->queue().clear();
    r.arrive(0, "[Joined] Bob\r\n");
    // Had the old bytes been kept, both parts would have run together into one "[Message]" line:
    // chat text in the transcript, no status entry and no name in the row.
    QCOMPARE(r.view.lastStatus(), QStringLiteral("Bob joined."));
    QCOMPARE(r.room->roster().row(0), QStringLiteral("Bob"));
    QVERIFY(r.view.transcript.isEmpty());
}

void TestRoom::disconnectWhileHosting()
{
    ScriptedRoom r;
    r.hostWith({0, 1}, {"Ann", "Bob"});
    r.room->queue().append(QStringLiteral("[Message] Zed: hi"), slotTarget(0));
    // Filled in by hand, so that the check below sees Disconnect empty the transcript and not
    // merely find it empty.
    r.view.transcript = {QStringLiteral("Zed: hi")};
    r.view.segments = {{1, 2, 3, 4, 0}};
    const int clears = r.view.canvasClears;

    r.disconnect();
    for (int i = 0; i < 8; ++i)
        QCOMPARE(r.slotState(i), SocketControl::sckClosed);
    QCOMPARE(r.member().state, SocketControl::sckClosed);
    QCOMPARE(r.view.status, (QStringList{"Hosting.", "Disconnected."}));
    QVERIFY(r.room->roster().rows().isEmpty());
    QVERIFY(r.view.transcript.isEmpty());
    QVERIFY(r.view.hostLabel.isEmpty());
    QVERIFY(!r.view.kickVisible);
    QCOMPARE(r.view.canvasClears, clears + 1);
    QVERIFY(r.queued().isEmpty());
    // Members are sent the host's goodbye alone, ahead of the lines that
    // waited for them: then their connections close.
    QCOMPARE(r.slot(0).sent, QStringList{"[Disconnect]\r\n"});
    QCOMPARE(r.slot(1).sent, QStringList{"[Disconnect]\r\n"});
    QVERIFY(!r.room->busy());
}

void TestRoom::disconnectWhenIdle()
{
    ScriptedRoom r;
    r.disconnect();
    // Disconnect is not refused when nothing is in use. It reports and leaves the window empty, as
    // it does after a room.
    QCOMPARE(r.view.status, QStringList{"Disconnected."});
    QVERIFY(r.room->roster().rows().isEmpty());
    QVERIFY(!r.view.kickVisible);
    QVERIFY(!r.room->busy());
}

void TestRoom::disconnectWhileAttemptPending()
{
    ScriptedRoom r;
    r.connect();
    QCOMPARE(r.member().state, SocketControl::sckConnecting);
    r.disconnect();
    // The socket closes at once and no "[Disconnect]" is queued: unlike in memberDisconnect(),
    // there is no host yet that could answer it.
    QCOMPARE(r.member().state, SocketControl::sckClosed);
    QCOMPARE(r.view.lastStatus(), QStringLiteral("Disconnected."));
    QVERIFY(r.room->roster().rows().isEmpty());
    QVERIFY(r.queued().isEmpty());
    QVERIFY(!r.room->busy());
}

// ---------------------------------------------------------------------------
// Dispatcher
//
// "host": hosting with slots 0, 1, 2 and 5 connected, rows Ann, Bob, Cy and Dee.
// "member": connected, eight rows with Bob in row 3, host label Zed.

void TestRoom::dispatch_data()
{
    // A table row gives the side, the source (-1 on the member) and the raw bytes, then the
    // complete effect. A case that should do nothing therefore lists the unchanged rows and label
    // and leaves the rest empty.
    QTest::addColumn<QString>("side");
    QTest::addColumn<int>("source");
    QTest::addColumn<QByteArray>("arrival");
    QTest::addColumn<QStringList>("status");     // entries this arrival adds
    QTest::addColumn<QStringList>("transcript"); // lines this arrival adds
    QTest::addColumn<QStringList>("queued");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("hostLabel");
    QTest::addColumn<QList<Segment>>("segments");
    QTest::addColumn<int>("canvasClears");

    // Rows 3 and 4 are free while 5 is taken, so a relay that counted members instead of using
    // slot numbers would show up here.
    const QStringList hostRows = {"Ann", "Bob", "Cy", kOpen, kOpen, "Dee", kOpen, kOpen};
    const QStringList memberRows = withRows(openRows(8), {{3, "Bob"}});
    // The fields are -000000150, 0000000150, 0000000003, 0000000000 and 0016711680, so one line
    // covers a negative number, a zero and a colour.
    const QString seg = segmentPayload(-150, 150, 3, 0, 16711680);
    const QList<Segment> drawn{{-150, 150, 3, 0, 16711680}};
    const QStringList none;

    // Host: what members send, relayed to every other connected slot.
    QTest::newRow("host: message from slot 2 relayed to 0, 1, 5")
        << "host" << 2 << QByteArray("[Message] Cy: hi [there]\r\n") << none
        << QStringList{"Cy: hi [there]"} << toSlots({0, 1, 5}, "[Message] Cy: hi [there]")
        << hostRows << "Zed" << QList<Segment>{} << 0;
    QTest::newRow("host: message from slot 0 relayed to 1, 2, 5")
        << "host" << 0 << QByteArray("[Message] Ann: x\r\n") << none << QStringList{"Ann: x"}
        << toSlots({1, 2, 5}, "[Message] Ann: x") << hostRows << "Zed" << QList<Segment>{} << 0;
    // The relayed text ends in a blank that did not arrive: a tag without payload goes out as the
    // tag, a blank and nothing. The transcript gains an empty line.
    QTest::newRow("host: tag alone is a message with an empty payload")
        << "host" << 1 << QByteArray("[Message]\r\n") << none << QStringList{""}
        << toSlots({0, 2, 5}, "[Message] ") << hostRows << "Zed" << QList<Segment>{} << 0;
    QTest::newRow("host: line drawn and relayed as it arrived")
        << "host" << 5 << ("[Line] " + seg + "\r\n").toUtf8() << none << none
        << toSlots({0, 1, 2}, "[Line] " + seg) << hostRows << "Zed" << drawn << 0;
    QTest::newRow("host: clear draw relayed")
        << "host" << 1 << QByteArray("[Clear Draw]\r\n") << none << none
        << toSlots({0, 2, 5}, "[Clear Draw]") << hostRows << "Zed" << QList<Segment>{} << 1;
    // The sender is among the receivers: it learns of its new row from the same "[People]" line as
    // the others, ten digits of row number with the name right behind.
    QTest::newRow("host: change name sets the row and sends it to everyone")
        << "host" << 5 << QByteArray("[Change Name] Fay\r\n") << none << none
        << toSlots({0, 1, 2, 5}, "[People] 0000000005Fay") << withRows(hostRows, {{5, "Fay"}})
        << "Zed" << QList<Segment>{} << 0;

    // Host: lines only a host sends are ignored when they come from a member.
    const QList<QByteArray> fromHostOnly = {
        "[Host] Evil\r\n",           "[Host Change Name] Evil\r\n", "[People] 0000000001Evil\r\n",
        "[Disconnected] 0000000001\r\n", "[Kicked] 0000000001\r\n",  "[Host Refresh] Evil\r\n",
        boardLine(boardPayload(busyBoard(50, 1)).toLatin1()),
    };
    // The same tags do work on the member side below. Here they must leave no trace, not even a
    // relay, or one member could rename the host, rewrite rows or replace the board for all the
    // others.
    for (const QByteArray& line : fromHostOnly) {
        QTest::addRow("host ignores from a member: %s", line.trimmed().constData())
            << "host" << 2 << line << none << none << none << hostRows << "Zed"
            << QList<Segment>{} << 0;
    }

    // Unknown tags, and lines whose fields do not hold, do nothing at all.
    const QList<QByteArray> ignored = {
        "\r\n",
        "[Bogus] x\r\n",
        "[message] lower case\r\n",
        "[Message ] blank inside\r\n",
        "no bracket at all\r\n",
        "[Line] " + seg.left(49).toUtf8() + "\r\n",
        "[Line] " + seg.left(40).toUtf8() + "00000000xx\r\n",
        "[Line] " + seg.left(30).toUtf8() + "99999999999999999999\r\n",
    };
    // In turn: an empty line, an unknown tag, wrong case, a blank inside the tag, no tag, 49
    // characters of fields instead of 50, a field that is no number, and two fields of 9999999999,
    // more than 32 bits hold. A bad line is dropped whole, its good fields included.
    for (const QByteArray& line : ignored) {
        QTest::addRow("host ignores: %s", line.left(40).trimmed().constData())
            << "host" << 2 << line << none << none << none << hostRows << "Zed"
            << QList<Segment>{} << 0;
    }

    // Member: what the host sends.
    QTest::newRow("member: host greeting")
        << "member" << -1 << QByteArray("[Host] Zoe\r\n") << QStringList{"You have connected to Zoe."}
        << none << none << memberRows << "Zoe" << QList<Segment>{} << 0;
    // Unlike the greeting above, this changes the label without a status entry.
    QTest::newRow("member: host change name")
        << "member" << -1 << QByteArray("[Host Change Name] Zoe\r\n") << none << none << none
        << memberRows << "Zoe" << QList<Segment>{} << 0;
    QTest::newRow("member: people sets a row")
        << "member" << -1 << QByteArray("[People] 0000000003Robert\r\n") << none << none << none
        << withRows(memberRows, {{3, "Robert"}}) << "Zed" << QList<Segment>{} << 0;
    // A free slot comes to a member as the plain text "[Open]" in place of a name, so the row then
    // reads like one that was not taken at all.
    QTest::newRow("member: people with a free slot")
        << "member" << -1 << QByteArray("[People] 0000000003[Open]\r\n") << none << none << none
        << openRows(8) << "Zed" << QList<Segment>{} << 0;
    QTest::newRow("member: people for the last row")
        << "member" << -1 << QByteArray("[People] 0000000007Eve\r\n") << none << none << none
        << withRows(memberRows, {{7, "Eve"}}) << "Zed" << QList<Segment>{} << 0;
    // The name must be read before the row is opened. The other way round, the status would say
    // that "[Open]" had disconnected.
    QTest::newRow("member: disconnected frees the row after naming it")
        << "member" << -1 << QByteArray("[Disconnected] 0000000003\r\n")
        << QStringList{"Bob disconnected."} << none << none << openRows(8) << "Zed"
        << QList<Segment>{} << 0;
    QTest::newRow("member: kicked frees the row after naming it")
        << "member" << -1 << QByteArray("[Kicked] 0000000003\r\n") << QStringList{"Kicked Bob."}
        << none << none << openRows(8) << "Zed" << QList<Segment>{} << 0;
    QTest::newRow("member: joined only writes a status line")
        << "member" << -1 << QByteArray("[Joined] Cy\r\n") << QStringList{"Cy joined."} << none
        << none << memberRows << "Zed" << QList<Segment>{} << 0;
    QTest::newRow("member: message")
        << "member" << -1 << QByteArray("[Message] Zed: hello\r\n") << none
        << QStringList{"Zed: hello"} << none << memberRows << "Zed" << QList<Segment>{} << 0;
    QTest::newRow("member: line")
        << "member" << -1 << ("[Line] " + seg + "\r\n").toUtf8() << none << none << none
        << memberRows << "Zed" << drawn << 0;
    QTest::newRow("member: clear draw")
        << "member" << -1 << QByteArray("[Clear Draw]\r\n") << none << none << none << memberRows
        << "Zed" << QList<Segment>{} << 1;

    // Member: lines only a member sends, unknown tags and bad fields.
    const QList<QByteArray> memberIgnores = {
        "[Change Name] Evil\r\n",
        "[Disconnect]\r\n",
        "[Host Refresh] Zed\r\n",
        "[People] 0000000008Eve\r\n",   // no row 8
        "[People] -000000001Eve\r\n",   // no row -1
        "[People] 00000000xxEve\r\n",   // not a number
        "[People] 0000070000Eve\r\n",   // beyond 16 bits
        "[Disconnected] 0000000099\r\n",
        "[Kicked] abcdefghij\r\n",
        "[Kicked] \r\n",
    };
    // The roster has rows 0 to 7; row 7 is taken above and 8 is the first without a place. A bad
    // number must not reach the list as an index, and it leaves no status entry either.
    for (const QByteArray& line : memberIgnores) {
        QTest::addRow("member ignores: %s", line.trimmed().constData())
            << "member" << -1 << line << none << none << none << memberRows << "Zed"
            << QList<Segment>{} << 0;
    }
}

void TestRoom::dispatch()
{
    QFETCH(QString, side);
    QFETCH(int, source);
    QFETCH(QByteArray, arrival);
    QFETCH(QStringList, status);
    QFETCH(QStringList, transcript);
    QFETCH(QStringList, queued);
    QFETCH(QStringList, rows);
    QFETCH(QString, hostLabel);
    QFETCH(QList<Segment>, segments);
    QFETCH(int, canvasClears);

    ScriptedRoom r;
    if (side == "host") {
        r.hostWith({0, 1, 2, 5}, {"Ann", "Bob", "Cy", "Dee"});
    } else {
        r.joined();
        // Put in directly instead of through "[People]" and "[Host]" lines, which would add to the
        // status.
        r.room->roster().setRow(3, QStringLiteral("Bob"));
        r.view.hostLabel = QStringLiteral("Zed");
    }
    // The set-up itself writes to the status and may clear the canvas, so these two are compared
    // by what the arrival adds. Queue, transcript and segments start empty and are compared whole.
    const QStringList statusBefore = r.view.status;
    const int clearsBefore = r.view.canvasClears;
    const QList<int> connectedBefore = r.connectedSlots();
    const qint16 memberStateBefore = r.member().state;

    r.arrive(source, arrival);

    QCOMPARE(r.view.status.mid(statusBefore.size()), status);
    QCOMPARE(r.view.transcript, transcript);
    QCOMPARE(r.queued(), queued);
    QCOMPARE(r.room->roster().rows(), rows);
    QCOMPARE(r.view.hostLabel, hostLabel);
    QCOMPARE(r.view.segments, segments);
    QCOMPARE(r.view.canvasClears - clearsBefore, canvasClears);
    // None of these lines opens or closes a connection.
    QCOMPARE(r.connectedSlots(), connectedBefore);
    QCOMPARE(r.member().state, memberStateBefore);
}

void TestRoom::joinedOnHost()
{
    ScriptedRoom r;
    r.hostWith({0, 1, 2, 5}, {"Ann", "Bob", "Cy", "Dee"});
    // Slot 2 stays connected while its row is opened, the state of a peer that was accepted and
    // has not yet joined.
    r.room->roster().openRow(2);

    r.view.board = busyBoard(100, 2);

    r.arrive(2, "[Joined] Eve\r\n");
    QCOMPARE(r.view.lastStatus(), QStringLiteral("Eve joined."));
    QCOMPARE(r.room->roster().row(2), QStringLiteral("Eve"));

    // Relay first, then the whole roster and the board for the newcomer, then
    // its row for everyone.
    QStringList expected = toSlots({0, 1, 5}, "[Joined] Eve");
    // Row 2 already reads Eve in the roster she gets, so the row is set before the roster is made.
    // She receives it again in the line for everyone: 3 relays, 8 rows, the refresh, the board and
    // 4 closing lines make 17 entries.
    const QStringList rows = {"Ann", "Bob", "Eve", kOpen, kOpen, "Dee", kOpen, kOpen};
    for (int i = 0; i < 8; ++i)
        expected.append(toSlot(2, "[People] " + field(i) + rows[i]));
    expected.append(toSlot(2, "[Host Refresh] Zed"));
    expected.append(toSlot(2, "[Board] " + boardPayload(r.view.board)));
    expected += toSlots({0, 1, 2, 5}, "[People] 0000000002Eve");
    QCOMPARE(r.queued(), expected);
}

void TestRoom::boardOnMember_data()
{
    QTest::addColumn<QByteArray>("arrival");
    QTest::addColumn<QImage>("taken"); // null: dropped whole

    // Taken: the host's own pictures, and PNGs as other programs write them.
    const QImage busy = busyBoard(10000, 3);
    QTest::newRow("busy board in 16 colours") << boardLine(boardPayload(busy).toLatin1()) << busy;
    QTest::newRow("more colours than a palette holds")
        << boardLine(boardPayload(noiseBoard()).toLatin1()) << noiseBoard();
    // boardPayload() itself has to bring a 100 by 50 canvas to 241 by 193. Sent at its own size it
    // would be dropped, as the size cases further down show.
    QImage small(100, 50, QImage::Format_RGB32);
    small.fill(Qt::red);
    QTest::newRow("a smaller canvas goes padded with white")
        << boardLine(boardPayload(small).toLatin1()) << onWhite(small);
    QImage mono(241, 193, QImage::Format_Mono);
    mono.fill(0);
    // A diagonal of set pixels, because a uniform picture would not show rows or bits taken in the
    // wrong order.
    for (int i = 0; i < 193; ++i)
        mono.setPixel(i, i, 1);
    QTest::newRow("one bit a pixel") << boardLine(encoded(mono).toBase64())
                                     << mono.convertToFormat(QImage::Format_RGB32);
    // Rows 0, 2, 4 and so on become fully transparent black. With the alpha simply ignored they
    // would turn up black; laid over the board's white they must be white.
    QImage clear = busyBoard(200, 4).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < 193; y += 2) {
        for (int x = 0; x < 241; ++x)
            clear.setPixel(x, y, qRgba(0, 0, 0, 0));
    }
    QTest::newRow("transparent pixels on white") << boardLine(encoded(clear).toBase64()) << onWhite(clear);
    QImage described = busy;
    // A comment of 1,048,576 letters, which Qt writes compressed in a zTXt chunk. The check below
    // makes sure of that, since the case would prove nothing if the text had been stored another
    // way.
    described.setText(QStringLiteral("Comment"), QString(1 << 20, u'a'));
    const QByteArray describedPng = encoded(described);
    QVERIFY(describedPng.contains("zTXt"));
    QTest::newRow("compressed text is skipped, not inflated")
        << boardLine(describedPng.toBase64()) << busy;
    // The receive bound is the only bound on what travels: a private chunk
    // takes a picture up to it, or past it.
    const QByteArray png = encoded(busy);
    // Base64 makes four characters of three bytes. So 3000 * 1024 bytes of filler become 4,096,000
    // characters, which are still taken, and the 3200 * 1024 of the next case about 4,369,000,
    // which are not. The receive bound lies between the two lines.
    QTest::newRow("up to the receive bound")
        << boardLine(withChunk(png, "prVt", QByteArray(3000 * 1024, 'p')).toBase64()) << busy;
    QTest::newRow("past the receive bound")
        << boardLine(withChunk(png, "prVt", QByteArray(3200 * 1024, 'p')).toBase64()) << QImage();

    // The pixel data are inflated to what the header declares and no further.
    QImage shown;
    // shown receives the picture that these rows describe. A row is a filter byte and 241 * 3
    // bytes of colour, 724 together, so the 193 rows make 139,732 bytes: the exact amount the
    // header promises.
    const QByteArray rows = rgbBoardRows(5, &shown);
    // The first arguments of boardPng() are bit depth, colour type and interlace method as a PNG
    // header has them: 8, 2 and 0 mean eight bits a channel, RGB, not interlaced.
    QTest::newRow("pixel data made by hand") << boardLine(boardPng(8, 2, 0, zlibOf(rows)).toBase64()) << shown;
    // Level 0 stores the rows instead of compressing them. The chunks of 100 bytes cut the stream
    // at arbitrary places, so their data have to be read as one stream and not chunk by chunk.
    QTest::newRow("pixel data stored, in IDAT chunks of 100 bytes")
        << boardLine(boardPng(8, 2, 0, zlibOf(rows, 0), {}, 100).toBase64()) << shown;
    QTest::newRow("interlaced") << boardLine(boardPng(8, 2, 1, zlibOf(adam7Rows(shown))).toBase64()) << shown;
    // Widening eight bits to sixteen and going back loses nothing, and the alpha is full
    // throughout, so the very same picture is expected.
    QTest::newRow("16 bits a channel with alpha")
        << boardLine(encoded(busy.convertToFormat(QImage::Format_RGBA64)).toBase64()) << busy;
    // Inflating has to stop once there is more than the rows need. Checking the size only after
    // inflating everything would first take up the whole amount.
    QTest::newRow("zeros inflating to some GB after the rows (a bomb)")
        << boardLine(tolvane::test::boardBomb().toBase64()) << QImage();
    QTest::newRow("one byte more than the rows")
        << boardLine(boardPng(8, 2, 0, zlibOf(rows + '\0')).toBase64()) << QImage();
    // 724 bytes are one row, so 192 whole rows are left. A short picture is dropped, not filled up
    // with blank rows.
    QTest::newRow("one row less") << boardLine(boardPng(8, 2, 0, zlibOf(rows.chopped(724))).toBase64()) << QImage();
    // Read as interlaced, the picture needs 364 filter bytes instead of 193, which makes 139,903
    // bytes. The 139,732 supplied are 171 too few, although they hold a complete picture.
    QTest::newRow("rows of a picture not interlaced, declared interlaced")
        << boardLine(boardPng(8, 2, 1, zlibOf(rows)).toBase64()) << QImage();
    // A zlib stream closes with a checksum of four bytes. All the rows are there, yet without this
    // end the picture is dropped.
    QTest::newRow("a stream that does not end") << boardLine(boardPng(8, 2, 0, zlibOf(rows, 0).chopped(4)).toBase64())
                                                << QImage();
    // Empty deflate blocks after the rows: each costs inflating its header.
    QTest::newRow("a thousand empty blocks")
        << boardLine(boardPng(8, 2, 0, tolvane::test::withEmptyBlocks(rows, 1000)).toBase64()) << shown;
    // The pixels are the same as in the case before, so the size of the result does not decide
    // here. The amount of extra work tolerated lies between one thousand and ten thousand such
    // blocks.
    QTest::newRow("ten thousand empty blocks")
        << boardLine(boardPng(8, 2, 0, tolvane::test::withEmptyBlocks(rows, 10000)).toBase64()) << QImage();
    // PNG knows the depths 1, 2, 4, 8 and 16. The rest of this file is in order, so the depth is
    // what it tests.
    QTest::newRow("bit depth not in PNG")
        << boardLine(boardPng(3, 2, 0, zlibOf(rows)).toBase64()) << QImage();

    // Dropped: not strict base64.
    QByteArray padded = png;
    // Base64 needs padding just when the number of bytes is not a multiple of three. One zero byte
    // at most is added, and then the version without padding really differs from the good one.
    while (padded.size() % 3 == 0)
        padded += '\0'; // after the last chunk, where nothing reads it
    QTest::newRow("bytes after the last chunk") << boardLine(padded.toBase64()) << busy;
    QTest::newRow("no padding") << boardLine(padded.toBase64(QByteArray::OmitTrailingEquals)) << QImage();
    const QByteArray b64 = png.toBase64();
    // QByteArray's decoder by default skips characters outside the alphabet, so a plain decode
    // would take this line and the next as good. The member must be stricter than that.
    QTest::newRow("blank inside") << boardLine(b64.left(400) + ' ' + b64.mid(400)) << QImage();
    QTest::newRow("line feed inside") << boardLine(b64.left(400) + '\n' + b64.mid(400)) << QImage();
    // The URL alphabet replaces just these two characters. Were they absent from the text, the
    // case below would send an unchanged, valid line.
    QVERIFY(b64.contains('+') && b64.contains('/'));
    QTest::newRow("URL alphabet")
        << boardLine(QByteArray(b64).replace('+', '-').replace('/', '_')) << QImage();
    // 400 is a multiple of four and one character is replaced, not added. Length and grouping stay
    // right, and the '=' in the middle is the one thing wrong.
    QTest::newRow("padding inside") << boardLine(b64.left(400) + '=' + b64.mid(401)) << QImage();
    // The last group of four becomes one letter and three signs of padding. A letter carries six
    // bits, too few for a byte.
    QTest::newRow("three padding characters") << boardLine(b64.chopped(4) + "A===") << QImage();
    // U+0141: its low byte is the letter A.
    QTest::newRow("a character past ASCII") << boardLine(b64.left(400) + "\xc5\x81" + b64.mid(401)) << QImage();
    QTest::newRow("empty payload") << boardLine("") << QImage();
    QTest::newRow("tag alone") << QByteArray("[Board]\r\n") << QImage();

    // Dropped: not a PNG, or not one of the board's size.
    QTest::newRow("text") << boardLine(QByteArray("hello, board").toBase64()) << QImage();
    QTest::newRow("BMP of the board's size") << boardLine(encoded(busy, "bmp").toBase64()) << QImage();
    // One column too few, one row too many, the sides swapped, and a single pixel. The size has to
    // match exactly: a wrong picture is neither scaled nor padded by the member.
    for (const QSize size : {QSize(240, 193), QSize(241, 194), QSize(193, 241), QSize(1, 1)}) {
        QImage wrong(size, QImage::Format_RGB32);
        wrong.fill(Qt::blue);
        QTest::addRow("%dx%d", size.width(), size.height()) << boardLine(encoded(wrong).toBase64())
                                                            << QImage();
    }
    QByteArray huge = png;
    // Eight bytes of signature and eight of chunk length and type come first, so the width is at
    // offset 16 and the height at 20. At four bytes a pixel a picture of the claimed size would
    // take 40 GB.
    qToBigEndian<quint32>(100000, huge.data() + 16);
    qToBigEndian<quint32>(100000, huge.data() + 20);
    QTest::newRow("header claims 100000 x 100000") << boardLine(huge.toBase64()) << QImage();
    QByteArray flipped = png;
    // Finds the first chunk of pixel data by its type letters. Offsets counted from here fall into
    // the compressed bytes, so the change below damages the data and leaves the chunk's length as
    // it was.
    const qsizetype idat = flipped.indexOf("IDAT");
    flipped[idat + 100] = char(flipped[idat + 100] ^ 0x55);
    QTest::newRow("pixel data damaged") << boardLine(flipped.toBase64()) << QImage();
    QTest::newRow("cut short") << boardLine(png.left(idat + 200).toBase64()) << QImage();
    // The closing chunk has no data: 4 bytes of length, 4 of type and 4 of CRC are the 12 cut off.
    // The pixel data are complete, and the picture is dropped all the same.
    QTest::newRow("no end chunk") << boardLine(png.chopped(12).toBase64()) << QImage();
}

void TestRoom::boardOnMember()
{
    QFETCH(QByteArray, arrival);
    QFETCH(QImage, taken);

    ScriptedRoom r;
    r.joined();
    // Green and not blank, so that a dropped line that wiped the board to white would be noticed.
    QImage before = blankBoard();
    before.fill(Qt::darkGreen);
    r.view.board = before;
    const QStringList statusBefore = r.view.status;

    // A chat line follows in the same arrival. It has to be read whatever became of the board
    // line, also when that one went past the receive bound.
    r.arrive(-1, arrival + "[Message] Zed: after\r\n");
    if (taken.isNull()) {
        QCOMPARE(r.view.boardPictures, 0);
        QCOMPARE(r.view.board, before);
    } else {
        QCOMPARE(r.view.boardPictures, 1);
        QCOMPARE(r.view.board.format(), QImage::Format_RGB32);
        QCOMPARE(r.view.board, taken);
        // Text stored in the picture must not come along, or the large comment of one case would
        // stay in memory with the board.
        QVERIFY(r.view.board.textKeys().isEmpty());
    }
    // Never relayed, nothing else changes, and the next line is taken.
    QCOMPARE(r.queued(), QStringList());
    QCOMPARE(r.view.status, statusBefore);
    QCOMPARE(r.view.transcript, QStringList{"Zed: after"});
}

// Names from peers are taken and passed on cut to kMaxName; chat text is not
// a name and goes whole.
void TestRoom::namesFromPeersAreCut()
{
    const auto longName = [](char16_t c) { return QString(1000000, QChar(c)); };
    const auto cut = [](char16_t c) { return QString(kMaxName, QChar(c)); };
    {
        ScriptedRoom r;
        r.hostWith({0, 1, 2}, {"Ann", "Bob"});
        r.arrive(2, "[Joined] " + longName(u'j').toUtf8() + "\r\n");
        QCOMPARE(r.view.lastStatus(), cut(u'j') + " joined.");
        QCOMPARE(r.room->roster().row(2), cut(u'j'));
        // The name is cut before the relay as well as before the row is set, so the other members
        // are not sent more than the host keeps.
        QStringList expected = toSlots({0, 1}, "[Joined] " + cut(u'j'));
        const QStringList rows = {"Ann", "Bob", cut(u'j'), kOpen, kOpen, kOpen, kOpen, kOpen};
        for (int i = 0; i < 8; ++i)
            expected.append(toSlot(2, "[People] " + field(i) + rows[i]));
        expected.append(toSlot(2, "[Host Refresh] Zed"));
        expected.append(toSlot(2, "[Board] " + boardPayload(r.view.board)));
        expected += toSlots({0, 1, 2}, "[People] 0000000002" + cut(u'j'));
        QCOMPARE(r.queued(), expected);

        r.room->queue().clear();
        r.arrive(1, "[Change Name] " + longName(u'c').toUtf8() + "\r\n");
        QCOMPARE(r.room->roster().row(1), cut(u'c'));
        QCOMPARE(r.queued(), toSlots({0, 1, 2}, "[People] 0000000001" + cut(u'c')));

        r.room->queue().clear();
        // The author's name in a chat line is part of the text. The host passes the line on as it
        // came and does not cut at the colon.
        const QString chat = cut(u'c') + ": " + longName(u't');
        r.arrive(1, "[Message] " + chat.toUtf8() + "\r\n");
        QCOMPARE(r.view.transcript.size(), 1);
        QVERIFY(r.view.transcript.last() == chat);
        const QStringList queued = r.queued();
        QVERIFY(queued == toSlots({0, 2}, "[Message] " + chat));
    }
    {
        ScriptedRoom r;
        r.joined();
        // The member cuts for itself and does not count on a host having done so. All four lines
        // that bring it a name are tried.
        r.arrive(-1, "[Host] " + longName(u'h').toUtf8() + "\r\n");
        QCOMPARE(r.view.hostLabel, cut(u'h'));
        QCOMPARE(r.view.lastStatus(), "You have connected to " + cut(u'h') + '.');
        r.arrive(-1, "[Host Change Name] " + longName(u'n').toUtf8() + "\r\n");
        QCOMPARE(r.view.hostLabel, cut(u'n'));
        r.arrive(-1, "[People] 0000000003" + longName(u'p').toUtf8() + "\r\n");
        QCOMPARE(r.room->roster().row(3), cut(u'p'));
        r.arrive(-1, "[Joined] " + longName(u'j').toUtf8() + "\r\n");
        QCOMPARE(r.view.lastStatus(), cut(u'j') + " joined.");
        // A member relays nothing.
        QCOMPARE(r.queued(), QStringList());
    }
}

// Members with names of a million characters: a newcomer's roster is their
// rows of at most kMaxName each, not the names as they came.
void TestRoom::newcomerGetsRowsOfBoundedNames()
{
    ScriptedRoom r;
    r.hostWith({0, 1, 2, 3, 4, 5});
    // Slots 0 to 4 join with a million letters each, a to e. Slot 5 is connected and has not
    // joined, to be the newcomer.
    for (int i = 0; i < 5; ++i)
        r.arrive(i, "[Joined] " + QByteArray(1000000, char('a' + i)) + "\r\n");
    r.room->queue().clear();

    r.arrive(5, "[Joined] Eve\r\n");
    qint64 bytes = 0;
    // The queue holds lines without their CR LF, hence the two extra bytes for what will really be
    // sent.
    for (const QString& line : queuedFor(*r.room, 5))
        bytes += line.toUtf8().size() + 2;
    // Eight rows and Eve's own again, the closing line, and the (blank) board.
    const qint64 row = QByteArray("[People] 0000000000").size() + kMaxName + 2;
    // A row is 19 characters of tag and number, the name, and CR LF. The names are ASCII, so a
    // character is one byte. Rows with the names as they came would add about five million bytes
    // and go far past this bound.
    const qint64 bound = 9 * row + QByteArray("[Host Refresh] Zed\r\n").size()
        + ("[Board] " + boardPayload(r.view.board)).size() + 2;
    QVERIFY2(bytes <= bound, qPrintable(QStringLiteral("%1 bytes queued, bound %2").arg(bytes).arg(bound)));
    for (int i = 0; i < 5; ++i)
        QCOMPARE(r.room->roster().row(i), QString(kMaxName, QChar(u'a' + i)));
}

// Every newcomer's roster lines are the same texts, made once per row.
void TestRoom::rosterLinesAreShared()
{
    ScriptedRoom r;
    r.hostWith({0, 1, 2, 3});
    r.arrive(0, "[Joined] Ann\r\n");
    r.room->queue().clear();
    // The eight rows a newcomer got: the lines right before its "[Host Refresh]".
    const auto rosterFor = [&](int slot) {
        const QList<QString> lines = queuedFor(*r.room, slot);
        // Other lines for this slot may stand before its roster, such as the "[People]" line of a
        // name change. So the rows are found by counting back from the refresh and not from the
        // front.
        const qsizetype end = lines.indexOf(QStringLiteral("[Host Refresh] Zed"));
        // indexOf() gives -1 when there is no refresh. The empty list then fails the checks below,
        // instead of handing them eight wrong lines.
        return end < 8 ? QList<QString>() : lines.mid(end - 8, 8);
    };
    r.arrive(1, "[Joined] Bob\r\n");
    r.arrive(2, "[Joined] Cy\r\n");
    const QList<QString> forBob = rosterFor(1);
    const QList<QString> forCy = rosterFor(2);
    // Checked before the lists are indexed below: a failing QCOMPARE leaves the test at once.
    QCOMPARE(forBob.size(), 8);
    QCOMPARE(forCy.size(), 8);
    QCOMPARE(forBob[1], QStringLiteral("[People] 0000000001Bob"));
    QCOMPARE(forBob[2], QStringLiteral("[People] 0000000002[Open]"));
    QCOMPARE(forCy[2], QStringLiteral("[People] 0000000002Cy"));
    // QStrings that share a buffer give the same address from constData(). Equal text alone would
    // not show that a line was made once and handed out again.
    for (int i = 0; i < 8; ++i) {
        if (i == 2)
            continue; // Cy's row changed in between: made again
        QVERIFY2(forBob[i].constData() == forCy[i].constData(), qPrintable(forCy[i]));
    }
    // A row that changes is made again, and sent as it is now; the others are kept.
    const QString row1 = r.room->roster().peopleLine(1);
    r.room->queue().clear();
    r.arrive(0, "[Change Name] Anna\r\n");
    r.arrive(3, "[Joined] Dee\r\n");
    const QList<QString> forDee = rosterFor(3);
    // value() returns an empty string for an index that is not there, so a missing roster fails
    // the comparison and does not read past the end of the list.
    QCOMPARE(forDee.value(0), QStringLiteral("[People] 0000000000Anna"));
    QCOMPARE(forDee.value(1), forBob[1]);
    QVERIFY(r.room->roster().peopleLine(1).constData() == row1.constData());
    QCOMPARE(r.room->roster().peopleLine(0), QStringLiteral("[People] 0000000000Anna"));
}

// A flood of joins costs one encoding of the board, until the board changes.
void TestRoom::boardEncodedOnceUntilItChanges()
{
    ScriptedRoom r;
    r.hostWith({0, 1, 2, 3, 4});
    r.view.board = busyBoard(100, 2);
    const auto boardFor = [&](int slot) {
        // Takes the first board line queued for the slot. An empty result means there was none.
        for (const QString& line : queuedFor(*r.room, slot)) {
            if (line.startsWith(QLatin1String("[Board] ")))
                return line;
        }
        return QString();
    };
    r.arrive(0, "[Joined] Ann\r\n");
    r.arrive(1, "[Joined] Bob\r\n");
    const QString first = boardFor(0);
    QCOMPARE(first, "[Board] " + boardPayload(r.view.board));
    // The same buffer, so Bob's join reused the text that was made for Ann's.
    QVERIFY(boardFor(1).constData() == first.constData());

    // Drawn on in place (the picture's cacheKey changes), then replaced.
    r.view.board.setPixel(10, 10, qRgb(255, 0, 0));
    r.arrive(2, "[Joined] Cy\r\n");
    // The text kept from before must not be used again here, or Cy would start with a board that
    // lacks the red pixel.
    QCOMPARE(boardFor(2), "[Board] " + boardPayload(r.view.board));
    QVERIFY(boardFor(2) != first);
    // Goes to the dispatcher directly, as if slot 1 had sent it. On the host this clears the
    // host's own board, which makes the kept text out of date a second time.
    r.room->dispatcher().processLine(QStringLiteral("[Clear Draw]"), PeerId::slot(1));
    QCOMPARE(r.view.board, blankBoard());
    r.arrive(3, "[Joined] Dee\r\n");
    QCOMPARE(boardFor(3), "[Board] " + boardPayload(blankBoard()));
    r.arrive(4, "[Joined] Eve\r\n");
    QVERIFY(boardFor(4).constData() == boardFor(3).constData());
}

void TestRoom::disconnectFromSlotThree()
{
    ScriptedRoom r;
    // The names go by position, so Cy sits in row 0, Ann in row 3 and Eve in row 5. After 0 to 3
    // slot 4 listens; when 5 is taken out of turn, the next closed slot is 6.
    r.hostWith({0, 1, 2, 3, 5}, {"Cy", "Bob", "Dee", "Ann", "Eve"});
    QCOMPARE(r.listening(), (QList<int>{4, 6}));
    r.room->queue().append(QStringLiteral("[Message] Zed: for Ann"), slotTarget(3));
    r.room->queue().append(QStringLiteral("[Message] Zed: for Eve"), slotTarget(5));

    r.arrive(3, "[Disconnect]\r\n");
    // The slot goes straight back to listening on its own port, 41600 + 3, although slots 4 and 6
    // are listening already.
    QCOMPARE(r.slot(3).calls.mid(r.slot(3).calls.size() - 2), (QStringList{"Close", "Listen 41603"}));
    QCOMPARE(r.listening(), (QList<int>{3, 4, 6}));
    QCOMPARE(r.view.lastStatus(), QStringLiteral("Ann disconnected."));
    QCOMPARE(r.room->roster().row(3), kOpen);
    // What waited for slot 3 is gone; the notice goes to every slot still connected.
    QCOMPARE(r.queued(), QStringList{toSlot(5, "[Message] Zed: for Eve")}
                             + toSlots({0, 1, 2, 5}, "[Disconnected] 0000000003"));
}

void TestRoom::linesOfOneArrivalInOrder()
{
    ScriptedRoom r;
    r.hostWith({0, 1, 2, 5}, {"Ann", "Bob", "Cy", "Dee"});
    const QString seg = segmentPayload(10, 20, 30, 40, 255);
    // Two whole lines and the start of a third in one arrival. The third has to wait in the slot's
    // buffer, since nothing tells yet whether more of its text will follow.
    r.arrive(2, ("[Message] Cy: hi\r\n[Line] " + seg + "\r\n[Message] Cy: bye").toUtf8());
    QCOMPARE(r.view.transcript, QStringList{"Cy: hi"});
    QCOMPARE(r.view.segments, (QList<Segment>{{10, 20, 30, 40, 255}}));
    // All relays of the first line stand before those of the second, so the members get the two in
    // the order in which Cy sent them.
    QCOMPARE(r.queued(), toSlots({0, 1, 5}, "[Message] Cy: hi") + toSlots({0, 1, 5}, "[Line] " + seg));
    // The third line is complete only when its CR LF arrives.
    r.arrive(2, "\r\n");
    QCOMPARE(r.view.transcript, (QStringList{"Cy: hi", "Cy: bye"}));
}

// ---------------------------------------------------------------------------
// Joining

void TestRoom::connectStartsAnAttempt()
{
    ScriptedRoom r(8, QStringLiteral("Ann"));
    r.view.transcript = {QStringLiteral("old")};
    r.room->queue().append(QStringLiteral("stale"), slotTarget(0));
    r.connect();

    // The member uses the host's remote port as its own and dials the host's local one: the pair
    // of slot 0, seen from the other end.
    QCOMPARE(r.connectCalls(), QStringList{"Connect 127.0.0.1 41700->41600"});
    QCOMPARE(r.member().state, SocketControl::sckConnecting);
    QCOMPARE(r.view.status, QStringList{"Connecting..."});
    QCOMPARE(r.room->roster().rows(), openRows(8));
    // The stale line is gone. The two opening lines are queued before there is a connection and
    // wait there for it.
    QCOMPARE(r.queued(), (QStringList{toMember("[Joined] Ann"), toMember("[Features] whisper")}));
    QVERIFY(r.view.transcript.isEmpty());
    // Still joining: the hosting test holds until the member socket connects.
    QVERIFY(r.room->hosting().isHostingTest());
    r.member().peerConnects();
    QVERIFY(!r.room->hosting().isHostingTest());
}

void TestRoom::connectRetriesNextPortPair()
{
    ScriptedRoom r(8, QStringLiteral("Ann"));
    // Refuses the first pair on the spot, as when port 41700 is already taken on this machine. Any
    // other pair is left pending.
    r.member().connectSucceeds = [](const ScriptedSocket& s, const QString&) {
        return s.LocalPort != kRemote;
    };
    r.connect();

    QCOMPARE(r.connectCalls(),
             (QStringList{"Connect 127.0.0.1 41700->41600", "Connect 127.0.0.1 41701->41601"}));
    QCOMPARE(r.member().LocalPort, kRemote + 1);
    QCOMPARE(r.member().RemotePort, kLocal + 1);
    // One click gives one status line and one set of opening lines, however many pairs it takes.
    QCOMPARE(r.view.status, QStringList{"Connecting..."});
    QCOMPARE(r.room->roster().rows(), openRows(8));
    QCOMPARE(r.queued(), (QStringList{toMember("[Joined] Ann"), toMember("[Features] whisper")}));
}

void TestRoom::connectRefusedForEveryPair()
{
    ScriptedRoom r(8, QStringLiteral("Ann"));
    r.member().connectSucceeds = [](const ScriptedSocket&, const QString&) { return false; };
    r.connect();

    QStringList expected;
    // One try per slot, from 41700->41600 to 41707->41607. Any slot of the host may be the one
    // listening, so the member has to go through them all.
    for (int k = 0; k < 8; ++k)
        expected.append(QStringLiteral("Connect 127.0.0.1 %1->%2").arg(kRemote + k).arg(kLocal + k));
    QCOMPARE(r.connectCalls(), expected);
    QCOMPARE(r.view.status,
             (QStringList{"Connecting...", "Unable to connect. scripted connect failure."}));
    QCOMPARE(r.member().state, SocketControl::sckClosed);
    QCOMPARE(r.member().calls.last(), QStringLiteral("Close"));
    // After the last refusal everything that Connect had set up is taken back, the opening lines
    // included. Left in the queue, they would go out again with those of the next attempt.
    QVERIFY(r.room->roster().rows().isEmpty());
    QVERIFY(r.queued().isEmpty());
    QVERIFY(!r.room->busy());
}

void TestRoom::pendingAttemptFailsMovesOn()
{
    ScriptedRoom r(3, QStringLiteral("Ann"));
    r.connect();
    // The host's first slot port no longer listens (someone took it): try the next.
    r.member().failAttempt(QStringLiteral("Connection refused"));
    QCOMPARE(r.connectCalls(),
             (QStringList{"Connect 127.0.0.1 41700->41600", "Connect 127.0.0.1 41701->41601"}));
    QCOMPARE(r.member().state, SocketControl::sckConnecting);
    QCOMPARE(r.room->roster().rows(), openRows(3));
    // The opening lines stay in the queue while the next pair is tried and are not added a second
    // time.
    QCOMPARE(r.queued(), (QStringList{toMember("[Joined] Ann"), toMember("[Features] whisper")}));
    QCOMPARE(r.view.status, QStringList{"Connecting..."});

    // Any late failure moves on the same way; the last one's reason is shown.
    r.member().failAttempt(QStringLiteral("Network is unreachable"));
    // Three slots give three pairs, so this dial, 41702->41602, is the last. The failure after it
    // ends the click and is the one whose reason is shown.
    QCOMPARE(r.connectCalls().size(), 3);
    QCOMPARE(r.view.status, QStringList{"Connecting..."});
    r.member().failAttempt(QStringLiteral("The host did not answer within 10 s."));
    QCOMPARE(r.connectCalls().size(), 3);
    QCOMPARE(r.view.status,
             (QStringList{"Connecting...", "Unable to connect. The host did not answer within 10 s."}));
    QCOMPARE(r.member().state, SocketControl::sckClosed);
    QVERIFY(r.room->roster().rows().isEmpty());
    QVERIFY(r.queued().isEmpty());
    QVERIFY(!r.room->busy());
}

void TestRoom::hostNameLookedUpOncePerConnect()
{
    ScriptedRoom r(3, QStringLiteral("Ann"));
    r.view.address = QStringLiteral("bob_pc.lan");
    int lookups = 0;
    // Answers for the one name it knows and counts how often it is asked. Any other text comes
    // back unchanged, so an address stands for itself.
    r.member().resolve = [&lookups](const QString& host) {
        ++lookups;
        return host == QLatin1StringView("bob_pc.lan") ? QStringLiteral("192.0.2.7") : host;
    };
    r.connect();
    r.member().failAttempt();
    r.member().failAttempt();
    // The later pairs dial the address the name gave.
    QCOMPARE(r.connectCalls(), (QStringList{"Connect bob_pc.lan 41700->41600",
                                            "Connect 192.0.2.7 41701->41601",
                                            "Connect 192.0.2.7 41702->41602"}));
    r.member().failAttempt();
    QCOMPARE(r.view.lastStatus(), QStringLiteral("Unable to connect. Connection refused."));

    // The next Connect looks the name up afresh.
    r.member().calls.clear();
    lookups = 0;
    r.connect();
    QCOMPARE(r.connectCalls(), QStringList{"Connect bob_pc.lan 41700->41600"});
    QCOMPARE(lookups, 1);
}

void TestRoom::hostNameThatDoesNotResolve()
{
    ScriptedRoom r(8, QStringLiteral("Ann"));
    r.view.address = QStringLiteral("nobody.lan");
    // An empty answer stands for a name without an address. The attempt still counts as pending
    // until the failure is reported, as a real look-up would take time.
    r.member().resolve = [](const QString&) { return QString(); };
    r.connect();
    QCOMPARE(r.member().state, SocketControl::sckConnecting);
    // No address, so no other port pair can be dialled: the failure ends the click.
    r.member().failAttempt(QStringLiteral("Host not found"));
    QCOMPARE(r.connectCalls().size(), 1);
    QCOMPARE(r.view.status, (QStringList{"Connecting...", "Unable to connect. Host not found."}));
    QCOMPARE(r.member().state, SocketControl::sckClosed);
    QVERIFY(r.room->roster().rows().isEmpty());
    QVERIFY(r.queued().isEmpty());
    QVERIFY(!r.room->busy());
}

void TestRoom::connectWhenBusy()
{
    ScriptedRoom r;
    r.hostWith({0});
    // Refused without a dial: a host has to disconnect before it can join another room.
    r.connect();
    QCOMPARE(r.view.busyNotices, 1);
    QVERIFY(r.connectCalls().isEmpty());
    QCOMPARE(r.view.status, QStringList{"Hosting."});

    ScriptedRoom pending;
    pending.connect();
    // The second click must not start another attempt beside the pending one, nor restart it.
    pending.connect();
    QCOMPARE(pending.view.busyNotices, 1);
    QCOMPARE(pending.connectCalls().size(), 1);
}

void TestRoom::memberDisconnect_data()
{
    QTest::addColumn<QStringList>("waiting");
    QTest::newRow("empty queue") << QStringList{};
    QTest::newRow("three lines waiting") << QStringList{"[Message] Ann: one", "[Message] Ann: two",
                                                        "[Clear Draw]"};
}

void TestRoom::memberDisconnect()
{
    QFETCH(QStringList, waiting);
    ScriptedRoom r(8, QStringLiteral("Ann"));
    r.joined();
    for (const QString& text : waiting)
        r.room->queue().append(text, PeerId::member());
    const qsizetype closes = r.member().calls.count(QStringLiteral("Close"));

    r.disconnect();
    // The notice goes to the front, so the host learns of it before the lines that were waiting.
    // These stay in the queue behind it, unlike in disconnectWhileHosting(), where they are
    // dropped.
    QStringList expected{toMember("[Disconnect]")};
    for (const QString& text : waiting)
        expected.append(toMember(text));
    QCOMPARE(r.queued(), expected);
    QCOMPARE(r.view.lastStatus(), QStringLiteral("Disconnecting..."));
    // The socket stays open until the host closes it.
    QCOMPARE(r.member().state, SocketControl::sckConnected);
    QCOMPARE(r.member().calls.count(QStringLiteral("Close")), closes);
    // The rows stay as well: the member is in the room until its host closes the connection.
    QCOMPARE(r.room->roster().rows(), openRows(8));
}

void TestRoom::memberClosedByHost_data()
{
    QTest::addColumn<End>("end");
    QTest::addColumn<QString>("said");
    QTest::newRow("closed by the host") << End::Closed << QStringLiteral("Disconnected.");
    // Lost, the member tries again by itself (Disconnect stops that below).
    QTest::newRow("lost") << End::Lost
                          << QStringLiteral("Lost the connection to the host. Trying again in 2 s.");
}

void TestRoom::memberClosedByHost()
{
    QFETCH(End, end);
    QFETCH(QString, said);
    ScriptedRoom r(8, QStringLiteral("Ann"));
    r.joined();
    // Three whole lines and half of a fourth give the member a label, a row, a line of talk and
    // unfinished bytes, so there is something of each kind to keep or to drop.
    r.arrive(-1, "[Host] Zed\r\n[People] 0000000000Ann\r\n[Message] Zed: hi\r\n[Message] Zed: half");
    r.room->queue().append(QStringLiteral("[Message] Ann: waiting"), PeerId::member());
    QCOMPARE(r.view.hostLabel, QStringLiteral("Zed"));
    const int clears = r.view.canvasClears;
    const QStringList status = r.view.status;

    endConnection(r.member(), end);
    QCOMPARE(r.view.status, status + QStringList{said});
    QCOMPARE(r.member().state, SocketControl::sckClosed);
    QVERIFY(r.room->roster().rows().isEmpty());
    // The talk and the board stay; the label says the room is over, or,
    // while the member tries again, names nobody.
    QCOMPARE(r.view.hostLabel, end == End::Lost ? QString() : QStringLiteral("The room has ended."));
    QCOMPARE(r.view.transcript, QStringList{"Zed: hi"});
    QVERIFY(r.queued().isEmpty());
    QCOMPARE(r.view.canvasClears, clears);
    QVERIFY(!r.room->quitting());
    QCOMPARE(r.view.closeRequests, 0);
    if (end == End::Lost) {
        // Ends the wait for another try, so that both table rows go on from the same idle state.
        r.disconnect();
        QCOMPARE(r.view.lastStatus(), QStringLiteral("Disconnected."));
    }

    // Idle again: a new attempt is not refused, and the old half line is gone.
    r.connect();
    QCOMPARE(r.view.busyNotices, 0);
    r.member().peerConnects();
    r.arrive(-1, "[Host] Zed\r\n");
    QCOMPARE(r.view.lastStatus(), QStringLiteral("You have connected to Zed."));
    // Connect has emptied the old talk, and the half line did not run into the new greeting, which
    // was recognised just above.
    QVERIFY(r.view.transcript.isEmpty());
}

void TestRoom::memberClosedDuringQuit_data()
{
    QTest::addColumn<End>("end");
    QTest::addColumn<QString>("said");
    QTest::newRow("closed by the host") << End::Closed << QStringLiteral("Disconnected.");
    QTest::newRow("lost") << End::Lost << QStringLiteral("Lost the connection to the host.");
}

void TestRoom::memberClosedDuringQuit()
{
    QFETCH(End, end);
    QFETCH(QString, said);
    ScriptedRoom r(8, QStringLiteral("Ann"));
    r.joined();
    // A Yes does not let the window close yet. A connected member first tells its host and waits
    // for the host to close the connection.
    QVERIFY(!r.room->exitConfirmed());
    QCOMPARE(r.room->exitState(), Room::Exit::WaitingForHost);
    // A host that can no longer be reached ends the exit as its close would.
    endConnection(r.member(), end);
    QCOMPARE(r.view.lastStatus(), said);
    QVERIFY(r.room->quitting());
    // Once the exit is asked, a lost connection is not tried again, unlike in
    // memberClosedByHost(). The window is asked to close, and just once.
    QCOMPARE(r.view.closeRequests, 1);

    // Without the exit asked, the close is no end of the window.
    ScriptedRoom other(8, QStringLiteral("Bob"));
    other.joined();
    other.member().peerCloses();
    QVERIFY(!other.room->quitting());
    QCOMPARE(other.view.closeRequests, 0);
}

// ---------------------------------------------------------------------------
// Exit

void TestRoom::unloadIdle()
{
    ScriptedRoom r;
    // Three values that differ from those the room was built with, so what is read back below can
    // only come from this assignment.
    r.settings = Settings{1234, 2345, 5};
    // False tells the window to stay open for now. Unload() puts the question and exitConfirmed()
    // takes the answer Yes; it is the second step that writes the preferences.
    QVERIFY(!r.room->Unload()); // the question is asked
    QVERIFY(!QFile::exists(r.preferencesPath()));
    QVERIFY(r.room->exitConfirmed());
    QVERIFY(QFile::exists(r.preferencesPath()));
    QCOMPARE(GetPreferences(r.preferencesPath()), (Settings{1234, 2345, 5}));
}

void TestRoom::unloadWhileHosting()
{
    ScriptedRoom r;
    r.hostWith({0, 1});
    r.room->queue().append(QStringLiteral("[Message] Zed: hi"), slotTarget(0));
    QVERIFY(!r.room->Unload());
    // A host waits for nobody: Yes closes all the sockets at once and returns true, so the window
    // may close.
    QVERIFY(r.room->exitConfirmed());
    for (int i = 0; i < 8; ++i)
        QCOMPARE(r.slotState(i), SocketControl::sckClosed);
    QCOMPARE(r.member().state, SocketControl::sckClosed);
    // Members are sent the host's goodbye, nothing more.
    QCOMPARE(r.slot(0).sent, QStringList{"[Disconnect]\r\n"});
    QCOMPARE(GetPreferences(r.preferencesPath()), r.settings);
}

void TestRoom::unloadAnsweredNo()
{
    ScriptedRoom r;
    r.hostWith({0});
    r.settings.lFirstLocalPort = 4000;
    const QStringList status = r.view.status;
    // The answer No has no call of its own; exitConfirmed() is just not called. The changed port
    // above would be in the file if anything had been written.
    QVERIFY(!r.room->Unload()); // answered No: nothing more
    QVERIFY(!QFile::exists(r.preferencesPath()));
    QCOMPARE(r.connectedSlots(), QList<int>{0});
    QCOMPARE(r.listening(), QList<int>{1});
    QCOMPARE(r.view.status, status);
    QVERIFY(!r.room->quitting());
}

void TestRoom::unloadWhileJoined()
{
    ScriptedRoom r(8, QStringLiteral("Ann"));
    r.joined();
    r.room->queue().append(QStringLiteral("[Message] Ann: one"), PeerId::member());
    r.room->queue().append(QStringLiteral("[Message] Ann: two"), PeerId::member());

    QVERIFY(!r.room->Unload());
    QVERIFY(!r.room->exitConfirmed());
    // Unlike the Disconnect button, the notice waits behind what was queued.
    QCOMPARE(r.queued(), (QStringList{toMember("[Message] Ann: one"), toMember("[Message] Ann: two"),
                                      toMember("[Disconnect]")}));
    QCOMPARE(r.view.lastStatus(), QStringLiteral("Disconnecting..."));
    QCOMPARE(r.room->exitState(), Room::Exit::WaitingForHost);
    QCOMPARE(r.member().state, SocketControl::sckConnected);
    QVERIFY(!QFile::exists(r.preferencesPath()));
    QVERIFY(!r.room->quitting());

    // Asked again while the host has not answered: one more notice.
    QVERIFY(!r.room->Unload());
    QVERIFY(!r.room->exitConfirmed());
    QCOMPARE(r.queued().count(toMember("[Disconnect]")), 2);
    QCOMPARE(r.view.status.count(QStringLiteral("Disconnecting...")), 2);

    // The host closes: the window is asked to close, and then closes without a question.
    r.member().peerCloses();
    QVERIFY(r.room->quitting());
    QCOMPARE(r.view.closeRequests, 1);
    QVERIFY(r.room->Unload()); // no question
    // Written by now, while the file was still missing as long as the host had not answered.
    QCOMPARE(GetPreferences(r.preferencesPath()), r.settings);

    // A Yes to a question that was still open then sends and writes nothing more.
    QVERIFY(QFile::remove(r.preferencesPath()));
    QVERIFY(r.room->exitConfirmed());
    QVERIFY(r.queued().isEmpty());
    QCOMPARE(r.view.status.count(QStringLiteral("Disconnecting...")), 2);
    QVERIFY(!QFile::exists(r.preferencesPath()));
}

void TestRoom::unloadWhenHostNeverCloses()
{
    ScriptedRoom r(8, QStringLiteral("Ann"));
    // Set before the exit begins. 20 ms let the test see the limit run out without a long wait.
    r.room->setQuitWait(std::chrono::milliseconds(20));
    r.joined();
    r.settings.lFirstLocalPort = 4321; // changed in this run, so it must be written
    QVERIFY(!r.room->Unload());
    QVERIFY(!r.room->exitConfirmed());
    QCOMPARE(r.view.lastStatus(), QStringLiteral("Disconnecting..."));
    // A second Yes does not push the limit back.
    QVERIFY(!r.room->Unload());
    QVERIFY(!r.room->exitConfirmed());

    // The host never closes: the member closes the connection itself and the
    // window closes as if the host had answered.
    QTRY_COMPARE(r.view.closeRequests, 1);
    QCOMPARE(r.member().state, SocketControl::sckClosed);
    QCOMPARE(r.view.lastStatus(), QStringLiteral("Disconnected."));
    QVERIFY(r.room->quitting());
    QVERIFY(r.room->Unload()); // no question
    QCOMPARE(GetPreferences(r.preferencesPath()).lFirstLocalPort, 4321);
}

void TestRoom::unloadWhileAttemptPending()
{
    ScriptedRoom r;
    r.connect();
    QVERIFY(!r.room->Unload());
    QVERIFY(r.room->exitConfirmed());
    QCOMPARE(r.member().state, SocketControl::sckClosed);
    // The attempt has not connected, so there is no host to wait for. The exit skips
    // WaitingForHost and Yes returns true at once.
    QCOMPARE(r.room->exitState(), Room::Exit::NotAsked);
    QVERIFY(QFile::exists(r.preferencesPath()));
}

// ---------------------------------------------------------------------------
// Kicking
//
// Hosting with Ann, Bob and Cy on slots 0 to 2; slot 3 listens.

void TestRoom::kick_data()
{
    // selected goes by row and may be shorter than the roster: rows beyond its end count as not
    // selected, so an empty list kicks nobody.
    QTest::addColumn<QList<bool>>("selected");
    QTest::addColumn<QStringList>("queued");
    QTest::addColumn<QStringList>("status");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QList<int>>("connected");
    QTest::addColumn<QList<int>>("listening");

    const QStringList rows = {"Ann", "Bob", "Cy", kOpen, kOpen, kOpen, kOpen, kOpen};

    QTest::newRow("none selected")
        << QList<bool>{} << QStringList{} << QStringList{} << rows << QList<int>{0, 1, 2}
        << QList<int>{3};
    // The number in the line is the row that opened. Slot 1 listens again on its own port, beside
    // slot 3.
    QTest::newRow("one of three")
        << QList<bool>{false, true, false}
        << (QStringList{toSlot(0, "[Kicked] 0000000001"), toSlot(2, "[Kicked] 0000000001")})
        << QStringList{"Kicked Bob."} << withRows(rows, {{1, kOpen}}) << QList<int>{0, 2}
        << QList<int>{1, 3};
    // Bob is told of both. Nothing is left in the queue for the two who go, not even a line to Cy
    // about Ann, who was removed before him.
    QTest::newRow("two of three: the one staying hears of both, in slot order")
        << QList<bool>{true, false, true}
        << (QStringList{toSlot(1, "[Kicked] 0000000000"), toSlot(1, "[Kicked] 0000000002")})
        << QStringList{"Kicked Ann.", "Kicked Cy."} << withRows(rows, {{0, kOpen}, {2, kOpen}})
        << QList<int>{1} << QList<int>{0, 2, 3};
    // Nobody stays to be told, so the queue is empty, while the status still names all three.
    QTest::newRow("all three")
        << QList<bool>{true, true, true} << QStringList{}
        << QStringList{"Kicked Ann.", "Kicked Bob.", "Kicked Cy."} << openRows(8) << QList<int>{}
        << QList<int>{0, 1, 2, 3};
    // A free row can be selected too. The members are told and the status names "[Open]", but no
    // connection changes and slot 3 goes on listening.
    QTest::newRow("an open row")
        << QList<bool>{false, false, false, true}
        << toSlots({0, 1, 2}, "[Kicked] 0000000003") << QStringList{"Kicked [Open]."} << rows
        << QList<int>{0, 1, 2} << QList<int>{3};
}

void TestRoom::kick()
{
    QFETCH(QList<bool>, selected);
    QFETCH(QStringList, queued);
    QFETCH(QStringList, status);
    QFETCH(QStringList, rows);
    QFETCH(QList<int>, connected);
    QFETCH(QList<int>, listening);

    ScriptedRoom r;
    r.hostWith({0, 1, 2}, {"Ann", "Bob", "Cy"});
    // A line waiting for a kicked member must never reach the next one on its slot.
    for (int i = 0; i < 3; ++i) {
        if (i < selected.size() && selected[i])
            r.room->queue().append(QStringLiteral("[Message] Zed: too late"), slotTarget(i));
    }
    const QStringList statusBefore = r.view.status;

    r.room->kicking().cmdKick_Click(std::vector<bool>(selected.begin(), selected.end()));
    QCOMPARE(r.queued(), queued);
    QCOMPARE(r.view.status.mid(statusBefore.size()), status);
    QCOMPARE(r.room->roster().rows(), rows);
    QCOMPARE(r.connectedSlots(), connected);
    QCOMPARE(r.listening(), listening);
    // The selection in the window is cleared once for a click, also when nobody was selected.
    QCOMPARE(r.view.rosterSelectionClears, 1);
    // A kicked member is sent who removed it and the host's goodbye, and
    // nothing of what waited for it; the others nothing yet.
    for (int i = 0; i < 3; ++i) {
        // These two lines are already on the socket when the click returns. They cannot go by way
        // of the queue, because the entries for a kicked slot are dropped within the same click.
        if (i < selected.size() && selected[i])
            QCOMPARE(r.slot(i).sent, (QStringList{"[Kicked By] Zed\r\n", "[Disconnect]\r\n"}));
        else
            QVERIFY(r.slot(i).sent.isEmpty());
    }
}

// ---------------------------------------------------------------------------
// Chat

void TestRoom::sendTargets_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QStringList>("queued");

    QTest::newRow("member") << "member" << QStringList{toMember("[Message] Ann: hi")};
    QTest::newRow("host with slots 0 and 2 connected")
        << "host" << toSlots({0, 2}, "[Message] Ann: hi");
    QTest::newRow("neither") << "idle" << QStringList{};
    QTest::newRow("still joining") << "joining" << QStringList{};
}

void TestRoom::sendTargets()
{
    QFETCH(QString, role);
    QFETCH(QStringList, queued);

    ScriptedRoom r(8, QStringLiteral("Ann"));
    if (role == "member") {
        r.joined();
    } else if (role == "host") {
        r.hostWith({0, 1, 2});
        // Set by hand, so none of the usual handling of a closed slot takes place and no notice is
        // queued. What remains is whether Send leaves out a slot that is not connected.
        r.slot(1).state = SocketControl::sckClosed;
    } else if (role == "joining") {
        r.connect();
        // Takes off the opening lines of Connect. Send then adds nothing, since neither the member
        // socket nor any slot is connected.
        r.room->queue().clear();
    }
    r.room->chat().Send(QStringLiteral("hi"));
    QCOMPARE(r.queued(), queued);
    // The own transcript gains the line at once, whoever gets it.
    QCOMPARE(r.view.transcript, QStringList{"Ann: hi"});
}

void TestRoom::sendSplitsLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");

    // Empty text still makes one line, the name with nothing behind it. Further down, a trailing
    // break opens no new line, while an empty line in the middle is kept.
    QTest::newRow("empty text") << "" << QStringList{"Ann: "};
    QTest::newRow("one line") << "hello [you]" << QStringList{"Ann: hello [you]"};
    // CR LF is one break. Split at either character alone, it would give an empty line between the
    // two.
    QTest::newRow("CR LF") << "one\r\ntwo" << QStringList{"Ann: one", "Ann: two"};
    QTest::newRow("mixed breaks") << "one\ntwo\rthree\r\nfour"
                                  << QStringList{"Ann: one", "Ann: two", "Ann: three", "Ann: four"};
    QTest::newRow("trailing break") << "hi\r\n" << QStringList{"Ann: hi"};
    QTest::newRow("empty line inside") << "a\r\n\r\nb" << QStringList{"Ann: a", "Ann: ", "Ann: b"};
}

void TestRoom::sendSplitsLines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);

    ScriptedRoom r(8, QStringLiteral("Ann"));
    r.joined();
    r.room->chat().Send(text);
    QStringList expected;
    for (const QString& line : lines)
        expected.append(toMember("[Message] " + line));
    QCOMPARE(r.queued(), expected);
    QCOMPARE(r.view.transcript, lines);
    // No queued text holds a line break.
    for (const auto& [text, target] : r.room->queue().entries()) {
        QVERIFY(!text.contains(u'\r'));
        QVERIFY(!text.contains(u'\n'));
    }
}

void TestRoom::nameEnter_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QStringList>("queued");
    QTest::addColumn<QString>("hostLabel");

    // A member asks its host and keeps the label, which shows the host's name. On the hosting path
    // the label changes at once and the connected slots are told.
    QTest::newRow("member") << "member" << QStringList{toMember("[Change Name] Neo")} << "Zed";
    QTest::newRow("host, nobody connected") << "host" << QStringList{} << "Neo";
    QTest::newRow("host with slots 0 and 2 connected")
        << "host02" << toSlots({0, 2}, "[Host Change Name] Neo") << "Neo";
    QTest::newRow("idle") << "idle" << QStringList{} << "Zed";
    // isHostingTest() also holds for an attempt that is still pending. So the label changes, but
    // no slot is connected to be told, and no "[Change Name]" is queued.
    QTest::newRow("still joining takes the hosting path") << "joining" << QStringList{} << "Neo";
}

void TestRoom::nameEnter()
{
    QFETCH(QString, role);
    QFETCH(QStringList, queued);
    QFETCH(QString, hostLabel);

    ScriptedRoom r(8, QStringLiteral("Old"));
    if (role == "member") {
        r.joined();
    } else if (role == "host") {
        r.host();
    } else if (role == "host02") {
        r.hostWith({0, 1, 2});
        r.slot(1).state = SocketControl::sckClosed;
    } else if (role == "joining") {
        r.connect();
        r.room->queue().clear();
    }
    r.view.hostLabel = QStringLiteral("Zed");
    const QStringList rows = r.room->roster().rows();
    // NameEnter() takes the name from the window, so it has to be there before the call. The room
    // was built under the name Old.
    r.view.name = QStringLiteral("Neo");

    r.room->chat().NameEnter();
    QCOMPARE(r.queued(), queued);
    QCOMPARE(r.view.hostLabel, hostLabel);
    // A name change never writes a row here; the host's "[People]" line does.
    QCOMPARE(r.room->roster().rows(), rows);
}

// ---------------------------------------------------------------------------
// Drawing

void TestRoom::press_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("y");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("lastX");
    QTest::addColumn<int>("lastY");

    QTest::newRow("top left in black") << 1 << 0.0f << 0.0f << "0000000000"
                                       << "[Line] " + QString(50, u'0') << 0 << 0;
    // The expected line is spelled out instead of being built with segmentPayload(). -15 takes ten
    // characters like the other fields, a sign and nine digits.
    QTest::newRow("negative x") << 1 << -15.0f << 20.0f << "0000000000"
                                << "[Line] -0000000150000000020-0000000150000000020" "0000000000"
                                << -15 << 20;
    // A half goes to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4. Rounding halves up would
    // give 3 for the first.
    QTest::newRow("halves to even") << 1 << 2.5f << 3.5f << "0016777215"
                                    << "[Line] " + segmentPayload(2, 4, 2, 4, 16777215) << 2 << 4;
    // Rounded to the nearest whole number, not cut off: -15.6 gives -16 and 7.4 gives 7.
    QTest::newRow("fractions") << 1 << -15.6f << 7.4f << "0016711680"
                               << "[Line] " + segmentPayload(-16, 7, -16, 7, 16711680) << -16 << 7;
    // press() draws for the right and the middle button too, while drag() wants the left one
    // alone.
    QTest::newRow("right button still draws a dot") << 2 << 100.0f << 200.0f << "0000000000"
                                                    << "[Line] " + segmentPayload(100, 200, 100, 200, 0)
                                                    << 100 << 200;
    QTest::newRow("middle button") << 4 << 1.0f << 2.0f << "0000000255"
                                   << "[Line] " + segmentPayload(1, 2, 1, 2, 255) << 1 << 2;
    // Points are held to 16 bits, -32768 to 32767. Without the clamp, a million would not fit
    // iLastX and would come out as some other position.
    QTest::newRow("far outside is clamped") << 1 << 1.0e6f << -1.0e6f << "0000000000"
                                            << "[Line] " + segmentPayload(32767, -32768, 32767, -32768, 0)
                                            << 32767 << -32768;
}

void TestRoom::press()
{
    QFETCH(int, button);
    QFETCH(float, x);
    QFETCH(float, y);
    QFETCH(QString, colour);
    QFETCH(QString, line);
    QFETCH(int, lastX);
    QFETCH(int, lastY);

    ScriptedRoom r(8, QStringLiteral("Ann"));
    r.joined();
    r.view.colourField = colour;
    r.room->drawing().press(button, 0, x, y);

    // Checks the table row itself, 7 characters of tag and 50 of fields, so a mistyped expectation
    // is not taken for a fault of press().
    QCOMPARE(line.size(), 57);
    QCOMPARE(r.queued(), QStringList{toMember(line)});
    QCOMPARE(r.room->drawing().iLastX, qint16(lastX));
    QCOMPARE(r.room->drawing().iLastY, qint16(lastY));
    QCOMPARE(r.view.segments.size(), 1);
    const Segment s = r.view.segments.first();
    // A press is a segment that ends where it begins.
    QCOMPARE(s.x1, s.x2);
    QCOMPARE(s.y1, s.y2);
    QCOMPARE(s.colour, colour.toInt());
}

void TestRoom::dragFromLastPoint()
{
    ScriptedRoom r(8, QStringLiteral("Ann"));
    r.joined();
    Drawing& d = r.room->drawing();
    // Sets the point from which the first drag starts. The dot it draws is then taken off the
    // queue and the window.
    d.press(1, 0, 10, 20);
    r.room->queue().clear();
    r.view.segments.clear();

    d.drag(1, 0, 30.4f, 40.6f);
    QCOMPARE(r.queued(), QStringList{toMember("[Line] " + segmentPayload(10, 20, 30, 41, 0))});
    // The line sent holds whole numbers, 30.4 as 30 and 40.6 as 41, while the own window gets the
    // exact end point. The next segment starts at the rounded (30, 41) on both sides, so the
    // difference does not add up.
    QCOMPARE(r.view.segments, (QList<Segment>{{10, 20, 30.4f, 40.6f, 0}}));
    QCOMPARE(d.iLastX, qint16(30));
    QCOMPARE(d.iLastY, qint16(41));

    // The next step starts where the last one ended, in the colour now selected.
    r.view.colourField = QStringLiteral("0016711680");
    d.drag(1, 0, -5, 41);
    QCOMPARE(r.queued().last(), toMember("[Line] " + segmentPayload(30, 41, -5, 41, 16711680)));
    QCOMPARE(d.iLastX, qint16(-5));
    // The shift state plays no part.
    d.drag(1, 7, 0, 0);
    // Three drags since the queue was cleared, so the one with shift state 7 drew like the others.
    QCOMPARE(r.queued().size(), 3);
}

void TestRoom::dragNeedsLeftButtonAlone_data()
{
    // The buttons are bits: 1 left, 2 right, 4 middle, so 3 is left with right and 5 left with
    // middle. A drag draws when the value is exactly 1; a test of the left bit alone would let 3,
    // 5 and 7 through.
    QTest::addColumn<int>("buttons");
    QTest::newRow("none") << 0;
    QTest::newRow("right") << 2;
    QTest::newRow("left and right") << 3;
    QTest::newRow("middle") << 4;
    QTest::newRow("left and middle") << 5;
    QTest::newRow("all three") << 7;
}

void TestRoom::dragNeedsLeftButtonAlone()
{
    QFETCH(int, buttons);
    ScriptedRoom r(8, QStringLiteral("Ann"));
    r.joined();
    Drawing& d = r.room->drawing();
    d.press(1, 0, 10, 20);
    r.room->queue().clear();
    r.view.segments.clear();

    d.drag(buttons, 0, 300, 400);
    QVERIFY(r.queued().isEmpty());
    QVERIFY(r.view.segments.isEmpty());
    // The last point must stay as well. Had it moved to (300, 400), the next real drag would start
    // there and leave a gap after the dot.
    QCOMPARE(d.iLastX, qint16(10));
    QCOMPARE(d.iLastY, qint16(20));
}

void TestRoom::dragFarOutsideIsClamped()
{
    ScriptedRoom r(8, QStringLiteral("Ann"));
    r.joined();
    Drawing& d = r.room->drawing();
    d.press(1, 0, 32000, -32000);
    d.drag(1, 0, 100000.0f, -100000.0f);
    QCOMPARE(d.iLastX, qint16(32767));
    QCOMPARE(d.iLastY, qint16(-32768));
    // 40000 is clamped to the 32767 already held, so this segment runs straight from (32767,
    // -32768) to (32767, 0).
    d.drag(1, 0, 40000.0f, 0.0f);
    QCOMPARE(r.queued().mid(1),
             (QStringList{toMember("[Line] " + segmentPayload(32000, -32000, 32767, -32768, 0)),
                          toMember("[Line] " + segmentPayload(32767, -32768, 32767, 0, 0))}));
    // The fields keep their width at the limits too: 7 + 50 characters for the line, on top of the
    // target that toMember() writes in front.
    for (const QString& e : r.queued())
        QCOMPARE(e.size(), toMember(QString()).size() + 57);
}

void TestRoom::drawingOnHostGoesToEverySlot()
{
    ScriptedRoom r(8, QStringLiteral("Zed"));
    r.hostWith({0, 1, 2});
    r.room->drawing().press(1, 0, 1, 2);
    r.room->drawing().drag(1, 0, 3, 4);
    r.room->drawing().cmdClearDraw_Click();
    // Grouped by action and then by slot: each member gets the dot, the stroke and the clearing in
    // the order in which they were made.
    QCOMPARE(r.queued(), toSlots({0, 1, 2}, "[Line] " + segmentPayload(1, 2, 1, 2, 0))
                             + toSlots({0, 1, 2}, "[Line] " + segmentPayload(1, 2, 3, 4, 0))
                             + toSlots({0, 1, 2}, "[Clear Draw]"));
}

void TestRoom::drawingWithoutConnection()
{
    ScriptedRoom r;
    r.room->drawing().press(1, 0, 5, 6);
    r.room->drawing().drag(1, 0, 7, 8);
    // Without a connection drawing is local. Nothing is queued, yet press and drag still draw, and
    // the drag goes on from (5, 6).
    QVERIFY(r.queued().isEmpty());
    QCOMPARE(r.view.segments, (QList<Segment>{{5, 6, 5, 6, 0}, {5, 6, 7, 8, 0}}));
}

void TestRoom::clearDraw()
{
    ScriptedRoom r(8, QStringLiteral("Ann"));
    r.joined();
    Drawing& d = r.room->drawing();
    d.press(1, 0, 11, 12);
    r.room->queue().clear();
    const int clears = r.view.canvasClears;

    d.cmdClearDraw_Click();
    QCOMPARE(r.queued(), QStringList{toMember("[Clear Draw]")});
    QCOMPARE(r.view.canvasClears, clears + 1);
    QVERIFY(r.view.segments.isEmpty());
    // Clearing wipes the canvas and not the pen position: a drag that goes on afterwards continues
    // from (11, 12).
    QCOMPARE(d.iLastX, qint16(11));
    QCOMPARE(d.iLastY, qint16(12));

    ScriptedRoom idle;
    idle.room->drawing().cmdClearDraw_Click();
    QVERIFY(idle.queued().isEmpty());
    QCOMPARE(idle.view.canvasClears, 1);
}

// This main makes a QCoreApplication without a GUI, which is enough because the pictures are
// painted on QImage and hold no text. The moc output is included at the end since the Q_OBJECT
// class is defined in this source file and must be known by then.
QTEST_GUILESS_MAIN(TestRoom)
#include "tst_room.moc"
