// Tolvane's benchmarks: each measures one figure and prints it next to its goal
// in one table at the end. Rooms are real copies of the room logic on loopback
// TCP; several of them share this process and its one event loop. Figures that
// only a fresh process shows (start-up, idle CPU) are taken by tolvane_probe.
//
//   tolvane_bench                 every benchmark
//   tolvane_bench queue chat8 ... only the named ones
//     (queue relay chat8 room32 text longline draw board notify idle startup floodjoins floodchat private)
//   tolvane_bench peer <port> <port> [private]  the queue benchmark's peer (run by it)

#include "BenchRoom.h"
#include "Measure.h"
#include "features/Fonts.h"
#include "app/WindowRoom.h"
#include "app/frmMain.h"
#include "features/Chat.h"
#include "features/ChatNotifier.h"
#include "features/DrawingBoard.h"
#include "features/Palette.h"
#include "features/TextPane.h"
#include "protocol/BoardPicture.h"
#include "protocol/Dispatcher.h"
#include "protocol/LineBuffer.h"
#include "protocol/LineFormat.h"
#include "protocol/Tags.h"
#include "protocol/Ticker.h"
#include "support/BoardPng.h"

#include <QApplication>
#include <QBuffer>
#include <QDBusConnection>
#include <QImageWriter>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QHostAddress>
#include <QTcpSocket>
#include <QThread>
#include <QTemporaryDir>
#include <QWindow>
#include <QtEndian>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <memory>
#include <vector>

using namespace bench;
using tolvane::Room;

namespace {

// Port ranges of their own (below the ephemeral range, apart from the tests').
constexpr qint32 kQueuePorts = 24000;  // host 24000.., members 24100..
constexpr qint32 kChat8Ports = 24200;  // host 24200.., members 24300..
constexpr qint32 kRoom32Ports = 24400; // host 24400.., members 24500..
// Used on both sides of the hosting part of benchIdle(): written into the preferences of the probe
// that hosts, and given to makeMembers() for the members in this process. The two must stay the
// same base or the members have no host to find.
constexpr qint32 kIdleHostPorts = 24600;
constexpr qint32 kFloodPorts = 26000;  // host 26000..26999 (1,000 slots), members 26100..
// The private rooms' pairs, open and private each on ranges of their own:
// host +0.., members +100.. in each block of 200.
constexpr qint32 kPrivatePorts = 28000; // 28000..30599

// The password of the benchmarks' private rooms.
const QString kBenchPassword = QStringLiteral("a bench room's password");

// One line of the table printed at the end. Each cell is printed as it stands into a row delimited
// by "|", so no field may contain that character.
struct Row {
    QString figure;
    QString goal;
    QString measured;
    QString verdict; // "yes", "no" or "-"
};

// Filled by the benchmarks as they finish, failed ones included, and printed once by main(). Rows
// with a plain yes or no come through addRow(); those with no goal, or with two verdicts in one
// cell, are pushed directly.
std::vector<Row> g_rows;
// Must be set before prefsPath() or configHome() is called, since both dereference it. main()
// makes it ahead of the helper processes' dispatch too, so each child has a folder of its own and
// does not share preferences with its parent.
std::unique_ptr<QTemporaryDir> g_dir;
// Both rates are references printed beside the queue's figure, so a reader can tell a slow timer
// from a slow queue. Neither enters a verdict.
double g_plainTickRate = 0; // a plain 1 ms QTimer's ticks per second, measured first
double g_tickRate = 0;      // the send queue's 1 ms tick, ticks per second

// For a figure with a single yes or no; a miss is set in bold so that it stands out in the table.
// A figure without a goal is pushed into g_rows with "-" instead.
void addRow(const QString& figure, const QString& goal, const QString& measured, bool met)
{
    g_rows.push_back({figure, goal, measured, met ? QStringLiteral("yes") : QStringLiteral("**no**")});
}

// Declared ahead of its definition near the end, because queueRate() already reads a child's
// output with it.
QHash<QString, qint64> parseFigures(const QByteArray& out);

// Goes to stderr because stdout carries the results: the table here, and in a helper process the
// words and figures its parent parses.
void progress(const QString& text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
    std::fflush(stderr);
}

// The same name gives the same file, so two rooms alive at once need different names.
// makeMembers() therefore adds the port base: "Member01" on 24200 becomes "Member0124200.ini".
QString prefsPath(const QString& name) { return g_dir->filePath(name + QStringLiteral(".ini")); }

// Takes nanoseconds, as do the timings throughout: 2,500,000 gives "2.50 ms".
QString ms(double nanos, int decimals = 2) { return QString::number(nanos / 1e6, 'f', decimals) + QStringLiteral(" ms"); }
// Takes nanoseconds like ms(): 12,345 gives "12.3 µs".
QString us(double nanos, int decimals = 1) { return QString::number(nanos / 1e3, 'f', decimals) + QStringLiteral(" µs"); }

// Interpolates linearly between the two nearest samples; p is a fraction from 0 to 1. For 10, 20,
// 30, 40 and p = 0.95 the position is 0.95 * 3 = 2.85, so the result is 30 + 0.85 * 10 = 38.5. The
// vector is taken by value because it is sorted here, and callers keep theirs in order of arrival.
double percentile(std::vector<qint64> v, double p)
{
    // No samples give 0, which would meet any "at most" goal. A verdict built on this must
    // therefore also check that samples exist, as addChatRow() does with its count of 200 and
    // benchFlood() with a huge substitute.
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const double pos = p * double(v.size() - 1);
    const size_t lo = size_t(pos);
    // Keeps the upper neighbour inside the vector when the position falls on the last sample: for
    // p = 1, or for a single sample, where lo and hi are both 0.
    const size_t hi = std::min(lo + 1, v.size() - 1);
    return double(v[lo]) + (pos - double(lo)) * double(v[hi] - v[lo]);
}

// For an even number of samples this is the mean of the middle two: 10 and 20 give 15.
double median(std::vector<qint64> v) { return percentile(std::move(v), 0.5); }

// The first three fields of the file are the 1, 5 and 15 minute averages; the rest of the line is
// cut off. Printed with the table, so that figures from a busy machine can be recognised.
QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(f.readAll()).section(u' ', 0, 2);
}

// ---------------------------------------------------------------------------
// The references: how often a plain 1 ms Qt timer fires here, and how often
// the send queue's own 1 ms tick does.

template <typename Timer, typename Signal>
double ticksPerSecond(Timer& timer, Signal signal)
{
    // The connected lambda refers to this local and stays connected after the return. That holds
    // because the timer is stopped below and the caller does not start it again.
    qint64 ticks = 0;
    QObject::connect(&timer, signal, [&] { ++ticks; });
    const qint64 t0 = monotonicNs();
    timer.start();
    runFor(3000);
    timer.stop();
    // Divided by the time really elapsed, not by the nominal 3 s, because the event loop may
    // return late: 2,850 ticks in 3.01 s are 946.8 a second, not 950.
    return double(ticks) / (double(monotonicNs() - t0) / 1e9);
}

// The two timers run one after the other, 3 s each, so neither competes with the other for the
// event loop. This adds about 6 s to every run, even one of a single benchmark.
void measureTickRates()
{
    QTimer plain;
    plain.setInterval(1);
    // Qt's default is a coarse timer, which may deviate from its interval to save wake-ups; that
    // would make the reference say more about Qt's rounding than about the machine.
    plain.setTimerType(Qt::PreciseTimer);
    g_plainTickRate = ticksPerSecond(plain, &QTimer::timeout);
    tolvane::Ticker queueTick;
    g_tickRate = ticksPerSecond(queueTick, &tolvane::Ticker::tick);
    progress(QStringLiteral("ticks per second: plain 1 ms QTimer %1, the send queue's tick %2")
                 .arg(g_plainTickRate, 0, 'f', 0)
                 .arg(g_tickRate, 0, 'f', 0));
}

// ---------------------------------------------------------------------------
// Rooms

std::vector<std::unique_ptr<BenchRoom>> makeMembers(int n, qint32 ports, qint16 maxConnections)
{
    // The members share one pair of port bases, the same pair their benchmark gives its host: base
    // and base + 100. They differ in name and preferences file only, and the names must be
    // distinct because joinOneByOne() and the roster checks recognise a member by its name.
    std::vector<std::unique_ptr<BenchRoom>> members;
    for (int k = 0; k < n; ++k) {
        // Counts from 1 and pads to two digits, so the names run "Member01" to "Member31". The
        // memory benchmark's host counts roster rows that begin with "Member", so the prefix must
        // stay in step with runMemoryHost().
        const QString name = QStringLiteral("Member%1").arg(k + 1, 2, 10, QLatin1Char('0'));
        members.push_back(std::make_unique<BenchRoom>(name, ports, ports + 100, maxConnections,
                                                      prefsPath(name + QString::number(ports))));
    }
    return members;
}

// Looks at the send queues alone; a line already handed to a socket but not yet read does not show
// here. Callers therefore pair it with a check of what has arrived.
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
        // Skipping those already listed lets benchRoom32() call this after its join storm and
        // bring in just the members that are still out.
        if (host.rows().contains(m->name()))
            continue;
        // A member that counts as connected without being on the host's roster is taken down
        // first, so that its next Connect starts afresh.
        if (m->room->bConnected())
            m->room->hosting().cmdDisconnect_Click();
        m->connect();
        // The roster is the host's own view, so the next member starts once the host has taken
        // this one in. The first member that needs more than 10 s ends the whole attempt, with its
        // status lines in the message.
        if (!waitUntil([&] { return host.rows().contains(m->name()); }, 10000)) {
            progress(QStringLiteral("%1 did not join: %2").arg(m->name(), m->view.status.join(u'|')));
            return false;
        }
    }
    // Being on the host's roster is not enough: the other members may still be receiving rows.
    // Waiting for empty queues and for rosters equal to the host's, row by row, keeps leftover
    // join traffic out of whatever is measured next.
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
    // Needs a non-empty list, and at least two members for the line to travel from one to another.
    // All copies run in this process, so one clock gives both the sending and the arrival time.
    BenchRoom& sender = *members.front();
    BenchRoom& last = *members.back();
    QString expected;
    qint64 arrivedAt = 0;
    // Records the moment the line reaches the view, not the moment the wait below notices it.
    // Lines other than the expected one are ignored. The lambda refers to locals of this function,
    // so it has to be removed before returning.
    last.view.onTranscript = [&](const QString& line, qint64 at) {
        if (line == expected)
            arrivedAt = at;
    };
    // Members may already hold lines from an earlier measurement, so completeness is judged on the
    // growth of each transcript rather than on its length.
    std::vector<qint64> before;
    for (const auto& m : members)
        before.push_back(m->view.transcriptLines);
    const qint64 hostBefore = host.view.transcriptLines;

    std::vector<qint64> latencies;
    // A fixed seed, so the pauses between lines are the same in every run and two runs can be
    // compared.
    QRandomGenerator rng(7);
    for (int i = 0; i < lines; ++i) {
        const QString text = QStringLiteral("chat line %1, a sentence of ordinary length").arg(i + 1);
        expected = sender.name() + QStringLiteral(": ") + text;
        // Zero stands for "not heard yet" and must be restored before Send(), or the previous
        // arrival would end the wait at once.
        arrivedAt = 0;
        const qint64 sentAt = monotonicNs();
        sender.room->chat().Send(text);
        // Waiting for empty queues as well means each line starts through an idle room, so the
        // figure is that of a single line and not of a backlog. This extra wait is not part of the
        // latency, which uses the recorded arrival.
        if (!waitUntil([&] { return arrivedAt != 0 && settled(host, members); }, 10000)) {
            // Leaves the result shorter than the number of lines asked for, which is how the
            // callers notice the loss.
            progress(QStringLiteral("line %1 did not arrive").arg(i + 1));
            break;
        }
        latencies.push_back(arrivedAt - sentAt);
        // A pause of a few ms, so Enter never falls in step with the host's timer.
        runFor(3 + int(rng.bounded(5)));
    }
    last.view.onTranscript = nullptr;

    // Asks for exactly as many new lines as were typed, in the host's transcript and in every
    // member's, the sender's included. A line shown twice fails this just as a missing one does.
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
    // Talks to queueRate() in the parent over stdout: "joined" once it is in, then "lines" and a
    // count, or a line beginning with "error". The exit code is 1 when it gives up.
    BenchRoom peer(QStringLiteral("Peer"), firstLocal, firstRemote, 8, prefsPath(QStringLiteral("peer")));
    peer.setPassword(password);
    std::vector<qint64> arrivals;
    // More than the 14,000 lines of the paste, so the vector does not have to grow and copy itself
    // while arrivals are being timed.
    arrivals.reserve(20000);
    peer.view.onTranscript = [&](const QString&, qint64 at) { arrivals.push_back(at); };
    peer.connect();
    // The host's label equals the name queueRate() gives its host, so the literal "Host" has to
    // match there and here.
    if (!waitUntil([&] { return peer.view.hostLabel == QStringLiteral("Host") && peer.idle(); }, 10000)) {
        std::printf("error not joined\n");
        return 1;
    }
    std::printf("joined\n");
    // stdout is a pipe here and so fully buffered. Without the flush the parent would learn of the
    // join only when this process ends, and it does not paste before it knows.
    std::fflush(stdout);
    // The wait is long because in the relay case the paster's process is started and joined only
    // after this peer has reported in.
    if (!waitUntil([&] { return !arrivals.empty(); }, 20000)) {
        std::printf("error nothing arrived\n");
        return 1;
    }
    // The ten seconds begin with the first line's arrival, so starting the paste and the first
    // trip through the sockets do not lower the rate.
    const qint64 t0 = arrivals.front();
    // Each arriving line wakes the wait to check the clock. Should the lines stop, the limit of 11
    // s wakes it instead.
    waitUntil([&] { return monotonicNs() >= t0 + 10'000'000'000LL; }, 11000);
    // The wait may end a little late, or at 11 s, so arrivals past the ten seconds are left out of
    // the count here.
    const auto inWindow = std::count_if(arrivals.begin(), arrivals.end(),
                                        [&](qint64 at) { return at < t0 + 10'000'000'000LL; });
    std::printf("lines %lld\n", (long long)inWindow);
    return 0;
}

// The relay benchmark's paster: a member copy in a child process that joins,
// pastes more lines than 10 s carry, and stays until they have left.
int runPaster(qint32 firstLocal, qint32 firstRemote, const QString& password)
{
    // Started with a remote base of its own (base + 200, where the peer has base + 100), so the
    // two children do not contend for ports.
    BenchRoom paster(QStringLiteral("Paster"), firstLocal, firstRemote, 8, prefsPath(QStringLiteral("paster")));
    paster.setPassword(password);
    paster.connect();
    if (!waitUntil([&] { return paster.view.hostLabel == QStringLiteral("Host") && paster.idle(); }, 10000))
        return 1;
    QStringList text;
    // 14,000 lines at one line a millisecond last 14 s, longer than the 10 s the peer counts, so
    // the paste does not run out inside the window.
    for (int i = 0; i < 14000; ++i)
        text << QStringLiteral("line %1 of a long paste").arg(i + 1);
    paster.room->chat().Send(text.join(u'\n'));
    // Leaving earlier would drop the lines still queued. The parent usually ends this process
    // itself, once the peer has its count.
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
    // Both children wait for a host label of exactly "Host" before they report or paste.
    BenchRoom host(QStringLiteral("Host"), ports, ports + 100, 8, prefsPath(QStringLiteral("queue-host")));
    host.setPassword(password);
    host.hostAndWait();
    QProcess peer;
    QByteArray out;
    // Runs from within waitUntil(), whose event loop delivers the child's output, so the
    // conditions below can look at the text gathered so far.
    QObject::connect(&peer, &QProcess::readyReadStandardOutput, [&] { out += peer.readAllStandardOutput(); });
    // Starts this same executable again. main() recognises the helper by its first word and by the
    // number of arguments, which is one more for a private room.
    peer.start(QCoreApplication::applicationFilePath(),
               QStringList{QStringLiteral("peer"), QString::number(ports), QString::number(ports + 100)} + privateArg);
    // Besides the child's own word, the host must show the peer in its first roster row and have
    // sent all it had to. The end of the child also stops the wait, so a failed start does not
    // cost the full 15 s.
    if (!waitUntil([&] { return (out.contains("joined") && host.rows().value(0) == QStringLiteral("Peer") && host.idle())
                                || peer.state() == QProcess::NotRunning; }, 15000)
        || !out.contains("joined")) {
        *failed = QStringLiteral("failed: the peer did not join");
        // Negative marks a failure for both callers. Returning destroys the QProcess, which kills
        // a child that is still running.
        return -1;
    }
    // The paster is a copy in a process of its own too, joining from ports of
    // its own; it pastes once it has joined.
    QProcess paster;
    // Started only after the peer is in, because the checks go by roster position: the peer in row
    // 0, the paster in row 1.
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
    // Has to last longer than the peer's ten seconds: 14,000 lines at one a millisecond take 14 s.
    for (int i = 0; i < 14000; ++i)
        text << QStringLiteral("line %1 of a long paste").arg(i + 1);
    if (!relay)
        host.room->chat().Send(text.join(u'\n'));
    waitUntil([&] { return peer.state() == QProcess::NotRunning; }, 30000);
    // The child's end can be noticed before its last output was announced, so whatever is left in
    // the pipe is collected here.
    out += peer.readAllStandardOutput();
    if (relay) {
        // The paster may still have thousands of lines queued when the count is finished; there is
        // nothing left to learn from them.
        paster.kill();
        paster.waitForFinished(5000);
    }
    // Without a "lines" figure the value is -1 and the rate becomes -0.1, negative like the -1
    // returned for a failed join, so the callers' sign checks cover both.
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
    // The relay run uses a base 300 further on, because queueRate() takes the base itself, base +
    // 100 and, for the paster, base + 200.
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

// The latencies are in nanoseconds and the goal in milliseconds: a goal of 10 is compared as
// 10,000,000. The median alone does not decide, because an empty vector has a median of 0; all 200
// samples and complete transcripts are required as well.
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
    // If someone fails to join, the latencies stay empty and the flag false, and the row is still
    // added, as not met.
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
    // The two floods end differently. The joins are observed for 30 s at most, however many the
    // host has taken by then; the chat lines are expected to get through completely, with ten
    // minutes as the limit.
    const int slotCount = joins ? 1000 : 8;
    const int lines = joins ? 2000 : 100000;
    const int windowMs = joins ? 30000 : 600000;
    const QString what = joins ? QStringLiteral("2,000 \"[Joined]\" lines, 1,000 slots")
                               : QStringLiteral("100,000 chat lines");
    progress(QStringLiteral("flood: %1").arg(what));
    BenchRoom host(QStringLiteral("Host"), kFloodPorts, kFloodPorts + 100, qint16(slotCount),
                   prefsPath(QStringLiteral("flood-host")));
    // Ann and Bob exist as variables here only; in the room they are "Member01" and "Member02",
    // which is why the expected line is built from name().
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
    // The members occupy slots already, so the flooder looks for the first one that is listening
    // and connects to that slot's own port.
    for (int i = 0; i < host.room->slotBound() && listening < 0; ++i) {
        if (host.room->slotState(i) == tolvane::SocketControl::sckListening)
            listening = i;
    }
    raw.connectToHost(QHostAddress::LocalHost, quint16(host.room->net.sckConnection(listening).LocalPort));
    // Reads and throws away what the host sends. Left unread it would pile up in this socket's
    // buffer, and as the socket lives in the measured process, that would count as memory growth.
    QObject::connect(&raw, &QTcpSocket::readyRead, [&] { raw.readAll(); });
    // The connection need not be up yet: a QTcpSocket that is connecting keeps written data and
    // sends it once connected.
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
        // Serves both members: k is captured by value, the counters by reference. "Flood: " is
        // seven characters, so the number after it must equal the count of flood lines seen so far
        // by that member; "Flood: 17" is right when 17 came before it. Only the second member's
        // copy of the probe line sets the arrival time.
        members[size_t(k)]->view.onTranscript = [&, k](const QString& line, qint64 at) {
            if (line.startsWith(QStringLiteral("Flood: "))) {
                // Once false, this stays false, so a single line out of place is remembered to the
                // end.
                inOrder = inOrder && line.mid(7).toLongLong() == nextFlood[size_t(k)];
                ++nextFlood[size_t(k)];
            } else if (k == 1 && line == expected) {
                heardAt = at;
            }
        };
    }
    // Counts the host's status entries that begin with a flood name, such as "Flood 12". This goes
    // through the whole status list each time it is asked.
    const auto joinsTaken = [&] {
        return std::count_if(host.view.status.cbegin(), host.view.status.cend(),
                             [](const QString& s) { return s.startsWith(QStringLiteral("Flood ")); });
    };
    const auto floodDone = [&] {
        return joins ? joinsTaken() >= lines : nextFlood[0] >= lines && nextFlood[1] >= lines;
    };

    // Taken with everyone joined but before the flood is built, so the flood's own bytes waiting
    // in this process count as growth. 100,000 chat lines of about 24 bytes are some 2.4 MB of the
    // 64 MB allowed.
    const qint64 rssBefore = residentKiB();
    qint64 rssPeak = rssBefore;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] { rssPeak = std::max(rssPeak, residentKiB()); });
    // Samples are taken whenever the event loop runs, every 50 ms at best, so a shorter peak
    // between two samples can go unrecorded.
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
        // Also gives up when the window closes. A probe still under way then is not added to the
        // samples, so the median covers lines that were heard.
        waitUntil([&] { return heardAt != 0 || elapsedMs() >= windowMs; }, 20000);
        if (heardAt == 0)
            break;
        latencies.push_back(heardAt - sentAt);
        // A pause of 20 to 39 ms, varied so that the probes do not fall into step with the host's
        // timer.
        runFor(20 + int(rng.bounded(20)));
    }
    const double seconds = double(elapsedMs()) / 1000.0;
    // Recorded before the extra wait below, so a flood that finishes only during that wait still
    // fails the verdict.
    const bool done = floodDone();
    // Gives stragglers up to a minute more, so that the report on completeness and order covers
    // the whole flood and not just what had arrived when the loop ended.
    if (!joins)
        waitUntil([&] { return nextFlood[0] >= lines && nextFlood[1] >= lines; }, 60000);
    const bool all = nextFlood[0] == lines && nextFlood[1] == lines && inOrder;
    // The members were declared before the counters and outlive them, so the handlers that refer
    // to those counters have to go before this function ends.
    ann.view.onTranscript = nullptr;
    bob.view.onTranscript = nullptr;
    // Closes at once and discards what is still unsent; in the joins case much of the flood may be
    // left.
    raw.abort();

    // Resident memory comes in KiB and the goal is in millions of bytes: a growth of 50,000 KiB is
    // 51.2 MB.
    const double growthMB = double(rssPeak - rssBefore) * 1024.0 / 1e6;
    // With no probe heard the value becomes 1,000 s, so the goal is missed; median() of an empty
    // vector would give 0 and meet it.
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
    // The joins are judged on memory and latency alone. The chat flood must also have ended within
    // its window and reached both members completely and in order.
    addRow(figure, goal, measured,
           growthMB <= 64 && med <= 250e6 && (joins || (all && done)));
}

// Every roster holds every member's name.
bool everyRosterShowsEveryName(const BenchRoom& host, const std::vector<std::unique_ptr<BenchRoom>>& members)
{
    // The count compares the rows that are not "[Open]" with the number of members. With 31
    // members and 20 rows filled it says no without comparing a single name; the full check may
    // need some 30,000 string comparisons over 32 rosters.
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

// The time and the line count are filled in for a failed storm too. When done is false and unable
// is 0, nobody gave up: the time ran out, or the private host's key was not ready.
struct JoinStorm {
    bool done = false;
    int unable = 0;       // members that gave up
    qint64 ns = 0;        // until every roster shows every name
    qint64 hostLines = 0; // what the host's queue sent meanwhile
};

// Every member presses Connect in the same instant.
JoinStorm joinStorm(BenchRoom& host, std::vector<std::unique_ptr<BenchRoom>>& members)
{
    JoinStorm storm;
    // Counts on a local through a reference while the host's queue lives on after this function,
    // so the connection is kept in order to be cut again before returning.
    const QMetaObject::Connection counting = QObject::connect(
        &host.room->queue, &tolvane::OutgoingQueue::lineSent, [&] { ++storm.hostLines; });
    const qint64 t0 = monotonicNs();
    for (auto& m : members)
        m->connect();
    // Stops as soon as one member gives up, since the storm can no longer succeed, instead of
    // sitting out the 30 s. Done then requires both that the wait ended in time and that nobody
    // gave up.
    storm.done = waitUntil(
        [&] {
            // This condition is evaluated again and again, so the count starts from zero each
            // time; otherwise one failed member would be added at every check.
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
    auto members = makeMembers(31, kRoom32Ports, 32);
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
    // The k-th member adds 34 + 2k lines, so 31 members make 31 * 34 + 2 * 496 = 2,046, about 2 s
    // at a line a millisecond. The sum is only printed for comparison; the bound is built on the
    // lines actually counted.
    for (int k = 1; k <= 31; ++k)
        formula += 1 + 32 + 1 + 1 + k + (k - 1);
    // What the 1 ms tick allows: one host line a millisecond.
    const double boundNs = double(linesNeeded) * 1e6;
    const QString figure = QStringLiteral("31 members joining one host with 32 slots at once: until every roster shows every name");
    if (!done) {
        progress(QStringLiteral("  not every member joined: %1 unable to connect").arg(unable));
        addRow(figure, QStringLiteral("within 15 % of the time the 1 ms tick allows for the lines it takes"),
               QStringLiteral("failed: %1 of 31 members gave up (\"Unable to connect.\") after %2")
                   .arg(unable).arg(ms(joinNs, 0)),
               false);
    } else {
        progress(QStringLiteral("  %1 for %2 host lines (%3 if they joined one by one); tick bound %4")
                     .arg(ms(joinNs, 0)).arg(linesNeeded).arg(formula).arg(ms(boundNs, 0)));
        // If the host sent 2,046 lines, the bound is 2,046 ms and up to 2,353 ms passes. The plus
        // sign is written by hand because a negative number brings its own.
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
    // Runs even after a failed storm: joinOneByOne() passes over those already in and retries the
    // rest, so the chat figure does not depend on the storm's outcome.
    if (joinOneByOne(host, members))
        lat = chatLatencies(host, members, 200, &all);
    addChatRow(31, lat, all, 40);
}

// ---------------------------------------------------------------------------
// Private rooms: each figure beside the same for an open room, measured right
// before it in the same run.

void setPasswords(BenchRoom& host, std::vector<std::unique_ptr<BenchRoom>>& members, bool privateRoom)
{
    // Host and members must get the same password, and must get it before the host starts and the
    // members connect, as both callers do.
    const QString password = privateRoom ? kBenchPassword : QString();
    host.setPassword(password);
    for (auto& m : members)
        m->setPassword(password);
}

// The change from the open figure to the private one, in percent: 10 and 11.5 give "+15.0 %", 10
// and 9 give "-10.0 %".
QString versus(double open, double priv)
{
    const double change = (priv / open - 1) * 100;
    return QStringLiteral("%1%2 %").arg(change >= 0 ? "+" : "").arg(change, 0, 'f', 1);
}

// Chat in a room of n members: the latencies to the last member, empty when
// the room could not be made.
std::vector<qint64> fanOut(int n, qint32 ports, bool privateRoom, bool* all)
{
    // The tag keeps the host's preferences of the four rooms apart. Host and members live for this
    // one call, and their destructors close the sockets before the next room is measured.
    const QString tag = QStringLiteral("fanout%1-%2").arg(n).arg(privateRoom ? "private" : "open");
    progress(QStringLiteral("  %1 room: host and %2 members, 200 lines").arg(privateRoom ? "private" : "open").arg(n));
    BenchRoom host(QStringLiteral("Host"), ports, ports + 100, qint16(n + 1), prefsPath(tag));
    auto members = makeMembers(n, ports, qint16(n + 1));
    setPasswords(host, members, privateRoom);
    *all = false;
    // The host's key is awaited before anyone connects, so the time to derive it cannot use up a
    // member's time to join. The empty result on failure is noticed by the caller's count of 200.
    if (!host.hostAndWait() || !joinOneByOne(host, members))
        return {};
    return chatLatencies(host, members, 200, all);
}

JoinStorm privateJoinStorm(qint32 ports, bool privateRoom)
{
    const QString tag = QStringLiteral("storm-%1").arg(privateRoom ? "private" : "open");
    BenchRoom host(QStringLiteral("Host"), ports, ports + 100, 32, prefsPath(tag));
    auto members = makeMembers(31, ports, 32);
    setPasswords(host, members, privateRoom);
    // The default result has done set to false, so the caller reports a failure.
    if (!host.hostAndWait())
        return {};
    // Each member's key, derived now: in one process the 31 derivations would
    // run one after another, where 31 machines run them side by side. The
    // derivation has a figure of its own.
    for (auto& m : members) {
        // Called for its effect, not for the result: the derivation is over before joinStorm()
        // starts its clock. It needs the host's hint, so it has to come after hostAndWait().
        if (privateRoom)
            m->room->net.roomKey.memberKey(host.room->net.roomKey.hint());
    }
    progress(QStringLiteral("  %1 room: 31 members at once").arg(privateRoom ? "private" : "open"));
    const JoinStorm storm = joinStorm(host, members);
    progress(QStringLiteral("    %1 for %2 host lines%3")
                 .arg(ms(double(storm.ns), 0))
                 .arg(storm.hostLines)
                 .arg(storm.done ? QString() : QStringLiteral(", NOT every member joined")));
    return storm;
}

// Adds the two parts glibc reports separately: blocks handed out from its arenas, and large blocks
// that are mapped on their own and do not appear in the first number.
qint64 heapInUse()
{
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
    runFor(200);
    // "ready" comes last on purpose: when the parent sees it, both figures from before the joins
    // are in its buffer. Its "1" makes it a two-word line like the others.
    std::printf("heap_before %lld\nrss_before %lld\nready 1\n", (long long)heapInUse(), (long long)residentKiB());
    std::fflush(stdout);
    // Counts the roster rows that carry the names makeMembers() gives; open slots and other rows
    // do not match.
    const auto joined = [&] {
        const QStringList rows = host.rows();
        return std::count_if(rows.cbegin(), rows.cend(), [](const QString& r) { return r.startsWith(u"Member"); });
    };
    if (!waitUntil([&] { return joined() == members && host.idle(); }, 180000))
        return 1;
    runFor(500); // the last lines leave, and the members' answers come in
    // The resident figure is printed last, because the parent takes its name as the sign that both
    // figures are there.
    std::printf("heap_after %lld\nrss_after %lld\n", (long long)heapInUse(), (long long)residentKiB());
    std::fflush(stdout);
    // Stays, members connected, until the benchmark has read the figures.
    waitUntil([] { return false; }, 60000);
    // Reached only if the parent has not killed this process within the minute.
    return 0;
}

// Minus one means "not measured" and is what benchPrivate() checks for before printing the
// figures.
struct PerMember {
    double heapKiB = -1, rssKiB = -1;
};

PerMember hostMemoryPerMember(qint32 ports, int n, bool privateRoom)
{
    progress(QStringLiteral("  %1 room: a host in a process of its own, %2 members joining one by one")
                 .arg(privateRoom ? "private" : "open").arg(n));
    QProcess child;
    QByteArray out;
    QObject::connect(&child, &QProcess::readyReadStandardOutput, [&] { out += child.readAllStandardOutput(); });
    // The room's kind is passed in both cases, "open" included, because main() accepts this helper
    // only with its full number of arguments.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("memhost"), QString::number(ports), QString::number(n),
                 privateRoom ? QStringLiteral("private") : QStringLiteral("open")});
    PerMember result;
    // Without "ready" the result keeps its -1 values, and the QProcess destructor ends a child
    // that is still running.
    if (!waitUntil([&] { return out.contains("ready") || child.state() == QProcess::NotRunning; }, 60000)
        || !out.contains("ready"))
        return result;
    auto members = makeMembers(n, ports, qint16(n + 1));
    for (auto& m : members) {
        m->setPassword(privateRoom ? kBenchPassword : QString());
        m->connect();
        // A member that stays out is only reported here. The child waits for the full number, so
        // it then prints no figures for afterwards and the result remains at -1.
        if (!waitUntil([&] { return m->view.hostLabel == QStringLiteral("Host") && m->idle(); }, 20000))
            progress(QStringLiteral("    %1 did not join").arg(m->name()));
    }
    waitUntil([&] { return out.contains("rss_after") || child.state() == QProcess::NotRunning; }, 60000);
    const auto f = parseFigures(out);
    if (f.contains(QStringLiteral("rss_after"))) {
        // The heap figures are in bytes, the resident ones already in KiB, hence the division by
        // 1024 here alone. A heap growth of 3,174,400 bytes over 31 members is 100 KiB each.
        result.heapKiB = double(f.value(QStringLiteral("heap_after")) - f.value(QStringLiteral("heap_before"))) / 1024 / n;
        result.rssKiB = double(f.value(QStringLiteral("rss_after")) - f.value(QStringLiteral("rss_before"))) / n;
    }
    // The child is still holding its connections open and would do so for up to a minute.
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
        // Each measurement has a block of its own: 7 members use 28000 open and 28200 private, 31
        // members 28400 and 28600. Sockets left closing by one room cannot then get in the way of
        // the next.
        const qint32 ports = kPrivatePorts + (n == 7 ? 0 : 400);
        bool allOpen = false, allPrivate = false;
        const std::vector<qint64> open = fanOut(n, ports, false, &allOpen);
        const std::vector<qint64> priv = fanOut(n, ports + 200, true, &allPrivate);
        // Needed because two empty runs both have a median of 0, and 0 is within 20 % of 0.
        const bool complete = allOpen && allPrivate && open.size() == 200 && priv.size() == 200;
        const double o = median(open), p = median(priv);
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
    const double relayOpen = queueRate(true, kPrivatePorts + 1600, false, &failedOpen);
    // The private base lies 300 past the open one because a relay run takes three ranges: the
    // host's, the peer's at + 100 and the paster's at + 200.
    const double relayPrivate = queueRate(true, kPrivatePorts + 1900, true, &failedPrivate);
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
    // Sixteen equal bytes written as 32 hex digits. A fixed salt does for timing, as the result is
    // checked for its length only.
    const QByteArray salt = QByteArray(16, '\x5a').toHex();
    bool derived = true;
    for (int i = 0; i < 7; ++i) {
        const qint64 t0 = monotonicNs(), c0 = threadCpuNs();
        // Once a derivation has failed, the && skips the call in the remaining rounds. Their times
        // are then meaningless, and the row reports the failure instead of the median.
        derived = derived && tolvane::RoomKey::derive(kBenchPassword, salt).size() == 32;
        cpu.push_back(threadCpuNs() - c0);
        wall.push_back(monotonicNs() - t0);
    }
    progress(QStringLiteral("  median %1 (CPU %2)").arg(ms(median(wall), 0), ms(median(cpu), 0)));
    // Pushed directly because there is no goal to meet; the verdict stays "-".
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

// ---------------------------------------------------------------------------
// Window parts

void showAndWait(QWidget& w)
{
    w.show();
    // The native window exists only once Qt has created it, so the handle is tested before it is
    // asked whether it is exposed. After 5 s the benchmark goes on either way.
    waitUntil([&] { return w.windowHandle() && w.windowHandle()->isExposed(); }, 5000);
    // Lets the first layout and paint finish, so they do not fall into the first measurement.
    runFor(50);
}

QString paneLine(bool status, int i)
{
    return status ? QStringLiteral("Member%1 joined.").arg(i % 97)
                  : QStringLiteral("Member%1: chat line %2 of an ordinary length").arg(i % 31).arg(i);
}

// Building the text is part of the call, and so of the timed append; it costs about the same for a
// short pane and a long one.
void appendLine(TextPane* pane, bool status, int i)
{
    if (status)
        pane->appendStatusEntry(paneLine(status, i));
    else
        pane->appendTranscriptLine(paneLine(status, i));
}

// Lines from..to, untimed; the event loop repaints every hundredth line (a
// repaint costs the same whatever the length, so this only shortens the run).
void fillPane(TextPane* pane, bool status, int from, int to)
{
    for (int i = from; i <= to; ++i) {
        appendLine(pane, status, i);
        if (i % 100 == 0)
            QCoreApplication::processEvents();
    }
    // Clears any repaint still pending, which would otherwise be charged to the first timed
    // append.
    QCoreApplication::processEvents();
}

struct Timed {
    std::vector<qint64> call;  // the append call alone
    std::vector<qint64> total; // the call and the repaint it causes
};

// One append and, as between two arrivals, the event loop repainting it.
void timeAppend(TextPane* pane, bool status, int i, Timed& t)
{
    // The total counts from the same start as the call, so it contains the call and the repaint
    // rather than the repaint alone.
    const qint64 a = monotonicNs();
    appendLine(pane, status, i);
    const qint64 b = monotonicNs();
    QCoreApplication::processEvents();
    const qint64 c = monotonicNs();
    t.call.push_back(b - a);
    t.total.push_back(c - a);
}

void benchText()
{
    progress(QStringLiteral("text: 100,000 transcript lines and 100,000 status lines"));
    // The long pane and a fresh one in a second window; the 21 appends ending
    // at the 100,000th line of the one and at the 100th of the other take turns,
    // so both meet the same load on the machine.
    frmMain longWindow, freshWindow;
    showAndWait(longWindow);
    showAndWait(freshWindow);
    constexpr int kLong = 100000, kShort = 100, kSamples = 21;
    for (const bool status : {false, true}) {
        TextPane* longPane = status ? longWindow.txtStatus : longWindow.txtDialog;
        TextPane* freshPane = status ? freshWindow.txtStatus : freshWindow.txtDialog;
        fillPane(longPane, status, 1, kLong - kSamples);
        fillPane(freshPane, status, 1, kShort - kSamples);
        Timed atLong, atShort;
        for (int k = 1; k <= kSamples; ++k) {
            timeAppend(longPane, status, kLong - kSamples + k, atLong);
            timeAppend(freshPane, status, kShort - kSamples + k, atShort);
        }
        const double call100 = median(atShort.call), call100k = median(atLong.call);
        const double tot100 = median(atShort.total), tot100k = median(atLong.total);
        progress(QStringLiteral("  %1: 100th %2 (call %3), 100,000th %4 (call %5)")
                     .arg(status ? "status" : "transcript", us(tot100), us(call100), us(tot100k), us(call100k)));
        // "No slower" with 10 % for the noise of a shared machine.
        const double slower = (tot100k / tot100 - 1) * 100;
        // Pushed directly because the verdict has two parts, each with its own yes or no. Both go
        // by append plus repaint: 105 µs against 100 µs is "+5 %" and passes as no slower.
        g_rows.push_back({QStringLiteral("appending the 100,000th %1 line (TextPane), append and repaint; "
                                         "median of the 21 appends up to it")
                              .arg(status ? QStringLiteral("status") : QStringLiteral("transcript")),
                          QStringLiteral("<= 1 ms, no slower than the 100th"),
                          QStringLiteral("100,000th: %1 (call %2); 100th: %3 (call %4)")
                              .arg(us(tot100k), us(call100k), us(tot100), us(call100)),
                          QStringLiteral("%1 ms: %2; no slower: %3 (%4%5 %)")
                              .arg(QStringLiteral("<= 1"))
                              .arg(tot100k <= 1e6 ? QStringLiteral("yes") : QStringLiteral("**no**"))
                              .arg(slower <= 10 ? QStringLiteral("yes") : QStringLiteral("**no**"))
                              .arg(slower >= 0 ? "+" : "")
                              .arg(slower, 0, 'f', 0)});
    }
}

// One chat line without spaces through a window's dispatcher, as it comes off
// the socket (line buffer, then dispatcher), and the event loop's repaint after.
// Wall time and CPU time, in nanoseconds: the machine is shared, and a busy one
// stretches the wall time by whatever else runs.
struct Spent {
    qint64 wall, cpu;
};

// Takes one complete line with its ending, so the buffer has nothing left over for the next call.
// The source is the slot the line comes from, or -1 for a line from the host.
Spent timeLongLine(tolvane::WindowRoom& room, tolvane::LineBuffer& buffer, const QByteArray& bytes, int source)
{
    const qint64 a = monotonicNs();
    const qint64 c = cpuMicros();
    room.room().dispatcher().ProcessData(buffer.feed(bytes), source);
    QCoreApplication::processEvents();
    // The CPU time is that of the whole process, all threads included, and comes in microseconds,
    // so it is scaled to nanoseconds like the wall time.
    return {monotonicNs() - a, (cpuMicros() - c) * 1000};
}

void benchLongLine()
{
    progress(QStringLiteral("longline: chat lines of 64 KiB and 1 MiB, with and without spaces, on a host and a member"));
    // The host takes the line from a member's slot and relays it; the member
    // takes the relay from its host. Both show it the same way.
    frmMain hostWindow, memberWindow;
    auto* host = new tolvane::WindowRoom(hostWindow, prefsPath(QStringLiteral("longhost")));
    auto* member = new tolvane::WindowRoom(memberWindow, prefsPath(QStringLiteral("longmember")));
    showAndWait(hostWindow);
    showAndWait(memberWindow);
    const QByteArray prefix = "[Message] Ann: ";
    // The byte count covers the prefix and the text but not the line ending. The four vectors
    // collect one sample each per round.
    struct Size {
        qsizetype bytes;
        QString name;
        bool spaces;
        std::vector<qint64> host, member, hostCpu, memberCpu;
    };
    // Words of seven letters and a space: a pasted text, which the pane keeps
    // as one block up to 64 KiB.
    Size sizes[] = {{64 * 1024, QStringLiteral("64 KiB with spaces"), true, {}, {}, {}, {}},
                    {tolvane::LineBuffer::kMaxLine, QStringLiteral("1 MiB with spaces"), true, {}, {}, {}, {}},
                    {64 * 1024, QStringLiteral("64 KiB"), false, {}, {}, {}, {}},
                    {tolvane::LineBuffer::kMaxLine, QStringLiteral("1 MiB"), false, {}, {}, {}, {}}};
    constexpr int kSamples = 7;
    // The host's buffer keeps the default limit on a line, while the member's is made with the
    // higher one that applies to lines from a host.
    tolvane::LineBuffer hostBuffer, memberBuffer(tolvane::LineBuffer::kMaxLineFromHost);
    // Each round goes through all the sizes, so a busy spell of the machine is spread over them
    // instead of distorting one.
    for (int k = 0; k < kSamples; ++k) {
        for (Size& size : sizes) {
            // The text is shortened by the 15 characters of the prefix so that the line has
            // exactly the stated size. Each round has its own letter, "a" to "g", which lets the
            // check below tell the last line from earlier ones.
            QByteArray text(size.bytes - prefix.size(), char('a' + k));
            if (size.spaces) {
                // Puts a space at 7, 15, 23 and so on, which leaves words of seven letters.
                for (qsizetype i = 7; i < text.size(); i += 8)
                    text[i] = ' ';
            }
            const QByteArray line = prefix + text + "\r\n";
            const Spent h = timeLongLine(*host, hostBuffer, line, 1);
            const Spent m = timeLongLine(*member, memberBuffer, line, -1);
            size.host.push_back(h.wall);
            size.hostCpu.push_back(h.cpu);
            size.member.push_back(m.wall);
            size.memberCpu.push_back(m.cpu);
        }
    }
    // Guards against timing lines that were dropped. Both transcripts must be equally long, and
    // the host's must end in 64 times the last round's letter "g": the last line sent is the one
    // of 1 MiB without spaces.
    const bool shown = hostWindow.txtDialog->text().size() == memberWindow.txtDialog->text().size()
        && hostWindow.txtDialog->text().endsWith(QString(64, QLatin1Char(char('a' + kSamples - 1))) + QStringLiteral("\r\n"));
    QStringList measured;
    bool met = shown;
    for (const Size& size : sizes) {
        const double h = median(size.host), m = median(size.member);
        const double hc = median(size.hostCpu), mc = median(size.memberCpu);
        progress(QStringLiteral("  %1: host %2 (CPU %3), member %4 (CPU %5)").arg(size.name, ms(h), ms(hc), ms(m), ms(mc)));
        measured << QStringLiteral("%1: host %2 (CPU %3), member %4 (CPU %5)")
                        .arg(size.name, ms(h, 1), ms(hc, 1), ms(m, 1), ms(mc, 1));
        // Judged on CPU time: 100 ms for a line of the maximum size, 10 ms for 64 KiB, and the
        // host and the member must each meet it.
        const double goal = size.bytes == tolvane::LineBuffer::kMaxLine ? 100e6 : 10e6;
        met = met && hc <= goal && mc <= goal;
    }
    addRow(QStringLiteral("appending one chat line to the transcript, as it comes off the socket, "
                          "with its repaint (host, then a member it is relayed to); median of %1")
               .arg(kSamples),
           QStringLiteral("1 MiB: <= 100 ms each; 64 KiB: <= 10 ms (judged on CPU time)"), measured.join(QStringLiteral("; ")), met);
}

QStringList lineMessages(const QSize& canvas, const Palette& palette, int n)
{
    // The fixed seed makes the stroke the same in every run for a given canvas and palette.
    QRandomGenerator rng(11);
    QStringList lines;
    lines.reserve(n);
    // A freehand stroke: short steps of a few pixels, as mouse moves give.
    int x = canvas.width() / 2, y = canvas.height() / 2;
    for (int i = 0; i < n; ++i) {
        // Steps of -10 to +10 pixels in each direction, held inside the canvas so that every
        // segment can be seen and really has to be drawn.
        const int nx = std::clamp(x + int(rng.bounded(21)) - 10, 0, canvas.width() - 1);
        const int ny = std::clamp(y + int(rng.bounded(21)) - 10, 0, canvas.height() - 1);
        // A new colour every 500 lines, starting over when the palette is used up.
        const qint32 colour = palette.colourRef(int(i / 500) % palette.count());
        // Five fields in a fixed order: start x and y, end x and y, colour. Coordinates travel as
        // pixels times 15, so pixel 120 is sent as 1800.
        lines << tolvane::makeLine(tolvane::TagId::Line,
                                   tolvane::numericField(qint64(x) * 15) + tolvane::numericField(qint64(y) * 15)
                                       + tolvane::numericField(qint64(nx) * 15)
                                       + tolvane::numericField(qint64(ny) * 15)
                                       + tolvane::numericField(qint64(colour)));
        // The next segment starts where this one ended, which makes the lines one connected
        // stroke.
        x = nx;
        y = ny;
    }
    return lines;
}

void benchDraw()
{
    progress(QStringLiteral("draw: 10,000 received \"[Line]\" lines"));
    frmMain window;
    auto* windowRoom = new tolvane::WindowRoom(window, prefsPath(QStringLiteral("draw")));
    showAndWait(window);
    tolvane::Dispatcher& dispatcher = windowRoom->room().dispatcher();
    const QStringList lines = lineMessages(window.picDraw->size(), *window.picSelColor, 10000);
    // Kept for comparison: if the canvas still looks like this afterwards, nothing was drawn and
    // the time means nothing.
    const QImage blank = window.picDraw->image();

    // One line per arrival, as the host's queue sends them, each repainted.
    const qint64 a = monotonicNs();
    for (const QString& line : lines) {
        dispatcher.ProcessData({line}, -1);
        QCoreApplication::processEvents();
    }
    const qint64 one = monotonicNs() - a;
    // Must be read before the canvas is cleared for the second run.
    const bool drawn = window.picDraw->image() != blank;

    // All of them in one arrival, repainted once.
    windowRoom->room().view.clearCanvas();
    QCoreApplication::processEvents();
    const qint64 b = monotonicNs();
    dispatcher.ProcessData(lines, -1);
    QCoreApplication::processEvents();
    const qint64 batch = monotonicNs() - b;

    // The goal applies to the run with one line per arrival, where each line pays for its own
    // repaint: 300 ms for the 10,000 lines would be 30 µs a line. The batch figure is reported
    // beside it.
    const double perLine = double(one) / lines.size();
    progress(QStringLiteral("  %1 per line one at a time, %2 in one arrival; canvas changed: %3")
                 .arg(us(perLine, 2), us(double(batch) / lines.size(), 2))
                 .arg(drawn ? "yes" : "no"));
    addRow(QStringLiteral("drawing 10,000 received \"[Line]\" lines on the canvas (dispatcher, DrawingBoard, repaint)"),
           QStringLiteral("<= 50 µs per line"),
           QStringLiteral("%1 per line, one line per arrival; %2 per line in one arrival")
               .arg(us(perLine, 1), us(double(batch) / lines.size(), 1)),
           perLine <= 50e3 && drawn);
}

// A session bus of the benchmark's own with a stand-in notification service on
// a second connection, so the desktop the benchmarks run on is never notified
// and the notifications' round trips are real.
class StandInNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    int notified = 0;

public slots:
    // The public slots are exported as D-Bus methods, so the name and the parameter types, unused
    // ones included, form the signature a caller has to match.
    uint Notify(const QString&, uint replacesId, const QString&, const QString&, const QString&,
                const QStringList&, const QVariantMap&, int)
    {
        ++notified;
        // Answers with the id to be replaced, or 1 for a new notification; 0 would not do, as it
        // stands for "replaces nothing" in the request.
        return replacesId != 0 ? replacesId : 1;
    }
    // Has nothing to close, but must exist so that the call is answered as a real service would
    // answer it.
    void CloseNotification(uint) {}
    QStringList GetCapabilities() { return {QStringLiteral("body"), QStringLiteral("body-markup")}; }
};

class PrivateBus {
public:
    PrivateBus()
    {
        // The daemon stays in the foreground so that it remains this QProcess's child and can be
        // terminated with it. It prints the address of its bus to stdout, where it is read below.
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        // Where dbus-daemon is missing or prints nothing, the object stays not ready, and
        // benchNotify() measures without a bus.
        if (!m_daemon.waitForStarted(5000) || !waitUntil([&] { return m_daemon.canReadLine(); }, 5000))
            return;
        const QString address = QString::fromLatin1(m_daemon.readLine()).trimmed();
        m_client = QDBusConnection::connectToBus(address, QStringLiteral("bench-client"));
        // A second connection with a name of its own, so that calls travel through the daemon
        // instead of staying within one connection.
        QDBusConnection service = QDBusConnection::connectToBus(address, QStringLiteral("bench-service"));
        // The object is registered before the service name, so whoever finds the name also finds
        // something that answers. A failure at any step leaves the bus not ready.
        m_ready = m_client.isConnected()
            && service.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &stand,
                                      QDBusConnection::ExportAllSlots)
            && service.registerService(QStringLiteral("org.freedesktop.Notifications"));
    }
    ~PrivateBus()
    {
        // The names are those given to connectToBus(). Both connections are given up before the
        // daemon is told to end.
        QDBusConnection::disconnectFromBus(QStringLiteral("bench-client"));
        QDBusConnection::disconnectFromBus(QStringLiteral("bench-service"));
        m_daemon.terminate();
        m_daemon.waitForFinished(3000);
    }
    bool ready() const { return m_ready; }
    QDBusConnection client() const { return m_client; }

    StandInNotifications stand;

private:
    QProcess m_daemon;
    QDBusConnection m_client{QString()};
    bool m_ready = false;
};

// The work a chat line from someone else adds for the notifications: the
// window's hook, with the window active, and with another window active.
void benchNotify()
{
    progress(QStringLiteral("notify: the notifier's work for each arriving chat line, window active and not"));
    // Declared before the window, so it is destroyed after it and the bus is still there while the
    // window and its notifier go away.
    PrivateBus bus;
    frmMain window;
    auto* windowRoom = new tolvane::WindowRoom(window, prefsPath(QStringLiteral("notify")));
    if (bus.ready())
        windowRoom->notifier().useBus(bus.client());
    else
        progress(QStringLiteral("  no dbus-daemon: measured without the notifications' calls"));
    showAndWait(window);
    QWidget other;
    const QString sender = QStringLiteral("Member7");
    const QString line = QStringLiteral("chat line 123 of an ordinary length");

    // Batches of lines in a tight loop; the time per line of each batch.
    auto perLine = [&](int batches, int perBatch, int pauseMs) {
        // One reading of the clock covers a whole batch of 10,000 lines, so its own cost hardly
        // counts. The pause is outside the timed part, which keeps the handling of replies out of
        // the figure.
        std::vector<qint64> each;
        for (int b = 0; b < batches; ++b) {
            const qint64 t0 = threadCpuNs();
            for (int i = 0; i < perBatch; ++i)
                windowRoom->chatLineArrived(sender, line);
            each.push_back((threadCpuNs() - t0) / perBatch);
            runFor(pauseMs); // the event loop takes the calls and their answers
        }
        return median(each);
    };

    window.activateWindow();
    waitUntil([&] { return window.isActiveWindow(); }, 5000);
    // Remembered for the verdict: on a desktop that refuses to activate the window, the "active"
    // figure would in fact be the other case.
    const bool wasActive = windowRoom->notifier().isActive();
    const double active = perLine(21, 10000, 5);

    other.show();
    other.activateWindow();
    // Waits for the notifier's own view to change as well, since that is what decides the path a
    // line takes.
    waitUntil([&] { return other.isActiveWindow() && !windowRoom->notifier().isActive(); }, 5000);
    // Most lines only go into the next notification; one a second at most
    // sends it, from the line itself or from the timer that waits for the second.
    const double inactive = perLine(21, 10000, 5);
    // The line that sends: the first after a gap of a second.
    std::vector<qint64> sending;
    // Each round waits slightly longer than the notifier's gap, so that its single line is free to
    // send at once and is not held for later.
    for (int k = 0; k < 5; ++k) {
        runFor(tolvane::ChatNotifier::kGapMs + 20);
        const qint64 t0 = threadCpuNs();
        windowRoom->chatLineArrived(sender, line);
        sending.push_back(threadCpuNs() - t0);
    }
    runFor(50);
    const int notified = bus.stand.notified;
    progress(QStringLiteral("  active %1, not active %2 a line, %3 for the line that sends; %4 notifications")
                 .arg(us(active, 3), us(inactive, 2), us(median(sending), 1))
                 .arg(notified));
    addRow(QStringLiteral("the notifier's work for each arriving chat line from someone else (CPU time, median of "
                          "21 runs of 10,000 lines): with the window active; with another window active; and the "
                          "line that sends a notification (at most one a second)"),
           QStringLiteral("active: < 5 µs"),
           QStringLiteral("active %1; not active %2 a line (median), the line that sends %3 (median of 5); "
                          "%4 notifications sent%5")
               .arg(us(active, 3), us(inactive, 2), us(median(sending), 1))
               .arg(notified)
               .arg(bus.ready() ? QString() : QStringLiteral(" (no bus)")),
           wasActive && active < 5000);
}

// The board a newcomer gets: a busy canvas of 10,000 strokes, each from one
// random point of the canvas to another in one of the sixteen colours, the
// worst a palette of sixteen makes for the picture's size.
void benchBoard()
{
    progress(QStringLiteral("board: the \"[Board]\" line of a canvas with 10,000 random strokes"));
    frmMain hostWindow;
    auto* host = new tolvane::WindowRoom(hostWindow, prefsPath(QStringLiteral("board-host")));
    frmMain memberWindow;
    auto* member = new tolvane::WindowRoom(memberWindow, prefsPath(QStringLiteral("board-member")));
    showAndWait(hostWindow);
    showAndWait(memberWindow);

    QRandomGenerator rng(11);
    const Palette& palette = *hostWindow.picSelColor;
    // The bound is exclusive: 241 gives pixels 0 to 240, sent as 0 to 3600.
    const auto twips = [&](int bound) { return tolvane::numericField(qint64(rng.bounded(bound)) * 15); };
    QStringList strokes;
    for (int i = 0; i < 10000; ++i) {
        // Drawn in separate initialisers, which run from left to right. Inside one sum the
        // compiler could call the generator in any order, and the same seed could then give
        // another picture.
        const QString x1 = twips(241), y1 = twips(193), x2 = twips(241), y2 = twips(193);
        strokes << tolvane::makeLine(
            tolvane::TagId::Line,
            x1 + y1 + x2 + y2 + tolvane::numericField(qint64(palette.colourRef(int(rng.bounded(16))))));
    }
    host->room().dispatcher().ProcessData(strokes, -1);
    QCoreApplication::processEvents();

    // Each piece of work is timed on the wall clock and in the thread's CPU
    // time, after a pause of a few ms as between two joins.
    struct Times {
        std::vector<qint64> wall, cpu;
    };
    // The pause comes before the clocks are read and is not counted. The wall clock is read
    // outermost, so its span contains the CPU time's.
    const auto timed = [](Times& t, const std::function<void()>& work) {
        runFor(5);
        const qint64 t0 = monotonicNs(), c0 = threadCpuNs();
        work();
        t.cpu.push_back(threadCpuNs() - c0);
        t.wall.push_back(monotonicNs() - t0);
    };
    // A member's work: the line through its dispatcher onto a blank canvas, repainted.
    tolvane::Dispatcher& dispatcher = member->room().dispatcher();
    // Clearing and its repaint happen before the clock starts. The canvas is cleared before each
    // run and not after the last, so the member is left holding the result of the final one; the
    // checks after each call rely on that.
    const auto timeTaking = [&](const QString& line, int runs) {
        Times t;
        for (int i = 0; i < runs; ++i) {
            member->clearCanvas();
            QCoreApplication::processEvents();
            timed(t, [&] {
                dispatcher.ProcessData({line}, -1);
                QCoreApplication::processEvents();
            });
        }
        return t;
    };

    // The host's work: the canvas at its logical size, made into the line.
    constexpr int kRuns = 41;
    Times make;
    QString line;
    for (int i = 0; i < kRuns; ++i) {
        // The canvas does not change between runs, so each produces the same line, and the last
        // one is used below.
        timed(make, [&] {
            line = tolvane::makeLine(tolvane::TagId::Board, tolvane::boardPayload(host->boardPicture()));
        });
    }
    // The two bytes added are the line ending, which travels with the line.
    const qsizetype bytes = line.toUtf8().size() + 2;
    const Times take = timeTaking(line, kRuns);
    // Compares pixel by pixel, so a fast but lossy or failed transfer does not pass.
    const bool same = member->boardPicture() == host->boardPicture();

    // A picture filled up to the member's receive bound with a private chunk.
    const auto filledToBound = [](QByteArray png) {
        // Base64 turns 3 bytes into 4 characters, and "[Board] " takes 8. With the bound of 4 MiB
        // that leaves room for 4,194,296 / 4 * 3 = 3,145,722 bytes of PNG. Off that go the picture
        // itself and the 12 bytes of the chunk's length, type and checksum, so the finished line
        // is exactly 4,194,304 characters long.
        const qsizetype fill = (tolvane::LineBuffer::kMaxLineFromHost - 8) / 4 * 3 - png.size() - 12;
        QByteArray chunk(4, '\0');
        // PNG stores chunk lengths with the high byte first.
        qToBigEndian<quint32>(quint32(fill), chunk.data());
        // Position 33 is just behind the 8-byte signature and the 25-byte header chunk, which has
        // to stay first. The lower-case first letter of the type marks a chunk that a reader may
        // skip.
        png.insert(33, chunk + "prVt" + QByteArray(fill, 'p') + QByteArray(4, '\0'));
        return QStringLiteral("[Board] ") + QString::fromLatin1(png.toBase64());
    };
    // The worst a host can send within the member's receive bound: the same
    // picture carrying a private chunk that fills the line up to the bound.
    const QString bound =
        filledToBound(QByteArray::fromBase64(tolvane::boardPayload(host->boardPicture()).toLatin1()));
    const Times takeBound = timeTaking(bound, 11);
    const bool boundTaken = member->boardPicture() == host->boardPicture();

    // What the member's canvas looks like after clearing, and so what must still be there when a
    // line has been dropped.
    QImage blank(tolvane::kBoardSize, QImage::Format_RGB32);
    blank.fill(Qt::white);
    // The heaviest line a member takes: 16 bits a channel with alpha, every
    // pixel its own colour, the most pixel data a board's PNG may inflate to
    // (0.37 MB), filled up to the bound likewise.
    QImage noise(tolvane::kBoardSize, QImage::Format_RGBA64);
    for (int y = 0; y < noise.height(); ++y) {
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixelColor(x, y, QColor::fromRgba64(quint16(rng.generate()), quint16(rng.generate()),
                                                         quint16(rng.generate()), 0xffff));
    }
    QByteArray noisePng;
    {
        QBuffer buffer(&noisePng);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter(&buffer, "png").write(noise);
    }
    const QString heaviest = filledToBound(noisePng);
    const Times takeHeaviest = timeTaking(heaviest, 11);
    // Equality with the decoded payload alone would not do: two null pictures are equal as well,
    // and a canvas left blank must not count as taken. The 8 characters skipped are the tag and
    // its space.
    const bool heaviestTaken = member->boardPicture() == tolvane::boardFromPayload(QStringView(heaviest).mid(8))
        && !member->boardPicture().isNull() && member->boardPicture() != blank;

    // The bomb: a valid picture whose pixel data go on with 2.6 MB of
    // compressed zeros, some GB inflated.
    qint64 zeros = 0;
    // The call also reports through its second argument how many zeros the data inflate to, which
    // the row quotes.
    const QString bomb = QStringLiteral("[Board] ")
        + QString::fromLatin1(tolvane::test::boardBomb(2600 * 1024, &zeros).toBase64());
    const Times takeBomb = timeTaking(bomb, 11);
    // timeTaking() clears the canvas before each run, so a blank canvas afterwards means the
    // picture was not drawn.
    const bool bombDropped = member->boardPicture() == blank;

    // The decoding alone (base64, chunks, inflating, Qt's reader), CPU time.
    const auto decodeCpu = [&](const QString& line) {
        // Calls the decoder directly, without dispatcher, canvas or repaint. The picture is thrown
        // away, since the checks above have already judged the result.
        Times t;
        for (int i = 0; i < 11; ++i)
            timed(t, [&] { tolvane::boardFromPayload(QStringView(line).mid(8)); });
        return median(t.cpu);
    };
    const double decodeHeaviest = decodeCpu(heaviest);
    const double decodeBomb = decodeCpu(bomb);

    progress(QStringLiteral("  %1 bytes; made in %2 (CPU %3), taken in %4 (CPU %5), medians; same pixels: %6; "
                            "%7 bytes at the bound taken in %8 (CPU %9, %10)")
                 .arg(bytes)
                 .arg(ms(median(make.wall)), ms(median(make.cpu)), ms(median(take.wall)), ms(median(take.cpu)))
                 .arg(same ? "yes" : "no")
                 .arg(bound.size() + 2)
                 .arg(ms(median(takeBound.wall)), ms(median(takeBound.cpu)))
                 .arg(boundTaken ? "taken" : "dropped"));
    // Bytes 24 and 25 of a PNG follow the signature, the header chunk's length and type, and the
    // width and height. Printing them shows whether the writer really kept 16 bits a channel.
    progress(QStringLiteral("  heaviest: PNG of bit depth %1, colour type %2").arg(int(noisePng[24])).arg(int(noisePng[25])));
    progress(QStringLiteral("  heaviest (%1 characters): taken in %2 (CPU %3), decoded in %4 CPU, %5; bomb (%6 "
                            "characters, %7 zeros): %8 (CPU %9), decoded in %10 CPU, %11")
                 .arg(heaviest.size())
                 .arg(ms(median(takeHeaviest.wall)), ms(median(takeHeaviest.cpu)), ms(decodeHeaviest))
                 .arg(heaviestTaken ? "taken" : "NOT taken")
                 .arg(bomb.size())
                 .arg(zeros)
                 .arg(ms(median(takeBomb.wall)), ms(median(takeBomb.cpu)), ms(decodeBomb))
                 .arg(bombDropped ? "dropped" : "NOT dropped"));
    addRow(QStringLiteral("the \"[Board]\" line for a busy board (10,000 random strokes in 16 colours): its size"),
           QStringLiteral("<= 64 KiB"),
           QStringLiteral("%1 bytes (%2 KiB)").arg(bytes).arg(double(bytes) / 1024, 0, 'f', 1),
           bytes <= 64 * 1024 && same);
    // The verdict here goes by the wall clock, for the making and the taking each; the CPU times
    // are shown beside it to explain a miss on a busy machine.
    addRow(QStringLiteral("the host's work to make that line (canvas to base64 PNG), and a member's to take "
                          "it (dispatcher, decoding, canvas, repaint)"),
           QStringLiteral("<= 10 ms each"),
           QStringLiteral("make %1, take %2 (medians of %3; 95th percentile %4 and %5); CPU time %6 and %7")
               .arg(ms(median(make.wall)), ms(median(take.wall)))
               .arg(kRuns)
               .arg(ms(percentile(make.wall, 0.95)), ms(percentile(take.wall, 0.95)))
               .arg(ms(median(make.cpu)), ms(median(take.cpu))),
           median(make.wall) <= 10e6 && median(take.wall) <= 10e6 && same);
    g_rows.push_back({QStringLiteral("a member taking the largest \"[Board]\" line its host may send (the picture "
                                     "above, filled up to the 4 MiB receive bound with a chunk of no use)"),
                      QStringLiteral("none; shows the cost is bounded"),
                      QStringLiteral("%1, CPU time %2 (medians of 11)")
                          .arg(ms(median(takeBound.wall)), ms(median(takeBound.cpu))),
                      QStringLiteral("-")});
    // The goal is on the decoding; taking the line whole adds the dispatcher's
    // copy of the payload (8 MB of UTF-16), which costs most when the heap
    // hands out fresh pages: each first touch is a page fault.
    addRow(QStringLiteral("a member decoding the heaviest \"[Board]\" line it accepts (16 bits a channel with "
                          "alpha, every pixel its own colour: the most pixel data a board may inflate to, filled up "
                          "to the receive bound likewise), and taking it whole (dispatcher, decoding, canvas, repaint)"),
           QStringLiteral("decoding <= 10 ms"),
           QStringLiteral("decoding %1 CPU; taking %2, CPU time %3 (medians of 11)")
               .arg(ms(decodeHeaviest), ms(median(takeHeaviest.wall)), ms(median(takeHeaviest.cpu))),
           decodeHeaviest <= 10e6 && heaviestTaken);
    // Judged twice: the decoding must stay within 10 ms of CPU time although the data would
    // inflate to gigabytes, and the picture must not have appeared.
    addRow(QStringLiteral("a member decoding and dropping a \"[Board]\" bomb: a valid picture whose pixel data go "
                          "on with 2.6 MB of compressed zeros (%1 GB inflated; a line of %2 characters)")
               .arg(double(zeros) / 1e9, 0, 'f', 1)
               .arg(bomb.size()),
           QStringLiteral("decoding <= 10 ms; dropped"),
           QStringLiteral("decoding %1 CPU; taking %2, CPU time %3 (medians of 11)")
               .arg(ms(decodeBomb), ms(median(takeBomb.wall)), ms(median(takeBomb.cpu))),
           decodeBomb <= 10e6 && bombDropped);
}

// ---------------------------------------------------------------------------
// Fresh processes

QString probePath() { return QCoreApplication::applicationDirPath() + QStringLiteral("/tolvane_probe"); }

// A configuration folder holding a preferences file with these settings.
QString configHome(const QString& name, qint32 firstLocal, qint32 firstRemote, qint16 maxConnections)
{
    // Each name has a folder of its own, so probes with different settings do not read each
    // other's file. probeEnvironment() hands the returned path to the child.
    const QString dir = g_dir->filePath(name);
    QDir().mkpath(dir);
    tolvane::WritePreferences(dir + QStringLiteral("/brisolo.ini"),
                              tolvane::Settings{firstLocal, firstRemote, maxConnections});
    return dir;
}

QProcessEnvironment probeEnvironment(const QString& config)
{
    // Starts from the real environment so the child still finds its libraries and paths, then
    // replaces two entries: the configuration folder, and the platform, so that no window appears
    // on the desktop.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

QHash<QString, qint64> parseFigures(const QByteArray& out)
{
    // Keeps lines of exactly two words and passes over the rest, such as "joined". A name printed
    // twice keeps its later value, and a second word that is not a number counts as 0.
    QHash<QString, qint64> figures;
    for (const QByteArray& line : out.split('\n')) {
        const QList<QByteArray> parts = line.trimmed().split(' ');
        if (parts.size() == 2)
            figures.insert(QString::fromLatin1(parts[0]), parts[1].toLongLong());
    }
    return figures;
}

double cpuPercent(const QHash<QString, qint64>& f)
{
    // CPU time over wall time, both in microseconds: 15,000 of 10,000,000 is 0.15 %. Without a
    // wall time the result is -1, which benchIdle() counts as a miss; 0 would look like a perfect
    // score.
    const qint64 wall = f.value(QStringLiteral("wall_us"));
    return wall > 0 ? 100.0 * double(f.value(QStringLiteral("cpu_us"))) / double(wall) : -1;
}

void benchIdle()
{
    progress(QStringLiteral("idle: an idle window for 10 s"));
    QProcess window;
    window.setProcessEnvironment(probeEnvironment(configHome(QStringLiteral("idle"), 20600, 20700, 8)));
    window.start(probePath(), {QStringLiteral("idle"), QStringLiteral("10")});
    waitUntil([&] { return window.state() == QProcess::NotRunning; }, 30000);
    const double windowCpu = cpuPercent(parseFigures(window.readAllStandardOutput()));

    progress(QStringLiteral("idle: a hosting window with an idle room of 7 members for 10 s"));
    QProcess host;
    host.setProcessEnvironment(probeEnvironment(
        configHome(QStringLiteral("idle-host"), kIdleHostPorts, kIdleHostPorts + 100, 8)));
    QByteArray hostOut;
    // This child's output is collected as it comes, because the members may connect only after it
    // has said "listening". The idle window before it needed one read at its end.
    QObject::connect(&host, &QProcess::readyReadStandardOutput, [&] { hostOut += host.readAllStandardOutput(); });
    host.start(probePath(), {QStringLiteral("idle-host"), QStringLiteral("10"), QStringLiteral("7")});
    waitUntil([&] { return hostOut.contains("listening") || host.state() == QProcess::NotRunning; }, 10000);
    auto members = makeMembers(7, kIdleHostPorts, 8);
    for (auto& m : members) {
        m->connect();
        if (!waitUntil([&] { return m->view.hostLabel == QStringLiteral("Host") && m->idle(); }, 10000))
            progress(QStringLiteral("  %1 did not join").arg(m->name()));
    }
    // The probe ends by itself after its measuring time. The members stay in scope until then, so
    // the room remains full while it is measured.
    waitUntil([&] { return host.state() == QProcess::NotRunning; }, 40000);
    hostOut += host.readAllStandardOutput();
    const double hostCpu = cpuPercent(parseFigures(hostOut));
    progress(QStringLiteral("  idle window %1 %, hosting window with 7 idle members %2 %")
                 .arg(windowCpu, 0, 'f', 3).arg(hostCpu, 0, 'f', 3));
    addRow(QStringLiteral("CPU of an idle window over 10 s, and of a host with an idle room of 7 members"),
           QStringLiteral("<= 0.2 % of one core each"),
           QStringLiteral("window %1 %, host %2 %").arg(windowCpu, 0, 'f', 3).arg(hostCpu, 0, 'f', 3),
           windowCpu >= 0 && windowCpu <= 0.2 && hostCpu >= 0 && hostCpu <= 0.2);
}

void benchStartup()
{
    const int runs = 5;
    QStringList measured;
    bool met = true;
    // A small room and the largest value a qint16 holds, which shows what the number of slots
    // costs at start-up.
    for (const qint16 max : {qint16(8), qint16(32767)}) {
        progress(QStringLiteral("startup: iMaxConnections %1, %2 fresh processes").arg(max).arg(runs));
        const QString config = configHome(QStringLiteral("startup-%1").arg(max), 20600, 20700, max);
        std::vector<qint64> times, rss;
        for (int i = 0; i < runs; ++i) {
            QProcess probe;
            probe.setProcessEnvironment(probeEnvironment(config));
            // Read before the child is created and handed to it as an argument. The monotonic
            // clock is the same in every process, so the child's figure includes its own creation
            // and loading.
            const qint64 launched = monotonicNs();
            probe.start(probePath(), {QStringLiteral("startup"), QString::number(launched)});
            waitUntil([&] { return probe.state() == QProcess::NotRunning; }, 20000);
            const auto f = parseFigures(probe.readAllStandardOutput());
            // The probe reports microseconds; the helpers here expect nanoseconds. A probe that
            // printed nothing gives 0.
            times.push_back(f.value(QStringLiteral("startup_us")) * 1000);
            rss.push_back(f.value(QStringLiteral("rss_kib")));
        }
        const double t = median(times);
        // The time is a median, but for memory the worst of the runs counts.
        const double mem = double(*std::max_element(rss.begin(), rss.end())) / 1024.0;
        const double goalMs = max == 8 ? 300 : 1000;
        const double goalMb = max == 8 ? 80 : 200;
        progress(QStringLiteral("  start-up median %1 (runs: %2), RSS at most %3 MiB")
                     .arg(ms(t, 0))
                     .arg([&] {
                         QStringList s;
                         for (qint64 v : times)
                             s << QString::number(v / 1'000'000);
                         return s.join(u' ');
                     }())
                     .arg(mem, 0, 'f', 1));
        measured << QStringLiteral("%1: %2, %3 MiB").arg(max).arg(ms(t, 0)).arg(mem, 0, 'f', 1);
        // A median of 0 means that most probes reported nothing, so it must not pass as a very
        // fast start.
        met = met && t <= goalMs * 1e6 && mem <= goalMb && t > 0;
    }
    addRow(QStringLiteral("start-up to the window shown (median of 5 fresh processes), and resident memory "
                          "after start-up, with iMaxConnections 8 and 32,767"),
           QStringLiteral("<= 300 ms and 80 MB with 8; <= 1 s and 200 MB with 32,767"),
           measured.join(QStringLiteral("; ")), met);
}

// Prints a Markdown table with the rows in the order they were added. It goes to stdout, apart
// from the progress on stderr, so it can be redirected on its own.
void printTable()
{
    std::printf("\n| figure | goal | measured | met |\n|---|---|---|---|\n");
    for (const Row& r : g_rows)
        std::printf("| %s | %s | %s | %s |\n", qPrintable(r.figure), qPrintable(r.goal),
                    qPrintable(r.measured), qPrintable(r.verdict));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    registerFonts();
    g_dir = std::make_unique<QTemporaryDir>();
    // The helpers' last argument "private" makes them join a private room.
    const QString helperPassword = argc == 5 && QByteArray(argv[4]) == "private" ? kBenchPassword : QString();
    // The helpers are dealt with before the names are checked, because "peer", "paster" and
    // "memhost" are not benchmarks and would be refused below. Four arguments mean an open room;
    // the fifth carries the word for a private one.
    if ((argc == 4 || argc == 5) && QByteArray(argv[1]) == "peer")
        return runPeer(QByteArray(argv[2]).toInt(), QByteArray(argv[3]).toInt(), helperPassword);
    if ((argc == 4 || argc == 5) && QByteArray(argv[1]) == "paster")
        return runPaster(QByteArray(argv[2]).toInt(), QByteArray(argv[3]).toInt(), helperPassword);
    // Here the third argument is the number of members rather than a port.
    if (argc == 5 && QByteArray(argv[1]) == "memhost")
        return runMemoryHost(QByteArray(argv[2]).toInt(), QByteArray(argv[3]).toInt(),
                             QByteArray(argv[4]) == "private" ? kBenchPassword : QString());

    // Asks the application and not argv, since Qt has taken out the options it handles itself.
    QStringList chosen = app.arguments().mid(1);
    // The order of a full run, and the list of accepted names. Each entry needs its branch in the
    // chain below, or it would be accepted and measure nothing.
    const QStringList all = {QStringLiteral("queue"), QStringLiteral("relay"), QStringLiteral("chat8"), QStringLiteral("room32"),
                             QStringLiteral("text"), QStringLiteral("longline"), QStringLiteral("draw"),
                             QStringLiteral("board"), QStringLiteral("notify"), QStringLiteral("idle"),
                             QStringLiteral("startup"), QStringLiteral("floodjoins"),
                             QStringLiteral("floodchat"), QStringLiteral("private")};
    if (chosen.isEmpty())
        chosen = all;
    // All names are checked before anything runs, so a mistyped last one does not surface after
    // minutes of measuring.
    for (const QString& c : chosen) {
        if (!all.contains(c)) {
            std::fprintf(stderr, "unknown benchmark %s; choose from: %s\n", qPrintable(c),
                         qPrintable(all.join(u' ')));
            return 2;
        }
    }

    const QString loadBefore = loadAverage();
    progress(QStringLiteral("load average before: %1").arg(loadBefore));
    // Must come before the benchmarks, because the queue's row quotes both rates.
    measureTickRates();
    // Runs in the order given on the command line; a name given twice is measured twice and adds
    // its rows twice.
    for (const QString& c : chosen) {
        if (c == QLatin1StringView("queue"))
            benchQueue(false);
        else if (c == QLatin1StringView("relay"))
            benchQueue(true);
        else if (c == QLatin1StringView("chat8"))
            benchChat8();
        else if (c == QLatin1StringView("room32"))
            benchRoom32();
        else if (c == QLatin1StringView("text"))
            benchText();
        else if (c == QLatin1StringView("longline"))
            benchLongLine();
        else if (c == QLatin1StringView("draw"))
            benchDraw();
        else if (c == QLatin1StringView("board"))
            benchBoard();
        else if (c == QLatin1StringView("notify"))
            benchNotify();
        else if (c == QLatin1StringView("idle"))
            benchIdle();
        else if (c == QLatin1StringView("startup"))
            benchStartup();
        else if (c == QLatin1StringView("floodjoins"))
            benchFlood(true);
        else if (c == QLatin1StringView("floodchat"))
            benchFlood(false);
        else if (c == QLatin1StringView("private"))
            benchPrivate();
        // Let closed connections finish before the next benchmark.
        runFor(200);
    }
    printTable();
    // The load is read again at the end, so that a change during the run shows.
    std::printf("\nLoad average (1, 5, 15 min) before: %s; after: %s. %d cores.\n", qPrintable(loadBefore),
                qPrintable(loadAverage()), QThread::idealThreadCount());
    // A missed goal does not change the exit code; it shows in the table alone.
    return 0;
}

#include "bench.moc"
