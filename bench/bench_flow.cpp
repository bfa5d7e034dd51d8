// The flow benchmarks: the real window hosting in a process of its own, started
// as main() starts it, with plain sockets as members.
//
//   windowrelay  a member in a process of its own writes 3,000 chat lines in one
//                write; the lines a second relayed to another member, beside
//                how often a plain 1 ms QTimer ticks in the hosting process;
//   paste        a member writes 300 chat lines of 60,000 characters (18 MB) in one
//                write to a reader behind a 100 Mbit/s link: the time to the
//                last line and the host's memory;
//   slowreader   the same paste to a fast reader, alone and then beside a
//                reader behind a 300 KB/s link: the time to the fast reader's
//                last line in each case.
//
//   tolvane_bench_flow [windowrelay] [paste] [slowreader]   the benchmarks (all by default)
//   tolvane_bench_flow host              the hosting window (run by them)
//   tolvane_bench_flow writer ADDRESS PORT relay|paste   the writing member
//
// As root the benchmarks run in network namespaces of their own: the hosting
// window sits behind a virtual Ethernet pair whose sending side is shaped to
// 100 Mbit/s with a token bucket (for slowreader, a hierarchical token bucket
// that sends to the slow reader's port at 300 KB/s and to the rest at
// 100 Mbit/s). Without root the pastes run over loopback, and their rows say
// so; slowreader then has no slow link and says it measured nothing.

#include "Measure.h"
#include "app/TopLevelWindows.h"
#include "app/WindowRoom.h"
#include "app/frmMain.h"
#include "features/ChatNotifier.h"
#include "features/Fonts.h"
#include "net/Joining.h"
#include "net/Room.h"
#include "protocol/OutgoingQueue.h"
#include "protocol/Ticker.h"
#include "settings/Preferences.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

using namespace bench;

namespace {

// Port plans of their own, apart from the tests' and the other benchmarks'.
constexpr qint32 kRelayPorts = 17000; // host 17000.., members 17100..
constexpr qint32 kPastePorts = 17200; // host 17200.., members 17300..
constexpr qint32 kSlowPorts = 17400;  // host 17400.., members 17500..
// The slow reader's own port, which the shaped link sends to at kSlowRate.
constexpr quint16 kSlowReaderPort = 17590;
constexpr qint64 kSlowRate = 300'000; // bytes a second
constexpr int kRelayLines = 3000;
constexpr int kRelayRounds = 3;
constexpr int kPasteLines = 300;
constexpr int kPasteChars = 60000;
constexpr int kTickMs = 3000; // how long each reference timer is counted
// The virtual network of the shaped paste (a network kept for documentation).
const QString kNearAddress = QStringLiteral("192.0.2.1");
const QString kHostAddress = QStringLiteral("192.0.2.2");

void progress(const QString& text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
    std::fflush(stderr);
}

void say(const QByteArray& line)
{
    std::printf("%s\n", line.constData());
    std::fflush(stdout);
}

QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(f.readAll()).section(u' ', 0, 2);
}

// A field of /proc/self/status in KiB.
qint64 statusKiB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

QHash<QByteArray, qint64> figures(const QByteArray& out)
{
    QHash<QByteArray, qint64> f;
    for (const QByteArray& line : out.split('\n')) {
        const QList<QByteArray> parts = line.trimmed().split(' ');
        if (parts.size() == 2)
            f.insert(parts[0], parts[1].toLongLong());
    }
    return f;
}

// Commands one a line on standard input, from the process that started this one.
class Commands : public QObject {
public:
    explicit Commands(std::function<void(const QByteArray&)> handle) : m_handle(std::move(handle))
    {
        m_notifier = new QSocketNotifier(0, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, [this] {
            char chunk[256];
            const ssize_t n = ::read(0, chunk, sizeof chunk);
            if (n <= 0) { // the parent is gone
                m_notifier->setEnabled(false);
                m_handle("quit");
                return;
            }
            m_pending.append(chunk, n);
            qsizetype end;
            while ((end = m_pending.indexOf('\n')) >= 0) {
                const QByteArray line = m_pending.left(end).trimmed();
                m_pending.remove(0, end + 1);
                m_handle(line);
            }
        });
    }

private:
    std::function<void(const QByteArray&)> m_handle;
    QSocketNotifier* m_notifier = nullptr;
    QByteArray m_pending;
};

// ---------------------------------------------------------------------------
// The hosting window, started as main() starts the program. Commands:
//   ticks   counts a plain 1 ms QTimer's ticks, then the send queue's tick
//   watch   forgets the peak of resident memory and starts watching the queue
//   report  what was seen since "watch"
//   quit

int runHost()
{
    QApplication::setApplicationName(QStringLiteral("Tolvane"));
    QGuiApplication::setDesktopFileName(QStringLiteral("tolvane"));
    registerFonts();
    TopLevelWindows::install();
    frmMain window;
    auto* windowRoom = new tolvane::WindowRoom(window, tolvane::defaultPreferencesPath());
    windowRoom->notifier().useBus(QDBusConnection::sessionBus());
    window.show();

    window.txtName->setText(QStringLiteral("Host"));
    window.cmdHost->click();
    tolvane::Room& room = windowRoom->room();

    QTimer plain;
    plain.setInterval(1);
    plain.setTimerType(Qt::PreciseTimer);
    tolvane::Ticker queueTick;
    qint64 plainTicks = 0, queueTicks = 0, queueMs = 0, t0 = 0;
    QObject::connect(&plain, &QTimer::timeout, [&] { ++plainTicks; });
    QObject::connect(&queueTick, &tolvane::Ticker::tick, [&](int elapsed) {
        ++queueTicks;
        queueMs += elapsed;
    });

    // While watching: the peak of what the queue holds, looked at every 2 ms.
    QTimer heldWatch;
    heldWatch.setInterval(2);
    qint64 heldPeak = 0, rssBase = 0, cpu0 = 0, wall0 = 0;
    QObject::connect(&heldWatch, &QTimer::timeout, [&] { heldPeak = std::max(heldPeak, room.queue().heldBytes()); });

    // Where the queue's ticks go during a relay ("diagnose"): a second tick of
    // the same kind sees the same hold-ups. Counted in milliseconds of the grid:
    // those beyond what one tick makes up, and those that found the queue empty
    // between its first and its last line.
    tolvane::Ticker diagnosis;
    qint64 gridMs = 0, beyondCatchUpMs = 0, emptyMs = 0, emptyPendingMs = 0, longestHoldMs = 0;
    bool busySeen = false;
    qint64 holdsMs = 0, holdsRanNs = 0, lastCpuNs = 0;
    QObject::connect(&diagnosis, &tolvane::Ticker::tick, [&](int elapsed) {
        // A hold-up the thread spent running is the window's own work; the rest
        // it spent waiting for a core.
        const qint64 cpuNs = threadCpuNs();
        if (elapsed > tolvane::OutgoingQueue::kMaxCatchUp && lastCpuNs != 0) {
            holdsMs += elapsed;
            holdsRanNs += cpuNs - lastCpuNs;
        }
        lastCpuNs = cpuNs;
        gridMs += elapsed;
        longestHoldMs = std::max<qint64>(longestHoldMs, elapsed);
        beyondCatchUpMs += std::max(0, elapsed - tolvane::OutgoingQueue::kMaxCatchUp);
        if (room.queue().isEmpty()) {
            if (busySeen)
                emptyPendingMs += elapsed;
        } else {
            busySeen = true;
            emptyMs += emptyPendingMs;
            emptyPendingMs = 0;
        }
    });

    Commands commands([&](const QByteArray& command) {
        if (command == "diagnose") {
            gridMs = beyondCatchUpMs = emptyMs = emptyPendingMs = longestHoldMs = 0;
            holdsMs = holdsRanNs = lastCpuNs = 0;
            busySeen = false;
            diagnosis.start();
        } else if (command == "ticks") {
            plainTicks = 0;
            t0 = monotonicNs();
            plain.start();
            QTimer::singleShot(kTickMs, [&] {
                plain.stop();
                say("plain_mtps " + QByteArray::number(plainTicks * 1'000'000'000'000LL / (monotonicNs() - t0)));
                queueTicks = queueMs = 0;
                t0 = monotonicNs();
                queueTick.start();
                QTimer::singleShot(kTickMs, [&] {
                    queueTick.stop();
                    const qint64 span = monotonicNs() - t0;
                    say("queue_ticks_mtps " + QByteArray::number(queueTicks * 1'000'000'000'000LL / span));
                    say("queue_ms_mtps " + QByteArray::number(queueMs * 1'000'000'000'000LL / span));
                    say("ticked 1");
                });
            });
        } else if (command == "watch") {
            // Writing 5 resets the peak resident size (VmHWM) to the present one.
            QFile clear(QStringLiteral("/proc/self/clear_refs"));
            if (clear.open(QIODevice::WriteOnly))
                clear.write("5");
            clear.close();
            rssBase = statusKiB("VmRSS:");
            heldPeak = room.queue().heldBytes();
            cpu0 = cpuMicros();
            wall0 = monotonicNs();
            heldWatch.start();
            say("watching 1");
        } else if (command == "report") {
            heldWatch.stop();
            if (diagnosis.isActive()) {
                diagnosis.stop();
                say("grid_ms " + QByteArray::number(gridMs));
                say("beyond_catch_up_ms " + QByteArray::number(beyondCatchUpMs));
                say("empty_ms " + QByteArray::number(emptyMs));
                say("longest_hold_ms " + QByteArray::number(longestHoldMs));
                say("holds_ms " + QByteArray::number(holdsMs));
                say("holds_ran_ms " + QByteArray::number(holdsRanNs / 1'000'000));
            }
            say("rss_base_kib " + QByteArray::number(rssBase));
            say("rss_peak_kib " + QByteArray::number(statusKiB("VmHWM:")));
            say("held_peak " + QByteArray::number(heldPeak));
            say("cpu_us " + QByteArray::number(cpuMicros() - cpu0));
            say("wall_us " + QByteArray::number((monotonicNs() - wall0) / 1000));
            say("reported 1");
        } else if (command == "quit") {
            room.joining().closeMember();
            for (int i = 0; i < room.delivery().slotBound(); ++i)
                room.delivery().closeSlot(i);
            qApp->exit(0);
        }
    });
    say(room.delivery().slotState(0) == tolvane::SocketControl::sckListening ? "listening 1" : "listening 0");
    return qApp->exec();
}

// ---------------------------------------------------------------------------
// The writing member: a plain socket that joins, then on each "go" writes its
// lines in one write. It reads and drops what the host sends it.

QByteArray writerLines(bool paste, int round)
{
    QByteArray all;
    if (paste) {
        const QByteArray text(kPasteChars, 'p');
        all.reserve(qsizetype(kPasteLines) * (kPasteChars + 32));
        for (int i = 0; i < kPasteLines; ++i)
            all += "[Message] Writer: " + QByteArray::number(i) + ' ' + text + "\r\n";
    } else {
        for (int i = 0; i < kRelayLines; ++i)
            all += "[Message] Writer: round " + QByteArray::number(round) + ", line " + QByteArray::number(i)
                + " of a bulk write\r\n";
    }
    return all;
}

int runWriter(const QString& address, quint16 port, bool paste)
{
    QTcpSocket socket;
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] { socket.readAll(); });
    QObject::connect(&socket, &QTcpSocket::disconnected, [] { qApp->exit(0); });
    socket.connectToHost(QHostAddress(address), port);
    if (!socket.waitForConnected(10000)) {
        say("error not connected");
        return 1;
    }
    socket.write("[Joined] Writer\r\n");
    int round = 0;
    QByteArray next = writerLines(paste, round);
    Commands commands([&](const QByteArray& command) {
        if (command == "go") {
            const qint64 at = monotonicNs();
            socket.write(next);
            say("wrote " + QByteArray::number(at));
            next = writerLines(paste, ++round);
        } else if (command == "quit") {
            socket.disconnectFromHost();
            qApp->exit(0);
        }
    });
    say("connected 1");
    return qApp->exec();
}

// ---------------------------------------------------------------------------
// The reading member, in the benchmark's own process: a plain socket that
// counts the writer's chat lines and notes when each arrived.

class Reader : public QObject {
public:
    Reader()
    {
        connect(&socket, &QTcpSocket::readyRead, this, &Reader::take);
        connect(&socket, &QTcpSocket::disconnected, this, [this] { dropped = true; });
    }
    bool join(const QString& address, quint16 port, quint16 ownPort = 0)
    {
        if (ownPort != 0 && !socket.bind(QHostAddress::AnyIPv4, ownPort))
            return false;
        socket.connectToHost(QHostAddress(address), port);
        if (!waitUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }, 10000))
            return false;
        socket.write("[Joined] Reader\r\n");
        return waitUntil([&] { return heard.contains("[Host] "); }, 10000);
    }
    void restart()
    {
        arrivals.clear();
        arrivals.reserve(kRelayLines);
    }

    QTcpSocket socket;
    std::vector<qint64> arrivals; // the writer's chat lines
    QByteArray heard;             // the start of every other line, for the handshake
    bool dropped = false;

private:
    void take()
    {
        const qint64 at = monotonicNs();
        const QByteArray chunk = socket.readAll();
        qsizetype from = 0;
        while (from < chunk.size()) {
            const qsizetype end = chunk.indexOf('\n', from);
            const qsizetype stop = end < 0 ? chunk.size() : end;
            if (m_start.size() < 32)
                m_start += chunk.mid(from, std::min<qsizetype>(32 - m_start.size(), stop - from));
            if (end < 0)
                break;
            if (m_start.startsWith("[Message] Writer: "))
                arrivals.push_back(at);
            else
                heard += m_start + '\n';
            m_start.clear();
            from = end + 1;
        }
    }
    QByteArray m_start; // the first bytes of the line being read
};

// ---------------------------------------------------------------------------
// The benchmark's side: child processes and their figures.

struct Row {
    QString figure, goal, measured;
    bool met = false;
};
std::vector<Row> g_rows;
std::unique_ptr<QTemporaryDir> g_dir;

class Child {
public:
    explicit Child(const QString& name) : m_name(name)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput,
                         [this] { out += m_process.readAllStandardOutput(); });
    }
    ~Child()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.write("quit\n");
            if (!m_process.waitForFinished(5000))
                m_process.kill();
            m_process.waitForFinished(2000);
        }
    }
    void start(const QStringList& prefix, const QStringList& args, const QProcessEnvironment& env)
    {
        m_process.setProcessEnvironment(env);
        const QStringList all = prefix + QStringList{QCoreApplication::applicationFilePath()} + args;
        m_process.start(all.first(), all.mid(1));
    }
    void send(const QByteArray& command) { m_process.write(command + '\n'); }
    // Waits for "key value" on the child's output after what was read before.
    bool await(const QByteArray& key, int timeoutMs)
    {
        const bool ok = waitUntil([&] { return figures(out).contains(key) || m_process.state() == QProcess::NotRunning; },
                                  timeoutMs);
        return ok && figures(out).contains(key);
    }
    qint64 take(const QByteArray& key)
    {
        const qint64 v = figures(out).value(key, -1);
        return v;
    }
    void forget() { out.clear(); }
    qint64 pid() const { return m_process.processId(); }
    QByteArray out;

private:
    QString m_name;
    QProcess m_process;
};

QProcessEnvironment hostEnvironment(const QString& name, qint32 firstLocal)
{
    const QString dir = g_dir->filePath(name);
    QDir().mkpath(dir);
    tolvane::WritePreferences(dir + QStringLiteral("/brisolo.ini"), tolvane::Settings{firstLocal, firstLocal + 100, 8});
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

QString joined(const std::vector<double>& v, int decimals)
{
    QStringList s;
    for (double x : v)
        s << QString::number(x, 'f', decimals);
    return s.join(QStringLiteral(", "));
}

// Starts the hosting window, joins the reader and then the writer.
struct Room3 {
    Child host{QStringLiteral("host")};
    Child writer{QStringLiteral("writer")};
    Reader reader;
    std::unique_ptr<Reader> slowReader; // joined after the writer, when asked for
    QString failed;

    bool open(const QString& name, qint32 ports, const QString& address, const QStringList& hostPrefix, bool paste,
              quint16 slowReaderPort = 0)
    {
        host.start(hostPrefix, {QStringLiteral("host")}, hostEnvironment(name, ports));
        if (!host.await("listening", 20000) || host.take("listening") != 1) {
            failed = QStringLiteral("the host did not listen");
            return false;
        }
        if (!reader.join(address, quint16(ports))) {
            failed = QStringLiteral("the reader did not join");
            return false;
        }
        writer.start({}, {QStringLiteral("writer"), address, QString::number(ports + 1),
                          paste ? QStringLiteral("paste") : QStringLiteral("relay")},
                     QProcessEnvironment::systemEnvironment());
        if (!writer.await("connected", 10000)
            || !waitUntil([&] { return reader.heard.contains("[Joined] Writer"); }, 10000)) {
            failed = QStringLiteral("the writer did not join");
            return false;
        }
        if (slowReaderPort != 0) {
            slowReader = std::make_unique<Reader>();
            if (!slowReader->join(address, quint16(ports + 2), slowReaderPort)) {
                failed = QStringLiteral("the slow reader did not join");
                return false;
            }
        }
        runFor(500); // the roster and the board reach everyone
        return true;
    }
};

void benchRelay()
{
    progress(QStringLiteral("relay: %1 rounds of a plain 1 ms QTimer for 3 s, the queue's tick for 3 s, and "
                            "%2 lines written in one write relayed by the hosting window")
                 .arg(kRelayRounds)
                 .arg(kRelayLines));
    const QString figure = QStringLiteral(
        "lines per second the hosting window (frmMain offscreen) relays from a member's one write of 3,000 chat "
        "lines to another member, against a plain 1 ms QTimer's ticks per second in the same process; medians of %1 rounds")
                               .arg(kRelayRounds);
    const QString goal = QStringLiteral(">= 98 % of the QTimer");
    Room3 r;
    if (!r.open(QStringLiteral("relay"), kRelayPorts, QStringLiteral("127.0.0.1"), {}, false)) {
        g_rows.push_back({figure, goal, QStringLiteral("failed: ") + r.failed, false});
        return;
    }
    std::vector<double> plain, queueTicks, relay, cpuPerLine;
    for (int round = 0; round < kRelayRounds; ++round) {
        r.host.forget();
        r.host.send("ticks");
        if (!r.host.await("ticked", 3 * kTickMs + 10000))
            break;
        plain.push_back(double(r.host.take("plain_mtps")) / 1000.0);
        queueTicks.push_back(double(r.host.take("queue_ms_mtps")) / 1000.0);

        r.reader.restart();
        r.host.forget();
        r.host.send("watch");
        r.host.await("watching", 5000);
        r.writer.send("go");
        if (!waitUntil([&] { return int(r.reader.arrivals.size()) >= kRelayLines || r.reader.dropped; }, 60000))
            progress(QStringLiteral("  round %1: %2 lines arrived").arg(round + 1).arg(r.reader.arrivals.size()));
        r.host.send("report");
        r.host.await("reported", 5000);
        const auto& a = r.reader.arrivals;
        if (int(a.size()) < kRelayLines)
            break;
        const double rate = double(a.size() - 1) / (double(a.back() - a.front()) / 1e9);
        relay.push_back(rate);
        cpuPerLine.push_back(double(r.host.take("cpu_us")) / double(a.size()));
        progress(QStringLiteral("  round %1: plain QTimer %2 ticks/s, queue's tick %3 ms/s; relayed %4 lines/s, "
                                "host CPU %5 µs a line, load %6")
                     .arg(round + 1)
                     .arg(plain.back(), 0, 'f', 1)
                     .arg(queueTicks.back(), 0, 'f', 1)
                     .arg(rate, 0, 'f', 1)
                     .arg(cpuPerLine.back(), 0, 'f', 0)
                     .arg(loadAverage()));
        runFor(300);
    }
    if (relay.size() != size_t(kRelayRounds) || plain.size() != size_t(kRelayRounds)) {
        g_rows.push_back({figure, goal,
                          QStringLiteral("failed after %1 rounds: %2 of %3 lines arrived%4")
                              .arg(relay.size())
                              .arg(r.reader.arrivals.size())
                              .arg(kRelayLines)
                              .arg(r.reader.dropped ? QStringLiteral(", the reader was dropped") : QString()),
                          false});
        return;
    }
    // One more round, not counted above, with a second tick in the host that
    // tells where the queue's ticks went.
    QString where;
    r.reader.restart();
    r.host.forget();
    r.host.send("diagnose");
    r.host.send("watch");
    r.host.await("watching", 5000);
    r.writer.send("go");
    waitUntil([&] { return int(r.reader.arrivals.size()) >= kRelayLines || r.reader.dropped; }, 60000);
    r.host.send("report");
    if (r.host.await("reported", 5000) && int(r.reader.arrivals.size()) >= kRelayLines) {
        const auto& a = r.reader.arrivals;
        const double spanMs = double(a.back() - a.front()) / 1e6;
        where = QStringLiteral("; a diagnosed round: %1 lines in %2 ms, of which %3 ms lay beyond the %4 ticks one "
                               "tick makes up (longest hold-up %5 ms; in the hold-ups past %4 ms, %6 ms long in all, the window's "
                               "thread ran %7 ms and waited for a core the rest) and %8 ms found the queue empty")
                    .arg(a.size())
                    .arg(spanMs, 0, 'f', 0)
                    .arg(r.host.take("beyond_catch_up_ms"))
                    .arg(tolvane::OutgoingQueue::kMaxCatchUp)
                    .arg(r.host.take("longest_hold_ms"))
                    .arg(r.host.take("holds_ms"))
                    .arg(r.host.take("holds_ran_ms"))
                    .arg(r.host.take("empty_ms"));
        progress(QStringLiteral("  diagnosed round") + where.mid(QStringLiteral("; a diagnosed round").size()));
    }

    const double ratio = median(relay) / median(plain);
    g_rows.push_back({figure, goal,
                      QStringLiteral("relayed %1 lines/s (rounds: %2), QTimer %3 ticks/s (%4): %5 %; "
                                     "the queue's tick counted %6 ms a second; host CPU %7 µs a line%8")
                          .arg(median(relay), 0, 'f', 0)
                          .arg(joined(relay, 0))
                          .arg(median(plain), 0, 'f', 0)
                          .arg(joined(plain, 0))
                          .arg(100 * ratio, 0, 'f', 1)
                          .arg(median(queueTicks), 0, 'f', 0)
                          .arg(median(cpuPerLine), 0, 'f', 0)
                          .arg(where),
                      ratio >= 0.98});
}

// ---------------------------------------------------------------------------
// A virtual network for the shaped paste: the hosting window in a namespace
// of its own at kHostAddress, its side of the pair sending at 100 Mbit/s.

bool run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(program, args);
    return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// What a namespace link names ("net:[4026531840]"), empty when unreadable.
QByteArray namespaceOf(const QByteArray& link)
{
    char target[64];
    const ssize_t n = ::readlink(link.constData(), target, sizeof target);
    return n > 0 ? QByteArray(target, n) : QByteArray();
}

class ShapedLink {
public:
    ~ShapedLink()
    {
        if (m_holder.state() != QProcess::NotRunning) {
            m_holder.kill();
            m_holder.waitForFinished(2000);
        }
        // The pair goes with the hosting namespace.
    }
    // The prefix that starts a program in the hosting namespace, empty when none
    // could be made. With a slow port, what goes to that port leaves at kSlowRate.
    QStringList open(quint16 slowPort = 0)
    {
        m_holder.start(QStringLiteral("unshare"), {QStringLiteral("-n"), QStringLiteral("sleep"), QStringLiteral("3600")});
        if (!m_holder.waitForStarted(5000))
            return {};
        const QString ns = QStringLiteral("/proc/%1/ns/net").arg(m_holder.processId());
        const QByteArray own = namespaceOf("/proc/self/ns/net");
        if (!waitUntil([&] { const QByteArray theirs = namespaceOf(ns.toLatin1()); return !theirs.isEmpty() && theirs != own; },
                       10000))
            return {};
        const QStringList inside = {QStringLiteral("--net=") + ns};
        const auto there = [&](const QStringList& command) {
            return run(QStringLiteral("nsenter"), inside + command);
        };
        const bool ok = run(QStringLiteral("ip"), QStringLiteral("link add tvfa type veth peer name tvfb").split(u' '))
            && run(QStringLiteral("ip"), {QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("tvfb"),
                                          QStringLiteral("netns"), QString::number(m_holder.processId())})
            && run(QStringLiteral("ip"), QStringLiteral("addr add %1/24 dev tvfa").arg(kNearAddress).split(u' '))
            && run(QStringLiteral("ip"), QStringLiteral("link set tvfa up").split(u' '))
            && there(QStringLiteral("ip link set lo up").split(u' '))
            && there(QStringLiteral("ip addr add %1/24 dev tvfb").arg(kHostAddress).split(u' '))
            && there(QStringLiteral("ip link set tvfb up").split(u' '))
            && (slowPort == 0 ? there(QStringLiteral("tc qdisc add dev tvfb root tbf rate 100mbit burst 64kb latency 100ms").split(u' '))
                              : shapeSlowPort(there, slowPort));
        if (!ok)
            return {};
        return {QStringLiteral("nsenter"), QStringLiteral("--net=") + ns};
    }

private:
    // Two classes of a hierarchical token bucket: the slow port's at
    // kSlowRate behind a queue of 256 KiB (the pair hands on segments of up
    // to 64 KiB), the rest at 100 Mbit/s.
    template<typename There>
    static bool shapeSlowPort(const There& there, quint16 port)
    {
        const QString slow = QString::number(kSlowRate * 8 / 1000) + QStringLiteral("kbit");
        return there(QStringLiteral("tc qdisc add dev tvfb root handle 1: htb default 10").split(u' '))
            && there(QStringLiteral("tc class add dev tvfb parent 1: classid 1:10 htb rate 100mbit").split(u' '))
            && there(QStringLiteral("tc class add dev tvfb parent 1: classid 1:20 htb rate %1 ceil %1").arg(slow).split(u' '))
            && there(QStringLiteral("tc qdisc add dev tvfb parent 1:20 handle 20: bfifo limit %1").arg(256 * 1024).split(u' '))
            && there(QStringLiteral("tc filter add dev tvfb parent 1: protocol ip prio 1 u32 match ip dport %1 0xffff flowid 1:20")
                         .arg(port).split(u' '));
    }

    QProcess m_holder;
};

void benchPaste(bool shaped)
{
    const QString link = shaped ? QStringLiteral("behind a 100 Mbit/s link (token bucket on a virtual Ethernet pair)")
                                : QStringLiteral("over plain loopback (no root, so no shaped link)");
    progress(QStringLiteral("paste: %1 lines of %2 characters in one write, to a reader %3")
                 .arg(kPasteLines)
                 .arg(kPasteChars)
                 .arg(link));
    const QString figure = QStringLiteral("a member's paste of 300 chat lines of 60,000 characters (18 MB) in one write, "
                                          "to a reader %1: time from the write to the last line, and the hosting "
                                          "window's peak resident memory over its size before, and the peak of "
                                          "what its send queue held")
                               .arg(link);
    const QString goal = QStringLiteral("all 300 lines, the reader kept; what the queue holds <= 64 MB");
    ShapedLink network;
    QStringList prefix;
    QString address = QStringLiteral("127.0.0.1");
    if (shaped) {
        prefix = network.open();
        if (prefix.isEmpty()) {
            g_rows.push_back({figure, goal, QStringLiteral("failed: the shaped link could not be made"), false});
            return;
        }
        address = kHostAddress;
    }
    Room3 r;
    if (!r.open(QStringLiteral("paste"), kPastePorts, address, prefix, true)) {
        g_rows.push_back({figure, goal, QStringLiteral("failed: ") + r.failed, false});
        return;
    }
    r.reader.restart();
    r.host.forget();
    r.host.send("watch");
    r.host.await("watching", 5000);
    r.writer.forget();
    r.writer.send("go");
    r.writer.await("wrote", 10000);
    const qint64 wroteAt = r.writer.take("wrote");
    waitUntil([&] { return int(r.reader.arrivals.size()) >= kPasteLines || r.reader.dropped; }, 180000);
    runFor(200); // the host finishes the lines' work before it reports
    r.host.send("report");
    r.host.await("reported", 10000);
    const qint64 got = qint64(r.reader.arrivals.size());
    const bool all = got == kPasteLines && !r.reader.dropped;
    const double seconds = got > 0 ? double(r.reader.arrivals.back() - wroteAt) / 1e9 : 0;
    const double rssDelta = double(r.host.take("rss_peak_kib") - r.host.take("rss_base_kib")) / 1024.0;
    const double held = double(r.host.take("held_peak")) / 1e6;
    const double hostCpu = double(r.host.take("cpu_us")) / 1e6;
    progress(QStringLiteral("  %1 of %2 lines%3, the last %4 s after the write; host RSS +%5 MiB at its peak, "
                            "queue held at most %6 MB; host CPU %7 s; load %8")
                 .arg(got)
                 .arg(kPasteLines)
                 .arg(r.reader.dropped ? QStringLiteral(" (the reader was dropped)") : QString())
                 .arg(seconds, 0, 'f', 2)
                 .arg(rssDelta, 0, 'f', 0)
                 .arg(held, 0, 'f', 1)
                 .arg(hostCpu, 0, 'f', 2)
                 .arg(loadAverage()));
    g_rows.push_back({figure, goal,
                      QStringLiteral("%1 of 300 lines%2, the last after %3 s; host RSS +%4 MiB at its peak; "
                                     "queue held at most %5 MB; the host's CPU meanwhile %6 s")
                          .arg(got)
                          .arg(r.reader.dropped ? QStringLiteral(", the reader dropped") : QStringLiteral(", reader kept"))
                          .arg(seconds, 0, 'f', 2)
                          .arg(rssDelta, 0, 'f', 0)
                          .arg(held, 0, 'f', 1)
                          .arg(hostCpu, 0, 'f', 2),
                      all && held <= 64.0});
}

// The 18 MB paste to a fast reader, alone and then beside a reader behind
// kSlowRate: a slow reader must not set the fast one's pace.
void benchSlowReader(bool shaped)
{
    const QString figure = QStringLiteral(
        "a member's paste of 300 chat lines of 60,000 characters (18 MB) in one write to a reader behind 100 Mbit/s, "
        "beside a reader behind %1 KB/s: time from the write to the fast reader's last line, against the same "
        "paste to the fast reader alone")
                               .arg(kSlowRate / 1000);
    const QString goal = QStringLiteral("at most 2 x alone + 1 s");
    if (!shaped) {
        g_rows.push_back({figure, goal, QStringLiteral("not measured: without root there is no shaped link"), false});
        return;
    }
    double seconds[2] = {0, 0};
    QString slowSide;
    for (int beside = 0; beside < 2; ++beside) {
        progress(QStringLiteral("slowreader: the paste to a reader behind 100 Mbit/s, %1")
                     .arg(beside ? QStringLiteral("beside a reader behind %1 KB/s").arg(kSlowRate / 1000)
                                 : QStringLiteral("alone")));
        ShapedLink network;
        const QStringList prefix = network.open(kSlowReaderPort);
        if (prefix.isEmpty()) {
            g_rows.push_back({figure, goal, QStringLiteral("failed: the shaped link could not be made"), false});
            return;
        }
        Room3 r;
        if (!r.open(QStringLiteral("slowreader%1").arg(beside), kSlowPorts, kHostAddress, prefix, true,
                    beside ? kSlowReaderPort : 0)) {
            g_rows.push_back({figure, goal, QStringLiteral("failed: ") + r.failed, false});
            return;
        }
        r.reader.restart();
        if (r.slowReader)
            r.slowReader->restart();
        r.writer.forget();
        r.writer.send("go");
        r.writer.await("wrote", 10000);
        const qint64 wroteAt = r.writer.take("wrote");
        waitUntil([&] { return int(r.reader.arrivals.size()) >= kPasteLines || r.reader.dropped; }, 180000);
        const qint64 got = qint64(r.reader.arrivals.size());
        if (got != kPasteLines || r.reader.dropped) {
            g_rows.push_back({figure, goal,
                              QStringLiteral("failed: the fast reader got %1 of %2 lines%3")
                                  .arg(got)
                                  .arg(kPasteLines)
                                  .arg(r.reader.dropped ? QStringLiteral(" and was dropped") : QString()),
                              false});
            return;
        }
        seconds[beside] = double(r.reader.arrivals.back() - wroteAt) / 1e9;
        if (r.slowReader) {
            slowSide = QStringLiteral("; the slow reader had %1 lines by then%2")
                           .arg(r.slowReader->arrivals.size())
                           .arg(r.slowReader->dropped ? QStringLiteral(" and was dropped") : QString());
        }
        progress(QStringLiteral("  the fast reader's last line %1 s after the write%2; load %3")
                     .arg(seconds[beside], 0, 'f', 2)
                     .arg(beside ? slowSide : QString())
                     .arg(loadAverage()));
        runFor(200);
    }
    g_rows.push_back({figure, goal,
                      QStringLiteral("%1 s beside the slow reader, %2 s alone (%3 x)%4")
                          .arg(seconds[1], 0, 'f', 2)
                          .arg(seconds[0], 0, 'f', 2)
                          .arg(seconds[1] / seconds[0], 0, 'f', 2)
                          .arg(slowSide),
                      seconds[1] <= 2 * seconds[0] + 1});
}

} // namespace

int main(int argc, char* argv[])
{
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    // As root, everything runs in a network namespace of its own: its ports
    // clash with nothing, and the shaped link can be made.
    if (::geteuid() == 0 && mode != "host" && mode != "writer" && qEnvironmentVariableIsEmpty("TOLVANE_FLOW_NETNS")) {
        ::setenv("TOLVANE_FLOW_NETNS", "1", 1);
        std::vector<char*> args{const_cast<char*>("unshare"), const_cast<char*>("-n")};
        for (int i = 0; i < argc; ++i)
            args.push_back(argv[i]);
        args.push_back(nullptr);
        ::execvp("unshare", args.data());
        // No namespace: go on in this one, over plain loopback.
        ::unsetenv("TOLVANE_FLOW_NETNS");
    }

    QApplication app(argc, argv);
    if (mode == "host")
        return runHost();
    if (mode == "writer" && argc == 5)
        return runWriter(QString::fromLatin1(argv[2]), quint16(QByteArray(argv[3]).toUInt()), QByteArray(argv[4]) == "paste");

    const bool inNamespace = !qEnvironmentVariableIsEmpty("TOLVANE_FLOW_NETNS");
    if (inNamespace)
        run(QStringLiteral("ip"), QStringLiteral("link set lo up").split(u' '));
    g_dir = std::make_unique<QTemporaryDir>();

    QStringList chosen = app.arguments().mid(1);
    const QStringList all = {QStringLiteral("windowrelay"), QStringLiteral("paste"), QStringLiteral("slowreader")};
    if (chosen.isEmpty())
        chosen = all;
    for (const QString& c : chosen) {
        if (!all.contains(c)) {
            std::fprintf(stderr, "unknown benchmark %s; choose from: %s\n", qPrintable(c), qPrintable(all.join(u' ')));
            return 2;
        }
    }
    const QString loadBefore = loadAverage();
    progress(QStringLiteral("load average before: %1").arg(loadBefore));
    for (const QString& c : chosen) {
        if (c == QLatin1StringView("windowrelay"))
            benchRelay();
        else if (c == QLatin1StringView("paste"))
            benchPaste(inNamespace);
        else
            benchSlowReader(inNamespace);
        runFor(200);
    }
    std::printf("\n| figure | goal | measured | met |\n|---|---|---|---|\n");
    for (const Row& r : g_rows)
        std::printf("| %s | %s | %s | %s |\n", qPrintable(r.figure), qPrintable(r.goal), qPrintable(r.measured),
                    r.met ? "yes" : "**no**");
    std::printf("\nLoad average (1, 5, 15 min) before: %s; after: %s. %d cores.\n", qPrintable(loadBefore),
                qPrintable(loadAverage()), QThread::idealThreadCount());
    std::fflush(stdout);
    return 0;
}
