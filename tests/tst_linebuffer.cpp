/*
 * Feeds byte arrays to a LineBuffer as if each were one network arrival, then compares the lines
 * that come out and the number of bytes still held. A line ends at CR LF, is decoded as UTF-8 once
 * complete, and is dropped up to its own line end when it is longer than kMaxLine. Each _data slot
 * fills the rows for the slot of the same name, which runs once per row with a new buffer. The
 * slots without rows feed one buffer several times, because what it remembers from one arrival to
 * the next is what they examine.
 */
#include "protocol/LineBuffer.h"

#include <QTest>

using tolvane::LineBuffer;

namespace {

// Feeds the pieces one arrival each and collects every completed line.
QStringList feedAll(LineBuffer& buffer, const QList<QByteArray>& pieces)
{
    QStringList lines;
    for (const QByteArray& piece : pieces)
        lines += buffer.feed(piece);
    return lines;
}

// Cuts the bytes without regard to characters, so a three-byte character becomes three arrivals of
// one byte each.
QList<QByteArray> bytewise(const QByteArray& bytes)
{
    QList<QByteArray> pieces;
    for (char c : bytes)
        pieces.append(QByteArray(1, c));
    return pieces;
}

// The bound counts the bytes of a line without its CR LF: a line of kMax bytes is kept and one of
// kMax + 1 is dropped.
constexpr qsizetype kMax = LineBuffer::kMaxLine;

} // namespace

class TestLineBuffer : public QObject {
    Q_OBJECT

private slots:
    void arrivals_data();
    void arrivals();
    void oneBytePerArrival();
    void lineAtTheBoundIsKept_data();
    void lineAtTheBoundIsKept();
    void lineOneByteOverTheBoundIsDropped_data();
    void lineOneByteOverTheBoundIsDropped();
    void runawayLineIsDroppedUpToItsLineEnd();
    void runawayLineEndsAcrossArrivals();
    void longLineInOneArrivalIsDropped();
    void memoryStaysBoundedDuringARunaway();
    void clearForgetsHalfALine();
};

void TestLineBuffer::arrivals_data()
{
    QTest::addColumn<QList<QByteArray>>("pieces");
    QTest::addColumn<QStringList>("lines");
    // QFETCH needs the stored type to match the column exactly, hence the qsizetype(...) around
    // each plain number in the rows.
    QTest::addColumn<qsizetype>("pending");

    QTest::newRow("one whole line") << QList<QByteArray>{"[Joined] Ann\r\n"}
                                    << QStringList{"[Joined] Ann"} << qsizetype(0);
    QTest::newRow("several lines in one arrival")
        << QList<QByteArray>{"[Message] Ann: hi\r\n[Clear Draw]\r\n[Joined] Bob\r\n"}
        << QStringList{"[Message] Ann: hi", "[Clear Draw]", "[Joined] Bob"} << qsizetype(0);
    // The five bytes of "[Mess" have no line end yet, so they count as pending.
    QTest::newRow("text after the last line end waits")
        << QList<QByteArray>{"[Joined] Ann\r\n[Mess"}
        << QStringList{"[Joined] Ann"} << qsizetype(5);
    QTest::newRow("line split between arrivals")
        << QList<QByteArray>{"[Message] Ann: h", "ello\r\n[Clear", " Draw]\r\n"}
        << QStringList{"[Message] Ann: hello", "[Clear Draw]"} << qsizetype(0);
    // The buffer has to remember the CR: it is neither text of the line nor a line end until the
    // LF follows.
    QTest::newRow("CR ends one arrival, LF starts the next")
        << QList<QByteArray>{"[Joined] Ann\r", "\n[Joined] Bob\r\n"}
        << QStringList{"[Joined] Ann", "[Joined] Bob"} << qsizetype(0);
    // The two bytes C3 AB make up one character. Decoding each arrival on its own would turn both
    // halves into replacement characters.
    QTest::newRow("UTF-8 character split between arrivals")
        << QList<QByteArray>{"[Joined] Zo\xC3", "\xAB\r\n"}
        << QStringList{QStringLiteral("[Joined] Zoë")} << qsizetype(0);
    QTest::newRow("four-byte character in single bytes")
        << QList<QByteArray>{"[Message] \xF0", "\x9F", "\x98", "\x80", "\r\n"}
        << QStringList{QStringLiteral("[Message] \U0001F600")} << qsizetype(0);
    QTest::newRow("lone LF is not a line end")
        << QList<QByteArray>{"[Message] a\nb\r\n"} << QStringList{"[Message] a\nb"} << qsizetype(0);
    QTest::newRow("lone CR is not a line end")
        << QList<QByteArray>{"[Message] a\rb\r\n"} << QStringList{"[Message] a\rb"} << qsizetype(0);
    QTest::newRow("CR at the end followed by another character")
        << QList<QByteArray>{"[Message] a\r", "b\r\n"} << QStringList{"[Message] a\rb"}
        << qsizetype(0);
    // Both characters of a line end are there but in the wrong order, so all four bytes stay
    // pending.
    QTest::newRow("LF CR is not a line end") << QList<QByteArray>{"a\n\rb"} << QStringList{}
                                             << qsizetype(4);
    QTest::newRow("empty lines") << QList<QByteArray>{"\r\n\r\n"} << QStringList{"", ""}
                                 << qsizetype(0);
    // The line end is the second CR with the LF, which leaves the first CR as the last character
    // of the text.
    QTest::newRow("CR CR LF keeps the first CR") << QList<QByteArray>{"a\r\r\n"}
                                                 << QStringList{"a\r"} << qsizetype(0);
    QTest::newRow("empty arrival") << QList<QByteArray>{""} << QStringList{} << qsizetype(0);
}

void TestLineBuffer::arrivals()
{
    QFETCH(QList<QByteArray>, pieces);
    QFETCH(QStringList, lines);
    QFETCH(qsizetype, pending);
    LineBuffer buffer;
    QCOMPARE(feedAll(buffer, pieces), lines);
    // Read after the last piece has gone in, so it is what remains once the completed lines have
    // been taken out.
    QCOMPARE(buffer.pendingBytes(), pending);
}

void TestLineBuffer::oneBytePerArrival()
{
    // The two-byte and three-byte characters in this text get cut at each of their inner bytes
    // when the wire is fed byte by byte.
    const QByteArray wire = QStringLiteral("[Message] Ann: grüße, 山田\r\n[Joined] Bob\r\n").toUtf8();
    LineBuffer buffer;
    QStringList lines;
    for (const QByteArray& piece : bytewise(wire)) {
        const QStringList got = buffer.feed(piece);
        // Nothing comes out before its CR LF has arrived.
        if (!got.isEmpty())
            QVERIFY(piece == "\n");
        lines += got;
    }
    QCOMPARE(lines, (QStringList{QStringLiteral("[Message] Ann: grüße, 山田"),
                                 QStringLiteral("[Joined] Bob")}));
    QCOMPARE(buffer.pendingBytes(), qsizetype(0));
}

void TestLineBuffer::lineAtTheBoundIsKept_data()
{
    QTest::addColumn<QList<QByteArray>>("pieces");
    const QByteArray line(kMax, 'x');
    QTest::newRow("whole") << QList<QByteArray>{line + "\r\n[Joined] Bob\r\n"};
    QTest::newRow("last byte with the line end")
        << QList<QByteArray>{line.left(kMax - 1), line.right(1) + "\r\n[Joined] Bob\r\n"};
    QTest::newRow("line end on its own") << QList<QByteArray>{line, "\r\n[Joined] Bob\r\n"};
    // How the network cuts the bytes must not decide whether the line survives.
    QTest::newRow("CR with the line, LF in the next arrival")
        << QList<QByteArray>{line + '\r', "\n[Joined] Bob\r\n"};
}

// In the last row the first piece is kMax + 1 bytes long, the line and its CR. Counting that CR as
// text would drop a line that is just within the bound.
void TestLineBuffer::lineAtTheBoundIsKept()
{
    QFETCH(QList<QByteArray>, pieces);
    LineBuffer buffer;
    const QStringList lines = feedAll(buffer, pieces);
    QCOMPARE(lines.size(), 2);
    // The size counts UTF-16 units, which equals the byte count here because the line is plain
    // ASCII.
    QCOMPARE(lines.first().size(), kMax);
    QCOMPARE(lines.last(), QStringLiteral("[Joined] Bob"));
}

void TestLineBuffer::lineOneByteOverTheBoundIsDropped_data()
{
    QTest::addColumn<QList<QByteArray>>("pieces");
    const QByteArray line(kMax + 1, 'x');
    QTest::newRow("whole") << QList<QByteArray>{line + "\r\n[Joined] Bob\r\n"};
    QTest::newRow("line end on its own") << QList<QByteArray>{line, "\r\n[Joined] Bob\r\n"};
    QTest::newRow("CR with the line, LF in the next arrival")
        << QList<QByteArray>{line + '\r', "\n[Joined] Bob\r\n"};
}

void TestLineBuffer::lineOneByteOverTheBoundIsDropped()
{
    QFETCH(QList<QByteArray>, pieces);
    LineBuffer buffer;
    QCOMPARE(feedAll(buffer, pieces), QStringList{"[Joined] Bob"});
}

// The opening tag and its blank are 10 bytes, and 10 + (kMax - 9) is kMax + 1, the shortest line
// that is too long. Its tail arrives later and must be thrown away too, not taken for a line of
// its own.
void TestLineBuffer::runawayLineIsDroppedUpToItsLineEnd()
{
    LineBuffer buffer;
    QCOMPARE(buffer.feed("[Joined] Ann\r\n"), QStringList{"[Joined] Ann"});
    // One byte past the bound with no line end yet.
    QVERIFY(buffer.feed("[Message] " + QByteArray(kMax - 9, 'x')).isEmpty());
    // The rest of the runaway line, its line end and a good line in one arrival.
    QCOMPARE(buffer.feed("more of the same\r\n[Message] Ann: after\r\n"),
             QStringList{"[Message] Ann: after"});
    QCOMPARE(buffer.pendingBytes(), qsizetype(0));
    // The connection goes on as before.
    QCOMPARE(buffer.feed("[Clear Draw]\r\n"), QStringList{"[Clear Draw]"});
}

void TestLineBuffer::runawayLineEndsAcrossArrivals()
{
    LineBuffer buffer;
    // The final CR may be half of the line end, so the buffer can hold on to that one byte while
    // the rest is discarded.
    QVERIFY(buffer.feed(QByteArray(kMax + 10, 'x') + '\r').isEmpty());
    QVERIFY(buffer.pendingBytes() <= 1);
    // The LF that completes the runaway line's CR LF arrives first in the next piece.
    QCOMPARE(buffer.feed("\n[Joined] Bob\r\n"), QStringList{"[Joined] Bob"});
}

void TestLineBuffer::longLineInOneArrivalIsDropped()
{
    LineBuffer buffer;
    // The good line in front of the long one has to come out too, although all three share one
    // arrival.
    QCOMPARE(buffer.feed("[Joined] Ann\r\n" + QByteArray(kMax + 1, 'x') + "\r\n[Joined] Bob\r\n"),
             (QStringList{"[Joined] Ann", "[Joined] Bob"}));
    QCOMPARE(buffer.pendingBytes(), qsizetype(0));
}

void TestLineBuffer::memoryStaysBoundedDuringARunaway()
{
    LineBuffer buffer;
    // 128 chunks of 64 KiB make 8 MiB of one line without an end.
    const QByteArray chunk(64 * 1024, 'y');
    // Eight times the bound, never a line end.
    for (int i = 0; i < 128; ++i) {
        QVERIFY(buffer.feed(chunk).isEmpty());
        // Looked at after each chunk, since a check after the loop would miss a peak in between.
        QVERIFY2(buffer.pendingBytes() <= kMax,
                 qPrintable(QStringLiteral("%1 bytes held after %2 chunks")
                                .arg(buffer.pendingBytes())
                                .arg(i + 1)));
    }
    QCOMPARE(buffer.feed("\r\n[Message] Ann: still here\r\n"),
             QStringList{"[Message] Ann: still here"});
}

// A buffer carries two things between arrivals: the bytes of an unfinished line and whether it is
// in the middle of dropping one. clear() has to reset both.
void TestLineBuffer::clearForgetsHalfALine()
{
    LineBuffer buffer;
    QVERIFY(buffer.feed("[Message] Ann: half").isEmpty());
    buffer.clear();
    QCOMPARE(buffer.pendingBytes(), qsizetype(0));
    QCOMPARE(buffer.feed("[Joined] Bob\r\n"), QStringList{"[Joined] Bob"});

    // Clearing also ends a runaway line: what comes next is a line of its own.
    QVERIFY(buffer.feed(QByteArray(kMax + 1, 'x')).isEmpty());
    // If the dropping outlived this call, the next line would be discarded up to its CR LF.
    buffer.clear();
    QCOMPARE(buffer.feed("[Joined] Cy\r\n"), QStringList{"[Joined] Cy"});
}

// Runs on a QCoreApplication, so no display is needed. The moc output is included below because
// the Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestLineBuffer)
#include "tst_linebuffer.moc"
