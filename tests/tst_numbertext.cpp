/*
 * Checks that parseNumber turns decimal text into a whole number that fits a 16- or 32-bit width,
 * or into an empty optional, and that decimalText writes numbers back in the same form. Qt Test
 * pairs each test with the _data slot of the same name and runs it once per row, fetching columns
 * by name. A separate test without rows feeds in strings too long for a table.
 */
#include "protocol/NumberText.h"

#include <QTest>

#include <limits>

using tolvane::IntWidth;
using tolvane::decimalText;
using tolvane::parseNumber;

class TestNumberText : public QObject {
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void hugeDigitStrings();
    void decimalTextRoundTrip_data();
    void decimalTextRoundTrip();
};

namespace {

// The width goes into the row name because the same text can appear under both: "32768" is
// rejected at 16 bits and accepted at 32.
void addValid(const char* text, IntWidth width, qint32 value)
{
    QTest::addRow("%s \"%s\"", width == IntWidth::Bits16 ? "16" : "32", text)
        << QString::fromUtf8(text) << width << true << value;
}

// The trailing 0 only fills the value column; parse() doesn't compare it when valid is false.
void addInvalid(const char* text, IntWidth width = IntWidth::Bits32)
{
    QTest::addRow("%s \"%s\" rejected", width == IntWidth::Bits16 ? "16" : "32", text)
        << QString::fromUtf8(text) << width << false << 0;
}

} // namespace

void TestNumberText::parse_data()
{
    // Each row must stream its values in this column order and with these exact types.
    QTest::addColumn<QString>("text");
    QTest::addColumn<IntWidth>("width");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<qint32>("value");

    constexpr auto w16 = IntWidth::Bits16;
    constexpr auto w32 = IntWidth::Bits32;

    // Plain numbers, signs, blanks around, leading zeros.
    addValid("0", w32, 0);
    addValid("600", w32, 600);
    addValid("-1", w16, -1);
    addValid("+42", w32, 42);
    addValid("-0", w32, 0);
    addValid("  12  ", w32, 12);
    addValid("\t7\t", w16, 7);
    addValid("007", w16, 7);

    // Fractions round to the nearest whole number, halves to the even one,
    // the same way on both sides of zero.
    addValid("8.6", w16, 9);
    addValid("8.5", w16, 8);
    addValid("9.5", w16, 10);
    addValid("8.4", w16, 8);
    addValid("0.5", w32, 0);
    addValid("1.5", w32, 2);
    addValid("-2.5", w32, -2);
    addValid("-3.5", w32, -4);
    addValid("-2.6", w32, -3);
    addValid("-2.4", w32, -2);
    addValid("2.50000", w32, 2);
    addValid("2.05", w32, 2);
    addValid("2.49999999999999999999", w32, 2);
    // A double can't tell this from 2.5, which would go to the even 2. The last digit puts it
    // above the half, so the answer is 3.
    addValid("2.50000000000000000001", w32, 3);
    addValid(".5", w32, 0);
    addValid(".6", w32, 1);
    addValid("-.6", w32, -1);
    addValid("5.", w32, 5);
    addValid(" 8.5 ", w16, 8);

    // The range of each width, also when rounding crosses it.
    addValid("32767", w16, 32767);
    addValid("-32768", w16, -32768);
    // The range applies after rounding: 32766.5 goes to the even 32766 and fits, while 32767.5
    // goes to 32768 and does not. Below zero, -32768.5 goes back to the even -32768 and is
    // accepted.
    addValid("32766.5", w16, 32766);
    addValid("-32768.5", w16, -32768);
    addValid("-32767.5", w16, -32768);
    addInvalid("32768", w16);
    addInvalid("-32769", w16);
    addInvalid("32767.5", w16);
    addInvalid("-32768.6", w16);
    addValid("32768", w32, 32768);
    addValid("2147483647", w32, std::numeric_limits<qint32>::max());
    addValid("-2147483648", w32, std::numeric_limits<qint32>::min());
    addValid("2147483646.5", w32, 2147483646);
    addInvalid("2147483648", w32);
    addInvalid("-2147483649", w32);
    addInvalid("2147483647.5", w32);
    // Cut to 32 bits, this would become 0 and the next one 1, both plausible results.
    addInvalid("4294967296", w32);
    addInvalid("4294967297", w32);
    addInvalid("99999999999999999999999999", w32);
    addInvalid("-99999999999999999999999999", w32);
    // Length alone is no reason to reject: 26 digits, but the value is 1.
    addValid("00000000000000000000000001", w32, 1);

    // Anything that is not a plain decimal number.
    addInvalid("");
    addInvalid("   ");
    addInvalid("abc");
    addInvalid("12a");
    addInvalid("1e3");
    addInvalid("12 3");
    addInvalid("+");
    addInvalid("-");
    addInvalid(".");
    addInvalid("+.");
    addInvalid("-.");
    addInvalid("1..5");
    addInvalid("1.2.3");
    addInvalid("--1");
    addInvalid("+-1");
    addInvalid("- 5");
    addInvalid("0x10");
    addInvalid("1,000");
    addInvalid("1.5e1");
    addInvalid("\xd9\xa1\xd9\xa2"); // Arabic-Indic digits one, two
    addInvalid("\xef\xbc\x95");     // a full-width five
}

void TestNumberText::parse()
{
    QFETCH(QString, text);
    QFETCH(IntWidth, width);
    QFETCH(bool, valid);
    QFETCH(qint32, value);

    const std::optional<qint32> result = parseNumber(text, width);
    // QCOMPARE returns from the test on a mismatch, so the optional is read below only when it
    // holds a value.
    QCOMPARE(result.has_value(), valid);
    if (valid)
        QCOMPARE(*result, value);
}

void TestNumberText::hugeDigitStrings()
{
    // Far longer than any integer type holds: must stop at the range check,
    // not wrap around into a small number.
    const QString nines(100000, u'9');
    const QString zeros(100000, u'0');
    QVERIFY(!parseNumber(nines, IntWidth::Bits32));
    QVERIFY(!parseNumber(u'-' + nines, IntWidth::Bits32));
    QVERIFY(!parseNumber(u'1' + zeros, IntWidth::Bits32));
    // 2^64 + 5 would wrap to 5 in 64-bit arithmetic.
    QVERIFY(!parseNumber(u"18446744073709551621", IntWidth::Bits32));

    // Long runs of zeros change nothing, before the number or in its fraction.
    QCOMPARE(parseNumber(zeros + QStringLiteral("42"), IntWidth::Bits16), 42);
    // The lone 1 after 100000 zeros leaves the fraction far below a half, so 7 stays.
    QCOMPARE(parseNumber(QStringLiteral("7.") + zeros + u'1', IntWidth::Bits16), 7);
    QCOMPARE(parseNumber(QStringLiteral("7.5") + zeros + u'1', IntWidth::Bits16), 8);
}

void TestNumberText::decimalTextRoundTrip_data()
{
    QTest::addColumn<qint32>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("zero") << 0 << "0";
    QTest::newRow("port") << 20600 << "20600";
    QTest::newRow("minus one") << -1 << "-1";
    QTest::newRow("largest") << std::numeric_limits<qint32>::max() << "2147483647";
    // The magnitude, 2147483648, doesn't fit in qint32, so simply negating the value before
    // writing its digits would overflow.
    QTest::newRow("smallest") << std::numeric_limits<qint32>::min() << "-2147483648";
}

void TestNumberText::decimalTextRoundTrip()
{
    QFETCH(qint32, value);
    QFETCH(QString, text);

    QCOMPARE(decimalText(value), text);
    // An empty optional never equals a number, so a rejected text fails here too.
    QCOMPARE(parseNumber(text, IntWidth::Bits32), value);
}

QTEST_GUILESS_MAIN(TestNumberText)
#include "tst_numbertext.moc"
