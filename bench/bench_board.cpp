#include "BenchCommon.h"

using tolvane::Room;

namespace bench {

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
    const auto twips = [&](int bound) { return tolvane::numericField(qint64(rng.bounded(bound)) * 15); };
    QStringList strokes;
    for (int i = 0; i < 10000; ++i) {
        const QString x1 = twips(241), y1 = twips(193), x2 = twips(241), y2 = twips(193);
        strokes << tolvane::makeLine(
            tolvane::TagId::Line,
            x1 + y1 + x2 + y2 + tolvane::numericField(qint64(palette.colourRef(int(rng.bounded(16))))));
    }
    host->room().dispatcher().ProcessData(strokes, tolvane::PeerId::member());
    QCoreApplication::processEvents();

    // Each piece of work is timed on the wall clock and in the thread's CPU
    // time, after a pause of a few ms as between two joins.
    struct Times {
        std::vector<qint64> wall, cpu;
    };
    const auto timed = [](Times& t, const std::function<void()>& work) {
        runFor(5);
        const qint64 t0 = monotonicNs(), c0 = threadCpuNs();
        work();
        t.cpu.push_back(threadCpuNs() - c0);
        t.wall.push_back(monotonicNs() - t0);
    };
    // A member's work: the line through its dispatcher onto a blank canvas, repainted.
    tolvane::Dispatcher& dispatcher = member->room().dispatcher();
    const auto timeTaking = [&](const QString& line, int runs) {
        Times t;
        for (int i = 0; i < runs; ++i) {
            member->clearCanvas();
            QCoreApplication::processEvents();
            timed(t, [&] {
                dispatcher.ProcessData({line}, tolvane::PeerId::member());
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
        timed(make, [&] {
            line = tolvane::makeLine(tolvane::TagId::Board, tolvane::boardPayload(host->boardPicture()));
        });
    }
    const qsizetype bytes = line.toUtf8().size() + 2;
    const Times take = timeTaking(line, kRuns);
    const bool same = member->boardPicture() == host->boardPicture();

    // A picture filled up to the member's receive bound with a private chunk.
    const auto filledToBound = [](QByteArray png) {
        const qsizetype fill = (tolvane::LineBuffer::kMaxLineFromHost - 8) / 4 * 3 - png.size() - 12;
        QByteArray chunk(4, '\0');
        qToBigEndian<quint32>(quint32(fill), chunk.data());
        png.insert(33, chunk + "prVt" + QByteArray(fill, 'p') + QByteArray(4, '\0'));
        return QStringLiteral("[Board] ") + QString::fromLatin1(png.toBase64());
    };
    // The worst a host can send within the member's receive bound: the same
    // picture carrying a private chunk that fills the line up to the bound.
    const QString bound =
        filledToBound(QByteArray::fromBase64(tolvane::boardPayload(host->boardPicture()).toLatin1()));
    const Times takeBound = timeTaking(bound, 11);
    const bool boundTaken = member->boardPicture() == host->boardPicture();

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
    const bool heaviestTaken = member->boardPicture() == tolvane::boardFromPayload(QStringView(heaviest).mid(8))
        && !member->boardPicture().isNull() && member->boardPicture() != blank;

    // The bomb: a valid picture whose pixel data go on with 2.6 MB of
    // compressed zeros, some GB inflated.
    qint64 zeros = 0;
    const QString bomb = QStringLiteral("[Board] ")
        + QString::fromLatin1(tolvane::test::boardBomb(2600 * 1024, &zeros).toBase64());
    const Times takeBomb = timeTaking(bomb, 11);
    const bool bombDropped = member->boardPicture() == blank;

    // The decoding alone (base64, chunks, inflating, Qt's reader), CPU time.
    const auto decodeCpu = [&](const QString& line) {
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
    addRow(QStringLiteral("a member decoding and dropping a \"[Board]\" bomb: a valid picture whose pixel data go "
                          "on with 2.6 MB of compressed zeros (%1 GB inflated; a line of %2 characters)")
               .arg(double(zeros) / 1e9, 0, 'f', 1)
               .arg(bomb.size()),
           QStringLiteral("decoding <= 10 ms; dropped"),
           QStringLiteral("decoding %1 CPU; taking %2, CPU time %3 (medians of 11)")
               .arg(ms(decodeBomb), ms(median(takeBomb.wall)), ms(median(takeBomb.cpu))),
           decodeBomb <= 10e6 && bombDropped);
}


static const Registered k_board("board", 80, benchBoard);

} // namespace bench
