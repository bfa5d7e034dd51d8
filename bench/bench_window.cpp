#include "BenchCommon.h"

using tolvane::Room;

namespace bench {

// ---------------------------------------------------------------------------
// Window parts

void showAndWait(QWidget& w)
{
    w.show();
    waitUntil([&] { return w.windowHandle() && w.windowHandle()->isExposed(); }, 5000);
    runFor(50);
}

QString paneLine(bool status, int i)
{
    return status ? QStringLiteral("Member%1 joined.").arg(i % 97)
                  : QStringLiteral("Member%1: chat line %2 of an ordinary length").arg(i % 31).arg(i);
}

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
    QCoreApplication::processEvents();
}

struct Timed {
    std::vector<qint64> call;  // the append call alone
    std::vector<qint64> total; // the call and the repaint it causes
};

// One append and, as between two arrivals, the event loop repainting it.
void timeAppend(TextPane* pane, bool status, int i, Timed& t)
{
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

Spent timeLongLine(tolvane::WindowRoom& room, tolvane::LineBuffer& buffer, const QByteArray& bytes, tolvane::PeerId source)
{
    const qint64 a = monotonicNs();
    const qint64 c = cpuMicros();
    room.room().dispatcher().ProcessData(buffer.feed(bytes), source);
    QCoreApplication::processEvents();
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
    tolvane::LineBuffer hostBuffer, memberBuffer(tolvane::LineBuffer::kMaxLineFromHost);
    for (int k = 0; k < kSamples; ++k) {
        for (Size& size : sizes) {
            QByteArray text(size.bytes - prefix.size(), char('a' + k));
            if (size.spaces) {
                for (qsizetype i = 7; i < text.size(); i += 8)
                    text[i] = ' ';
            }
            const QByteArray line = prefix + text + "\r\n";
            const Spent h = timeLongLine(*host, hostBuffer, line, tolvane::PeerId::slot(1));
            const Spent m = timeLongLine(*member, memberBuffer, line, tolvane::PeerId::member());
            size.host.push_back(h.wall);
            size.hostCpu.push_back(h.cpu);
            size.member.push_back(m.wall);
            size.memberCpu.push_back(m.cpu);
        }
    }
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
    QRandomGenerator rng(11);
    QStringList lines;
    lines.reserve(n);
    // A freehand stroke: short steps of a few pixels, as mouse moves give.
    int x = canvas.width() / 2, y = canvas.height() / 2;
    for (int i = 0; i < n; ++i) {
        const int nx = std::clamp(x + int(rng.bounded(21)) - 10, 0, canvas.width() - 1);
        const int ny = std::clamp(y + int(rng.bounded(21)) - 10, 0, canvas.height() - 1);
        const qint32 colour = palette.colourRef(int(i / 500) % palette.count());
        lines << tolvane::makeLine(tolvane::TagId::Line,
                                   tolvane::numericField(qint64(x) * 15) + tolvane::numericField(qint64(y) * 15)
                                       + tolvane::numericField(qint64(nx) * 15)
                                       + tolvane::numericField(qint64(ny) * 15)
                                       + tolvane::numericField(qint64(colour)));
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
    const QImage blank = window.picDraw->image();

    // One line per arrival, as the host's queue sends them, each repainted.
    const qint64 a = monotonicNs();
    for (const QString& line : lines) {
        dispatcher.ProcessData({line}, tolvane::PeerId::member());
        QCoreApplication::processEvents();
    }
    const qint64 one = monotonicNs() - a;
    const bool drawn = window.picDraw->image() != blank;

    // All of them in one arrival, repainted once.
    windowRoom->room().view().clearCanvas();
    QCoreApplication::processEvents();
    const qint64 b = monotonicNs();
    dispatcher.ProcessData(lines, tolvane::PeerId::member());
    QCoreApplication::processEvents();
    const qint64 batch = monotonicNs() - b;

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


static const Registered k_text("text", 50, benchText);
static const Registered k_longline("longline", 60, benchLongLine);
static const Registered k_draw("draw", 70, benchDraw);

} // namespace bench
