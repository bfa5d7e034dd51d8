#include "features/TextPane.h"

#include "app/Fonts.h"

#include <QScrollBar>
#include <QTextCursor>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Text as the document shows it: every CR LF, and a lone CR or LF, becomes a
// paragraph break.
QString shown(const QString& text)
{
    QString out = text;
    out.replace(kCrLf, QStringLiteral("\n"));
    out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return out;
}

} // namespace

TextPane::TextPane(QWidget* parent)
    : QPlainTextEdit(parent)
{
    setReadOnly(true);
    setFocusPolicy(Qt::StrongFocus);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setTabChangesFocus(true);
    setUndoRedoEnabled(false);
    setFont(windowFont(QStringLiteral("Tahoma"), 9.75));
}

void TextPane::appendTranscriptLine(const QString& line)
{
    appendRaw(line + kCrLf);
}

void TextPane::appendStatusEntry(const QString& entry)
{
    QString added = kCrLf + entry;
    if (!m_text.isEmpty() && !m_text.startsWith(kCrLf)) {
        // The log does not start with CR LF, so neither does the result.
        appendRaw(added);
        return;
    }
    QString all = m_text + added;
    qsizetype lead = 0;
    while (QStringView(all).sliced(lead).startsWith(kCrLf))
        lead += 2;
    replaceAll(all.sliced(lead));
}

void TextPane::clearText()
{
    replaceAll(QString());
}

void TextPane::appendRaw(const QString& piece)
{
    m_text += piece;
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(shown(piece));
    caretToEnd();
}

void TextPane::replaceAll(const QString& text)
{
    // Only reached with a short text: an empty pane, or clearing it.
    m_text = text;
    setPlainText(shown(text));
    caretToEnd();
}

void TextPane::caretToEnd()
{
    QTextCursor cursor = textCursor();
    cursor.movePosition(QTextCursor::End);
    setTextCursor(cursor);
    ensureCursorVisible();
    // ensureCursorVisible() is content with a half-shown last line.
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}
