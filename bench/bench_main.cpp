// Tolvane's benchmarks: each measures one figure and prints it next to its goal
// in one table at the end. Rooms are real copies of the room logic on loopback
// TCP; several of them share this process and its one event loop. Figures that
// only a fresh process shows (start-up, idle CPU) are taken by tolvane_probe.
// Each bench_*.cpp holds one group of figures and registers its benchmarks
// (see BenchCommon.h).
//
//   tolvane_bench                 every benchmark
//   tolvane_bench queue chat8 ... only the named ones
//   tolvane_bench peer <port> <port> [private]  the queue benchmark's peer (run by it)

#include "BenchCommon.h"

namespace bench {

std::vector<Benchmark>& benchmarks()
{
    static std::vector<Benchmark> all;
    return all;
}

QHash<QString, Helper>& helpers()
{
    static QHash<QString, Helper> all;
    return all;
}

namespace {

// ---------------------------------------------------------------------------
// The references: how often a plain 1 ms Qt timer fires here, and how often
// the send queue's own 1 ms tick does.

template <typename Timer, typename Signal>
double ticksPerSecond(Timer& timer, Signal signal)
{
    qint64 ticks = 0;
    QObject::connect(&timer, signal, [&] { ++ticks; });
    const qint64 t0 = monotonicNs();
    timer.start();
    runFor(3000);
    timer.stop();
    return double(ticks) / (double(monotonicNs() - t0) / 1e9);
}

void measureTickRates()
{
    QTimer plain;
    plain.setInterval(1);
    plain.setTimerType(Qt::PreciseTimer);
    g_plainTickRate = ticksPerSecond(plain, &QTimer::timeout);
    tolvane::Ticker queueTick;
    g_tickRate = ticksPerSecond(queueTick, &tolvane::Ticker::tick);
    progress(QStringLiteral("ticks per second: plain 1 ms QTimer %1, the send queue's tick %2")
                 .arg(g_plainTickRate, 0, 'f', 0)
                 .arg(g_tickRate, 0, 'f', 0));
}


void printTable()
{
    std::printf("\n| figure | goal | measured | met |\n|---|---|---|---|\n");
    for (const Row& r : g_rows)
        std::printf("| %s | %s | %s | %s |\n", qPrintable(r.figure), qPrintable(r.goal),
                    qPrintable(r.measured), qPrintable(r.verdict));
    std::fflush(stdout);
}

} // namespace
} // namespace bench

using namespace bench;

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    registerFonts();
    g_dir = std::make_unique<QTemporaryDir>();
    const QStringList args = app.arguments().mid(1);
    if (!args.isEmpty() && helpers().contains(args.first()))
        return helpers().value(args.first())(args.mid(1));

    std::vector<Benchmark> all = benchmarks();
    std::sort(all.begin(), all.end(), [](const Benchmark& a, const Benchmark& b) { return a.order < b.order; });
    QStringList names;
    for (const Benchmark& b : all)
        names << b.name;
    QStringList chosen = args;
    if (chosen.isEmpty())
        chosen = names;
    for (const QString& c : chosen) {
        if (!names.contains(c)) {
            std::fprintf(stderr, "unknown benchmark %s; choose from: %s\n", qPrintable(c),
                         qPrintable(names.join(u' ')));
            return 2;
        }
    }

    const QString loadBefore = loadAverage();
    progress(QStringLiteral("load average before: %1").arg(loadBefore));
    measureTickRates();
    for (const QString& c : chosen) {
        all[size_t(names.indexOf(c))].run();
        // Let closed connections finish before the next benchmark.
        runFor(200);
    }
    printTable();
    std::printf("\nLoad average (1, 5, 15 min) before: %s; after: %s. %d cores.\n", qPrintable(loadBefore),
                qPrintable(loadAverage()), QThread::idealThreadCount());
    return 0;
}
