#include "features/TextPane.h"

#include "features/Fonts.h"

#include <QAbstractTextDocumentLayout>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The user state of a block that a long line was cut after: it goes on in the
// next block.
constexpr int kGoesOn = 1;

// Where to cut a line that does not fit in the room left in its block: after
// its last breaking space in the second half of the room, else at the last
// character boundary, so no cut splits what is drawn as one character. (A
// boundary finder over the whole room cost more than the rest of an append.)
qsizetype cutPoint(QStringView line, qsizetype room)
{
    if (room <= 0)
        return 0;
    for (qsizetype i = room; i > room / 2; --i) {
        const QChar c = line[i - 1];
        if (c.isSpace() && c.decompositionTag() != QChar::NoBreak)
            return i;
    }
    // Only the characters around the cut decide where one ends.
    constexpr qsizetype kContext = 32;
    const qsizetype from = qMax<qsizetype>(0, room - kContext);
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, line.sliced(from, room + 1 - from));
    characters.setPosition(room - from);
    const qsizetype at = characters.isAtBoundary() ? room - from : characters.toPreviousBoundary();
    return at > 0 ? from + at : room;
}

// Text as the document shows it: every CR LF, and a lone CR or LF, becomes a
// paragraph break, and a line longer than a block takes is cut into blocks.
// carried is what the document's last block already holds; *cuts gets the
// places of the breaks that are cuts.
QString shown(const QString& text, qsizetype carried, QList<qsizetype>* cuts)
{
    QString plain = text;
    plain.replace(kCrLf, QStringLiteral("\n"));
    plain.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QString out;
    out.reserve(plain.size());
    bool first = true;
    for (QStringView line : QStringView(plain).split(u'\n')) {
        if (!first)
            out += u'\n';
        first = false;
        while (carried + line.size() > TextPane::kBlockChars) {
            const qsizetype cut = cutPoint(line, TextPane::kBlockChars - carried);
            out += line.first(cut);
            cuts->append(out.size());
            out += u'\n';
            line = line.sliced(cut);
            carried = 0;
        }
        out += line;
        carried = 0;
    }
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
    // the lines from the old last one down that are in view; the scroll to the
    // end moves the rest of the picture as it is. Blocks out of view are not
    // laid out until they come into view.
    QTextDocument* doc = document();
    QAbstractTextDocumentLayout* layout = doc->documentLayout();
    const QTextBlock firstChanged = doc->lastBlock();
    QList<qsizetype> cuts;
    const QString text = shown(piece, firstChanged.length() - 1, &cuts);
    QTextCursor cursor(doc);
    cursor.movePosition(QTextCursor::End);
    const int start = cursor.position();
    {
        const QSignalBlocker quiet(layout);
        cursor.insertText(text);
    }
    for (const qsizetype cut : cuts)
        doc->findBlock(start + int(cut)).setUserState(kGoesOn);
    emit layout->documentSizeChanged(layout->documentSize());
    caretToEnd();
    const QPointF offset = contentOffset();
    const int bottom = viewport()->height();
    QTextBlock block = firstChanged;
    if (firstVisibleBlock().blockNumber() > block.blockNumber())
        block = firstVisibleBlock();
    for (; block.isValid(); block = block.next()) {
        const QRectF place = blockBoundingGeometry(block).translated(offset);
        if (place.top() > bottom)
            break;
        viewport()->update(place.toAlignedRect());
    }
}

void TextPane::replaceAll(const QString& text)
{
    m_text.clear();
    setPlainText(QString());
    appendRaw(text);
}

QMimeData* TextPane::createMimeDataFromSelection() const
{
    // The selected text as the lines hold it: no break where a long line was cut.
    const QTextCursor selection = textCursor();
    const int from = selection.selectionStart();
    const int to = selection.selectionEnd();
    QString text;
    for (QTextBlock block = document()->findBlock(from); block.isValid() && block.position() <= to;
         block = block.next()) {
        const int begin = qMax(from, block.position()) - block.position();
        const int end = qMin(to, block.position() + block.length() - 1) - block.position();
        text += block.text().mid(begin, end - begin);
        if (block.position() + block.length() - 1 < to && block.userState() != kGoesOn)
            text += u'\n';
    }
    auto* data = new QMimeData;
    data->setText(text);
    return data;
}

void TextPane::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createStandardContextMenu(event->pos());
    if (!actions().isEmpty()) {
        menu->addSeparator();
        menu->addActions(actions());
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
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
