#include "BenchCommon.h"

#include <algorithm>

using tolvane::Room;

namespace bench {

// ---------------------------------------------------------------------------
// Rooms

std::vector<std::unique_ptr<BenchRoom>> makeMembers(int n, qint32 ports, qint16 maxConnections)
{
    std::vector<std::unique_ptr<BenchRoom>> members;
    for (int k = 0; k < n; ++k) {
        const QString name = QStringLiteral("Member%1").arg(k + 1, 2, 10, QLatin1Char('0'));
        members.push_back(std::make_unique<BenchRoom>(name, ports, ports + 100, maxConnections,
                                                      prefsPath(name + QString::number(ports))));
    }
    return members;
}

bool settled(const BenchRoom& host, const std::vector<std::unique_ptr<BenchRoom>>& members)
{
    if (!host.idle())
        return false;
    for (const auto& m : members) {
        if (!m->idle())
            return false;
    }
    return true;
}

// Members connect one after another; each is in when the host's roster shows it.
bool joinOneByOne(BenchRoom& host, std::vector<std::unique_ptr<BenchRoom>>& members)
{
    for (auto& m : members) {
        if (host.rows().contains(m->name()))
            continue;
        if (m->room->busy())
            m->room->cmdDisconnect_Click();
        m->connect();
        if (!waitUntil([&] { return host.rows().contains(m->name()); }, 10000)) {
            progress(QStringLiteral("%1 did not join: %2").arg(m->name(), m->view.status.join(u'|')));
            return false;
        }
    }
    return waitUntil(
        [&] {
            if (!settled(host, members))
                return false;
            for (const auto& m : members) {
                if (m->rows() != host.rows())
                    return false;
            }
            return true;
        },
        20000);
}

// Every member types the lines one at a time on the first member: the time
// from Enter to the line in the last member's transcript.
std::vector<qint64> chatLatencies(BenchRoom& host, std::vector<std::unique_ptr<BenchRoom>>& members,
                                  int lines, bool* everyoneGotAll)
{
    BenchRoom& sender = *members.front();
    BenchRoom& last = *members.back();
    QString expected;
    qint64 arrivedAt = 0;
    last.view.onTranscript = [&](const QString& line, qint64 at) {
        if (line == expected)
            arrivedAt = at;
    };
    std::vector<qint64> before;
    for (const auto& m : members)
        before.push_back(m->view.transcriptLines);
    const qint64 hostBefore = host.view.transcriptLines;

    std::vector<qint64> latencies;
    QRandomGenerator rng(7);
    for (int i = 0; i < lines; ++i) {
        const QString text = QStringLiteral("chat line %1, a sentence of ordinary length").arg(i + 1);
        expected = sender.name() + QStringLiteral(": ") + text;
        arrivedAt = 0;
        const qint64 sentAt = monotonicNs();
        sender.room->chat().Send(text);
        if (!waitUntil([&] { return arrivedAt != 0 && settled(host, members); }, 10000)) {
            progress(QStringLiteral("line %1 did not arrive").arg(i + 1));
            break;
        }
        latencies.push_back(arrivedAt - sentAt);
        // A pause of a few ms, so Enter never falls in step with the host's timer.
        runFor(3 + int(rng.bounded(5)));
    }
    last.view.onTranscript = nullptr;

    bool all = host.view.transcriptLines - hostBefore == lines;
    for (size_t k = 0; k < members.size(); ++k)
        all = all && members[k]->view.transcriptLines - before[k] == lines;
    *everyoneGotAll = all;
    return latencies;
}

// ---------------------------------------------------------------------------

// The peer: a member copy of its own in a child process (as another copy of
// the program would be), which counts the lines reaching its transcript in the
// 10 s after the first one.
int runPeer(qint32 firstLocal, qint32 firstRemote, const QString& password)
{
    BenchRoom peer(QStringLiteral("Peer"), firstLocal, firstRemote, 8, prefsPath(QStringLiteral("peer")));
    peer.setPassword(password);
    std::vector<qint64> arrivals;
    arrivals.reserve(20000);
    peer.view.onTranscript = [&](const QString&, qint64 at) { arrivals.push_back(at); };
    peer.connect();
    if (!waitUntil([&] { return peer.view.hostLabel == QStringLiteral("Host") && peer.idle(); }, 10000)) {
        std::printf("error not joined\n");
        return 1;
    }
    std::printf("joined\n");
    std::fflush(stdout);
    if (!waitUntil([&] { return !arrivals.empty(); }, 20000)) {
        std::printf("error nothing arrived\n");
        return 1;
    }
    const qint64 t0 = arrivals.front();
    waitUntil([&] { return monotonicNs() >= t0 + 10'000'000'000LL; }, 11000);
    const auto inWindow = std::count_if(arrivals.begin(), arrivals.end(),
                                        [&](qint64 at) { return at < t0 + 10'000'000'000LL; });
    std::printf("lines %lld\n", (long long)inWindow);
    return 0;
}

// The relay benchmark's paster: a member copy in a child process that joins,
// pastes more lines than 10 s carry, and stays until they have left.
int runPaster(qint32 firstLocal, qint32 firstRemote, const QString& password)
{
    BenchRoom paster(QStringLiteral("Paster"), firstLocal, firstRemote, 8, prefsPath(QStringLiteral("paster")));
    paster.setPassword(password);
    paster.connect();
    if (!waitUntil([&] { return paster.view.hostLabel == QStringLiteral("Host") && paster.idle(); }, 10000))
        return 1;
    QStringList text;
    for (int i = 0; i < 14000; ++i)
        text << QStringLiteral("line %1 of a long paste").arg(i + 1);
    paster.room->chat().Send(text.join(u'\n'));
    waitUntil([&] { return paster.idle(); }, 30000);
    return 0;
}

// The host's own paste, or (relay) a member's paste that the host relays: the
// peer in the other process counts what reaches it either way. Lines per
// second, or -1 with what failed.
double queueRate(bool relay, qint32 ports, bool privateRoom, QString* failed)
{
    const QString password = privateRoom ? kBenchPassword : QString();
    const QStringList privateArg = privateRoom ? QStringList{QStringLiteral("private")} : QStringList{};
    BenchRoom host(QStringLiteral("Host"), ports, ports + 100, 8, prefsPath(QStringLiteral("queue-host")));
    host.setPassword(password);
    host.hostAndWait();
    QProcess peer;
    QByteArray out;
    QObject::connect(&peer, &QProcess::readyReadStandardOutput, [&] { out += peer.readAllStandardOutput(); });
    peer.start(QCoreApplication::applicationFilePath(),
               QStringList{QStringLiteral("peer"), QString::number(ports), QString::number(ports + 100)} + privateArg);
    if (!waitUntil([&] { return (out.contains("joined") && host.rows().value(0) == QStringLiteral("Peer") && host.idle())
                                || peer.state() == QProcess::NotRunning; }, 15000)
        || !out.contains("joined")) {
        *failed = QStringLiteral("failed: the peer did not join");
        return -1;
    }
    // The paster is a copy in a process of its own too, joining from ports of
    // its own; it pastes once it has joined.
    QProcess paster;
    if (relay) {
        paster.start(QCoreApplication::applicationFilePath(),
                     QStringList{QStringLiteral("paster"), QString::number(ports), QString::number(ports + 200)}
                         + privateArg);
        if (!waitUntil([&] { return host.rows().value(1) == QStringLiteral("Paster") || paster.state() == QProcess::NotRunning; },
                       15000)
            || paster.state() == QProcess::NotRunning) {
            *failed = QStringLiteral("failed: the paster did not join");
            return -1;
        }
    }
    // More lines than 10 s can carry, so the queue never runs dry: a long
    // paste, which Send queues as one chat line per line.
    QStringList text;
    for (int i = 0; i < 14000; ++i)
        text << QStringLiteral("line %1 of a long paste").arg(i + 1);
    if (!relay)
        host.room->chat().Send(text.join(u'\n'));
    waitUntil([&] { return peer.state() == QProcess::NotRunning; }, 30000);
    out += peer.readAllStandardOutput();
    if (relay) {
        paster.kill();
        paster.waitForFinished(5000);
    }
    const qint64 lines = parseFigures(out).value(QStringLiteral("lines"), -1);
    const double rate = double(lines) / 10.0;
    progress(QStringLiteral("  %1 lines per second").arg(rate, 0, 'f', 1));
    return rate;
}

void benchQueue(bool relay)
{
    progress(relay ? QStringLiteral("relay: a member's paste through the host to a member copy in another process, 10 s")
                   : QStringLiteral("queue: one copy's send queue to a member copy in another process, 10 s"));
    const QString figure = relay
        ? QStringLiteral("lines per second a host relays from one member's paste to another member, sustained over 10 s")
        : QStringLiteral("lines per second one copy's send queue delivers to a connected peer, sustained over 10 s");
    const QString goal = relay ? QStringLiteral(">= 950") : QStringLiteral(">= 900");
    QString failed;
    const double rate = queueRate(relay, relay ? kQueuePorts + 300 : kQueuePorts, false, &failed);
    if (rate < 0) {
        addRow(figure, goal, failed, false);
        return;
    }
    if (relay) {
        addRow(figure, goal, QStringLiteral("%1").arg(rate, 0, 'f', 0), rate >= 950);
        return;
    }
    addRow(figure, goal,
           QStringLiteral("%1 (the queue's tick alone: %2 ticks/s; a plain 1 ms QTimer: %3)")
               .arg(rate, 0, 'f', 0)
               .arg(g_tickRate, 0, 'f', 0)
               .arg(g_plainTickRate, 0, 'f', 0),
           rate >= 900);
}

void addChatRow(int members, const std::vector<qint64>& lat, bool all, double goalMs)
{
    const double med = median(lat);
    const double p95 = percentile(lat, 0.95);
    progress(QStringLiteral("  median %1, 95th %2, %3 lines, every copy got every line: %4")
                 .arg(ms(med), ms(p95)).arg(lat.size()).arg(all ? "yes" : "no"));
    addRow(QStringLiteral("chat, host and %1 members: Enter on one member to the line in the last member's "
                          "transcript, over 200 lines").arg(members),
           QStringLiteral("median <= %1 ms").arg(goalMs, 0, 'f', 0),
           QStringLiteral("median %1, 95th percentile %2%3")
               .arg(ms(med, 1), ms(p95, 1), all && lat.size() == 200 ? QString() : QStringLiteral(" (lines lost!)")),
           med <= goalMs * 1e6 && all && lat.size() == 200);
}

void benchChat8()
{
    progress(QStringLiteral("chat8: host and 7 members, 200 lines"));
    BenchRoom host(QStringLiteral("Host"), kChat8Ports, kChat8Ports + 100, 8, prefsPath(QStringLiteral("chat8-host")));
    auto members = makeMembers(7, kChat8Ports, 8);
    host.host();
    bool all = false;
    std::vector<qint64> lat;
    if (joinOneByOne(host, members))
        lat = chatLatencies(host, members, 200, &all);
    addChatRow(7, lat, all, 10);
}

// A host, Ann and Bob, and a member that floods the host: a plain socket that
// joins, then writes every line of the flood at once and reads whatever the
// host sends it. While the flood lasts (or for windowMs at most), Ann says a
// line whenever Bob heard her last one: the time from Enter to Bob's
// transcript. The resident memory of this process (host and both members)
// is sampled against its value before the flood.
void benchFlood(bool joins)
{
    const int slotCount = joins ? 1000 : 8;
    const int lines = joins ? 2000 : 100000;
    const int windowMs = joins ? 30000 : 600000;
    const QString what = joins ? QStringLiteral("2,000 \"[Joined]\" lines, 1,000 slots")
                               : QStringLiteral("100,000 chat lines");
    progress(QStringLiteral("flood: %1").arg(what));
    BenchRoom host(QStringLiteral("Host"), kFloodPorts, kFloodPorts + 100, qint16(slotCount),
                   prefsPath(QStringLiteral("flood-host")));
    auto members = makeMembers(2, kFloodPorts, qint16(slotCount));
    host.host();
    const QString figure = joins
        ? QStringLiteral("a host with 1,000 slots and three members, one sending 2,000 \"[Joined]\" lines: growth of "
                         "resident memory, and Enter on another member to the line in the third member's transcript, "
                         "during the flood")
        : QStringLiteral("the same with 8 slots and a flood of 100,000 chat lines from one member; every flood line "
                         "must reach the others, in order");
    const QString goal = QStringLiteral("growth <= 64 MB; median <= 250 ms");
    if (!joinOneByOne(host, members)) {
        addRow(figure, goal, QStringLiteral("failed: the members did not join"), false);
        return;
    }
    QTcpSocket raw;
    int listening = -1;
    for (int i = 0; i < host.room->delivery().slotBound() && listening < 0; ++i) {
        if (host.room->delivery().slotState(i) == tolvane::SocketControl::sckListening)
            listening = i;
    }
    raw.connectToHost(QHostAddress::LocalHost, quint16(host.room->net().sckConnection(listening).LocalPort));
    QObject::connect(&raw, &QTcpSocket::readyRead, [&] { raw.readAll(); });
    raw.write("[Joined] Raw\r\n");
    if (!waitUntil([&] { return host.rows().contains(QStringLiteral("Raw")) && host.idle(); }, 20000)) {
        addRow(figure, goal, QStringLiteral("failed: the flooding member did not join"), false);
        return;
    }

    BenchRoom& ann = *members[0];
    BenchRoom& bob = *members[1];
    // Flood lines in each member's transcript, in order.
    std::vector<qint64> nextFlood(2, 0);
    bool inOrder = true;
    QString expected;
    qint64 heardAt = 0;
    for (int k = 0; k < 2; ++k) {
        members[size_t(k)]->view.onTranscript = [&, k](const QString& line, qint64 at) {
            if (line.startsWith(QStringLiteral("Flood: "))) {
                inOrder = inOrder && line.mid(7).toLongLong() == nextFlood[size_t(k)];
                ++nextFlood[size_t(k)];
            } else if (k == 1 && line == expected) {
                heardAt = at;
            }
        };
    }
    const auto joinsTaken = [&] {
        return std::count_if(host.view.status.cbegin(), host.view.status.cend(),
                             [](const QString& s) { return s.startsWith(QStringLiteral("Flood ")); });
    };
    const auto floodDone = [&] {
        return joins ? joinsTaken() >= lines : nextFlood[0] >= lines && nextFlood[1] >= lines;
    };

    const qint64 rssBefore = residentKiB();
    qint64 rssPeak = rssBefore;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] { rssPeak = std::max(rssPeak, residentKiB()); });
    sampler.start(50);
    QByteArray flood;
    for (int i = 0; i < lines; ++i)
        flood += (joins ? "[Joined] Flood " : "[Message] Flood: ") + QByteArray::number(i) + "\r\n";
    raw.write(flood);
    flood.clear();

    std::vector<qint64> latencies;
    QRandomGenerator rng(11);
    const qint64 t0 = monotonicNs();
    const auto elapsedMs = [&] { return (monotonicNs() - t0) / 1'000'000; };
    int probe = 0;
    while (!floodDone() && elapsedMs() < windowMs) {
        const QString text = QStringLiteral("probe %1").arg(++probe);
        expected = ann.name() + QStringLiteral(": ") + text;
        heardAt = 0;
        const qint64 sentAt = monotonicNs();
        ann.room->chat().Send(text);
        waitUntil([&] { return heardAt != 0 || elapsedMs() >= windowMs; }, 20000);
        if (heardAt == 0)
            break;
        latencies.push_back(heardAt - sentAt);
        runFor(20 + int(rng.bounded(20)));
    }
    const double seconds = double(elapsedMs()) / 1000.0;
    const bool done = floodDone();
    if (!joins)
        waitUntil([&] { return nextFlood[0] >= lines && nextFlood[1] >= lines; }, 60000);
    const bool all = nextFlood[0] == lines && nextFlood[1] == lines && inOrder;
    ann.view.onTranscript = nullptr;
    bob.view.onTranscript = nullptr;
    raw.abort();

    const double growthMB = double(rssPeak - rssBefore) * 1024.0 / 1e6;
    const double med = latencies.empty() ? 1e12 : median(latencies);
    const double p95 = latencies.empty() ? 1e12 : percentile(latencies, 0.95);
    QString measured = QStringLiteral("growth %1 MB (this process: host and both members); median %2, 95th percentile %3, "
                                      "%4 lines heard during the flood; ")
                           .arg(growthMB, 0, 'f', 1)
                           .arg(ms(med, 1), ms(p95, 1))
                           .arg(latencies.size());
    if (joins)
        measured += QStringLiteral("the host took %1 of the joins in the %2 s measured (each costs the flooder a "
                                   "1,000-line roster at the 1 ms tick)").arg(joinsTaken()).arg(seconds, 0, 'f', 0);
    else
        measured += QStringLiteral("the flood took %1 s; every flood line reached both, in order: %2")
                        .arg(seconds, 0, 'f', 0)
                        .arg(all ? "yes" : "no");
    progress(QStringLiteral("  ") + measured);
    addRow(figure, goal, measured,
           growthMB <= 64 && med <= 250e6 && (joins || (all && done)));
}

// Every roster holds every member's name.
bool everyRosterShowsEveryName(const BenchRoom& host, const std::vector<std::unique_ptr<BenchRoom>>& members)
{
    auto hasAll = [&](const QStringList& rows) {
        // Cheap count first: this runs after every event during the join.
        if (rows.size() - rows.count(QStringLiteral("[Open]")) < qsizetype(members.size()))
            return false;
        for (const auto& m : members) {
            if (!rows.contains(m->name()))
                return false;
        }
        return true;
    };
    if (!hasAll(host.rows()))
        return false;
    for (const auto& m : members) {
        if (!hasAll(m->rows()))
            return false;
    }
    return true;
}

JoinStorm joinStorm(BenchRoom& host, std::vector<std::unique_ptr<BenchRoom>>& members)
{
    JoinStorm storm;
    const QMetaObject::Connection counting = QObject::connect(
        &host.room->queue(), &tolvane::OutgoingQueue::lineSent, [&] { ++storm.hostLines; });
    const qint64 t0 = monotonicNs();
    for (auto& m : members)
        m->connect();
    storm.done = waitUntil(
        [&] {
            storm.unable = 0;
            for (const auto& m : members)
                storm.unable += m->view.status.filter(QStringLiteral("Unable to connect.")).isEmpty() ? 0 : 1;
            return storm.unable > 0 || everyRosterShowsEveryName(host, members);
        },
        30000) && storm.unable == 0;
    storm.ns = monotonicNs() - t0;
    QObject::disconnect(counting);
    return storm;
}

void benchRoom32()
{
    progress(QStringLiteral("room32: 31 members joining a host of 32 slots at once, then 200 chat lines"));
    BenchRoom host(QStringLiteral("Host"), kRoom32Ports, kRoom32Ports + 100, 32, prefsPath(QStringLiteral("room32-host")));
    // Each member on a machine of its own binds the same first port there;
    // in one process they take ranges of their own, so that every one dials
    // the host's first port at once, as a room of real members does.
    // TOLVANE_BENCH_STORM=n joins only n of them at once: one process dials
    // from one address, and the host lets one address have 16 connections
    // waiting to join, so the full storm measures only beside an older build.
    const int stormSize = std::clamp(qEnvironmentVariableIntValue("TOLVANE_BENCH_STORM"), 0, 31);
    const int n = stormSize > 0 ? stormSize : 31;
    std::vector<std::unique_ptr<BenchRoom>> members;
    for (int k = 0; k < n; ++k) {
        const QString name = QStringLiteral("Member%1").arg(k + 1, 2, 10, QLatin1Char('0'));
        members.push_back(std::make_unique<BenchRoom>(name, kRoom32Ports, kRoom32Ports + 100 + 32 * k, 32,
                                                      prefsPath(name + QString::number(kRoom32Ports))));
    }
    host.host();

    const JoinStorm storm = joinStorm(host, members);
    const bool done = storm.done;
    const int unable = storm.unable;
    const qint64 joinNs = storm.ns;
    const qint64 linesNeeded = storm.hostLines;
    // What the host's queue must send while 31 members join: to the k-th, its
    // "[Host]" line, 32 roster rows, "[Host Refresh]", "[Board]" and its own
    // row again; to the k - 1 before it, the "[Joined]" relay and the
    // newcomer's row.
    qint64 formula = 0;
    for (int k = 1; k <= n; ++k)
        formula += 1 + 32 + 1 + 1 + k + (k - 1);
    // What the 1 ms tick allows: one host line a millisecond.
    const double boundNs = double(linesNeeded) * 1e6;
    const QString figure = QStringLiteral("%1 members joining one host with 32 slots at once: until every roster shows every name").arg(n);
    if (!done) {
        progress(QStringLiteral("  not every member joined: %1 unable to connect").arg(unable));
        addRow(figure, QStringLiteral("within 15 % of the time the 1 ms tick allows for the lines it takes"),
               QStringLiteral("failed: %1 of %2 members gave up (\"Unable to connect.\") after %3")
                   .arg(unable).arg(n).arg(ms(joinNs, 0)),
               false);
    } else {
        progress(QStringLiteral("  %1 for %2 host lines (%3 if they joined one by one); tick bound %4")
                     .arg(ms(joinNs, 0)).arg(linesNeeded).arg(formula).arg(ms(boundNs, 0)));
        addRow(figure,
               QStringLiteral("within 15 % of the time the 1 ms tick allows for the lines it takes"),
               QStringLiteral("%1; the host sent %2 lines, %3 at 1 ms a line: %4%5 %")
                   .arg(ms(joinNs, 0))
                   .arg(linesNeeded)
                   .arg(ms(boundNs, 0))
                   .arg(joinNs >= boundNs ? "+" : "")
                   .arg(QString::number((double(joinNs) / boundNs - 1) * 100, 'f', 1)),
               double(joinNs) <= boundNs * 1.15);
    }

    progress(QStringLiteral("chat32: host and 31 members, 200 lines"));
    bool all = false;
    std::vector<qint64> lat;
    if (joinOneByOne(host, members))
        lat = chatLatencies(host, members, 200, &all);
    addChatRow(31, lat, all, 40);
}


static const Registered k_queue("queue", 10, [] { benchQueue(false); });
static const Registered k_relay("relay", 20, [] { benchQueue(true); });
static const Registered k_chat8("chat8", 30, benchChat8);
static const Registered k_room32("room32", 40, benchRoom32);
static const Registered k_floodjoins("floodjoins", 120, [] { benchFlood(true); });
static const Registered k_floodchat("floodchat", 130, [] { benchFlood(false); });
static const RegisteredHelper k_peerHelper("peer", [](const QStringList& a) { return runPeer(a.value(0).toInt(), a.value(1).toInt(), a.value(2) == QLatin1String("private") ? kBenchPassword : QString()); });
static const RegisteredHelper k_pasterHelper("paster", [](const QStringList& a) { return runPaster(a.value(0).toInt(), a.value(1).toInt(), a.value(2) == QLatin1String("private") ? kBenchPassword : QString()); });

} // namespace bench
