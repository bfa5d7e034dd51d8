#pragma once

#include <QString>
#include <QStringView>
#include <optional>

namespace tolvane {

// A received line cut into its tag ("[Message]") and payload.
struct CutLine {
    QString tag;
    QString payload;
};

// The tag runs up to and including the first ']'; the character after it is
// skipped whatever it is; the rest is the payload. No ']' means an empty tag.
CutLine cutLine(const QString& line);

// Field viNum (from 1) of a payload: ten characters from (viNum - 1) * 10, fewer
// at the end of the text, empty beyond it.
QString sParam(const QString& vsData, qint16 viNum);
// The payload from the start of field viNum to its end.
QString sLongParam(const QString& vsData, qint16 viNum);

// A number in its ten-character field: ten digits with leading zeros when not
// negative, a minus sign and nine digits when negative (longer only for values
// that do not fit).
QString numericField(qint64 value);
// A coordinate: rounded to the nearest whole number, halves to even.
QString numericField(double value);

// Field viNum read as a whole number of the given width; nullopt when the
// field is missing or does not convert.
std::optional<qint32> fieldNumber(const QString& payload, qint16 viNum, bool sixteenBits);

// A name as it may travel: CR LF, CR, LF, U+2028 and U+2029 each become one
// blank, since a break would end the line it rides in.
QString nameOnOneLine(QString name);

// The longest chat name taken from a peer, in UTF-16 units. A name is the free
// text of "[Host]", "[Host Change Name]", "[Joined]", "[Change Name]" and a
// "[People]" row (not the name that starts a chat line): the roster keeps one
// per member and sends them all to every newcomer, so their size is bounded
// here rather than by the length of a line.
inline constexpr qsizetype kMaxName = 256;

// A name as it is taken from a peer's line, and passed on: at most kMaxName
// units, a longer one cut at the last boundary between graphemes within it
// (between code points when one grapheme fills the bound), never inside a
// surrogate pair.
QString nameFromPeer(QStringView name);

} // namespace tolvane
