#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <optional>

namespace tolvane {

// An initialization text file of "[Section]" lines and "key=value" lines,
// read and changed in memory. Every line is kept as the bytes it was, with
// its own line end, so a change touches only the lines it must and the rest
// of the file (comments, other sections, unknown keys, odd bytes) comes back
// unchanged from toBytes().
//
// Section and key names match without regard to ASCII case; blanks around a
// name, around the equals sign and around a value do not count. Lines that
// start with ';' are comments. Lines before the first section belong to none.
// When a section or a key appears twice, the first one counts.
class ProfileFile {
public:
    explicit ProfileFile(const QByteArray& contents = {});

    // The value of key in section, blanks around it removed; an empty text
    // when the key is there with nothing after the equals sign, and nullopt
    // when the section or the key is missing.
    std::optional<QString> value(QByteArrayView section, QByteArrayView key) const;

    // Sets key in section to value. An existing key line is rewritten as
    // "key=value"; a missing key goes after the last key line of the section,
    // and a missing section is added at the end of the file.
    void setValue(QByteArrayView section, QByteArrayView key, const QString& value);

    QByteArray toBytes() const;

private:
    struct Line {
        QByteArray text; // without its line end
        QByteArray end;  // "\r\n" or "\n"; empty only for a last line that has none
    };

    qsizetype findSection(QByteArrayView section) const;
    qsizetype sectionEnd(qsizetype header) const;
    void insertLineAfter(qsizetype after, QByteArray text);

    QByteArray m_bom;       // a UTF-8 byte order mark in front of the first line, kept as it was
    QByteArray m_lineEnd;   // the line end new lines get: the file's first, or "\n"
    QList<Line> m_lines;
};

} // namespace tolvane
