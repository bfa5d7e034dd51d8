/*
 * Checks the functions that build protocol lines and take them apart, one table of inputs and
 * expected results per function. A line is a tag in brackets, a blank and a payload, and a payload
 * may start with fields ten characters wide, numbered from 1. The _data slots supply the rows and
 * the slots of the same name run once for each row. makeLine also cuts its own result again with
 * cutLine, which ties the sending and the receiving side together.
 */
#include "protocol/LineFormat.h"
#include "protocol/Tags.h"

#include <QTest>

#include <limits>

using namespace tolvane;

class TestLineFormat : public QObject {
    Q_OBJECT

private slots:
    void cutLine_data();
    void cutLine();
    void sParam_data();
    void sParam();
    void sLongParam_data();
    void sLongParam();
    void wholeNumberField_data();
    void wholeNumberField();
    void coordinateField_data();
    void coordinateField();
    void fieldNumber_data();
    void fieldNumber();
    void makeLine_data();
    void makeLine();
    void nameFromPeer_data();
    void nameFromPeer();
};

// The tag runs up to and including the first "]", the one character after it is skipped, and the
// rest is the payload. "[Message] Ann: hi" gives "[Message]" and "Ann: hi", and a later "]" is
// ordinary text.
void TestLineFormat::cutLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("payload");

    QTest::newRow("chat") << "[Message] Ann: hi" << "[Message]" << "Ann: hi";
    QTest::newRow("clear draw") << "[Clear Draw]" << "[Clear Draw]" << "";
    QTest::newRow("disconnect") << "[Disconnect]" << "[Disconnect]" << "";
    QTest::newRow("one char after ] is dropped") << "[Message]x" << "[Message]" << "";
    QTest::newRow("char after ] skipped whatever it is") << "[Message]xyz" << "[Message]" << "yz";
    QTest::newRow("tag ends at its own ]") << "[Message] Ann: [a] b]" << "[Message]" << "Ann: [a] b]";
    QTest::newRow("tag with a blank inside") << "[Host Refresh] Zed" << "[Host Refresh]" << "Zed";
    QTest::newRow("index and row text") << "[People] 0000000003[Open]" << "[People]"
                                        << "0000000003[Open]";
    // Without a "]" the tag is empty and still one character is skipped, so "Message hi" loses its
    // "M".
    QTest::newRow("no ] at all") << "Message hi" << "" << "essage hi";
    QTest::newRow("empty line") << "" << "" << "";
    QTest::newRow("only ]") << "]" << "]" << "";
    QTest::newRow("] first") << "]abc" << "]" << "bc";
    QTest::newRow("payload keeps trailing blanks") << "[Joined] Ann  " << "[Joined]" << "Ann  ";
    QTest::newRow("lone CR stays in the payload") << "[Message] a\rb" << "[Message]" << "a\rb";
    QTest::newRow("non-ASCII name") << "[Joined] Zoë 山田" << "[Joined]" << "Zoë 山田";
    // A character outside the BMP after "]" is skipped whole, never half of it.
    QTest::newRow("wide character after ]") << QStringLiteral("[Message]\U0001F600rest") << "[Message]"
                                            << "rest";
    // The skipped character is a surrogate pair here, two UTF-16 units. Skipping one unit would
    // leave half a character at the front of the payload.
    QTest::newRow("wide character first, no ]") << QStringLiteral("\U0001F600rest") << "" << "rest";
}

void TestLineFormat::cutLine()
{
    QFETCH(QString, line);
    QFETCH(QString, tag);
    QFETCH(QString, payload);
    // The qualified name is needed because inside this class a plain cutLine means the slot
    // itself. The same goes for the other calls written with tolvane:: below.
    const CutLine cut = tolvane::cutLine(line);
    QCOMPARE(cut.tag, tag);
    QCOMPARE(cut.payload, payload);
}

namespace {
// x1 = -150, y1 = 150, x2 = 3, y2 = 0, colour blue: the five fields of one segment.
const QString kSegment = QStringLiteral("-000000150" "0000000150" "0000000003" "0000000000" "0016711680");
} // namespace

// Field n starts at character 10 * (n - 1) and is at most ten long. Field 5 of the fifty-character
// segment is characters 40 to 49, and field 6 would start at 50, where the text ends, so it is
// empty.
void TestLineFormat::sParam_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("expected");

    QTest::newRow("segment field 1") << kSegment << 1 << "-000000150";
    QTest::newRow("segment field 2") << kSegment << 2 << "0000000150";
    QTest::newRow("segment field 5 is the last ten") << kSegment << 5 << "0016711680";
    QTest::newRow("beyond the payload") << kSegment << 6 << "";
    // Field 2 starts at character 10 and takes the three characters that are left, so a short last
    // field is returned as it is, without padding.
    QTest::newRow("short last field") << "0000000003Ann" << 2 << "Ann";
    QTest::newRow("payload shorter than a field") << "12345" << 1 << "12345";
    QTest::newRow("empty payload") << "" << 1 << "";
    QTest::newRow("starts exactly at the end") << "0000000003" << 2 << "";
    // Numbers below 1 would give a start before the text; they yield an empty string.
    QTest::newRow("field 0 is no field") << kSegment << 0 << "";
    QTest::newRow("negative field") << kSegment << -1 << "";
}

void TestLineFormat::sParam()
{
    QFETCH(QString, data);
    QFETCH(int, field);
    QFETCH(QString, expected);
    QCOMPARE(tolvane::sParam(data, qint16(field)), expected);
}

// Starts where sParam does but runs to the end of the payload, so a name behind an index is not
// cut at ten characters. In "0000000003[Open]" field 2 is everything from character 10 on.
void TestLineFormat::sLongParam_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("expected");

    QTest::newRow("free slot row") << "0000000003[Open]" << 2 << "[Open]";
    QTest::newRow("name with blanks") << "0000000001Ann Lee " << 2 << "Ann Lee ";
    QTest::newRow("field 1 is everything") << "0000000001Ann" << 1 << "0000000001Ann";
    QTest::newRow("empty row text") << "0000000001" << 2 << "";
    // Field 2 would start at 10 while the payload has five characters, so the start has to be
    // checked against the length.
    QTest::newRow("beyond the payload") << "00001" << 2 << "";
    QTest::newRow("long text stays whole") << "0000000000" + QString(500, u'x') << 2
                                           << QString(500, u'x');
    QTest::newRow("field 0 is no field") << "0000000001Ann" << 0 << "";
}

void TestLineFormat::sLongParam()
{
    QFETCH(QString, data);
    QFETCH(int, field);
    QFETCH(QString, expected);
    QCOMPARE(tolvane::sLongParam(data, qint16(field)), expected);
}

// A number is padded with zeros to ten characters, and a minus sign takes the first of them: -15
// becomes the sign, seven zeros and 15.
void TestLineFormat::wholeNumberField_data()
{
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("field");

    QTest::newRow("zero") << qint64(0) << "0000000000";
    QTest::newRow("slot 3") << qint64(3) << "0000000003";
    QTest::newRow("slot 12") << qint64(12) << "0000000012";
    QTest::newRow("blue") << qint64(16711680) << "0016711680";
    QTest::newRow("white") << qint64(16777215) << "0016777215";
    QTest::newRow("largest of ten digits") << qint64(9999999999) << "9999999999";
    QTest::newRow("minus one") << qint64(-1) << "-000000001";
    QTest::newRow("minus 15") << qint64(-15) << "-000000015";
    QTest::newRow("minus 150") << qint64(-150) << "-000000150";
    QTest::newRow("lowest 16-bit") << qint64(-32768) << "-000032768";
    QTest::newRow("lowest of ten characters") << qint64(-999999999) << "-999999999";
    // Values beyond ten characters are written in full rather than cut.
    QTest::newRow("eleven digits") << qint64(10000000000) << "10000000000";
    // The sign and ten digits make eleven characters. Such a value no longer fits the width sParam
    // cuts by, so a field behind it would be read out of step.
    QTest::newRow("below ten characters") << qint64(-1000000000) << "-1000000000";
    // The lowest 64-bit value has no positive counterpart of the same type, so padding must not
    // depend on negating it.
    QTest::newRow("lowest 64-bit") << std::numeric_limits<qint64>::min() << "-9223372036854775808";
}

void TestLineFormat::wholeNumberField()
{
    QFETCH(qint64, value);
    QFETCH(QString, field);
    QCOMPARE(numericField(value), field);
}

// Coordinates are rounded to whole numbers before they are padded, with halves going to the even
// neighbour: 2.5 gives 2 and 3.5 gives 4.
void TestLineFormat::coordinateField_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("field");

    QTest::newRow("whole") << 150.0 << "0000000150";
    QTest::newRow("negative whole") << -150.0 << "-000000150";
    QTest::newRow("fraction down") << 2.4 << "0000000002";
    QTest::newRow("fraction up") << 2.6 << "0000000003";
    QTest::newRow("half to even, down") << 2.5 << "0000000002";
    QTest::newRow("half to even, up") << 3.5 << "0000000004";
    QTest::newRow("negative half to even") << -2.5 << "-000000002";
    // Rounding -0.5 gives a floating-point minus zero, whose sign must not reach the field.
    QTest::newRow("minus a half is zero, not minus zero") << -0.5 << "0000000000";
    QTest::newRow("minus 15.2") << -15.2 << "-000000015";
    // Neither this nor infinity has an integer value, and converting them directly is undefined in
    // C++, so both become the zero field.
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "0000000000";
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << "0000000000";
}

void TestLineFormat::coordinateField()
{
    QFETCH(double, value);
    QFETCH(QString, field);
    QCOMPARE(numericField(value), field);
}

// The sixteenBits flag narrows the accepted range: 32768 is one above the largest signed 16-bit
// value and is refused with the flag but accepted without it. The value column means nothing in
// rows that do not convert.
void TestLineFormat::fieldNumber_data()
{
    QTest::addColumn<QString>("payload");
    QTest::addColumn<int>("field");
    QTest::addColumn<bool>("sixteenBits");
    QTest::addColumn<bool>("converts");
    QTest::addColumn<int>("value");

    QTest::newRow("index") << "0000000003Ann" << 1 << true << true << 3;
    QTest::newRow("negative coordinate") << kSegment << 1 << false << true << -150;
    QTest::newRow("colour") << kSegment << 5 << false << true << 16711680;
    QTest::newRow("index beyond 16 bits") << "0000032768" << 1 << true << false << 0;
    QTest::newRow("same value fits 32 bits") << "0000032768" << 1 << false << true << 32768;
    QTest::newRow("beyond 32 bits") << "9999999999" << 1 << false << false << 0;
    QTest::newRow("letters") << "00000000xx" << 1 << true << false << 0;
    // An empty field gives no number rather than 0, so a caller can tell a missing index from slot
    // 0.
    QTest::newRow("empty field") << "" << 1 << true << false << 0;
    QTest::newRow("field beyond the payload") << kSegment << 6 << false << false << 0;
    QTest::newRow("name in the index field") << "Ann" << 1 << true << false << 0;
}

void TestLineFormat::fieldNumber()
{
    QFETCH(QString, payload);
    QFETCH(int, field);
    QFETCH(bool, sixteenBits);
    QFETCH(bool, converts);
    QFETCH(int, value);
    const std::optional<qint32> n = tolvane::fieldNumber(payload, qint16(field), sixteenBits);
    // Compared before the value is read, because dereferencing an empty optional is undefined.
    QCOMPARE(n.has_value(), converts);
    if (converts)
        QCOMPARE(*n, value);
}

// A tag with fields is followed by one blank and the payload, even if the payload is empty. A tag
// without fields stands alone and drops whatever payload it is given.
void TestLineFormat::makeLine_data()
{
    QTest::addColumn<int>("tag");
    QTest::addColumn<QString>("payload");
    QTest::addColumn<QString>("line");

    QTest::newRow("host") << int(TagId::Host) << "Zed" << "[Host] Zed";
    QTest::newRow("joined") << int(TagId::Joined) << "Ann" << "[Joined] Ann";
    QTest::newRow("people") << int(TagId::People) << "0000000000[Open]" << "[People] 0000000000[Open]";
    QTest::newRow("host refresh") << int(TagId::HostRefresh) << "Zed" << "[Host Refresh] Zed";
    QTest::newRow("change name") << int(TagId::ChangeName) << "Bob" << "[Change Name] Bob";
    QTest::newRow("host change name") << int(TagId::HostChangeName) << "Zoe"
                                      << "[Host Change Name] Zoe";
    QTest::newRow("message") << int(TagId::Message) << "Ann: hi" << "[Message] Ann: hi";
    QTest::newRow("line") << int(TagId::Line) << kSegment << "[Line] " + kSegment;
    QTest::newRow("disconnected") << int(TagId::Disconnected) << "0000000003"
                                  << "[Disconnected] 0000000003";
    QTest::newRow("kicked") << int(TagId::Kicked) << "0000000001" << "[Kicked] 0000000001";
    // Tags without fields are the tag alone: no blank, no payload.
    QTest::newRow("clear draw") << int(TagId::ClearDraw) << "" << "[Clear Draw]";
    QTest::newRow("disconnect") << int(TagId::Disconnect) << "" << "[Disconnect]";
    QTest::newRow("disconnect ignores a payload") << int(TagId::Disconnect) << "x" << "[Disconnect]";
    // An empty name still gets its separator.
    QTest::newRow("empty name") << int(TagId::Joined) << "" << "[Joined] ";
}

void TestLineFormat::makeLine()
{
    QFETCH(int, tag);
    QFETCH(QString, payload);
    QFETCH(QString, line);
    QCOMPARE(tolvane::makeLine(TagId(tag), payload), line);

    // What a sender builds is cut back into the same tag and payload.
    const CutLine cut = tolvane::cutLine(line);
    QCOMPARE(cut.tag, QString(tagSpec(TagId(tag)).tag));
    // For a tag without fields the payload was not written, so cutting the line gives an empty one
    // even in the row that passed "x".
    if (tagSpec(TagId(tag)).fields != Fields::None)
        QCOMPARE(cut.payload, payload);
    else
        QCOMPARE(cut.payload, QString());
}

// The expected name ends at the last whole grapheme within kMaxName UTF-16 units. A name whose
// first grapheme alone is longer than that has no such place and is cut between code points.
void TestLineFormat::nameFromPeer_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("taken");

    const qsizetype n = kMaxName;
    const QString face = QStringLiteral("\U0001F600"); // two UTF-16 units
    const QString accent = QStringLiteral("\u0301");    // combines with the letter before it
    QTest::newRow("short") << "Ann" << "Ann";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("at the bound") << QString(n, u'a') << QString(n, u'a');
    QTest::newRow("one past the bound") << QString(n + 1, u'a') << QString(n, u'a');
    QTest::newRow("a million characters") << QString(1000000, u'n') << QString(n, u'n');
    // After n - 1 letters one unit is left, but the face needs two, so it goes as a whole.
    QTest::newRow("a pair across the bound")
        << QString(n - 1, u'a') + face + u"tail"_qs << QString(n - 1, u'a');
    QTest::newRow("a pair just inside") << QString(n - 2, u'a') + face + u"tail"_qs
                                        << QString(n - 2, u'a') + face;
    // The letter e would just fit, but its accent would not. Both are dropped, since an e without
    // its accent would be a different character.
    QTest::newRow("a letter and its accent across the bound")
        << QString(n - 1, u'a') + u'e' + accent + u"tail"_qs << QString(n - 1, u'a');
    // The accent lies beyond the bound yet belongs to the last letter inside it, so that letter
    // goes too and n - 1 remain.
    QTest::newRow("an accent right after the bound")
        << QString(n, u'a') + accent + u"tail"_qs << QString(n - 1, u'a');
    // A flag is two regional indicators, four units: none of it or all of it.
    const QString flag = QStringLiteral("\U0001F1EB\U0001F1F7");
    QTest::newRow("a flag across the bound") << QString(n - 2, u'a') + flag << QString(n - 2, u'a');
    // One grapheme longer than the bound: cut between code points instead.
    QTest::newRow("one grapheme past the bound") << u'a' + accent.repeated(n + 10) << u'a' + accent.repeated(n - 1);
    // One unit goes to the letter and n - 1 are left for pairs of two. For an even bound such as
    // 64, 63 / 2 gives 31 pairs and 63 units in all: one unit stays unused rather than half a pair
    // being kept.
    QTest::newRow("one grapheme of pairs")
        << u'a' + QStringLiteral("\U0001D165").repeated(n) // musical combining stem, two units each
        << u'a' + QStringLiteral("\U0001D165").repeated((n - 1) / 2);
}

// A name from a peer is held to kMaxName units, cut where a reader sees a
// whole character end.
void TestLineFormat::nameFromPeer()
{
    QFETCH(QString, name);
    QFETCH(QString, taken);
    const QString cut = tolvane::nameFromPeer(name);
    QCOMPARE(cut, taken);
    // These three hold for each row whatever it expects: within the bound, no half of a surrogate
    // pair, and a plain beginning of the name with nothing added.
    QVERIFY(cut.size() <= kMaxName);
    QVERIFY(QStringView(cut).isValidUtf16());
    QVERIFY(name.startsWith(cut));
}

QTEST_GUILESS_MAIN(TestLineFormat)
#include "tst_lineformat.moc"
