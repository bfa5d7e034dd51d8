// How a room's lines flow over a real link. run.sh starts this program twice,
// each in a network namespace of its own, joined by a virtual Ethernet pair:
//   flow_veth host STATE_FILE   hosts three rooms in real windows at
//                               192.0.2.2 ("Pax", "Sil", "Gon") and keeps
//                               STATE_FILE up to date with their rosters and
//                               status panes
//   flow_veth                   the test: members join from 192.0.2.1, the
//                               link is shaped or made silent for one member
// A link is shaped with a token bucket on the hosting end (tc), and made
// silent by dropping one member's packets as they come off the pair at either
// end (nftables), so neither side's own stack is told. Both programs refuse
// to run outside a namespace that holds only loopback and the pair.

#include "app/frmMain.h"
#include "features/Drawing.h"
#include "net/Joining.h"
#include "support/HostileFixture.h"
#include "support/PrivateNetwork.h"
#include "support/RoomFixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSaveFile>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <memory>

using namespace tolvane;
using test::Copy;
using test::startingWith;
using test::waitFor;

namespace {

constexpr int kJoinWait = 20000;
constexpr roomtest::PortPlan kPastePlan{23000, 23100};
constexpr roomtest::PortPlan kSilencePlan{23200, 23300};
constexpr roomtest::PortPlan kGonePlan{23400, 23500};
const QString kHostAddress = QStringLiteral("192.0.2.2");
const QString kNearEnd = QStringLiteral("tvfa");
const QString kFarEnd = QStringLiteral("tvfb");
const QString kSilenceTable = QStringLiteral("tvsilence");

QJsonObject stateOf(roomtest::RoomWindow& w)
{
    return {{QStringLiteral("rows"), QJsonArray::fromStringList(w.rows())},
            {QStringLiteral("status"), w.status()}};
}

int host(const QString& stateFile)
{
    if (!roomtest::onlyPrivateInterfaces()) {
        std::fputs("flow_veth: not in a network namespace of its own; not hosting\n", stderr);
        return 1;
    }
    roomtest::RoomWindow pax(QStringLiteral("Pax"), kPastePlan);
    roomtest::RoomWindow sil(QStringLiteral("Sil"), kSilencePlan);
    roomtest::RoomWindow gon(QStringLiteral("Gon"), kGonePlan);
    for (roomtest::RoomWindow* w : {&pax, &sil, &gon}) {
        w->clickHost();
        if (w->lastStatus() != QLatin1StringView("Hosting.")) {
            std::fprintf(stderr, "flow_veth: hosting failed: %s\n", qPrintable(w->status()));
            return 1;
        }
    }
    // Replaced whole, so the test never reads it half written.
    QByteArray written;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const QByteArray state = QJsonDocument(QJsonObject{{QStringLiteral("Pax"), stateOf(pax)},
                                                           {QStringLiteral("Sil"), stateOf(sil)},
                                                           {QStringLiteral("Gon"), stateOf(gon)}})
                                     .toJson(QJsonDocument::Compact);
        if (state != written) {
            QSaveFile file(stateFile);
            if (file.open(QIODevice::WriteOnly) && file.write(state) == state.size()
                && file.commit())
                written = state;
        }
    });
    poll.start(50);
    return QApplication::exec(); // until run.sh ends it
}

// A host's room as the host process last wrote it.
struct HostView {
    QStringList rows;
    QStringList status;
};

HostView hostView(const QString& name)
{
    QFile file(qEnvironmentVariable("TOLVANE_VETH_READY"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonObject room =
        QJsonDocument::fromJson(file.readAll()).object().value(name).toObject();
    HostView out;
    for (const QJsonValue& row : room.value(QStringLiteral("rows")).toArray())
        out.rows.append(row.toString());
    out.status = room.value(QStringLiteral("status")).toString().split(QStringLiteral("\r\n"));
    return out;
}

// The status lines of the host that tell a member was let go.
QStringList dropped(const QString& room)
{
    QStringList out;
    for (const QString& line : hostView(room).status) {
        if (line.endsWith(QLatin1StringView(" disconnected.")))
            out.append(line);
    }
    return out;
}

// A command here, or in the hosting end's namespace; its output goes to the log.
bool run(const QString& program, const QStringList& args, bool farEnd = false)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    if (farEnd)
        p.start(QStringLiteral("nsenter"),
                QStringList{QStringLiteral("--net=") + qEnvironmentVariable("TOLVANE_VETH_FAR_NET"),
                            program}
                    + args);
    else
        p.start(program, args);
    return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The hosting end sends at most `rate` toward the members while it lives.
class Shaping {
public:
    explicit Shaping(const QString& rate)
        : m_on(run(QStringLiteral("tc"),
                   {QStringLiteral("qdisc"), QStringLiteral("replace"), QStringLiteral("dev"), kFarEnd,
                    QStringLiteral("root"), QStringLiteral("tbf"), QStringLiteral("rate"), rate,
                    QStringLiteral("burst"), QStringLiteral("64kb"), QStringLiteral("latency"),
                    QStringLiteral("100ms")},
                   true))
    {
    }
    ~Shaping()
    {
        if (m_on)
            run(QStringLiteral("tc"),
                {QStringLiteral("qdisc"), QStringLiteral("del"), QStringLiteral("dev"), kFarEnd,
                 QStringLiteral("root")},
                true);
    }
    bool on() const { return m_on; }

private:
    bool m_on;
};

// Every packet of the connection to the host's port is dropped as it comes off
// the pair, either way, while it lives (or until end()).
class Silence {
public:
    explicit Silence(quint16 hostPort)
    {
        const QString port = QString::number(hostPort);
        m_on = drop(kNearEnd, QStringLiteral("sport"), port, false)
            && drop(kFarEnd, QStringLiteral("dport"), port, true);
    }
    ~Silence()
    {
        if (m_on)
            end();
    }
    bool on() const { return m_on; }
    bool end()
    {
        bool ok = true;
        for (bool far : {false, true}) {
            ok = run(QStringLiteral("nft"),
                     {QStringLiteral("delete"), QStringLiteral("table"), QStringLiteral("netdev"),
                      kSilenceTable},
                     far)
                && ok;
        }
        m_on = false;
        return ok;
    }

private:
    static bool drop(const QString& device, const QString& field, const QString& port, bool far)
    {
        const QString nft = QStringLiteral("nft");
        const QString table = QStringLiteral("netdev");
        return run(nft, {QStringLiteral("add"), QStringLiteral("table"), table, kSilenceTable}, far)
            && run(nft,
                   {QStringLiteral("add"), QStringLiteral("chain"), table, kSilenceTable,
                    QStringLiteral("in"),
                    QStringLiteral("{ type filter hook ingress device %1 priority 0; }").arg(device)},
                   far)
            && run(nft,
                   {QStringLiteral("add"), QStringLiteral("rule"), table, kSilenceTable,
                    QStringLiteral("in"), QStringLiteral("tcp"), field, port, QStringLiteral("drop")},
                   far);
    }

    bool m_on = false;
};

// A member in this process, joining the host across the pair.
std::unique_ptr<Copy> member(const QString& name, const roomtest::PortPlan& plan)
{
    auto c = std::make_unique<Copy>(name, quint16(plan.firstLocalPort), quint16(plan.firstRemotePort),
                                    plan.maxConnections);
    c->view.address = kHostAddress;
    return c;
}

// Joins the members one after the other, each once the last one is in.
bool join(const QString& room, const QList<Copy*>& members, QString* why)
{
    for (Copy* m : members) {
        m->room->joining().cmdConnect_Click();
        const bool in = waitFor(
            [&] {
                return hostView(room).rows.contains(m->view.name)
                    && m->room->roster().rows().contains(m->view.name);
            },
            kJoinWait);
        if (!in) {
            *why = m->view.name + QStringLiteral(" did not join: ") + m->view.status.join(u'|');
            return false;
        }
    }
    return true;
}

// "(says) lines in order, with nothing between them from that speaker missing
// or added" as a description of the first difference, or empty.
QString compareSpoken(const Copy& listener, const QString& speaker, const QStringList& said)
{
    const QStringList heard = startingWith(listener.view.transcript, speaker + QStringLiteral(": "));
    if (heard == said)
        return {};
    qsizetype i = 0;
    while (i < heard.size() && i < said.size() && heard.at(i) == said.at(i))
        ++i;
    return QStringLiteral("%1 heard %2 of %3's %4 lines; first difference at %5: \"%6\"")
        .arg(listener.view.name)
        .arg(heard.size())
        .arg(speaker)
        .arg(said.size())
        .arg(i)
        .arg(heard.value(i).left(60));
}

// A room busy with chat and drawing: members chat 20 lines a second each, and
// one draws 200 strokes a second, while it runs.
class BusyRoom {
public:
    BusyRoom(const QList<Copy*>& chatters, Copy& drawer) : m_drawer(drawer)
    {
        for (Copy* c : chatters)
            m_said.append(std::pair<Copy*, QStringList>(c, QStringList()));
        m_chat.setTimerType(Qt::PreciseTimer);
        m_chat.setInterval(50);
        QObject::connect(&m_chat, &QTimer::timeout, [this] {
            for (auto& [who, lines] : m_said)
                lines.append(who->say(QStringLiteral("line %1 from %2").arg(lines.size()).arg(who->view.name)));
        });
        // Ten strokes every 50 ms: 200 a second without asking for a 5 ms timer.
        QObject::connect(&m_chat, &QTimer::timeout, [this] {
            for (int i = 0; i < 10; ++i) {
                const int n = m_strokes++;
                m_drawer.room->drawing().drag(1, 0, float(100 + n % 3000),
                                                           float(100 + (n / 3000) % 2000));
            }
        });
    }
    void start()
    {
        m_drawer.room->drawing().press(1, 0, 100, 100);
        m_chat.start();
    }
    void stop() { m_chat.stop(); }
    const QList<std::pair<Copy*, QStringList>>& said() const { return m_said; }
    // How many of the speaker's lines the listener has yet to hear.
    qsizetype lag(const Copy& listener, const Copy& speaker) const
    {
        for (const auto& [who, lines] : m_said) {
            if (who == &speaker)
                return lines.size()
                    - startingWith(listener.view.transcript, speaker.view.name + QStringLiteral(": ")).size();
        }
        return 0;
    }
    int strokes() const { return m_strokes; }

    // Every member heard every other member's lines and strokes; the first
    // that did not is described.
    QString missing(const QList<Copy*>& everyone) const
    {
        for (Copy* listener : everyone) {
            for (const auto& [speaker, lines] : m_said) {
                if (speaker == listener)
                    continue;
                const QString why = compareSpoken(*listener, speaker->view.name, lines);
                if (!why.isEmpty())
                    return why;
            }
            if (listener != &m_drawer && listener->view.segments != m_drawer.view.segments)
                return QStringLiteral("%1 has %2 of %3's %4 strokes")
                    .arg(listener->view.name)
                    .arg(listener->view.segments.size())
                    .arg(m_drawer.view.name)
                    .arg(m_drawer.view.segments.size());
        }
        return {};
    }

private:
    Copy& m_drawer;
    QList<std::pair<Copy*, QStringList>> m_said;
    QTimer m_chat;
    int m_strokes = 0;
};

} // namespace

class TestFlowVeth : public QObject {
    Q_OBJECT

private slots:
    void init();
    void bigPasteReachesAShapedReader();
    void silenceForgiven();
    void silentForGoodGivenUp();
};

void TestFlowVeth::init()
{
    const QString stateFile = qEnvironmentVariable("TOLVANE_VETH_READY");
    if (stateFile.isEmpty() || qEnvironmentVariableIsEmpty("TOLVANE_VETH_FAR_NET"))
        QSKIP("run by tests/veth/run.sh, which makes the namespaces and the pair");
    QVERIFY2(roomtest::onlyPrivateInterfaces(), "not in a network namespace of its own");
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(stateFile), kJoinWait);
}

void TestFlowVeth::bigPasteReachesAShapedReader()
{
    // 300 lines of 60,000 characters in one write, toward a reader behind a
    // 100 Mbit/s link, with a member beside it that never reads.
    Shaping shaped(QStringLiteral("100mbit"));
    QVERIFY2(shaped.on(), "the hosting end could not be shaped");
    const QString room = QStringLiteral("Pax");
    auto ann = member(QStringLiteral("Ann"), kPastePlan);
    QString why;
    QVERIFY2(join(room, {ann.get()}, &why), qPrintable(why));

    // Plain sockets for the other two, on the next slots in turn.
    const auto raw = [&](int slot, const QByteArray& name, qint64 readBufferSize) {
        auto s = std::make_unique<QTcpSocket>();
        s->setReadBufferSize(readBufferSize);
        s->connectToHost(QHostAddress(kHostAddress), quint16(kPastePlan.firstLocalPort + slot));
        if (!s->waitForConnected(kJoinWait))
            return std::unique_ptr<QTcpSocket>();
        s->write("[Joined] " + name + "\r\n");
        return s;
    };
    auto sloth = raw(1, "Sloth", 1);
    QVERIFY2(sloth, "Sloth could not connect");
    QTRY_VERIFY_WITH_TIMEOUT(hostView(room).rows.contains(QStringLiteral("Sloth")), kJoinWait);
    auto pat = raw(2, "Pat", 0);
    QVERIFY2(pat, "Pat could not connect");
    QTRY_VERIFY_WITH_TIMEOUT(hostView(room).rows.contains(QStringLiteral("Pat")), kJoinWait);
    QTRY_VERIFY_WITH_TIMEOUT(ann->room->roster().rows().contains(QStringLiteral("Pat")), kJoinWait);

    constexpr int kLines = 300;
    const QByteArray text(60000, 'p');
    QByteArray all;
    QStringList meant;
    for (int i = 0; i < kLines; ++i) {
        all += "[Message] Pat: " + QByteArray::number(i) + ' ' + text + "\r\n";
        meant.append(QStringLiteral("Pat: %1 ").arg(i) + QString::fromLatin1(text));
    }
    QElapsedTimer sincePaste;
    sincePaste.start();
    pat->write(all);
    const auto heardAll = [&] {
        pat->readAll();
        return startingWith(ann->view.transcript, QStringLiteral("Pat: ")).size() >= kLines
            || !ann->room->delivery().memberConnected();
    };
    const bool done = waitFor(heardAll, 60000);
    const QStringList heard = startingWith(ann->view.transcript, QStringLiteral("Pat: "));
    qInfo("Ann heard %lld of %d lines in %.1f s", qlonglong(heard.size()), kLines,
          double(sincePaste.elapsed()) / 1000.0);
    QVERIFY2(ann->room->delivery().memberConnected(), qPrintable(ann->view.status.join(u'|')));
    QVERIFY2(done, "not every line arrived within 60 s");
    QVERIFY2(heard == meant, qPrintable(compareSpoken(*ann, QStringLiteral("Pat"), meant)));
    QVERIFY2(!dropped(room).contains(QStringLiteral("Ann disconnected.")),
             qPrintable(dropped(room).join(u'|')));
}

void TestFlowVeth::silenceForgiven()
{
    // Ann and Cid chat 20 lines a second each, Bob draws 200 strokes a second;
    // Cid's link is silent for 20 s meanwhile. Nobody is dropped and every
    // line and stroke reaches everyone, Cid's lines of the silence too.
    const QString room = QStringLiteral("Sil");
    auto ann = member(QStringLiteral("Ann"), kSilencePlan);
    auto bob = member(QStringLiteral("Bob"), kSilencePlan);
    auto cid = member(QStringLiteral("Cid"), kSilencePlan);
    const QList<Copy*> everyone{ann.get(), bob.get(), cid.get()};
    QString why;
    QVERIFY2(join(room, everyone, &why), qPrintable(why));
    const quint16 cidPort = quint16(cid->room->net().sckConnect().RemotePort);

    BusyRoom busy({ann.get(), cid.get()}, *bob);
    busy.start();
    // The silence begins once lines and strokes flow every way.
    const auto heardFrom = [](const Copy& listener, const QString& speaker) {
        return startingWith(listener.view.transcript, speaker + QStringLiteral(": ")).size();
    };
    QVERIFY(waitFor([&] {
        return heardFrom(*cid, QStringLiteral("Ann")) >= 20 && heardFrom(*ann, QStringLiteral("Cid")) >= 20
            && cid->view.segments.size() >= 200;
    }, kJoinWait));
    {
        Silence silent(cidPort);
        QVERIFY2(silent.on(), "Cid's link could not be made silent");
        QElapsedTimer silence;
        silence.start();
        // Meanwhile Ann's lines reach Bob as before: a second's worth late at
        // most, with room for a loaded machine.
        qsizetype worstLag = 0;
        waitFor([&] {
            worstLag = qMax(worstLag, busy.lag(*bob, *ann));
            return silence.elapsed() >= 20000;
        }, 25000);
        qInfo("Bob was at most %lld of Ann's lines behind during the silence", qlonglong(worstLag));
        QVERIFY2(worstLag <= 40, "Cid's silence held Ann's lines to Bob up");
        QVERIFY(silent.end());
        qInfo("Cid's link was silent for %.1f s", double(silence.elapsed()) / 1000.0);
    }
    QElapsedTimer sinceBack;
    sinceBack.start();
    // The room stays busy until Cid hears a line Ann said after the silence.
    const QStringList& annSaid = busy.said().first().second;
    const qsizetype before = annSaid.size();
    QVERIFY(waitFor([&] { return annSaid.size() > before; }, 1000));
    const QString afterSilence = annSaid.at(before);
    QVERIFY2(waitFor([&] { return cid->view.transcript.contains(afterSilence); }, 40000),
             qPrintable(cid->view.status.join(u'|')));
    busy.stop();
    qInfo("Ann and Cid said %lld lines each, Bob drew %d strokes",
          qlonglong(busy.said().first().second.size()), busy.strokes());

    const bool all = waitFor([&] { return busy.missing(everyone).isEmpty(); }, 60000);
    qInfo("everything arrived %.1f s after the link came back", double(sinceBack.elapsed()) / 1000.0);
    for (Copy* m : everyone)
        QVERIFY2(m->room->delivery().memberConnected(), qPrintable(m->view.name + u": "_qs + m->view.status.join(u'|')));
    QVERIFY2(dropped(room).isEmpty(), qPrintable(dropped(room).join(u'|')));
    QVERIFY2(all, qPrintable(busy.missing(everyone)));
    const QStringList rows = hostView(room).rows;
    for (Copy* m : everyone)
        QVERIFY2(rows.contains(m->view.name), qPrintable(rows.join(u'|')));
}

void TestFlowVeth::silentForGoodGivenUp()
{
    // Cid's link goes silent and stays so while Ann chats and Bob draws: the
    // host gives Cid up within 35 s, and Ann and Bob got everything meanwhile.
    const QString room = QStringLiteral("Gon");
    auto ann = member(QStringLiteral("Ann"), kGonePlan);
    auto bob = member(QStringLiteral("Bob"), kGonePlan);
    auto cid = member(QStringLiteral("Cid"), kGonePlan);
    QString why;
    QVERIFY2(join(room, {ann.get(), bob.get(), cid.get()}, &why), qPrintable(why));
    const quint16 cidPort = quint16(cid->room->net().sckConnect().RemotePort);

    BusyRoom busy({ann.get()}, *bob);
    busy.start();
    Silence silent(cidPort);
    QVERIFY2(silent.on(), "Cid's link could not be made silent");
    QElapsedTimer silence;
    silence.start();
    const auto givenUp = [&] { return dropped(room).contains(QStringLiteral("Cid disconnected.")); };
    qsizetype worstLag = 0;
    const bool gone = waitFor([&] {
        worstLag = qMax(worstLag, busy.lag(*bob, *ann));
        return givenUp();
    }, 45000);
    qInfo("Bob was at most %lld of Ann's lines behind until then", qlonglong(worstLag));
    const qint64 goneAfter = silence.elapsed();
    qInfo("Cid given up %.1f s into the silence", double(goneAfter) / 1000.0);
    QVERIFY2(gone, "Cid was not given up");
    QVERIFY2(goneAfter <= 35000, "Cid was given up later than 35 s into the silence");
    QVERIFY(!hostView(room).rows.contains(QStringLiteral("Cid")));
    QVERIFY2(worstLag <= 40, "Cid's silence held Ann's lines to Bob up");

    busy.stop();
    const QList<Copy*> others{ann.get(), bob.get()};
    const bool all = waitFor([&] { return busy.missing(others).isEmpty(); }, 30000);
    QVERIFY2(all, qPrintable(busy.missing(others)));
    QCOMPARE(dropped(room), QStringList{QStringLiteral("Cid disconnected.")});
    QVERIFY(ann->room->delivery().memberConnected());
    QVERIFY(bob->room->delivery().memberConnected());
}

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "host") == 0)
        return host(QString::fromLocal8Bit(argv[2]));
    TestFlowVeth test;
    return QTest::qExec(&test, argc, argv);
}

#include "flow_veth.moc"
