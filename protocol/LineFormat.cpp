#include "protocol/LineFormat.h"

#include "protocol/NumberText.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <cmath>

namespace tolvane {

CutLine cutLine(const QString& line)
{
    // The skipped character goes whole, even where UTF-16 needs two units for
    // it: half of a pair would leave a payload that no encoding can carry on.
    const auto after = [&line](qsizetype at) {
        const bool pair = at + 1 < line.size() && line.at(at).isHighSurrogate()
            && line.at(at + 1).isLowSurrogate();
        return at + (pair ? 2 : 1);
    };
    const qsizetype close = line.indexOf(u']');
    if (close < 0)
        return {QString(), line.mid(after(0))};
    return {line.left(close + 1), line.mid(after(close + 1))};
}

QString sParam(const QString& vsData, qint16 viNum)
{
    if (viNum < 1)
        return QString();
    return vsData.mid(qsizetype(viNum - 1) * 10, 10);
}

QString sLongParam(const QString& vsData, qint16 viNum)
{
    if (viNum < 1)
        return QString();
    return vsData.mid(qsizetype(viNum - 1) * 10);
}

QString numericField(qint64 value)
{
    if (value >= 0)
        return QString::number(value).rightJustified(10, u'0');
    // Written from the magnitude as unsigned, so the lowest value cannot overflow.
    const quint64 magnitude = quint64(0) - quint64(value);
    return u'-' + QString::number(magnitude).rightJustified(9, u'0');
}

QString numericField(double value)
{
    if (!std::isfinite(value))
        value = 0;
    value = std::clamp(value, -9.0e18, 9.0e18);
    return numericField(qint64(std::nearbyint(value)));
}

std::optional<qint32> fieldNumber(const QString& payload, qint16 viNum, bool sixteenBits)
{
    const QString field = sParam(payload, viNum);
    return parseNumber(field, sixteenBits ? IntWidth::Bits16 : IntWidth::Bits32);
}

QString nameOnOneLine(QString name)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|[\r\n\u2028\u2029]"));
    return name.replace(lineBreak, QStringLiteral(" "));
}

QString nameFromPeer(QStringView name)
{
    if (name.size() <= kMaxName)
        return name.toString();
    // Only the start is looked at: whether the cut falls between two graphemes
    // depends on the characters before it and on the one code point after it.
    const QStringView head = name.left(kMaxName + 2);
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, head);
    graphemes.setPosition(kMaxName);
    qsizetype cut = graphemes.isAtBoundary() ? kMaxName : graphemes.toPreviousBoundary();
    if (cut <= 0) {
        cut = kMaxName;
        if (name.at(cut - 1).isHighSurrogate() && name.at(cut).isLowSurrogate())
            --cut;
    }
    return name.left(cut).toString();
}

} // namespace tolvane
