// The pen's benchmarks: a private room's join while other addresses squat on
// it, and what connections that never finish cost the host. The host runs in
// this process; the squatters in a child process (this program again), so the
// host's memory and its thread's time are its own.
//
//   tolvane_bench_pen                                   all rows, one table
//   tolvane_bench_pen churn                             the churn row alone
//   tolvane_bench_pen squat <port> <addresses> <each> silent|hello
//       the squatters: from 127.0.0.2 on, each address keeps <each> connections
//       open, reopening each one the host closes (run by the benchmarks)

#include "BenchRoom.h"
#include "Measure.h"
#include "net/Lobby.h"
#include "net/Pen.h"
#include "net/RoomKey.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace bench;
using tolvane::Pen;

namespace {

// Ports of their own, apart from the tests' and bench.cpp's: hosts 17000.. and
// 17200.., members 100 above each.
constexpr qint32 kPenPorts = 17000;
// Host and member are both given this same password. benchChurn sets none, so its room is open.
const QString kPassword = QStringLiteral("a bench room's password");

// One line of the final table. The verdict is finished text, decided by the benchmark that adds
// the row, so main only prints it.
struct Row {
    QString figure, goal, measured, verdict;
};
std::vector<Row> g_rows;

// Goes to stderr, so that stdout carries nothing but the table and can be redirected on its own.
void progress(const QString& text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
    std::fflush(stderr);
}

// ---- the squatters' side ----

QByteArray captureClientHello()
{
    // A plain TCP server that never answers. The real TLS client below therefore stalls after its
    // first message, and what this side reads is a genuine ClientHello.
    QTcpServer catcher;
    if (!catcher.listen(QHostAddress::LocalHost))
        return {};
    QSslSocket client;
    client.setSslConfiguration(tolvane::RoomKey::tlsConfiguration());
    client.connectToHostEncrypted(QStringLiteral("127.0.0.1"), catcher.serverPort());
    if (!waitUntil([&] { return catcher.hasPendingConnections(); }, 5000))
        return {};
    QTcpSocket* caught = catcher.nextPendingConnection();
    QByteArray hello;
    // The condition does the collecting: each check appends what has arrived since the last, as
    // the message may come in pieces. The wait ends above 100 bytes, or after 5 s with whatever is
    // there.
    waitUntil([&] { return (hello += caught->readAll()).size() > 100; }, 5000);
    return hello;
}

// The a-th squatter's address, from 127.0.0.2 on, past 127.0.0.255 into
// 127.0.1.x and on (all of 127/8 is this machine); none ends in .0 or .255.
QHostAddress squatterAddress(int a)
{
    // n is the offset from 127.0.0.0. For a = 0 it stays 2; a = 252 gives 254; the next step
    // reaches 255 and skips on to 257, so a = 253 is 127.0.1.1. The last of 600 addresses, a =
    // 599, is 127.0.2.93.
    quint32 n = 2;
    for (int i = 0; i < a; ++i) {
        ++n;
        if ((n & 0xFF) == 0xFF)
            n += 2;
    }
    return QHostAddress(0x7F000000u + n);
}

// Opens addresses times each connections, then lives in the event loop, where every connection
// that ends is replaced by a new one from the same address. The number of sockets thus stays level
// however fast the host closes them.
int runSquatters(quint16 port, int addresses, int each, const QByteArray& mode)
{
    // Captured once and replayed on each connection, so the child spends no TLS work per
    // connection. In any mode but hello it stays empty and nothing is written.
    const QByteArray says = mode == "hello" ? captureClientHello() : QByteArray();
    QObject owner;
    // A std::function, because the handlers inside have to call it again. They hold it by
    // reference, which works since it lives in this frame for as long as exec() runs.
    std::function<void(const QHostAddress&)> open = [&](const QHostAddress& from) {
        auto* s = new QTcpSocket(&owner);
        // Binding before connecting sets the source address, which is what makes one process look
        // like many addresses to the host.
        s->bind(from);
        QObject::connect(s, &QTcpSocket::connected, s, [s, says] {
            if (!says.isEmpty())
                s->write(says);
        });
        // Once, whichever of the two comes: closed by the host, or refused
        // while no slot listened on the port (a member held it).
        auto again = [s, from, &open](int delayMs) {
            // A close by the host can raise both errorOccurred and disconnected. Without this mark
            // one lost connection would be replaced by two, and the number of squatters would
            // grow.
            if (s->property("reopened").toBool())
                return;
            s->setProperty("reopened", true);
            // Deleted later, not at once, because this runs inside one of the socket's own
            // signals.
            s->deleteLater();
            // The timer's context is the owner, not the socket, which is about to be deleted and
            // would take the pending call with it. Even a delay of 0 goes through the event loop,
            // so reopening doesn't recurse.
            QTimer::singleShot(delayMs, s->parent(), [from, &open] { open(from); });
        };
        QObject::connect(s, &QTcpSocket::disconnected, &owner, [again] { again(0); });
        // A connection that never came up gives no disconnected signal, so failed attempts are
        // caught here. While the socket is still connected the error is left to the disconnected
        // handler. A refusal waits 10 ms, so that a port with no listener isn't hammered in a
        // tight loop.
        QObject::connect(s, &QTcpSocket::errorOccurred, &owner, [s, again] {
            if (s->state() != QAbstractSocket::ConnectedState)
                again(s->error() == QAbstractSocket::ConnectionRefusedError ? 10 : 0);
        });
        s->connectToHost(QHostAddress::LocalHost, port);
    };
    for (int a = 0; a < addresses; ++a) {
        const QHostAddress from = squatterAddress(a);
        for (int i = 0; i < each; ++i)
            open(from);
    }
    // Until the benchmark ends it.
    return QCoreApplication::exec();
}

// ---- the host's side ----

struct Squatters {
    // The child process lives exactly as long as this object: callers scope it to one measurement,
    // and the squatters are gone when the scope ends.
    QProcess process;
    Squatters(qint32 port, int addresses, int each, const char* mode)
    {
        // Only the child's stderr is passed through; its stdout stays in the QProcess and can't
        // mix with the table.
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Five arguments and the program name make the argc of 6 that main checks for; the order
        // must match what main reads from argv.
        process.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("squat"), QString::number(port), QString::number(addresses),
                       QString::number(each), QString::fromLatin1(mode)});
        // Waits for the process only, not for its connections. Callers watch the lobby's count to
        // know when the squatters have arrived.
        process.waitForStarted();
    }
    ~Squatters()
    {
        // The child's event loop has no end of its own, so it is killed. Waiting for it to finish
        // means its sockets are closed before the next measurement starts.
        process.kill();
        process.waitForFinished();
    }
};

// Joins of a member with the password from 127.0.0.1, Connect to "You have
// connected", each after the last has left; milliseconds.
std::vector<qint64> joinTimes(bench::BenchRoom& host, const QString& dir, qint32 ports, int joins)
{
    std::vector<qint64> times;
    for (int j = 0; j < joins; ++j) {
        // Made anew in each round and destroyed at its end, so every join starts from a fresh room
        // object.
        BenchRoom ann(QStringLiteral("Ann"), ports, ports + 100, 8, dir + QStringLiteral("/ann.ini"));
        ann.setPassword(kPassword);
        // A new member each time: no key from the last join.
        QElapsedTimer clock;
        clock.start();
        ann.connect();
        const bool in = waitUntil([&] { return ann.view.status.contains(QStringLiteral("You have connected to Hal.")); },
                                  20000);
        // A join that didn't succeed counts as 20000 ms, which is well past the 5 s goal and so
        // turns the verdict to no.
        times.push_back(in ? clock.elapsed() : 20000);
        ann.room->joining().leaveRoom();
        // Both ends have to be done before the next round: the member's socket closed and the
        // host's slot 0 listening again. Otherwise the next join would also measure the tail of
        // this one.
        waitUntil([&] { return ann.room->net().sckConnect().State() == tolvane::SocketControl::sckClosed; }, 10000);
        waitUntil([&] { return host.room->delivery().slotState(0) == tolvane::SocketControl::sckListening; }, 10000);
    }
    return times;
}

// Takes a copy, so the caller's order is kept. Five values give the third smallest, an even count
// the upper of the middle two, and an empty list 0.
qint64 median(std::vector<qint64> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void benchSquattedJoin(const QString& dir)
{
    constexpr int kJoins = 5;
    constexpr int kAddresses = 12;
    const qint32 ports = kPenPorts;
    BenchRoom host(QStringLiteral("Hal"), ports, ports + 100, 8, dir + QStringLiteral("/hal.ini"));
    host.setPassword(kPassword);
    host.hostAndWait();

    progress(QStringLiteral("pen: joins to a quiet private room"));
    // The baseline, taken on the same host before any squatter exists. It is reported but doesn't
    // count towards the verdict.
    const std::vector<qint64> quiet = joinTimes(host, dir, ports, kJoins);
    QString measured = QStringLiteral("quiet: median %1 ms, worst %2 ms")
                           .arg(median(quiet))
                           .arg(*std::max_element(quiet.begin(), quiet.end()));
    qint64 worst = 0;
    for (const char* mode : {"silent", "hello"}) {
        progress(QStringLiteral("pen: joins while 12 addresses squat (%1)").arg(QLatin1StringView(mode)));
        // Four more than the pen's figure for one address, so each address keeps pressing against
        // that bound. The object ends with this pass of the loop, so the silent squatters are gone
        // before the hello ones start.
        Squatters squat(ports, kAddresses, Pen::kPerAddress + 4, mode);
        // Two below the bound for each address, since connections are closed and reopened all the
        // time and the full count may never be seen at one moment. If the wait runs out the joins
        // go ahead, and the row shows how many were really waiting.
        waitUntil([&] { return host.room->net().lobby.waiting() >= kAddresses * (Pen::kPerAddress - 2); }, 20000);
        const int waitingAtStart = host.room->net().lobby.waiting();
        const std::vector<qint64> squatted = joinTimes(host, dir, ports, kJoins);
        worst = std::max(worst, *std::max_element(squatted.begin(), squatted.end()));
        measured += QStringLiteral("; %1 squatters (%2 waiting): median %3 ms, worst %4 ms")
                        .arg(QLatin1StringView(mode == QByteArrayView("hello") ? "half-open ClientHello" : "silent"))
                        .arg(waitingAtStart)
                        .arg(median(squatted))
                        .arg(*std::max_element(squatted.begin(), squatted.end()));
    }
    // The 12 addresses, their range and the 20 connections are fixed words here; they don't follow
    // kAddresses or Pen::kPerAddress and must be changed along with them.
    g_rows.push_back({QStringLiteral("a member with the password joining a private room (Connect to \"You have connected\", "
                                     "key derivation included, %1 joins each) while 12 addresses (127.0.0.2 to .13) "
                                     "each hold 20 connections, reopening every one the host closes, beside the same "
                                     "room quiet")
                          .arg(kJoins),
                      QStringLiteral("in within 5 s"), measured,
                      worst < 5000 ? QStringLiteral("yes") : QStringLiteral("**no**")});
}

void benchHalfOpenMemory(const QString& dir)
{
    // 200 above the first benchmark's ports, which leaves room for the member ports 100 above each
    // host.
    const qint32 ports = kPenPorts + 200;
    BenchRoom host(QStringLiteral("Hal"), ports, ports + 100, 1000, dir + QStringLiteral("/mem.ini"));
    host.setPassword(kPassword);
    host.hostAndWait();
    const tolvane::Lobby& lobby = host.room->net().lobby;
    struct Case {
        int addresses;
        int each;
    };
    QString measured;
    bool met = true;
    // Both cases add up to 1,000 connections, first all from one address, then spread over 100.
    for (const Case c : {Case{1, 1000}, Case{100, 10}}) {
        // Hands freed heap back to the system first. Memory kept from the previous case would
        // otherwise be reused unseen, and the second growth would look too small.
        malloc_trim(0);
        runFor(200);
        const qint64 before = residentKiB();
        const quint64 takenBefore = lobby.taken();
        const qint64 cpuBefore = threadCpuNs();
        progress(QStringLiteral("pen: 1,000 half-open handshakes from %1 address(es)").arg(c.addresses));
        Squatters squat(ports, c.addresses, c.each, "hello");
        // While the first 1,000 arrive and the pen fills to its bounds.
        int peak = 0;
        // Starts at the baseline, so the growth can't come out negative.
        qint64 peakKiB = before;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 4000) {
            runFor(100);
            peak = std::max(peak, lobby.waiting());
            peakKiB = std::max(peakKiB, residentKiB());
        }
        const quint64 taken = lobby.taken() - takenBefore;
        // Nanoseconds of this thread's CPU time per connection taken, with 0 when none was. It
        // covers everything the thread does in the span, this sampling loop included.
        const double cpuPer = taken ? double(threadCpuNs() - cpuBefore) / double(taken) : 0;
        const double growthMB = double(peakKiB - before) / 1024.0;
        // Both cases must pass. Growth is in units of 1024 KiB, so 65536 KiB is exactly 64 and
        // still meets the goal; 1e6 ns is the 1 ms.
        met = met && growthMB <= 64 && cpuPer <= 1e6;
        measured += QStringLiteral("%1from %2 address%3: at most %4 waiting, resident memory up %5 MB; %6 "
                                   "connections taken in 4 s (each one reopened as the pen closed it), "
                                   "%7 ms of the host's thread each")
                        .arg(measured.isEmpty() ? QString() : QStringLiteral("; "))
                        .arg(c.addresses)
                        .arg(c.addresses == 1 ? "" : "es")
                        .arg(peak)
                        .arg(growthMB, 0, 'f', 1)
                        .arg(taken)
                        .arg(cpuPer / 1e6, 0, 'f', 3);
    }
    g_rows.push_back({QStringLiteral("a private host with 1,000 slots and 1,000 connections that each send a real "
                                     "ClientHello and then nothing, from one address and from 100 (10 each): "
                                     "what waits in the pen, the host's growth of resident memory, its thread's "
                                     "time per connection"),
                      QStringLiteral("at most 64 MB; at most 1 ms a connection"), measured,
                      met ? QStringLiteral("yes") : QStringLiteral("**no**")});
}

// An open room while 600 addresses each keep one silent connection open and
// reopen it as soon as the host closes it, as fast as the host takes them. A
// newcomer from 127.0.0.1 says "[Joined]" 20 to 50 ms after its connection is
// up: is it let in, and when does the host's greeting come?
void benchChurn(const QString& dir, int each)
{
    constexpr int kAddresses = 600;
    constexpr int kNewcomers = 31;
    // Each run gets its own ports: 17400 for one connection per address, 17430 for four.
    const qint32 ports = kPenPorts + 400 + (each - 1) * 10;
    BenchRoom host(QStringLiteral("Hal"), ports, ports + 100, 8, dir + QStringLiteral("/churn.ini"));
    host.hostAndWait();
    const tolvane::Lobby& lobby = host.room->net().lobby;

    progress(QStringLiteral("pen: 600 addresses churning on an open room, %1 each").arg(each));
    Squatters squat(ports, kAddresses, each, "silent");
    waitUntil([&] { return lobby.waiting() >= Pen::kTotal - 50; }, 20000);
    runFor(2000); // past the first wave: every squatter has been closed at least once
    // Counted only from here, so the rate shows the steady churn and not the opening rush.
    const quint64 takenBefore = lobby.taken();
    QElapsedTimer span;
    span.start();

    int in = 0;
    std::vector<qint64> greeted;
    QStringList closedAt;
    for (int i = 0; i < kNewcomers; ++i) {
        // With 31 newcomers the delay goes from 20 ms at i = 0 to 50 ms at i = 30, one for every
        // millisecond between.
        const int after = 20 + i; // 20 to 50 ms
        QTcpSocket newcomer;
        QElapsedTimer clock;
        QByteArray heard;
        // -1 means still open. A newcomer that is neither greeted nor closed within 5 s is
        // therefore listed as -1 among the closing times.
        qint64 closed = -1;
        QObject::connect(&newcomer, &QTcpSocket::connected, &newcomer, [&] {
            // Started when the connection is up, so the times leave out connecting and include the
            // newcomer's own delay of 20 to 50 ms.
            clock.start();
            QTimer::singleShot(after, &newcomer, [&] { newcomer.write("[Joined] Newt\r\n"); });
        });
        QObject::connect(&newcomer, &QTcpSocket::readyRead, &newcomer, [&] { heard += newcomer.readAll(); });
        QObject::connect(&newcomer, &QTcpSocket::disconnected, &newcomer, [&] { closed = clock.elapsed(); });
        newcomer.connectToHost(QHostAddress::LocalHost, quint16(ports));
        waitUntil([&] { return heard.startsWith("[Host] Hal\r\n") || closed >= 0; }, 5000);
        // Greeted and still connected: a greeting followed by a close doesn't count as let in.
        if (heard.startsWith("[Host] Hal\r\n") && closed < 0) {
            ++in;
            greeted.push_back(clock.elapsed());
        } else {
            closedAt.append(QString::number(closed));
        }
        // Closes at once, while the variables the handlers write to still exist. They are declared
        // after the socket and so are destroyed before it. The result has been recorded already,
        // so the change to closed does no harm.
        newcomer.abort();
        // A newcomer that was let in may have held the slot; the next one needs it listening
        // again.
        waitUntil([&] { return host.room->delivery().slotState(0) == tolvane::SocketControl::sckListening; }, 10000);
    }
    // Newcomers' own connections are included. The span is in milliseconds, so 5000 connections in
    // 2500 ms give 2000 a second; the lower limit of 1 keeps the division from being by zero.
    const double rate = double(lobby.taken() - takenBefore) * 1000.0 / double(std::max<qint64>(1, span.elapsed()));
    QString measured = QStringLiteral("%1 of %2 let in; the host took %3 connections a second")
                           .arg(in)
                           .arg(kNewcomers)
                           .arg(qRound(rate));
    // The largest element of an empty list must not be read, so the times are left out when nobody
    // was greeted.
    if (!greeted.empty())
        measured += QStringLiteral("; greeted %1 ms (median) to %2 ms (worst) after its connection")
                        .arg(median(greeted))
                        .arg(*std::max_element(greeted.begin(), greeted.end()));
    if (!closedAt.isEmpty())
        measured += QStringLiteral("; the others closed at %1 ms").arg(closedAt.join(QStringLiteral(", ")));
    g_rows.push_back({QStringLiteral("a newcomer saying \"[Joined]\" 20 to 50 ms after its connection, %1 times, "
                                     "while %2 addresses (from 127.0.0.2) each keep %3 silent connection%4, reopening "
                                     "each as soon as the host closes it")
                          .arg(kNewcomers)
                          .arg(kAddresses)
                          .arg(each)
                          .arg(each == 1 ? "" : "s"),
                      QStringLiteral("every one let in"), measured,
                      in == kNewcomers ? QStringLiteral("yes") : QStringLiteral("**no**")});
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // Comes before everything else, so that the child turns into squatters and doesn't run the
    // benchmarks itself.
    if (argc == 6 && QByteArray(argv[1]) == "squat")
        return runSquatters(quint16(QByteArray(argv[2]).toInt()), QByteArray(argv[3]).toInt(),
                            QByteArray(argv[4]).toInt(), QByteArray(argv[5]));
    if (!tolvane::RoomKey::tlsAvailable()) {
        std::fprintf(stderr, "no TLS with pre-shared keys here\n");
        return 1;
    }
    // Holds the rooms' .ini files and is removed when main returns.
    QTemporaryDir dir;
    const bool churnOnly = argc == 2 && QByteArray(argv[1]) == "churn";
    if (!churnOnly) {
        benchSquattedJoin(dir.path());
        benchHalfOpenMemory(dir.path());
    }
    // 600 connections in the first run and 2,400 in the second, from the same 600 addresses.
    for (int each : {1, 4})
        benchChurn(dir.path(), each);
    std::printf("| figure | goal | measured | met |\n| --- | --- | --- | --- |\n");
    for (const Row& r : g_rows)
        std::printf("| %s | %s | %s | %s |\n", qPrintable(r.figure), qPrintable(r.goal), qPrintable(r.measured),
                    qPrintable(r.verdict));
    // A missed goal shows only in the table's last column; the exit code is 0 all the same.
    return 0;
}
