/*
 * Measures the program in fresh child processes: CPU time while idle, alone and as a host with 7
 * members, and start-up time with resident memory. Each child is a probe executable beside this
 * one, pointed by its environment at a configuration folder written beforehand. It prints "name
 * value" lines, which parseFigures turns into a table once the child has ended, and the benchmarks
 * check those values against fixed goals.
 */
#include "BenchCommon.h"

using tolvane::Room;

namespace bench {

// ---------------------------------------------------------------------------
// Fresh processes

QString probePath() { return QCoreApplication::applicationDirPath() + QStringLiteral("/tolvane_probe"); }

// A configuration folder holding a preferences file with these settings.
QString configHome(const QString& name, qint32 firstLocal, qint32 firstRemote, qint16 maxConnections)
{
    const QString dir = g_dir->filePath(name);
    QDir().mkpath(dir);
    // Must be written before the probe starts, since probeEnvironment hands this folder over as
    // the place where it looks for its configuration.
    tolvane::WritePreferences(dir + QStringLiteral("/brisolo.ini"),
                              tolvane::Settings{firstLocal, firstRemote, maxConnections});
    return dir;
}

QProcessEnvironment probeEnvironment(const QString& config)
{
    // Starts from the current environment so that the child keeps everything else it needs, such
    // as library paths; insert replaces a value already set.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    // Qt's offscreen platform lets the window be shown without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

QHash<QString, qint64> parseFigures(const QByteArray& out)
{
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
    const qint64 wall = f.value(QStringLiteral("wall_us"));
    // 15,000 us of CPU in 10,000,000 us of wall time is 0.15 %. Without a wall time, as when the
    // probe printed nothing, the result is -1, which the goals reject.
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
    // Collected while the probe runs, because the members may connect only after it has printed
    // "listening".
    QObject::connect(&host, &QProcess::readyReadStandardOutput, [&] { hostOut += host.readAllStandardOutput(); });
    host.start(probePath(), {QStringLiteral("idle-host"), QStringLiteral("10"), QStringLiteral("7")});
    waitUntil([&] { return hostOut.contains("listening") || host.state() == QProcess::NotRunning; }, 10000);
    // The members run in this process, so their work is not part of the probe's CPU time. With the
    // host they fill its 8 slots.
    auto members = makeMembers(7, kIdleHostPorts, 8);
    for (auto& m : members) {
        m->connect();
        if (!waitUntil([&] { return m->view.hostLabel == QStringLiteral("Host") && m->idle(); }, 10000))
            progress(QStringLiteral("  %1 did not join").arg(m->name()));
    }
    waitUntil([&] { return host.state() == QProcess::NotRunning; }, 40000);
    // Takes what is left in the pipe after the last signal; the figures could be in it.
    hostOut += host.readAllStandardOutput();
    const double hostCpu = cpuPercent(parseFigures(hostOut));
    progress(QStringLiteral("  idle window %1 %, hosting window with 7 idle members %2 %")
                 .arg(windowCpu, 0, 'f', 3).arg(hostCpu, 0, 'f', 3));
    // The tests for at least 0 keep a failed measurement, -1, from passing as a very low load.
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
    for (const qint16 max : {qint16(8), qint16(32767)}) {
        progress(QStringLiteral("startup: iMaxConnections %1, %2 fresh processes").arg(max).arg(runs));
        const QString config = configHome(QStringLiteral("startup-%1").arg(max), 20600, 20700, max);
        std::vector<qint64> times, rss;
        for (int i = 0; i < runs; ++i) {
            QProcess probe;
            probe.setProcessEnvironment(probeEnvironment(config));
            // Taken before the process exists and passed to it as an argument, so that the
            // start-up time can include creating the process.
            const qint64 launched = monotonicNs();
            probe.start(probePath(), {QStringLiteral("startup"), QString::number(launched)});
            waitUntil([&] { return probe.state() == QProcess::NotRunning; }, 20000);
            const auto f = parseFigures(probe.readAllStandardOutput());
            // From microseconds to nanoseconds, the unit of ms() and of the goal below: 250,000 us
            // becomes 250,000,000 ns, within 300 ms. A probe that reported nothing adds a 0.
            times.push_back(f.value(QStringLiteral("startup_us")) * 1000);
            rss.push_back(f.value(QStringLiteral("rss_kib")));
        }
        const double t = median(times);
        // The worst of the runs, not the median, converted from KiB to MiB.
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
        // One miss in either configuration fails the shared row. A median of 0 means that most
        // probes gave no time, so it must not count as fast.
        met = met && t <= goalMs * 1e6 && mem <= goalMb && t > 0;
    }
    addRow(QStringLiteral("start-up to the window shown (median of 5 fresh processes), and resident memory "
                          "after start-up, with iMaxConnections 8 and 32,767"),
           QStringLiteral("<= 300 ms and 80 MB with 8; <= 1 s and 200 MB with 32,767"),
           measured.join(QStringLiteral("; ")), met);
}

static const Registered k_idle("idle", 100, benchIdle);
static const Registered k_startup("startup", 110, benchStartup);

} // namespace bench
