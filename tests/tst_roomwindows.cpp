// Whole rooms in one process: real main windows (offscreen) talking over
// loopback TCP, driven only through their controls.

#include "features/Fonts.h"
#include "app/WindowRoom.h"
#include "app/frmMain.h"
#include "features/DrawingBoard.h"
#include "features/MessageBox.h"
#include "features/Palette.h"
#include "features/TextPane.h"
#include "net/Room.h"
#include "settings/Preferences.h"
#include "settings/frmPorts.h"
#include "support/RoomFixture.h"

#include <QApplication>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using roomtest::ModalResponder;
using roomtest::PortPlan;
using roomtest::RoomWindow;
using roomtest::transcriptOf;

namespace {

constexpr int kWait = 10000;
const QString kOpen = QStringLiteral("[Open]");

// Every test function has port ranges of its own, so connections lingering in
// TIME_WAIT from one never meet the next; all lie below 32768, where the system
// hands out ports to outgoing connections, so none is taken by chance.
constexpr PortPlan kJoinPlan{31000, 31100};
// A member whose own ports differ: its first dial finds slot 0 taken and is
// refused by the host's machine, not by its own.
constexpr PortPlan kJoinOtherMemberPlan{31000, 31150};
constexpr PortPlan kChatPlan{31200, 31300};
constexpr PortPlan kDrawPlan{31400, 31500};
constexpr PortPlan kKickPlan{31600, 31700};
constexpr PortPlan kLeavePlan{31800, 31900};
constexpr PortPlan kQuitPlan{32000, 32100};
constexpr PortPlan kIdleClosePlan{32200, 32300};
constexpr PortPlan kBusyPlan{32400, 32500};
constexpr PortPlan kPortsPlan{32600, 32700};
constexpr PortPlan kBoardPlan{29000, 29100};
constexpr PortPlan kOlderHostPlan{29200, 29300};

QStringList rosterOf(QStringList names, int size = 8)
{
    while (names.size() < size)
        names << kOpen;
    return names;
}

// The host presses Host, then each member in turn connects and is seen by the
// host on the next slot and greeted with the host's name; at the end every
// roster mirrors the host's. Callers check QTest::currentTestFailed().
void joinRoom(RoomWindow& host, const QList<RoomWindow*>& members)
{
    host.clickHost();
    QCOMPARE(host.lastStatus(), QStringLiteral("Hosting."));
    for (int k = 0; k < members.size(); ++k) {
        members[k]->connectToHost();
        QTRY_COMPARE_WITH_TIMEOUT(host.rows().value(k), members[k]->name(), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(members[k]->hostLabel(), host.name(), kWait);
    }
    for (RoomWindow* m : members)
        QTRY_COMPARE_WITH_TIMEOUT(m->rows(), host.rows(), kWait);
}

void selectRows(RoomWindow& window, const QList<int>& rows)
{
    QListView* list = window.w().lstConnections;
    for (int r : rows)
        list->selectionModel()->select(list->model()->index(r, 0), QItemSelectionModel::Select);
}

void sendMouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    QMouseEvent e(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, buttons,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Press, drag with the left button through the points, release at the last one.
void stroke(DrawingBoard* board, const QList<QPoint>& points)
{
    sendMouse(board, QEvent::MouseButtonPress, points.first(), Qt::LeftButton, Qt::LeftButton);
    for (qsizetype i = 1; i < points.size(); ++i)
        sendMouse(board, QEvent::MouseMove, points[i], Qt::NoButton, Qt::LeftButton);
    sendMouse(board, QEvent::MouseButtonRelease, points.last(), Qt::LeftButton, Qt::NoButton);
}

// A stroke of a few random points, in the swatch picked before it.
void randomStroke(RoomWindow& window, QRandomGenerator& rng)
{
    Palette& palette = *window.w().picSelColor;
    QTest::mouseClick(palette.swatch(int(rng.bounded(palette.count()))), Qt::LeftButton);
    const QSize size = window.w().picDraw->size();
    QList<QPoint> points;
    for (int i = 0, n = 1 + int(rng.bounded(4)); i < n; ++i)
        points << QPoint(int(rng.bounded(size.width())), int(rng.bounded(size.height())));
    stroke(window.w().picDraw, points);
}

QImage blankLike(const QImage& image)
{
    QImage blank(image.size(), image.format());
    blank.fill(Qt::white);
    return blank;
}

void typeAndEnter(MessageBox* box, const QString& text)
{
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

QList<qint16> slotStates(RoomWindow& window)
{
    QList<qint16> states;
    tolvane::Room& room = window.room().room();
    for (int i = 0; i < room.delivery().slotBound(); ++i)
        states << room.delivery().slotState(i);
    return states;
}

// Notes what the host's status pane said at the moment the watched window hid.
class HideWatcher : public QObject {
public:
    HideWatcher(QWidget* watched, RoomWindow& host) : m_host(host) { watched->installEventFilter(this); }
    bool hidden = false;
    QString hostStatusAtHide;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Hide && !hidden) {
            hidden = true;
            hostStatusAtHide = m_host.status();
        }
        return false;
    }

private:
    RoomWindow& m_host;
};

} // namespace

class RoomWindowsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { registerFonts(); }
    void cleanup()
    {
        // Sockets closed by the windows of the last test go before the next starts.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void joinsMirrorTheRosterAndRenamesFollow();
    void chatReachesEveryoneOnceInOrder();
    void strokesAndClearReachEveryCanvas();
    void kickOneOfThreeThenAll();
    void leaveRejoinAndHostDisconnect();
    void closingAJoinedWindowWaitsForTheHost();
    void closingAnIdleWindowFollowsTheAnswer();
    void busyNoticeChangesNothing();
    void portSettingsRaiseTheRoomSize();
    void lateJoinerGetsTheBoard();
    void olderHostLeavesTheBoardBlank();
};

void RoomWindowsTest::joinsMirrorTheRosterAndRenamesFollow()
{
    RoomWindow host(QStringLiteral("Hal"), kJoinPlan);
    RoomWindow ann(QStringLiteral("Ann"), kJoinPlan);
    RoomWindow bea(QStringLiteral("Bea"), kJoinPlan);
    RoomWindow cid(QStringLiteral("Cid"), kJoinOtherMemberPlan);
    joinRoom(host, {&ann, &bea, &cid});
    if (QTest::currentTestFailed())
        return;

    // The later members got in on the next slots, whether their own port or
    // the host's refused the first dial.
    QStringList expected = rosterOf({"Ann", "Bea", "Cid"});
    for (RoomWindow* w : {&host, &ann, &bea, &cid}) {
        QCOMPARE(w->rows(), expected);
        QCOMPARE(w->hostLabel(), QStringLiteral("Hal"));
    }
    const QString hostStatus = QStringLiteral("Hosting.\r\nAnn joined.\r\nBea joined.\r\nCid joined.");
    const QString annStatus =
        QStringLiteral("Connecting...\r\nYou have connected to Hal.\r\nBea joined.\r\nCid joined.");
    const QString beaStatus =
        QStringLiteral("Connecting...\r\nYou have connected to Hal.\r\nCid joined.");
    const QString cidStatus = QStringLiteral("Connecting...\r\nYou have connected to Hal.");
    QCOMPARE(host.status(), hostStatus);
    QTRY_COMPARE_WITH_TIMEOUT(ann.status(), annStatus, kWait);
    QTRY_COMPARE_WITH_TIMEOUT(bea.status(), beaStatus, kWait);
    QCOMPARE(cid.status(), cidStatus);
    QVERIFY(host.w().cmdKick->isVisible());
    QVERIFY(!ann.w().cmdKick->isVisible());

    // A member renames: every roster follows, its host label does not change.
    ann.rename(QStringLiteral("Annika"));
    QCOMPARE(ann.name(), QStringLiteral("Annika")); // the Enter left no trace in the box
    expected[0] = QStringLiteral("Annika");
    QTRY_COMPARE_WITH_TIMEOUT(host.rows(), expected, kWait);
    QTRY_COMPARE_WITH_TIMEOUT(ann.rows(), expected, kWait);
    QTRY_COMPARE_WITH_TIMEOUT(bea.rows(), expected, kWait);
    QTRY_COMPARE_WITH_TIMEOUT(cid.rows(), expected, kWait);
    QCOMPARE(ann.hostLabel(), QStringLiteral("Hal"));

    // The host renames: its own label at once, every member's label follows.
    host.rename(QStringLiteral("Halvard"));
    QCOMPARE(host.hostLabel(), QStringLiteral("Halvard"));
    QTRY_COMPARE_WITH_TIMEOUT(ann.hostLabel(), QStringLiteral("Halvard"), kWait);
    QTRY_COMPARE_WITH_TIMEOUT(bea.hostLabel(), QStringLiteral("Halvard"), kWait);
    QTRY_COMPARE_WITH_TIMEOUT(cid.hostLabel(), QStringLiteral("Halvard"), kWait);
    QCOMPARE(host.rows(), expected);

    // Renames write no status lines anywhere.
    QCOMPARE(host.status(), hostStatus);
    QCOMPARE(ann.status(), annStatus);
    QCOMPARE(bea.status(), beaStatus);
    QCOMPARE(cid.status(), cidStatus);
}

void RoomWindowsTest::chatReachesEveryoneOnceInOrder()
{
    RoomWindow host(QStringLiteral("Hal"), kChatPlan);
    RoomWindow ann(QStringLiteral("Ann"), kChatPlan);
    RoomWindow bea(QStringLiteral("Bea"), kChatPlan);
    joinRoom(host, {&ann, &bea});
    if (QTest::currentTestFailed())
        return;

    // A member sends several lines in a burst with Enter; each Enter empties the box.
    for (const char* text : {"one", "two", "three", "four"})
        typeAndEnter(ann.w().txtMessage, QString::fromLatin1(text));
    QCOMPARE(ann.w().txtMessage->text(), QString());
    QString expected = transcriptOf({"Ann: one", "Ann: two", "Ann: three", "Ann: four"});
    QCOMPARE(ann.transcript(), expected); // own lines at once, no wait for delivery

    // The host's own line, with Send, which keeps the text in the box. It
    // follows the relayed lines on the host's queue, so a duplicate or a lost
    // relay would show in the exact transcripts below.
    QTRY_COMPARE_WITH_TIMEOUT(host.transcript(), expected, kWait);
    QTest::keyClicks(host.w().txtMessage, QStringLiteral("welcome"));
    QTest::mouseClick(host.w().cmdSend, Qt::LeftButton);
    QCOMPARE(host.w().txtMessage->text(), QStringLiteral("welcome"));
    expected += transcriptOf({"Hal: welcome"});
    QCOMPARE(host.transcript(), expected);
    QTRY_COMPARE_WITH_TIMEOUT(bea.transcript(), expected, kWait);
    QTRY_COMPARE_WITH_TIMEOUT(ann.transcript(), expected, kWait);

    // A pasted text with line breaks goes as one chat line per line, in order.
    bea.w().txtMessage->insertPlainText(QStringLiteral("first\nsecond\nthird"));
    QTest::mouseClick(bea.w().cmdSend, Qt::LeftButton);
    expected += transcriptOf({"Bea: first", "Bea: second", "Bea: third"});
    QCOMPARE(bea.transcript(), expected);
    QTRY_COMPARE_WITH_TIMEOUT(host.transcript(), expected, kWait);

    host.w().txtMessage->setText(QString());
    typeAndEnter(host.w().txtMessage, QStringLiteral("bye"));
    expected += transcriptOf({"Hal: bye"});
    QTRY_COMPARE_WITH_TIMEOUT(ann.transcript(), expected, kWait);
    QTRY_COMPARE_WITH_TIMEOUT(bea.transcript(), expected, kWait);
    QCOMPARE(host.transcript(), expected);
}

void RoomWindowsTest::strokesAndClearReachEveryCanvas()
{
    RoomWindow host(QStringLiteral("Hal"), kDrawPlan);
    RoomWindow ann(QStringLiteral("Ann"), kDrawPlan);
    RoomWindow bea(QStringLiteral("Bea"), kDrawPlan);
    joinRoom(host, {&ann, &bea});
    if (QTest::currentTestFailed())
        return;

    Palette& palette = *ann.w().picSelColor;
    QTest::mouseClick(palette.swatch(5), Qt::LeftButton);
    QCOMPARE(palette.borderStyle(5), 1);
    QCOMPARE(palette.borderStyle(1), 0);

    const QColor red(255, 0, 0);
    stroke(ann.w().picDraw, {{20, 30}, {40, 30}, {40, 60}, {70, 60}});
    const QImage drawn = ann.w().picDraw->image();
    for (QPoint p : {QPoint(20, 30), QPoint(30, 30), QPoint(40, 45), QPoint(55, 60)})
        QCOMPARE(drawn.pixelColor(p), red);
    QCOMPARE(drawn.pixelColor(30, 45), QColor(Qt::white));

    // The other member and the host show the very same pixels.
    QTRY_VERIFY_WITH_TIMEOUT(bea.w().picDraw->image() == drawn, kWait);
    QTRY_VERIFY_WITH_TIMEOUT(host.w().picDraw->image() == drawn, kWait);
    QCOMPARE(bea.w().picDraw->image().pixelColor(40, 45), red);

    // A dot from the host in its current colour, black, reaches both members.
    stroke(host.w().picDraw, {{100, 100}});
    const QImage withDot = host.w().picDraw->image();
    QCOMPARE(withDot.pixelColor(100, 100), QColor(Qt::black));
    QTRY_VERIFY_WITH_TIMEOUT(ann.w().picDraw->image() == withDot, kWait);
    QTRY_VERIFY_WITH_TIMEOUT(bea.w().picDraw->image() == withDot, kWait);

    // Clear on one member wipes every canvas.
    QTest::mouseClick(bea.w().cmdClearDraw, Qt::LeftButton);
    const QImage blank = blankLike(drawn);
    QVERIFY(bea.w().picDraw->image() == blank);
    QTRY_VERIFY_WITH_TIMEOUT(host.w().picDraw->image() == blank, kWait);
    QTRY_VERIFY_WITH_TIMEOUT(ann.w().picDraw->image() == blank, kWait);
}

void RoomWindowsTest::kickOneOfThreeThenAll()
{
    RoomWindow host(QStringLiteral("Hal"), kKickPlan);
    RoomWindow ann(QStringLiteral("Ann"), kKickPlan);
    RoomWindow bea(QStringLiteral("Bea"), kKickPlan);
    RoomWindow cid(QStringLiteral("Cid"), kKickPlan);
    joinRoom(host, {&ann, &bea, &cid});
    if (QTest::currentTestFailed())
        return;

    selectRows(host, {1});
    QTest::mouseClick(host.w().cmdKick, Qt::LeftButton);
    const QStringList afterOne = rosterOf({"Ann", kOpen, "Cid"});
    QCOMPARE(host.rows(), afterOne);
    QCOMPARE(host.lastStatus(), QStringLiteral("Kicked Bea."));
    QVERIFY(!host.w().lstConnections->selectionModel()->hasSelection());

    // The kicked member is told who removed it, and returns to idle; the
    // room's talk stays on its screen.
    QTRY_COMPARE_WITH_TIMEOUT(bea.lastStatus(), QStringLiteral("Hal removed you from the room."), kWait);
    QVERIFY(bea.rows().isEmpty());
    QCOMPARE(bea.hostLabel(), QStringLiteral("The room has ended."));
    QVERIFY(!bea.status().contains(QStringLiteral("Kicked")));
    QVERIFY(bea.w().isVisible());

    // The others are told, and their rosters follow.
    for (RoomWindow* stays : {&ann, &cid}) {
        QTRY_COMPARE_WITH_TIMEOUT(stays->lastStatus(), QStringLiteral("Kicked Bea."), kWait);
        QCOMPARE(stays->rows(), afterOne);
        QCOMPARE(stays->hostLabel(), QStringLiteral("Hal"));
    }

    // Kicking every member at once: none is told about the others.
    selectRows(host, {0, 2});
    QTest::mouseClick(host.w().cmdKick, Qt::LeftButton);
    QCOMPARE(host.rows(), rosterOf({}));
    QVERIFY(host.status().endsWith(QStringLiteral("Kicked Bea.\r\nKicked Ann.\r\nKicked Cid.")));
    for (RoomWindow* gone : {&ann, &cid}) {
        QTRY_COMPARE_WITH_TIMEOUT(gone->lastStatus(), QStringLiteral("Hal removed you from the room."), kWait);
        QVERIFY2(gone->status().endsWith(QStringLiteral("Kicked Bea.\r\nHal removed you from the room.")),
                 qPrintable(gone->status()));
        QVERIFY(gone->rows().isEmpty());
        QCOMPARE(gone->hostLabel(), QStringLiteral("The room has ended."));
    }
    // The host still hosts: slot 0 listens again for the next member.
    QCOMPARE(host.hostLabel(), QStringLiteral("Hal"));
    QVERIFY(host.w().cmdKick->isVisible());
    QCOMPARE(slotStates(host).value(0), qint16(tolvane::SocketControl::sckListening));
}

void RoomWindowsTest::leaveRejoinAndHostDisconnect()
{
    RoomWindow host(QStringLiteral("Hal"), kLeavePlan);
    RoomWindow ann(QStringLiteral("Ann"), kLeavePlan);
    RoomWindow bea(QStringLiteral("Bea"), kLeavePlan);
    joinRoom(host, {&ann, &bea});
    if (QTest::currentTestFailed())
        return;

    // Leaving and joining again, a few times over: each time the row is freed
    // everywhere and the member gets the same slot back.
    for (int round = 0; round < 3; ++round) {
        bea.clickDisconnect();
        QCOMPARE(bea.lastStatus(), QStringLiteral("Disconnecting..."));
        QTRY_COMPARE_WITH_TIMEOUT(bea.lastStatus(), QStringLiteral("Disconnected."), kWait);
        QVERIFY(bea.rows().isEmpty());
        QCOMPARE(bea.hostLabel(), QStringLiteral("The room has ended."));
        QCOMPARE(host.lastStatus(), QStringLiteral("Bea disconnected."));
        QCOMPARE(host.rows(), rosterOf({"Ann", kOpen}));
        QTRY_COMPARE_WITH_TIMEOUT(ann.lastStatus(), QStringLiteral("Bea disconnected."), kWait);
        QCOMPARE(ann.rows(), rosterOf({"Ann", kOpen}));

        bea.connectToHost();
        QTRY_COMPARE_WITH_TIMEOUT(host.rows(), rosterOf({"Ann", "Bea"}), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(bea.rows(), rosterOf({"Ann", "Bea"}), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(ann.rows(), rosterOf({"Ann", "Bea"}), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(bea.lastStatus(), QStringLiteral("You have connected to Hal."),
                                  kWait);
        QCOMPARE(bea.hostLabel(), QStringLiteral("Hal"));
        QCOMPARE(ann.lastStatus(), QStringLiteral("Bea joined."));
    }

    // The host stops hosting: every member is disconnected and idle again,
    // the room's talk still on screen.
    host.clickDisconnect();
    QCOMPARE(host.lastStatus(), QStringLiteral("Disconnected."));
    QVERIFY(host.rows().isEmpty());
    QCOMPARE(host.hostLabel(), QString());
    QVERIFY(!host.w().cmdKick->isVisible());
    QVERIFY(!host.room().room().busy());
    for (RoomWindow* m : {&ann, &bea}) {
        QTRY_COMPARE_WITH_TIMEOUT(m->lastStatus(), QStringLiteral("Disconnected."), kWait);
        QVERIFY(m->rows().isEmpty());
        QCOMPARE(m->hostLabel(), QStringLiteral("The room has ended."));
        QVERIFY(m->w().isVisible());
        QVERIFY(!m->room().room().busy());
    }
}

void RoomWindowsTest::closingAJoinedWindowWaitsForTheHost()
{
    RoomWindow host(QStringLiteral("Hal"), kQuitPlan);
    RoomWindow ann(QStringLiteral("Ann"), kQuitPlan);
    joinRoom(host, {&ann});
    if (QTest::currentTestFailed())
        return;

    // Start without a file, so that writing it shows.
    const QString prefs = ann.preferencesPath();
    QVERIFY(QFile::remove(prefs));
    HideWatcher watcher(&ann.w(), host);
    // The window as the Yes leaves it, before the host has had a turn.
    bool visibleAfterYes = false;
    QString statusAfterYes;
    bool writtenAfterYes = true;
    ModalResponder yes([&](QWidget* modal) {
        ModalResponder::clickButton(QMessageBox::Yes)(modal);
        visibleAfterYes = ann.w().isVisible();
        statusAfterYes = ann.lastStatus();
        writtenAfterYes = QFile::exists(prefs);
    });

    QVERIFY(!ann.w().close());
    QTRY_COMPARE_WITH_TIMEOUT(yes.seen.size(), 1, kWait);
    QCOMPARE(yes.seen[0].title, QStringLiteral("Tolvane"));
    QCOMPARE(yes.seen[0].text, QStringLiteral("Are you sure you want to exit?"));
    QCOMPARE(yes.seen[0].icon, QMessageBox::Question);
    QCOMPARE(yes.seen[0].buttons, QMessageBox::Yes | QMessageBox::No);
    QVERIFY(visibleAfterYes);
    QCOMPARE(statusAfterYes, QStringLiteral("Disconnecting..."));
    QVERIFY(!writtenAfterYes);

    // The host answers by closing the connection; only then does the window
    // close, without asking again, and write its preferences.
    QTRY_VERIFY_WITH_TIMEOUT(!ann.w().isVisible(), kWait);
    QCOMPARE(yes.seen.size(), 1);
    QVERIFY2(watcher.hostStatusAtHide.endsWith(QStringLiteral("Ann disconnected.")),
             qPrintable(watcher.hostStatusAtHide));
    QCOMPARE(ann.lastStatus(), QStringLiteral("Disconnected."));
    QVERIFY(QFile::exists(prefs));
    const tolvane::Settings written = tolvane::GetPreferences(prefs);
    QCOMPARE(written.lFirstLocalPort, kQuitPlan.firstLocalPort);
    QCOMPARE(written.lFirstRemotePort, kQuitPlan.firstRemotePort);
    QCOMPARE(written.iMaxConnections, kQuitPlan.maxConnections);
    QCOMPARE(host.rows(), rosterOf({}));
}

void RoomWindowsTest::closingAnIdleWindowFollowsTheAnswer()
{
    RoomWindow idle(QStringLiteral("Ida"), kIdleClosePlan);
    const QString prefs = idle.preferencesPath();
    QVERIFY(QFile::remove(prefs));

    {
        ModalResponder no(ModalResponder::clickButton(QMessageBox::No));
        QVERIFY(!idle.w().close());
        QTRY_COMPARE_WITH_TIMEOUT(no.seen.size(), 1, kWait);
        QCOMPARE(no.seen[0].text, QStringLiteral("Are you sure you want to exit?"));
        QVERIFY(idle.w().isVisible());
        QVERIFY(!QFile::exists(prefs));
        QCOMPARE(idle.status(), QString());
    }
    {
        ModalResponder yes(ModalResponder::clickButton(QMessageBox::Yes));
        QVERIFY(!idle.w().close());
        QTRY_COMPARE_WITH_TIMEOUT(yes.seen.size(), 1, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(!idle.w().isVisible(), kWait);
        QVERIFY(QFile::exists(prefs));
        QCOMPARE(tolvane::GetPreferences(prefs).lFirstLocalPort, kIdleClosePlan.firstLocalPort);
    }
}

void RoomWindowsTest::busyNoticeChangesNothing()
{
    RoomWindow host(QStringLiteral("Hal"), kBusyPlan);
    RoomWindow ann(QStringLiteral("Ann"), kBusyPlan);
    joinRoom(host, {&ann});
    if (QTest::currentTestFailed())
        return;
    QTRY_COMPARE_WITH_TIMEOUT(ann.lastStatus(), QStringLiteral("You have connected to Hal."), kWait);

    ModalResponder ok(ModalResponder::clickButton(QMessageBox::Ok));

    // Host while hosting.
    const QStringList hostRows = host.rows();
    const QString hostStatus = host.status();
    const QList<qint16> hostSlots = slotStates(host);
    host.clickHost();
    QTRY_COMPARE_WITH_TIMEOUT(ok.seen.size(), 1, kWait);
    QCOMPARE(ok.seen[0].className, QStringLiteral("QMessageBox"));
    QCOMPARE(ok.seen[0].title, QStringLiteral("Tolvane"));
    QCOMPARE(ok.seen[0].text, tolvane::WindowRoom::busyNotice(tolvane::WindowRoom::Pressed::Host));
    QCOMPARE(ok.seen[0].text.split(u'\n'),
             QStringList({"NOTIFICATION ", "", "Close your Connection before hosting a chatroom.",
                          "Reason: One or more connections in used!"}));
    QCOMPARE(ok.seen[0].icon, QMessageBox::Information);
    QCOMPARE(ok.seen[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(host.rows(), hostRows);
    QCOMPARE(host.status(), hostStatus);
    QCOMPARE(host.hostLabel(), QStringLiteral("Hal"));
    QCOMPARE(slotStates(host), hostSlots);

    // Port Settings while joined: the notice, and no dialog.
    const QString annStatus = ann.status();
    QTest::mouseClick(ann.w().cmdPorts, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(ok.seen.size(), 2, kWait);
    QCOMPARE(ok.seen[1].className, QStringLiteral("QMessageBox"));
    QCOMPARE(ok.seen[1].text, tolvane::WindowRoom::busyNotice(tolvane::WindowRoom::Pressed::PortSettings));
    QCOMPARE(ann.status(), annStatus);
    QCOMPARE(ann.rows(), hostRows);
    QCOMPARE(ann.hostLabel(), QStringLiteral("Hal"));
    QVERIFY(ann.room().room().delivery().memberConnected());

    // The room goes on as before.
    typeAndEnter(ann.w().txtMessage, QStringLiteral("still here"));
    QTRY_COMPARE_WITH_TIMEOUT(host.transcript(), transcriptOf({"Ann: still here"}), kWait);
}

void RoomWindowsTest::portSettingsRaiseTheRoomSize()
{
    RoomWindow host(QStringLiteral("Hal"), kPortsPlan);
    tolvane::Room& room = host.room().room();
    QCOMPARE(room.net().slotCount(), 8);

    QStringList shown;
    ModalResponder ports([&shown](QWidget* modal) {
        auto* dialog = qobject_cast<frmPorts*>(modal);
        if (!dialog) {
            modal->close();
            return;
        }
        shown << dialog->txtFirstLocalPort->text() << dialog->txtFirstRemotePort->text()
              << dialog->txtMaxConnections->text();
        dialog->txtMaxConnections->setText(QStringLiteral("10"));
        dialog->cmdOK->click();
    });
    QTest::mouseClick(host.w().cmdPorts, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(ports.seen.size(), 1, kWait);
    QCOMPARE(ports.seen[0].className, QStringLiteral("frmPorts"));
    QCOMPARE(shown, QStringList({"32600", "32700", "8"}));

    QCOMPARE(host.room().settings().iMaxConnections, qint16(10));
    QCOMPARE(host.room().settings().lFirstLocalPort, kPortsPlan.firstLocalPort);
    QCOMPARE(room.net().slotCount(), 10);

    host.clickHost();
    QCOMPARE(host.rows(), rosterOf({}, 10));
    QCOMPARE(room.net().sckConnection(9).LocalPort, kPortsPlan.firstLocalPort + 9);
    QCOMPARE(slotStates(host).value(0), qint16(tolvane::SocketControl::sckListening));
}

void RoomWindowsTest::lateJoinerGetsTheBoard()
{
    RoomWindow host(QStringLiteral("Hal"), kBoardPlan);
    RoomWindow ann(QStringLiteral("Ann"), kBoardPlan);
    RoomWindow bea(QStringLiteral("Bea"), kBoardPlan);
    joinRoom(host, {&ann});
    if (QTest::currentTestFailed())
        return;

    // The host and then Ann draw in every colour before Bea comes. (Strokes
    // drawn at the same time cross in a different order on each canvas.)
    QRandomGenerator rng(1911);
    for (RoomWindow* drawer : {&host, &ann}) {
        for (int i = 0; i < 20; ++i)
            randomStroke(*drawer, rng);
        QTRY_VERIFY_WITH_TIMEOUT(ann.w().picDraw->image() == host.w().picDraw->image(), kWait);
    }
    const QImage blank = blankLike(host.w().picDraw->image());

    // Bea joins while Ann goes on drawing, a stroke whenever the event loop
    // wakes, until a while after Bea has her roster: each lands on the board
    // Bea gets, or on top of it, never under it.
    bea.connectToHost();
    for (int i = 0, after = 0; i < 400 && after < 30; ++i) {
        randomStroke(ann, rng);
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (bea.rows() == rosterOf({"Ann", "Bea"}))
            ++after;
    }
    QTRY_COMPARE_WITH_TIMEOUT(bea.rows(), rosterOf({"Ann", "Bea"}), kWait);
    QTRY_VERIFY_WITH_TIMEOUT(ann.w().picDraw->image() == host.w().picDraw->image(), kWait);
    QTRY_VERIFY_WITH_TIMEOUT(bea.w().picDraw->image() == host.w().picDraw->image(), kWait);
    QVERIFY(bea.w().picDraw->image() != blank);

    // Then every stroke that follows, from anyone.
    for (RoomWindow* drawer : {&bea, &host}) {
        randomStroke(*drawer, rng);
        QTRY_VERIFY_WITH_TIMEOUT(host.w().picDraw->image() == bea.w().picDraw->image(), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(ann.w().picDraw->image() == bea.w().picDraw->image(), kWait);
    }
}

void RoomWindowsTest::olderHostLeavesTheBoardBlank()
{
    RoomWindow bea(QStringLiteral("Bea"), kOlderHostPlan);
    stroke(bea.w().picDraw, {{10, 10}, {200, 150}}); // drawn before joining
    const QImage blank = blankLike(bea.w().picDraw->image());
    QVERIFY(bea.w().picDraw->image() != blank);

    // A host of a build without the board: greeting and roster, nothing more.
    QTcpServer older;
    QVERIFY(older.listen(QHostAddress::LocalHost, quint16(kOlderHostPlan.firstLocalPort)));
    bea.connectToHost();
    QTRY_VERIFY_WITH_TIMEOUT(older.hasPendingConnections(), kWait);
    QTcpSocket* peer = older.nextPendingConnection();
    QByteArray heard;
    QTRY_VERIFY_WITH_TIMEOUT((heard += peer->readAll()).contains("[Joined] Bea\r\n"), kWait);
    QByteArray roster = "[Host] Old\r\n";
    for (int i = 0; i < 8; ++i)
        roster += "[People] " + QByteArray::number(i).rightJustified(10, '0') + (i ? "[Open]" : "Bea") + "\r\n";
    peer->write(roster + "[Host Refresh] Old\r\n[People] 0000000000Bea\r\n");
    QTRY_COMPARE_WITH_TIMEOUT(bea.rows(), rosterOf({"Bea"}), kWait);
    QCOMPARE(bea.hostLabel(), QStringLiteral("Old"));
    QVERIFY(bea.w().picDraw->image() == blank);

    // What that host draws still shows.
    peer->write("[Line] 0000000450" "0000000450" "0000000450" "0000000450" "0000000255\r\n");
    QTRY_COMPARE_WITH_TIMEOUT(bea.w().picDraw->image().pixelColor(30, 30), QColor(Qt::red), kWait);
}

QTEST_MAIN(RoomWindowsTest)
#include "tst_roomwindows.moc"
