#pragma once

#include <QString>
#include <QStringView>
#include <optional>

namespace tolvane {

// Width of the signed integer a text must fit.
enum class IntWidth { Bits16, Bits32 };

// The one text-to-number conversion of the program, used by the preferences
// file, the Port Settings dialog and the numeric fields on the wire.
// Accepts optional blanks around the number, an optional sign, decimal digits
// and an optional fraction (".5"); the fraction is rounded to the nearest
// whole number, halves to the even neighbour. Anything else, an empty text,
// or a result outside the width's range gives std::nullopt.
std::optional<qint32> parseNumber(QStringView text, IntWidth width);

// Decimal text as the preferences file and the dialog show it: digits only,
// a leading minus for negative numbers, no blanks, no leading zeros.
QString decimalText(qint32 value);

} // namespace tolvane
