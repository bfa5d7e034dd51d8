// Real windows against a raw TCP peer that sends text meant to break the
// controls that show it: markup, nested tables, lines and names of the
// receive bound without a space. The windows must show every such text
// literally and go on answering. And a name pasted with line breaks must
// travel as one line in every line that carries it.
//
// Ports 25000 to 25999: below the range the system hands out to outgoing
// connections, apart from the other tests' ranges.

#include "features/Fonts.h"
#include "app/WindowRoom.h"
#include "app/frmMain.h"
#include "features/DrawingBoard.h"
#include "features/MessageBox.h"
#include "features/TextPane.h"
#include "protocol/BoardPicture.h"
#include "protocol/LineBuffer.h"
#include "protocol/LineFormat.h"
#include "support/BoardPng.h"
#include "support/RoomFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using roomtest::PortPlan;
using roomtest::RoomWindow;

namespace {

constexpr int kWait = 20000;

constexpr PortPlan kOnMemberPlan{25000, 25100, 4};
constexpr PortPlan kOnHostPlan{25200, 25300, 4};
constexpr PortPlan kHostNamePlan{25400, 25500, 4};
constexpr PortPlan kMemberNamePlan{25600, 25700, 4};
constexpr PortPlan kBurstPlan{25820, 25870, 4};
constexpr PortPlan kBombPlan{25800, 25850, 4};
constexpr PortPlan kMillionNamePlan{25900, 25950, 4};

// A chat line or a name of the receive bound, without a space.
QString longest(const QByteArray& line, char fill)
{
    return QString(tolvane::LineBuffer::kMaxLine - line.size(), QLatin1Char(fill));
}

QString nestedTables(int depth)
{
    return QStringLiteral("<table><tr><td>").repeated(depth) + QStringLiteral("deep")
        + QStringLiteral("</td></tr></table>").repeated(depth);
}

// The raw side of a connection: writes lines, and collects what it hears.
class RawPeer {
public:
    void attach(QTcpSocket* socket)
    {
        peer.reset(socket);
        peer->setParent(nullptr);
    }
    bool send(const QString& line)
    {
        peer->write(line.toUtf8() + "\r\n");
        return QTest::qWaitFor([&] { return peer->bytesToWrite() == 0; }, kWait);
    }
    // Waits until the window sent this line, and forgets what came before it.
    bool heard(const QString& line)
    {
        const QByteArray bytes = line.toUtf8() + "\r\n";
        const bool ok = QTest::qWaitFor(
            [&] {
                m_received += peer->readAll();
                return m_received.contains(bytes);
            },
            kWait);
        if (ok)
            m_received.remove(0, m_received.indexOf(bytes) + bytes.size());
        return ok;
    }

    std::unique_ptr<QTcpSocket> peer;

private:
    QByteArray m_received;
};

// Hal hosts on the plan's ports, Ann joins, and a raw peer joins the next
// slot and hears Hal's greeting.
bool openWithRaw(RoomWindow& hal, RoomWindow& ann, const PortPlan& plan, RawPeer& raw)
{
    hal.clickHost();
    ann.connectToHost();
    if (!QTest::qWaitFor([&] { return ann.rows().value(0) == QStringLiteral("Ann"); }, kWait))
        return false;
    raw.attach(new QTcpSocket);
    raw.peer->connectToHost(QHostAddress::LocalHost, quint16(plan.firstLocalPort + 1));
    // It waits outside the room, and hears nothing, until it says "[Joined]".
    return QTest::qWaitFor([&] { return raw.peer->state() == QAbstractSocket::ConnectedState; }, kWait);
}

// A raw host listening on server takes Mia in: it hears her join, greets her
// and gives her her row.
bool admitMia(QTcpServer& server, RoomWindow& mia, RawPeer& raw)
{
    mia.connectToHost();
    if (!QTest::qWaitFor([&] { return server.hasPendingConnections(); }, kWait))
        return false;
    raw.attach(server.nextPendingConnection());
    return raw.heard(QStringLiteral("[Joined] Mia")) && raw.send(QStringLiteral("[Host] Raw"))
        && raw.send(QStringLiteral("[People] 0000000000Mia"))
        && QTest::qWaitFor([&] { return mia.rows().value(0) == QStringLiteral("Mia"); }, kWait);
}

QString lastStatus(RoomWindow& w) { return w.status().split(QStringLiteral("\r\n")).constLast(); }

// Still answering: the window paints, and its chat line goes out.
bool answers(RoomWindow& w, RawPeer& raw)
{
    w.w().grab();
    w.w().txtMessage->setText(QStringLiteral("still here"));
    QTest::keyClick(w.w().txtMessage, Qt::Key_Return);
    return raw.heard(QStringLiteral("[Message] ") + w.name() + QStringLiteral(": still here"));
}

} // namespace

class HostileWindowsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { registerFonts(); }

    void textOnAMember_data();
    void textOnAMember();
    void textOnAHostAndItsMember();
    void hostNameWithLineBreaks();
    void memberNameWithLineBreaks();
    void burstThenLeave();
    void millionCharacterNames();
    void boardBombOnAMember();
};

void HostileWindowsTest::textOnAMember_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("text");
    QTest::newRow("bold host") << "[Host] " << "<b>Boss</b>";
    QTest::newRow("picture in the host's new name") << "[Host Change Name] " << "<img src=\"/etc/hosts\">";
    QTest::newRow("nested tables in the host's new name") << "[Host Change Name] " << nestedTables(40);
    QTest::newRow("entity and link in a row") << "[People] 0000000001" << "&amp;<a href=\"x\">Ann</a>";
    QTest::newRow("nested tables in a join") << "[Joined] " << nestedTables(40);
    QTest::newRow("markup in chat") << "[Message] " << "Eve: <h1>&lt;big&gt;</h1>";
    QTest::newRow("host name of the bound") << "[Host] " << longest("[Host] ", 'h');
    QTest::newRow("join of the bound") << "[Joined] " << longest("[Joined] ", 'j');
    QTest::newRow("row of the bound") << "[People] 0000000002" << longest("[People] 0000000002", 'p');
    QTest::newRow("chat line of the bound") << "[Message] " << longest("[Message] ", 'm');
    // A lone CR, LF or line separator in a name: shown on one line, kept as sent.
    QTest::newRow("host name with breaks") << "[Host] " << "Raw\rthe\u2028host";
    QTest::newRow("host's new name with breaks") << "[Host Change Name] " << "Raw\nof\u2028all";
    QTest::newRow("row with breaks") << "[People] 0000000001" << "Ann\rof\nthe\u2028room";
    QTest::newRow("join with breaks") << "[Joined] " << "Bob\rthe\nnew\u2028one";
}

// Each text arrives from the host and shows literally where it belongs.
void HostileWindowsTest::textOnAMember()
{
    QFETCH(QString, tag);
    QFETCH(QString, text);
    // The texts are ASCII: a name is cut right at the bound.
    const QString taken = tag == QLatin1String("[Message] ") ? text : text.left(tolvane::kMaxName);
    static int round = 0;
    const PortPlan plan{kOnMemberPlan.firstLocalPort + 5 * round, kOnMemberPlan.firstRemotePort + 5 * round,
                        kOnMemberPlan.maxConnections};
    ++round;
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, quint16(plan.firstLocalPort)));
    RoomWindow mia(QStringLiteral("Mia"), plan);
    RawPeer raw;
    QVERIFY(admitMia(server, mia, raw));

    QVERIFY(raw.send(tag + text));
    frmMain& w = mia.w();
    const QString oneLine = tolvane::nameOnOneLine(taken);
    if (tag == QLatin1String("[Host] ") || tag == QLatin1String("[Host Change Name] ")) {
        // The label shows the start of a long name, on one line, as an
        // isolate, and the name is plain text.
        const auto shown = [&w] { return w.lblHost->text().sliced(1).chopped(1); };
        QTRY_VERIFY_WITH_TIMEOUT(w.lblHost->text().size() > 2 && shown() != QStringLiteral("Raw"), kWait);
        QVERIFY(oneLine.startsWith(shown().chopped(1)) || shown() == oneLine);
        QCOMPARE(w.lblHost->textFormat(), Qt::PlainText);
        QVERIFY(!w.lblHost->accessibleName().contains(u'\n') && !w.lblHost->accessibleName().contains(u'\r'));
        if (tag == QLatin1String("[Host] "))
            QCOMPARE(lastStatus(mia), QStringLiteral("You have connected to ") + oneLine + u'.');
    } else if (tag.startsWith(QLatin1String("[People]"))) {
        const int row = tag.right(1).toInt();
        QTRY_COMPARE_WITH_TIMEOUT(mia.rows().value(row), taken, kWait);
    } else if (tag == QLatin1String("[Joined] ")) {
        QTRY_COMPARE_WITH_TIMEOUT(lastStatus(mia), oneLine + QStringLiteral(" joined."), kWait);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(mia.transcript(), text + QStringLiteral("\r\n"), kWait);
    }
    QVERIFY(answers(mia, raw));
}

// A raw member sends markup and lines of the bound to a host window; the host
// shows them literally and relays them to a member window, which does too.
void HostileWindowsTest::textOnAHostAndItsMember()
{
    RoomWindow hal(QStringLiteral("Hal"), kOnHostPlan);
    RoomWindow ann(QStringLiteral("Ann"), kOnHostPlan);
    RawPeer raw;
    QVERIFY(openWithRaw(hal, ann, kOnHostPlan, raw));

    // A name: the markup is cut to the bound of a name like any other text.
    const QString markup = QStringLiteral("<img src=\"/etc/hosts\">&amp;") + nestedTables(40);
    const QString markupTaken = markup.left(tolvane::kMaxName);
    QVERIFY(raw.send(QStringLiteral("[Joined] ") + markup));
    for (RoomWindow* w : {&hal, &ann})
        QTRY_COMPARE_WITH_TIMEOUT(w->rows().value(1), markupTaken, kWait);
    QCOMPARE(lastStatus(hal), markupTaken + QStringLiteral(" joined."));
    QCOMPARE(lastStatus(ann), markupTaken + QStringLiteral(" joined."));

    const QString longName = longest("[Change Name] ", 'n');
    QVERIFY(raw.send(QStringLiteral("[Change Name] ") + longName));
    for (RoomWindow* w : {&hal, &ann})
        QTRY_COMPARE_WITH_TIMEOUT(w->rows().value(1), longName.left(tolvane::kMaxName), kWait);

    const QStringList said = {QStringLiteral("Raw: <b>bold</b> <a href=\"x\">link</a>"),
                              QStringLiteral("Raw: ") + longest("[Message] Raw: ", 'm'),
                              QStringLiteral("Raw: after")};
    for (const QString& line : said)
        QVERIFY(raw.send(QStringLiteral("[Message] ") + line));
    QTRY_COMPARE_WITH_TIMEOUT(hal.transcript(), roomtest::transcriptOf(said), kWait);
    QTRY_COMPARE_WITH_TIMEOUT(ann.transcript(), roomtest::transcriptOf(said), kWait);
    for (RoomWindow* w : {&hal, &ann})
        QVERIFY(answers(*w, raw));
}

// The host's name pasted with line breaks: each break is one space in the
// greeting, the name change, the roster's closing line and every chat line.
void HostileWindowsTest::hostNameWithLineBreaks()
{
    RoomWindow hal(QStringLiteral("Hal"), kHostNamePlan);
    hal.w().txtName->clear();
    hal.w().txtName->insert(QStringLiteral("Hal\r\nthe\rhost\nof\u2028all\u2029rooms"));
    const QString oneLine = QStringLiteral("Hal the host of all rooms");
    hal.clickHost();
    QCOMPARE(hal.hostLabel(), oneLine);

    RawPeer raw;
    raw.attach(new QTcpSocket);
    raw.peer->connectToHost(QHostAddress::LocalHost, quint16(kHostNamePlan.firstLocalPort));
    QTRY_COMPARE_WITH_TIMEOUT(raw.peer->state(), QAbstractSocket::ConnectedState, kWait);
    QVERIFY(raw.send(QStringLiteral("[Joined] Raw")));
    QVERIFY(raw.heard(QStringLiteral("[Host] ") + oneLine));
    QVERIFY(raw.heard(QStringLiteral("[Host Refresh] ") + oneLine));

    QTest::keyClick(hal.w().txtName, Qt::Key_Return);
    QVERIFY(raw.heard(QStringLiteral("[Host Change Name] ") + oneLine));
    hal.w().txtMessage->setText(QStringLiteral("hi"));
    QTest::keyClick(hal.w().txtMessage, Qt::Key_Return);
    QVERIFY(raw.heard(QStringLiteral("[Message] ") + oneLine + QStringLiteral(": hi")));
    QCOMPARE(hal.transcript(), oneLine + QStringLiteral(": hi\r\n"));
}

// A member's name pasted with line breaks, in its join, its name change and
// its chat lines.
void HostileWindowsTest::memberNameWithLineBreaks()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, quint16(kMemberNamePlan.firstLocalPort)));
    RoomWindow mia(QStringLiteral("Mia"), kMemberNamePlan);
    mia.w().txtName->clear();
    mia.w().txtName->insert(QStringLiteral("\r\nMia\n\nof\u2029the room\r"));
    const QString oneLine = QStringLiteral(" Mia  of the room ");
    mia.connectToHost();
    QVERIFY(QTest::qWaitFor([&] { return server.hasPendingConnections(); }, kWait));
    RawPeer raw;
    raw.attach(server.nextPendingConnection());
    QVERIFY(raw.heard(QStringLiteral("[Joined] ") + oneLine));
    QVERIFY(raw.send(QStringLiteral("[Host] Raw")));

    QTest::keyClick(mia.w().txtName, Qt::Key_Return);
    QVERIFY(raw.heard(QStringLiteral("[Change Name] ") + oneLine));
    // Chat text keeps its own characters; a pasted break makes a second line.
    mia.w().txtMessage->setText(QString());
    mia.w().txtMessage->insertPlainText(QStringLiteral("a\u00a0b\u2028c\nd"));
    QTest::keyClick(mia.w().txtMessage, Qt::Key_Return);
    QVERIFY(raw.heard(QStringLiteral("[Message] ") + oneLine + QStringLiteral(": a\u00a0b\u2028c")));
    QVERIFY(raw.heard(QStringLiteral("[Message] ") + oneLine + QStringLiteral(": d")));
    QCOMPARE(mia.transcript(), roomtest::transcriptOf({oneLine + QStringLiteral(": a\u00a0b\u2028c"),
                                                        oneLine + QStringLiteral(": d")}));
}

// A member pastes thousands of lines and its program ends at once: the host
// window and the other member's window show every line, then its leaving.
void HostileWindowsTest::burstThenLeave()
{
    RoomWindow hal(QStringLiteral("Hal"), kBurstPlan);
    RoomWindow ann(QStringLiteral("Ann"), kBurstPlan);
    RawPeer raw;
    QVERIFY(openWithRaw(hal, ann, kBurstPlan, raw));
    constexpr int kLines = 3000;
    QByteArray burst = "[Joined] Flo\r\n";
    QStringList said;
    for (int i = 0; i < kLines; ++i) {
        said.append(QStringLiteral("Flo: line %1").arg(i));
        burst += "[Message] " + said.last().toUtf8() + "\r\n";
    }
    raw.peer->write(burst);
    raw.peer->disconnectFromHost();
    for (RoomWindow* w : {&hal, &ann}) {
        QTRY_COMPARE_WITH_TIMEOUT(w->lastStatus(), QStringLiteral("Flo disconnected."), 120000);
        QCOMPARE(w->transcript(), roomtest::transcriptOf(said));
    }
}

// A raw member joins a host window with a name of a million characters, and
// renames itself to another: the host and a member window show it cut to the
// bound, and the others hear it cut, in the relayed join and in its row.
void HostileWindowsTest::millionCharacterNames()
{
    RoomWindow hal(QStringLiteral("Hal"), kMillionNamePlan);
    RoomWindow ann(QStringLiteral("Ann"), kMillionNamePlan);
    RawPeer other;
    QVERIFY(openWithRaw(hal, ann, kMillionNamePlan, other));
    QVERIFY(other.send(QStringLiteral("[Joined] Raw")));
    QVERIFY(other.heard(QStringLiteral("[People] 0000000001Raw")));

    RawPeer raw;
    raw.attach(new QTcpSocket);
    raw.peer->connectToHost(QHostAddress::LocalHost, quint16(kMillionNamePlan.firstLocalPort + 2));
    QTRY_COMPARE_WITH_TIMEOUT(raw.peer->state(), QAbstractSocket::ConnectedState, kWait);
    const QString name(1000000, u'x');
    const QString cut(tolvane::kMaxName, u'x');
    QVERIFY(raw.send(QStringLiteral("[Joined] ") + name));
    QVERIFY(raw.heard(QStringLiteral("[Host] Hal")));
    QVERIFY(other.heard(QStringLiteral("[Joined] ") + cut));
    QVERIFY(other.heard(QStringLiteral("[People] 0000000002") + cut));
    QVERIFY(raw.heard(QStringLiteral("[People] 0000000002") + cut));
    for (RoomWindow* w : {&hal, &ann}) {
        QTRY_COMPARE_WITH_TIMEOUT(w->rows().value(2), cut, kWait);
        QCOMPARE(lastStatus(*w), cut + QStringLiteral(" joined."));
    }

    const QString renamed(1000000, u'y');
    QVERIFY(raw.send(QStringLiteral("[Change Name] ") + renamed));
    QVERIFY(other.heard(QStringLiteral("[People] 0000000002") + renamed.left(tolvane::kMaxName)));
    for (RoomWindow* w : {&hal, &ann})
        QTRY_COMPARE_WITH_TIMEOUT(w->rows().value(2), renamed.left(tolvane::kMaxName), kWait);
    for (RoomWindow* w : {&hal, &ann})
        QVERIFY(answers(*w, other));
}

// A raw host sends a member window a board, then one whose pixel data go on
// with some GB of compressed zeros: the window keeps the first board, takes
// the next line, and goes on answering.
void HostileWindowsTest::boardBombOnAMember()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost, quint16(kBombPlan.firstLocalPort)));
    RoomWindow mia(QStringLiteral("Mia"), kBombPlan);
    RawPeer raw;
    QVERIFY(admitMia(server, mia, raw));

    QImage red(tolvane::kBoardSize, QImage::Format_RGB32);
    red.fill(Qt::red);
    QVERIFY(raw.send(QStringLiteral("[Board] ") + tolvane::boardPayload(red)));
    DrawingBoard& board = *mia.w().picDraw;
    QTRY_COMPARE_WITH_TIMEOUT(board.boardPicture().pixelColor(120, 96), QColor(Qt::red), kWait);
    const QImage before = board.boardPicture();

    const QByteArray bomb = tolvane::test::boardBomb();
    QVERIFY(raw.send(QStringLiteral("[Board] ") + QString::fromLatin1(bomb.toBase64())));
    QVERIFY(raw.send(QStringLiteral("[Message] Raw: after the bomb")));
    QTRY_COMPARE_WITH_TIMEOUT(mia.transcript(), QStringLiteral("Raw: after the bomb\r\n"), kWait);
    QVERIFY(board.boardPicture() == before);
    QVERIFY(answers(mia, raw));
}

QTEST_MAIN(HostileWindowsTest)
#include "tst_hostilewindows.moc"
