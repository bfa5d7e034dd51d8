#pragma once

#include <QPlainTextEdit>
#include <QString>

// A read-only text pane (the transcript and the status log). It keeps its
// text with CR LF line ends, shows each CR LF as a line break, and after
// every change puts the caret behind the last character and scrolls it into
// view. Appending touches only the end of the document, so it costs the same
// on the 100,000th line as on the first.
//
// The pane lays out only the blocks it shows, but always a whole block at a
// time, and a line without break opportunities costs the text layout time in
// the square of its length (it measures the rest of the "word" on every line
// before it breaks anywhere). So a line longer than kBlockChars goes into the
// document as several blocks, cut at a break opportunity where there is one;
// copying from the pane joins them again.
class TextPane : public QPlainTextEdit {
    Q_OBJECT
public:
    static constexpr qsizetype kBlockChars = 1024;

    explicit TextPane(QWidget* parent = nullptr);

    // Transcript: the text becomes text + line + CR LF.
    void appendTranscriptLine(const QString& line);

    // Status log: the text becomes text + CR LF + entry, then every CR LF
    // pair at its start is removed, so the log never opens with a blank line.
    void appendStatusEntry(const QString& entry);

    void clearText();

    // The text as the program sees it, with CR LF line ends.
    QString text() const { return m_text; }

protected:
    QMimeData* createMimeDataFromSelection() const override;
    // Qt's menu (Copy, Select All), then the actions the pane was given.
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void appendRaw(const QString& piece);
    void replaceAll(const QString& text);
    void caretToEnd();

    QString m_text;
};
