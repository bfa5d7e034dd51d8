#include "protocol/NumberText.h"

#include <limits>

namespace tolvane {

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Any magnitude above this is out of range for every width; accumulation
// stops growing there, so a digit string of any length cannot overflow.
constexpr qint64 kMagnitudeCap = qint64(std::numeric_limits<quint32>::max()) + 2;

} // namespace

std::optional<qint32> parseNumber(QStringView text, IntWidth width)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;

    qsizetype i = begin;
    bool negative = false;
    if (i < end && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }

    qint64 magnitude = 0;
    bool anyDigit = false;
    for (; i < end && isDigit(text[i]); ++i) {
        anyDigit = true;
        magnitude = std::min(magnitude * 10 + (text[i].unicode() - u'0'), kMagnitudeCap);
    }

    // The fraction only decides the rounding: below, above or exactly one half.
    // Comparing its digits keeps "8.5000000000000001" above a half, where a
    // detour through double would not.
    enum class Fraction { Zero, BelowHalf, Half, AboveHalf } fraction = Fraction::Zero;
    if (i < end && text[i] == u'.') {
        ++i;
        bool first = true;
        for (; i < end && isDigit(text[i]); ++i) {
            anyDigit = true;
            const char16_t digit = text[i].unicode();
            if (first) {
                fraction = digit == u'0' ? Fraction::Zero
                         : digit < u'5'  ? Fraction::BelowHalf
                         : digit == u'5' ? Fraction::Half
                                         : Fraction::AboveHalf;
                first = false;
            } else if (digit != u'0') {
                if (fraction == Fraction::Zero)
                    fraction = Fraction::BelowHalf;
                else if (fraction == Fraction::Half)
                    fraction = Fraction::AboveHalf;
            }
        }
    }

    if (!anyDigit || i != end)
        return std::nullopt;

    // Rounding the magnitude is symmetric, so -2.5 goes to -2 like 2.5 to 2.
    if (fraction == Fraction::AboveHalf || (fraction == Fraction::Half && magnitude % 2 != 0))
        ++magnitude;

    const qint64 value = negative ? -magnitude : magnitude;
    const qint64 low = width == IntWidth::Bits16 ? std::numeric_limits<qint16>::min()
                                                 : std::numeric_limits<qint32>::min();
    const qint64 high = width == IntWidth::Bits16 ? std::numeric_limits<qint16>::max()
                                                  : std::numeric_limits<qint32>::max();
    if (value < low || value > high)
        return std::nullopt;
    return qint32(value);
}

QString decimalText(qint32 value)
{
    return QString::number(value);
}

} // namespace tolvane
