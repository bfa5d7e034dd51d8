#include "features/TextPane.h"

#include "app/Fonts.h"

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBlock>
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
    // A line added in front of the pane's last (empty) line makes the plain
    // text layout repaint the whole pane, which cost most of an append. Keep
    // its update requests back, tell the new size as it would, and repaint only
    // the lines from the old last one down; the scroll to the end moves the
    // rest of the picture as it is.
    QAbstractTextDocumentLayout* layout = document()->documentLayout();
    const QTextBlock firstChanged = document()->lastBlock();
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    {
        const QSignalBlocker quiet(layout);
        cursor.insertText(shown(piece));
    }
    emit layout->documentSizeChanged(layout->documentSize());
    caretToEnd();
    const QPointF offset = contentOffset();
    for (QTextBlock block = firstChanged; block.isValid(); block = block.next())
        viewport()->update(blockBoundingGeometry(block).translated(offset).toAlignedRect());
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
