// Links that die: a member and its host lose each other without a word, the
// way a laptop that sleeps or leaves the network does. run.sh starts this
// program twice, each in a network namespace of its own, joined by a virtual
// Ethernet pair:
//   deadlink_veth host STATE_FILE   hosts two rooms, "Zed" and "Yan", at
//                                   192.0.2.2 and keeps STATE_FILE up to date
//                                   with their rosters and status panes
//   deadlink_veth                   the test: Ann joins Zed, Bob joins Yan,
//                                   then the pair's near end goes down,
//                                   and after both sides gave up, up again
// Ann's room stays quiet, so only the probes of a quiet connection can find
// the loss; in Bob's room both sides have sent lines that can no longer be
// acknowledged. Both programs refuse to run outside a namespace that holds
// only loopback and the pair, since the test takes an interface down.

#include "app/frmMain.h"
#include "features/MessageBox.h"
#include "support/PrivateNetwork.h"
#include "support/RoomFixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QSaveFile>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <functional>

using namespace tolvane;

namespace {

constexpr int kJoinWait = 20000;
// A dead link is to be found within 35 s, quiet or busy; the bound leaves
// room for a loaded machine.
constexpr int kLossWait = 40000;
// Once the link is back, a member that gave it up is back in its room within
// 20 s, by itself.
constexpr int kBackWait = 20000;
constexpr roomtest::PortPlan kQuietPlan{20600, 20700};
constexpr roomtest::PortPlan kBusyPlan{21600, 21700};
const QString kHostAddress = QStringLiteral("192.0.2.2");
const QString kNearEnd = QStringLiteral("tvfa");

QString downFile(const QString& stateFile) { return stateFile + QStringLiteral(".down"); }

void say(roomtest::RoomWindow& w, const QString& text)
{
    w.w().txtMessage->setText(text);
    QTest::keyClick(w.w().txtMessage, Qt::Key_Return);
}

QJsonObject stateOf(roomtest::RoomWindow& w)
{
    return {{QStringLiteral("rows"), QJsonArray::fromStringList(w.rows())},
            {QStringLiteral("status"), w.status()}};
}

int host(const QString& stateFile)
{
    if (!roomtest::onlyPrivateInterfaces()) {
        std::fputs("deadlink_veth: not in a network namespace of its own; not hosting\n", stderr);
        return 1;
    }
    roomtest::RoomWindow zed(QStringLiteral("Zed"), kQuietPlan);
    roomtest::RoomWindow yan(QStringLiteral("Yan"), kBusyPlan);
    for (roomtest::RoomWindow* w : {&zed, &yan}) {
        w->clickHost();
        if (w->lastStatus() != QLatin1StringView("Hosting.")) {
            std::fprintf(stderr, "deadlink_veth: hosting failed: %s\n", qPrintable(w->status()));
            return 1;
        }
    }
    // The test reads what the hosts show from the file; it is replaced whole,
    // so it is never read half written.
    QByteArray written;
    bool spoke = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const QByteArray state = QJsonDocument(QJsonObject{{QStringLiteral("Zed"), stateOf(zed)},
                                                           {QStringLiteral("Yan"), stateOf(yan)}})
                                     .toJson(QJsonDocument::Compact);
        if (state != written) {
            QSaveFile file(stateFile);
            if (file.open(QIODevice::WriteOnly) && file.write(state) == state.size()
                && file.commit())
                written = state;
        }
        // Once the link is down, Yan has lines for Bob that will never be acknowledged.
        if (!spoke && QFile::exists(downFile(stateFile))) {
            spoke = true;
            for (int i = 1; i <= 3; ++i)
                say(yan, QStringLiteral("Yan's line %1 for nobody").arg(i));
        }
    });
    poll.start(50);
    return QApplication::exec(); // until run.sh ends it
}

// A host's room as the host process last wrote it.
struct HostView {
    QStringList rows;
    QString status;
};

HostView hostView(const QString& stateFile, const QString& name)
{
    QFile file(stateFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonObject room =
        QJsonDocument::fromJson(file.readAll()).object().value(name).toObject();
    HostView out;
    for (const QJsonValue& row : room.value(QStringLiteral("rows")).toArray())
        out.rows.append(row.toString());
    out.status = room.value(QStringLiteral("status")).toString();
    return out;
}

QString lastLine(const QString& pane) { return pane.split(QStringLiteral("\r\n")).constLast(); }

} // namespace

class TestDeadLinkVeth : public QObject {
    Q_OBJECT

private slots:
    void deadLinkFoundOnBothSides();
};

void TestDeadLinkVeth::deadLinkFoundOnBothSides()
{
    const QString stateFile = qEnvironmentVariable("TOLVANE_VETH_READY");
    if (stateFile.isEmpty())
        QSKIP("run by tests/veth/run.sh, which makes the namespaces and the pair");
    QVERIFY2(roomtest::onlyPrivateInterfaces(), "not in a network namespace of its own");
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(stateFile), kJoinWait);

    roomtest::RoomWindow ann(QStringLiteral("Ann"), kQuietPlan);
    roomtest::RoomWindow bob(QStringLiteral("Bob"), kBusyPlan);
    for (roomtest::RoomWindow* w : {&ann, &bob}) {
        w->w().txtIP->setText(kHostAddress);
        w->connectToHost();
    }
    // The newcomer's own row comes last of what the host sends on joining:
    // after it both connections are quiet.
    QTRY_COMPARE_WITH_TIMEOUT(ann.rows().value(0), QStringLiteral("Ann"), kJoinWait);
    QTRY_COMPARE_WITH_TIMEOUT(bob.rows().value(0), QStringLiteral("Bob"), kJoinWait);
    QCOMPARE(ann.hostLabel(), QStringLiteral("Zed"));
    QCOMPARE(bob.hostLabel(), QStringLiteral("Yan"));
    QTRY_COMPARE_WITH_TIMEOUT(hostView(stateFile, QStringLiteral("Zed")).rows.value(0),
                              QStringLiteral("Ann"), kJoinWait);
    QTRY_COMPARE_WITH_TIMEOUT(hostView(stateFile, QStringLiteral("Yan")).rows.value(0),
                              QStringLiteral("Bob"), kJoinWait);

    // The near end goes down: nothing more passes either way, and no side is told.
    QCOMPARE(QProcess::execute(QStringLiteral("ip"), {QStringLiteral("link"), QStringLiteral("set"),
                                                      kNearEnd, QStringLiteral("down")}),
             0);
    QElapsedTimer sinceDown;
    sinceDown.start();
    {
        QFile down(downFile(stateFile));
        QVERIFY(down.open(QIODevice::WriteOnly));
    }
    for (int i = 1; i <= 3; ++i)
        say(bob, QStringLiteral("Bob's line %1 for nobody").arg(i));

    struct Side {
        const char* what;
        std::function<bool()> found;
        qint64 foundAtMs = -1;
    };
    const QString lost = QStringLiteral("Lost the connection to the host.");
    const auto memberIdle = [&lost](roomtest::RoomWindow& w) {
        return w.lastStatus().startsWith(lost) && w.rows().isEmpty() && w.hostLabel().isEmpty();
    };
    const auto hostLetGo = [&stateFile](const QString& host, const QString& member) {
        const HostView v = hostView(stateFile, host);
        return v.rows.value(0) == QLatin1StringView("[Open]")
            && lastLine(v.status) == member + QStringLiteral(" disconnected.");
    };
    QList<Side> sides{
        {"Ann, a member of a quiet room", [&] { return memberIdle(ann); }},
        {"Zed, the host of the quiet room",
         [&] { return hostLetGo(QStringLiteral("Zed"), QStringLiteral("Ann")); }},
        {"Bob, a member with lines unacknowledged", [&] { return memberIdle(bob); }},
        {"Yan, a host with lines unacknowledged",
         [&] { return hostLetGo(QStringLiteral("Yan"), QStringLiteral("Bob")); }},
    };
    const auto allFound = [&] {
        bool all = true;
        for (Side& s : sides) {
            if (s.foundAtMs < 0 && s.found())
                s.foundAtMs = sinceDown.elapsed();
            all = all && s.foundAtMs >= 0;
        }
        return all;
    };
    const auto notFound = [&] {
        QStringList out;
        for (const Side& s : sides) {
            if (s.foundAtMs < 0)
                out.append(QString::fromLatin1(s.what));
        }
        return QStringLiteral("still connected: ") + out.join(QStringLiteral("; "));
    };
    QTRY_VERIFY2_WITH_TIMEOUT(allFound(), qPrintable(notFound()), kLossWait);
    for (const Side& s : sides)
        qInfo("%s: link given up %.1f s after it went down", s.what, double(s.foundAtMs) / 1000.0);
    // Given up, the members try the host again by themselves.
    QVERIFY(ann.lastStatus().startsWith(lost + QStringLiteral(" Trying again in ")));

    QCOMPARE(QProcess::execute(QStringLiteral("ip"), {QStringLiteral("link"), QStringLiteral("set"),
                                                      kNearEnd, QStringLiteral("up")}),
             0);
    QElapsedTimer sinceUp;
    sinceUp.start();
    const QString back = QStringLiteral("Back in the room.");
    const auto isBack = [&back](roomtest::RoomWindow& w, const QString& name) {
        return w.status().contains(back) && w.rows().contains(name);
    };
    QTRY_VERIFY_WITH_TIMEOUT(isBack(ann, QStringLiteral("Ann")) && isBack(bob, QStringLiteral("Bob")),
                             kBackWait);
    qInfo("both members back in their rooms %.1f s after the link came back",
          double(sinceUp.elapsed()) / 1000.0);
    QCOMPARE(ann.hostLabel(), QStringLiteral("Zed"));
    QTRY_COMPARE_WITH_TIMEOUT(hostView(stateFile, QStringLiteral("Yan")).rows.value(0),
                              QStringLiteral("Bob"), kJoinWait);
}

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "host") == 0)
        return host(QString::fromLocal8Bit(argv[2]));
    TestDeadLinkVeth test;
    return QTest::qExec(&test, argc, argv);
}

#include "deadlink_veth.moc"
