#pragma once

#include <QPlainTextEdit>
#include <QString>

// A read-only text pane (the transcript and the status log). It keeps its
// text with CR LF line ends, shows each CR LF as a line break, and after
// every change puts the caret behind the last character and scrolls it into
// view. Appending touches only the end of the document, so it costs the same
// on the 100,000th line as on the first.
class TextPane : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TextPane(QWidget* parent = nullptr);

    // Transcript: the text becomes text + line + CR LF.
    void appendTranscriptLine(const QString& line);

    // Status log: the text becomes text + CR LF + entry, then every CR LF
    // pair at its start is removed, so the log never opens with a blank line.
    void appendStatusEntry(const QString& entry);

    void clearText();

    // The text as the program sees it, with CR LF line ends.
    QString text() const { return m_text; }

private:
    void appendRaw(const QString& piece);
    void replaceAll(const QString& text);
    void caretToEnd();

    QString m_text;
};
