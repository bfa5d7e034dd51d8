#pragma once

#include "protocol/ShownText.h"

#include <QColor>
#include <QPlainTextEdit>
#include <QString>

#include <array>
#include <functional>

class Announcer;
class QAccessibleEvent;

// A read-only text pane (the transcript and the status log). It keeps its
// text with CR LF line ends and shows each CR LF as a line break. The keyboard
// moves a caret through it and selects, so a screen reader can read it back;
// after a change the caret goes behind the last character and into view,
// unless the user has put it elsewhere or selected text, which then stays.
// Appending touches only the end of the document, so it costs the same on
// the 100,000th line as on the first.
//
// Texts from people (names, chat texts) are shown as bidirectional isolates;
// text(), a copy and what a screen reader is told (the pane's text and each
// change to it) give the lines without them. Each line takes its own
// direction from its text; in a right-to-left window every line starts at
// the right, a wrapped one carries on there, and a left-to-right line keeps
// its order.
//
// The pane lays out only the blocks it shows, but always a whole block at a
// time, and a run of text without a breaking space costs the text layout time
// in the square of its length (it measures the rest of the "word" on every
// line before it breaks anywhere). So a line goes into the document as
// several blocks where it has such a run longer than kWordChars, cut inside
// the run, or where it is longer than kLineChars, cut after a space; copying
// from the pane joins them again.
class TextPane : public QPlainTextEdit {
    Q_OBJECT
public:
    static constexpr qsizetype kWordChars = 1024;
    static constexpr qsizetype kLineChars = 64 * 1024;

    explicit TextPane(QWidget* parent = nullptr);

    // Whether a screen reader is told of a line: the user's own line is not,
    // since the user just wrote it.
    enum class Told { Announced, Quiet };

    // How a transcript line looks: a private line, to or from the user alone,
    // is set in italics and another colour, apart from the room's lines.
    enum class Look { Room, Private };
    static QColor privateColour();

    // Transcript: the text becomes text + line + CR LF.
    void appendTranscriptLine(const tolvane::ShownText& line, Told told = Told::Announced,
                              Look look = Look::Room);

    // Status log: the text becomes text + CR LF + entry, then every CR LF
    // pair at its start is removed, so the log never opens with a blank line.
    void appendStatusEntry(const tolvane::ShownText& entry);

    void clearText();

    // The text as the program sees it, with CR LF line ends.
    QString text() const { return m_text; }

    // Each appended line is also announced there (for screen readers), unless
    // the pane has the focus: a reader follows the focused pane itself.
    void setAnnouncer(Announcer* announcer) { m_announcer = announcer; }

    // Each change to the text is told to a screen reader (Qt's accessibility,
    // while one listens) as the pane's accessible text gives it; when set,
    // this hears each such event too, listening or not.
    std::function<void(QAccessibleEvent* event)> readerListens;

protected:
    QMimeData* createMimeDataFromSelection() const override;
    void changeEvent(QEvent* event) override;
    // Qt's menu (Copy, Select All), then the actions the pane was given.
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void appendRaw(const tolvane::ShownText& piece, Look look = Look::Room);
    void alignForDirection();
    void replaceAll(const tolvane::ShownText& text);
    void caretToEnd();
    void announce(const QString& text);
    void takeTextEvents();
    // Tells a screen reader of a change to the document.
    void tellTextChange(int from, int removed, int added);

    QString m_text;
    bool m_appending = false;
    QList<std::array<int, 3>> m_heldChanges;
    Announcer* m_announcer = nullptr;
};
