#pragma once

// What every benchmark file shares: the table of figures, the helpers that
// format and measure them, the rooms and windows they are measured on, and
// the list the files register their benchmarks in.
//
// A new file bench/bench_<group>.cpp (CMake picks up every bench_*.cpp)
// registers each of its benchmarks once, at namespace scope:
//
//   static const bench::Registered kMine("mine", 75, benchMine);
//
// "mine" is the name given on the command line (and to scripts/bench.sh);
// 75 places it in a full run (queue 10, relay 20, chat8 30, room32 40,
// text 50, longline 60, draw 70, board 80, notify 90, idle 100, startup 110,
// floodjoins 120, floodchat 130, private 140); benchMine() measures and adds
// its rows with addRow(). A child process the benchmark starts registers
// with bench::RegisteredHelper and is run as `tolvane_bench <name> args...`.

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
#include <QProcessEnvironment>

namespace bench {


// Port ranges of their own (below the ephemeral range, apart from the tests').
constexpr qint32 kQueuePorts = 24000;  // host 24000.., members 24100..
constexpr qint32 kChat8Ports = 24200;  // host 24200.., members 24300..
constexpr qint32 kRoom32Ports = 24400; // host 24400.., members 24500..25491
constexpr qint32 kIdleHostPorts = 24600;
constexpr qint32 kFloodPorts = 26000;  // host 26000..26999 (1,000 slots), members 26100..
// The private rooms' pairs, open and private each on ranges of their own:
// host +0.., members +100.. in each block of 200.
constexpr qint32 kPrivatePorts = 28000; // 28000..30599

// The password of the benchmarks' private rooms.
inline const QString kBenchPassword = QStringLiteral("a bench room's password");

struct Row {
    QString figure;
    QString goal;
    QString measured;
    QString verdict; // "yes", "no" or "-"
};

inline std::vector<Row> g_rows;
inline std::unique_ptr<QTemporaryDir> g_dir;
inline double g_plainTickRate = 0; // a plain 1 ms QTimer's ticks per second, measured first
inline double g_tickRate = 0;      // the send queue's 1 ms tick, ticks per second

inline void addRow(const QString& figure, const QString& goal, const QString& measured, bool met)
{
    g_rows.push_back({figure, goal, measured, met ? QStringLiteral("yes") : QStringLiteral("**no**")});
}


inline void progress(const QString& text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
    std::fflush(stderr);
}

inline QString prefsPath(const QString& name) { return g_dir->filePath(name + QStringLiteral(".ini")); }

inline QString ms(double nanos, int decimals = 2) { return QString::number(nanos / 1e6, 'f', decimals) + QStringLiteral(" ms"); }
inline QString us(double nanos, int decimals = 1) { return QString::number(nanos / 1e3, 'f', decimals) + QStringLiteral(" µs"); }

inline double percentile(std::vector<qint64> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const double pos = p * double(v.size() - 1);
    const size_t lo = size_t(pos);
    const size_t hi = std::min(lo + 1, v.size() - 1);
    return double(v[lo]) + (pos - double(lo)) * double(v[hi] - v[lo]);
}

inline double median(std::vector<qint64> v) { return percentile(std::move(v), 0.5); }

inline QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(f.readAll()).section(u' ', 0, 2);
}

// The registry of benchmarks, filled before main() runs.
using Run = void (*)();
struct Benchmark {
    QString name;
    int order;
    Run run;
};
std::vector<Benchmark>& benchmarks();
struct Registered {
    Registered(const char* name, int order, Run run) { benchmarks().push_back({QLatin1String(name), order, run}); }
};
// Child processes a benchmark starts: `tolvane_bench <name> args...`.
using Helper = int (*)(const QStringList& args);
QHash<QString, Helper>& helpers();
struct RegisteredHelper {
    RegisteredHelper(const char* name, Helper helper) { helpers().insert(QLatin1String(name), helper); }
};

// Rooms (bench_rooms.cpp).
std::vector<std::unique_ptr<BenchRoom>> makeMembers(int n, qint32 ports, qint16 maxConnections);
bool settled(const BenchRoom& host, const std::vector<std::unique_ptr<BenchRoom>>& members);
bool joinOneByOne(BenchRoom& host, std::vector<std::unique_ptr<BenchRoom>>& members);
std::vector<qint64> chatLatencies(BenchRoom& host, std::vector<std::unique_ptr<BenchRoom>>& members,
                                  int lines, bool* everyoneGotAll);
double queueRate(bool relay, qint32 ports, bool privateRoom, QString* failed);
bool everyRosterShowsEveryName(const BenchRoom& host, const std::vector<std::unique_ptr<BenchRoom>>& members);
struct JoinStorm {
    bool done = false;
    int unable = 0;       // members that gave up
    qint64 ns = 0;        // until every roster shows every name
    qint64 hostLines = 0; // what the host's queue sent meanwhile
};
// Every member presses Connect in the same instant.
JoinStorm joinStorm(BenchRoom& host, std::vector<std::unique_ptr<BenchRoom>>& members);
// Windows (bench_window.cpp).
void showAndWait(QWidget& w);
// Fresh processes (bench_process.cpp).
QString probePath();
QString configHome(const QString& name, qint32 firstLocal, qint32 firstRemote, qint16 maxConnections);
QProcessEnvironment probeEnvironment(const QString& config);
QHash<QString, qint64> parseFigures(const QByteArray& out);

} // namespace bench
