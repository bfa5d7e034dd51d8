/*
 * Measures what a private room costs beside an open one: chat latency, a join storm, relay rate,
 * key derivation and the host's memory. benchPrivate runs the sections in turn and adds result
 * rows, with each comparison doing its open run first and giving the private run ports of its own.
 * Where rooms are built here, the password is set before anything hosts or connects. For the
 * memory figures the program starts itself again as the "memhost" helper, registered at the
 * bottom, which prints its figures to standard output for the parent to parse.
 */
#include "BenchCommon.h"

using tolvane::Room;

namespace bench {

// ---------------------------------------------------------------------------
// Private rooms: each figure beside the same for an open room, measured right
// before it in the same run.

void setPasswords(BenchRoom& host, std::vector<std::unique_ptr<BenchRoom>>& members, bool privateRoom)
{
    // Host and members must hold the same password, so one value is chosen here and handed to them
    // all.
    const QString password = privateRoom ? kBenchPassword : QString();
    host.setPassword(password);
    for (auto& m : members)
        m->setPassword(password);
}

QString versus(double open, double priv)
{
    // The change in percent: open 200 and private 230 give 230 / 200 - 1 = 0.15, shown as "+15.0
    // %". A negative number brings its own sign, so only the plus is added. The open figure is the
    // divisor and must not be zero.
    const double change = (priv / open - 1) * 100;
    return QStringLiteral("%1%2 %").arg(change >= 0 ? "+" : "").arg(change, 0, 'f', 1);
}

// Chat in a room of n members: the latencies to the last member, empty when
// the room could not be made.
std::vector<qint64> fanOut(int n, qint32 ports, bool privateRoom, bool* all)
{
    // The tag names the host's preferences file, so the open and the private run of one size do
    // not share settings.
    const QString tag = QStringLiteral("fanout%1-%2").arg(n).arg(privateRoom ? "private" : "open");
    progress(QStringLiteral("  %1 room: host and %2 members, 200 lines").arg(privateRoom ? "private" : "open").arg(n));
    // One slot more than there are members, because the host takes a slot itself: 7 members need
    // 8.
    BenchRoom host(QStringLiteral("Host"), ports, ports + 100, qint16(n + 1), prefsPath(tag));
    auto members = makeMembers(n, ports, qint16(n + 1));
    setPasswords(host, members, privateRoom);
    *all = false;
    // Leaving here keeps *all false and the list empty, which benchPrivate shows as lost lines and
    // counts as a missed goal.
    if (!host.hostAndWait() || !joinOneByOne(host, members))
        return {};
    // chatLatencies stops at the first line that does not arrive in time, so a list shorter than
    // 200 also means failure.
    return chatLatencies(host, members, 200, all);
}

JoinStorm privateJoinStorm(qint32 ports, bool privateRoom)
{
    const QString tag = QStringLiteral("storm-%1").arg(privateRoom ? "private" : "open");
    BenchRoom host(QStringLiteral("Host"), ports, ports + 100, 32, prefsPath(tag));
    auto members = makeMembers(31, ports, 32);
    setPasswords(host, members, privateRoom);
    if (!host.hostAndWait())
        return {};
    // Each member's key, derived now: in one process the 31 derivations would
    // run one after another, where 31 machines run them side by side. The
    // derivation has a figure of its own.
    for (auto& m : members) {
        // The hint is read from the host's own key, so this loop stands after hostAndWait; it
        // stands before joinStorm so that the derivations fall outside the time measured there.
        if (privateRoom)
            m->room->net().roomKey.memberKey(host.room->net().roomKey.hint());
    }
    progress(QStringLiteral("  %1 room: 31 members at once").arg(privateRoom ? "private" : "open"));
    // The clock runs from the first connect until every roster shows every name. It also stops as
    // soon as one member reports that it is unable to connect, or after 30 s; the time is then
    // that of the failure, not of a full join.
    const JoinStorm storm = joinStorm(host, members);
    progress(QStringLiteral("    %1 for %2 host lines%3")
                 .arg(ms(double(storm.ns), 0))
                 .arg(storm.hostLines)
                 .arg(storm.done ? QString() : QStringLiteral(", NOT every member joined")));
    return storm;
}

qint64 heapInUse()
{
    // Two counts are needed because malloc serves large blocks by mmap and keeps them out of
    // uordblks; hblkhd holds those. Both are in bytes, unlike the resident memory, which is in
    // KiB.
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

// The memory benchmark's host, in a process of its own so that only a host's
// memory is measured: hosts for the given number of members and prints its
// heap in use and resident memory before the first joins and once all have.
int runMemoryHost(qint32 ports, int members, const QString& password)
{
    BenchRoom host(QStringLiteral("Host"), ports, ports + 100, qint16(members + 1), prefsPath(QStringLiteral("memhost")));
    host.setPassword(password);
    if (!host.hostAndWait())
        return 1;
    // Gives the start of hosting time to settle, so that its allocations fall into the "before"
    // figures and not into the members' share.
    runFor(200);
    // "ready" is printed last because the parent starts the members once it sees the word, and by
    // then both baseline figures must be out. The 1 after it gives the line the two-word form that
    // parseFigures accepts.
    std::printf("heap_before %lld\nrss_before %lld\nready 1\n", (long long)heapInUse(), (long long)residentKiB());
    // Standard output is a pipe here and would be buffered; without the flush the parent would not
    // see "ready" while this process waits for members.
    std::fflush(stdout);
    // Counts by the name prefix that makeMembers gives, so the host's own row and open slots are
    // left out.
    const auto joined = [&] {
        const QStringList rows = host.rows();
        return std::count_if(rows.cbegin(), rows.cend(), [](const QString& r) { return r.startsWith(u"Member"); });
    };
    // The idle test makes sure the host has also sent what the last join caused. On a timeout the
    // process ends without "after" figures, which the parent takes as a failure.
    if (!waitUntil([&] { return joined() == members && host.idle(); }, 180000))
        return 1;
    runFor(500); // the last lines leave, and the members' answers come in
    std::printf("heap_after %lld\nrss_after %lld\n", (long long)heapInUse(), (long long)residentKiB());
    std::fflush(stdout);
    // Stays, members connected, until the benchmark has read the figures.
    waitUntil([] { return false; }, 60000);
    return 0;
}

struct PerMember {
    // -1 means not measured; benchPrivate tests for it before it prints the figures.
    double heapKiB = -1, rssKiB = -1;
};

// Starts the host as a child process, joins n members from this process and divides the growth the
// child reports by n. The members' own memory stays on this side and out of the result.
PerMember hostMemoryPerMember(qint32 ports, int n, bool privateRoom)
{
    progress(QStringLiteral("  %1 room: a host in a process of its own, %2 members joining one by one")
                 .arg(privateRoom ? "private" : "open").arg(n));
    QProcess child;
    QByteArray out;
    QObject::connect(&child, &QProcess::readyReadStandardOutput, [&] { out += child.readAllStandardOutput(); });
    // The argument order must match the "memhost" helper below: ports, members, kind of room. Only
    // the word "private" is passed; the helper picks the password itself.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("memhost"), QString::number(ports), QString::number(n),
                 privateRoom ? QStringLiteral("private") : QStringLiteral("open")});
    PerMember result;
    // Also ends when the child exits early, for example because it could not host, rather than
    // sitting out the minute.
    if (!waitUntil([&] { return out.contains("ready") || child.state() == QProcess::NotRunning; }, 60000)
        || !out.contains("ready"))
        return result;
    auto members = makeMembers(n, ports, qint16(n + 1));
    for (auto& m : members) {
        m->setPassword(privateRoom ? kBenchPassword : QString());
        m->connect();
        // Each member is fully in before the next connects. A failure is only reported: if that
        // member never gets in, the host never counts n, prints no "after" figures, and the result
        // stays at -1.
        if (!waitUntil([&] { return m->view.hostLabel == QStringLiteral("Host") && m->idle(); }, 20000))
            progress(QStringLiteral("    %1 did not join").arg(m->name()));
    }
    // "rss_after" is the last figure the host prints, so once it shows up the heap figure is there
    // too.
    waitUntil([&] { return out.contains("rss_after") || child.state() == QProcess::NotRunning; }, 60000);
    const auto f = parseFigures(out);
    if (f.contains(QStringLiteral("rss_after"))) {
        // The heap figures are bytes and are divided by 1024 first: a growth of 3,174,400 bytes
        // over 31 members is 3,100 KiB, or 100 KiB each. The resident figures are KiB already.
        result.heapKiB = double(f.value(QStringLiteral("heap_after")) - f.value(QStringLiteral("heap_before"))) / 1024 / n;
        result.rssKiB = double(f.value(QStringLiteral("rss_after")) - f.value(QStringLiteral("rss_before"))) / n;
    }
    // The host would otherwise stay for up to a minute after its report, holding its ports.
    child.kill();
    child.waitForFinished(5000);
    progress(QStringLiteral("    per member: heap %1 KiB, RSS %2 KiB").arg(result.heapKiB, 0, 'f', 1).arg(result.rssKiB, 0, 'f', 1));
    return result;
}

void benchPrivate()
{
    progress(QStringLiteral("private: private rooms beside open ones"));
    for (const int n : {7, 31}) {
        progress(QStringLiteral("fan-out to the last of %1 members").arg(n));
        // With the 200 added for the private run, the four rooms start at offsets 0 and 200 for 7
        // members, 400 and 600 for 31.
        const qint32 ports = kPrivatePorts + (n == 7 ? 0 : 400);
        bool allOpen = false, allPrivate = false;
        const std::vector<qint64> open = fanOut(n, ports, false, &allOpen);
        const std::vector<qint64> priv = fanOut(n, ports + 200, true, &allPrivate);
        // A median over fewer lines would not be comparable, so both runs must have measured all
        // 200 and delivered them to every copy.
        const bool complete = allOpen && allPrivate && open.size() == 200 && priv.size() == 200;
        const double o = median(open), p = median(priv);
        // The goal is an upper limit on the median alone: with 5.0 ms in the open room, the
        // private one may take up to 6.0 ms. The percentiles are only shown.
        addRow(QStringLiteral("private room, chat with host and %1 members: Enter on one member to the line in the "
                              "last member's transcript, over 200 lines, beside an open room").arg(n),
               QStringLiteral("median within 20 % of the open room's"),
               QStringLiteral("open: median %1, 95th percentile %2; private: median %3, 95th percentile %4; %5%6")
                   .arg(ms(o, 1), ms(percentile(open, 0.95), 1), ms(p, 1), ms(percentile(priv, 0.95), 1))
                   .arg(versus(o, p))
                   .arg(complete ? QString() : QStringLiteral(" (lines lost!)")),
               complete && p <= o * 1.2);
    }

    progress(QStringLiteral("join storm: 31 members joining a host of 32 slots at once"));
    const JoinStorm open = privateJoinStorm(kPrivatePorts + 800, false);
    const JoinStorm priv = privateJoinStorm(kPrivatePorts + 1000, true);
    addRow(QStringLiteral("private room, 31 members joining one host with 32 slots at once: until every roster shows "
                          "every name, beside an open room (each member's key derived beforehand)"),
           QStringLiteral("within 20 % of the open room's"),
           open.done && priv.done
               ? QStringLiteral("open %1 (%2 host lines); private %3 (%4 host lines): %5")
                     .arg(ms(double(open.ns), 0)).arg(open.hostLines)
                     .arg(ms(double(priv.ns), 0)).arg(priv.hostLines)
                     .arg(versus(double(open.ns), double(priv.ns)))
               : QStringLiteral("failed: %1 open and %2 private members gave up").arg(open.unable).arg(priv.unable),
           open.done && priv.done && double(priv.ns) <= double(open.ns) * 1.2);

    progress(QStringLiteral("relay: a member's paste through the host, open then private, 10 s each"));
    QString failedOpen, failedPrivate;
    // queueRate gives -1 on failure and puts the reason in the string, hence the tests for a rate
    // above zero below. The paster uses ports from 200 above the base, so the two runs are 300
    // apart.
    const double relayOpen = queueRate(true, kPrivatePorts + 1600, false, &failedOpen);
    const double relayPrivate = queueRate(true, kPrivatePorts + 1900, true, &failedPrivate);
    // Here more is better, so the limit is a floor: 1,000 lines per second open asks for at least
    // 950 private. A failed private run falls below it without a test of its own.
    addRow(QStringLiteral("private room, lines per second a host relays from one member's paste to another member, "
                          "each a copy in a process of its own, sustained over 10 s, beside an open room"),
           QStringLiteral("within 5 % of the open room's"),
           relayOpen > 0 && relayPrivate > 0
               ? QStringLiteral("open %1, private %2: %3")
                     .arg(relayOpen, 0, 'f', 0).arg(relayPrivate, 0, 'f', 0).arg(versus(relayOpen, relayPrivate))
               : QStringLiteral("open: %1; private: %2")
                     .arg(relayOpen > 0 ? QString::number(relayOpen, 'f', 0) : failedOpen,
                          relayPrivate > 0 ? QString::number(relayPrivate, 'f', 0) : failedPrivate),
           relayOpen > 0 && relayPrivate >= relayOpen * 0.95);

    progress(QStringLiteral("key derivation: RoomKey::derive, 7 runs"));
    std::vector<qint64> wall, cpu;
    // One fixed salt, 16 bytes written as 32 hex digits, gives every run the same work.
    const QByteArray salt = QByteArray(16, '\x5a').toHex();
    bool derived = true;
    for (int i = 0; i < 7; ++i) {
        const qint64 t0 = monotonicNs(), c0 = threadCpuNs();
        // A key of any length but 32 bytes clears the flag for good and the remaining runs skip
        // the derivation. Their times then mean nothing, but the row reports a failure instead of
        // them.
        derived = derived && tolvane::RoomKey::derive(kBenchPassword, salt).size() == 32;
        cpu.push_back(threadCpuNs() - c0);
        wall.push_back(monotonicNs() - t0);
    }
    progress(QStringLiteral("  median %1 (CPU %2)").arg(ms(median(wall), 0), ms(median(cpu), 0)));
    // Goes into the table directly, with "-" as its last field, because there is no goal to pass
    // or miss.
    g_rows.push_back({QStringLiteral("private room, deriving the key (`RoomKey::derive`, scrypt N = 32768, r = 8, "
                                     "p = 1): a member's window is held for one derivation per Connect; a host "
                                     "derives on a worker thread once per Host"),
                      QStringLiteral("none; shows what a member waits"),
                      derived ? QStringLiteral("median %1 (%2 to %3), CPU time %4 (7 runs)")
                                    .arg(ms(median(wall), 0), ms(double(*std::min_element(wall.begin(), wall.end())), 0),
                                         ms(double(*std::max_element(wall.begin(), wall.end())), 0), ms(median(cpu), 0))
                              : QStringLiteral("failed: no key"),
                      QStringLiteral("-")});

    progress(QStringLiteral("host memory: 31 members, open then private"));
    const PerMember plain = hostMemoryPerMember(kPrivatePorts + 2200, 31, false);
    const PerMember tls = hostMemoryPerMember(kPrivatePorts + 2400, 31, true);
    // One host without a report fails the whole row, as neither figure says much without the
    // other.
    g_rows.push_back({QStringLiteral("private room, the host's memory for each member it holds (heap in use and "
                                     "resident memory of a host in a process of its own, after 31 members joined, "
                                     "against before the first), beside an open room"),
                      QStringLiteral("none; shows what TLS adds"),
                      plain.heapKiB >= 0 && tls.heapKiB >= 0
                          ? QStringLiteral("open: heap %1 KiB, RSS %2 KiB a member; private: heap %3 KiB, RSS %4 "
                                           "KiB a member")
                                .arg(plain.heapKiB, 0, 'f', 1).arg(plain.rssKiB, 0, 'f', 1)
                                .arg(tls.heapKiB, 0, 'f', 1).arg(tls.rssKiB, 0, 'f', 1)
                          : QStringLiteral("failed: a host did not report"),
                      QStringLiteral("-")});
}


static const Registered k_private("private", 140, benchPrivate);
// value() gives an empty string for an argument that is not there, so without a third argument the
// host opens an open room.
static const RegisteredHelper k_memhostHelper("memhost", [](const QStringList& a) { return runMemoryHost(a.value(0).toInt(), a.value(1).toInt(), a.value(2) == QLatin1String("private") ? kBenchPassword : QString()); });

} // namespace bench
