#pragma once

#include <QList>
#include <QString>

namespace tolvane {

// A line for the panes: the program's own words with texts from people in
// them (names, chat texts). Where it is shown, each of those texts is set
// apart as a bidirectional isolate, so that a right-to-left name cannot carry
// the words around it along ("שלום joined." keeps "joined." on its right).
// The line's text itself stays as it is; the isolates are for display only.
class ShownText {
public:
    // [from, to) of one text from a person, in text().
    struct Part {
        qsizetype from = 0;
        qsizetype to = 0;
        friend bool operator==(const Part&, const Part&) = default;
    };

    ShownText() = default;
    // The program's own words.
    ShownText(const QString& own) : m_text(own) {} // NOLINT: implicit on purpose

    // A name, on one line as names travel, set apart.
    static ShownText name(const QString& name);
    // A chat text, as it came, set apart.
    static ShownText said(const QString& text);
    // A chat line's payload, "name: text": the name before the first ": " and
    // the text after it are set apart each; without ": " the whole payload is.
    static ShownText chatLine(const QString& payload);
    // The same with the name known to be the payload's first nameLength
    // characters (a ": " follows them); -1: no name, the whole payload is text.
    static ShownText chatLine(const QString& payload, qsizetype nameLength);

    // Of a chat line made by chatLine(): the sender's name (empty when it has
    // none) and the text, as they came.
    QString sender() const;
    QString saidText() const;

    // The program's own words of pattern (a translated text) with part in
    // place of its "%1", wherever the language puts it; the pattern alone
    // when it has none.
    static ShownText filled(const QString& pattern, const ShownText& part);

    // The line from character n on.
    ShownText sliced(qsizetype n) const;

    ShownText& operator+=(const ShownText& more);
    friend ShownText operator+(ShownText a, const ShownText& b) { return a += b; }

    const QString& text() const { return m_text; }
    const QList<Part>& parts() const { return m_parts; }

    // The text with every part isolated (for controls that show one line).
    QString isolated() const;

private:
    QString m_text;
    QList<Part> m_parts; // in order, not overlapping
};

namespace bidi {
constexpr char16_t kFirstStrongIsolate = 0x2068;
constexpr char16_t kPopIsolate = 0x2069;

// U+2066 to U+2069: the characters that open and close isolates.
inline bool isIsolateControl(QChar c) { return c.unicode() >= 0x2066 && c.unicode() <= 0x2069; }

// Appends text to out as one isolate: U+2068, the text, U+2069. The text's
// own isolates are kept closed inside it: a closing U+2069 it has no opener
// for gets one, and each isolate it leaves open is closed before the last
// U+2069, so nothing in the text can end the isolate early or keep it open.
// own (when given) gets the places in out of the isolate controls that are
// the text's own, not added here.
void appendIsolated(QString& out, QStringView text, QList<qsizetype>* own = nullptr);
} // namespace bidi

} // namespace tolvane
