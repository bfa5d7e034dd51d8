#include "features/TextPane.h"

#include "features/Announcer.h"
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

using tolvane::ShownText;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The user state of a block that a long line was cut after: it goes on in the
// next block.
constexpr int kGoesOn = 1;

// The places in a block of the isolate controls that came with its text;
// every other one there was added to show a text apart. Only blocks with such
// a text have it.
class OwnControls : public QTextBlockUserData {
public:
    QList<qsizetype> places;
};

bool breaksAfter(QChar c)
{
    return c.isSpace() && c.decompositionTag() != QChar::NoBreak;
}

bool regionalIndicatorAt(QStringView s, qsizetype i)
{
    return i + 1 < s.size() && s[i].unicode() == 0xD83C && s[i + 1].unicode() >= 0xDDE6
        && s[i + 1].unicode() <= 0xDDFF;
}

// The last character boundary at or before at, and after start (the start of
// the block, itself a boundary), so no cut splits what is drawn as one
// character; at itself when there is none. Only the characters around the cut
// decide where one ends, so the boundary finder gets those, on both sides (a
// boundary finder over the whole block cost more than the rest of an append).
// Regional indicators pair up into flags from the start of their run, so the
// window starts before the run, or at the block's start.
qsizetype characterStart(QStringView line, qsizetype at, qsizetype start)
{
    constexpr qsizetype kContext = 32;
    qsizetype from = qMax(start, at - kContext);
    if (from > start && line[from].isLowSurrogate())
        --from;
    while (from - 2 >= start && regionalIndicatorAt(line, from - 2))
        from -= 2;
    const qsizetype to = qMin(line.size(), at + kContext);
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, line.sliced(from, to - from));
    characters.setPosition(at - from);
    const qsizetype found = characters.isAtBoundary() ? at - from : characters.toPreviousBoundary();
    return found > 0 && from + found > start ? from + found : at;
}

// Where a line (without breaks) is cut into blocks: inside each run without a
// breaking space after kWordChars characters of it in the block, and after the
// last breaking space before a block would grow beyond kLineChars. carried is
// what the block the line starts in already holds.
QList<qsizetype> cutsIn(QStringView line, qsizetype carried)
{
    QList<qsizetype> cuts;
    qsizetype start = 0;
    qsizetype size = carried;
    qsizetype run = 0;
    qsizetype afterSpace = -1;
    if (carried > 0 && carried + line.size() > TextPane::kWordChars) {
        cuts.append(0);
        size = 0;
    }
    for (qsizetype i = 0; i < line.size(); ++i) {
        const bool space = breaksAfter(line[i]);
        qsizetype cut = -1;
        if (size + 1 > TextPane::kLineChars)
            cut = afterSpace > start ? afterSpace : characterStart(line, i, start);
        else if (!space && run + 1 > TextPane::kWordChars)
            cut = characterStart(line, i, start);
        if (cut > start) {
            cuts.append(cut);
            // What lies between the cut and i has no breaking space.
            start = cut;
            size = run = i - cut;
            afterSpace = -1;
        }
        ++size;
        if (space) {
            run = 0;
            afterSpace = i + 1;
        } else {
            ++run;
        }
    }
    return cuts;
}

// What an append puts into the document: every CR LF, and a lone CR or LF,
// becomes a paragraph break, a long line is cut into blocks, and each text
// from a person is an isolate.
struct Shown {
    QString text;
    // For each block the append fills (the first is the document's last
    // block): whether the line goes on in the next, and the places of the
    // isolate controls that came with the text.
    struct Block {
        bool goesOn = false;
        QList<qsizetype> own;
    };
    QList<Block> blocks;
};

Shown shown(const ShownText& piece, qsizetype carried)
{
    const QString& all = piece.text();
    const QList<ShownText::Part>& parts = piece.parts();
    Shown out;
    out.text.reserve(all.size() + 2 * parts.size());
    qsizetype part = 0;
    const auto addBlock = [&](qsizetype from, qsizetype to, bool goesOn) {
        const qsizetype begin = out.text.size();
        Shown::Block block{goesOn, {}};
        while (part < parts.size() && parts[part].to <= from)
            ++part;
        qsizetype at = from;
        for (qsizetype p = part; p < parts.size() && parts[p].from < to; ++p) {
            const qsizetype a = qMax(parts[p].from, from);
            const qsizetype b = qMin(parts[p].to, to);
            if (a >= b)
                continue;
            out.text += QStringView(all).sliced(at, a - at);
            tolvane::bidi::appendIsolated(out.text, QStringView(all).sliced(a, b - a), &block.own);
            at = b;
        }
        out.text += QStringView(all).sliced(at, to - at);
        const qsizetype shift = (out.blocks.isEmpty() ? carried : 0) - begin;
        for (qsizetype& place : block.own)
            place += shift;
        out.blocks.append(std::move(block));
    };

    qsizetype from = 0;
    while (true) {
        qsizetype end = from;
        while (end < all.size() && all[end] != u'\r' && all[end] != u'\n')
            ++end;
        qsizetype start = from;
        for (const qsizetype cut : cutsIn(QStringView(all).sliced(from, end - from), carried)) {
            addBlock(start, from + cut, true);
            out.text += u'\n';
            start = from + cut;
        }
        addBlock(start, end, false);
        carried = 0;
        if (end == all.size())
            break;
        out.text += u'\n';
        from = end + (all[end] == u'\r' && end + 1 < all.size() && all[end + 1] == u'\n' ? 2 : 1);
    }
    return out;
}

} // namespace

TextPane::TextPane(QWidget* parent)
    : QPlainTextEdit(parent)
{
    setReadOnly(true);
    // Read-only, but with a caret the keyboard moves and selects with.
    setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    setFocusPolicy(Qt::StrongFocus);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setTabChangesFocus(true);
    setUndoRedoEnabled(false);
    setFont(windowFont(QStringLiteral("Tahoma"), 9.75));
}

void TextPane::appendTranscriptLine(const ShownText& line, bool announce)
{
    appendRaw(line + kCrLf);
    if (announce && m_announcer)
        m_announcer->announce(line.text());
}

void TextPane::appendStatusEntry(const ShownText& entry)
{
    const ShownText added = ShownText(kCrLf) + entry;
    if (!m_text.isEmpty() && !m_text.startsWith(kCrLf)) {
        // The log does not start with CR LF, so neither does the result.
        appendRaw(added);
    } else {
        // Only an empty log gets here: the log never keeps a leading CR LF.
        const ShownText all = ShownText(m_text) + added;
        qsizetype lead = 0;
        while (QStringView(all.text()).sliced(lead).startsWith(kCrLf))
            lead += 2;
        replaceAll(all.sliced(lead));
    }
    if (m_announcer && !entry.text().isEmpty())
        m_announcer->announce(entry.text());
}

void TextPane::clearText()
{
    replaceAll(QString());
}

void TextPane::appendRaw(const ShownText& piece)
{
    m_text += piece.text();
    // The caret follows the end unless the user put it elsewhere in the pane
    // (to read back) or selected text; then the caret and the selection stay,
    // and the view follows the end only if it showed it.
    const QTextCursor caret = textCursor();
    const bool follow = !caret.hasSelection() && (caret.atEnd() || !hasFocus());
    QScrollBar* bar = verticalScrollBar();
    const bool showedEnd = bar->value() >= bar->maximum();

    // A line added in front of the pane's last (empty) line makes the plain
    // text layout repaint the whole pane, which cost most of an append. Keep
    // its update requests back, tell the new size as it would, and repaint only
    // the lines from the old last one down that are in view; the scroll to the
    // end moves the rest of the picture as it is. Blocks out of view are not
    // laid out until they come into view. The text goes in with a cursor of its
    // own, so the view's caret and selection stay as they are.
    QTextDocument* doc = document();
    QAbstractTextDocumentLayout* layout = doc->documentLayout();
    const QTextBlock firstChanged = doc->lastBlock();
    const Shown text = shown(piece, firstChanged.length() - 1);
    QTextCursor cursor(doc);
    cursor.movePosition(QTextCursor::End);
    {
        const QSignalBlocker quiet(layout);
        cursor.insertText(text.text);
    }
    QTextBlock block = firstChanged;
    for (const Shown::Block& added : text.blocks) {
        if (added.goesOn)
            block.setUserState(kGoesOn);
        if (!added.own.isEmpty()) {
            auto* own = static_cast<OwnControls*>(block.userData());
            if (!own) {
                own = new OwnControls;
                block.setUserData(own);
            }
            own->places += added.own;
        }
        block = block.next();
    }
    emit layout->documentSizeChanged(layout->documentSize());
    if (follow)
        caretToEnd();
    else if (showedEnd)
        bar->setValue(bar->maximum());
    const QPointF offset = contentOffset();
    const int bottom = viewport()->height();
    block = firstChanged;
    if (firstVisibleBlock().blockNumber() > block.blockNumber())
        block = firstVisibleBlock();
    for (; block.isValid(); block = block.next()) {
        const QRectF place = blockBoundingGeometry(block).translated(offset);
        if (place.top() > bottom)
            break;
        viewport()->update(place.toAlignedRect());
    }
}

void TextPane::replaceAll(const ShownText& text)
{
    m_text.clear();
    setPlainText(QString());
    appendRaw(text);
}

QMimeData* TextPane::createMimeDataFromSelection() const
{
    // The selected text as the lines hold it: no break where a long line was
    // cut, and no isolate controls but those that came with the text.
    const QTextCursor selection = textCursor();
    const int from = selection.selectionStart();
    const int to = selection.selectionEnd();
    QString text;
    for (QTextBlock block = document()->findBlock(from); block.isValid() && block.position() <= to;
         block = block.next()) {
        const int begin = qMax(from, block.position()) - block.position();
        const int end = qMin(to, block.position() + block.length() - 1) - block.position();
        const QString content = block.text();
        const auto* own = static_cast<const OwnControls*>(block.userData());
        qsizetype copied = begin;
        for (qsizetype i = begin; i < end; ++i) {
            if (!tolvane::bidi::isIsolateControl(content[i]) || (own && own->places.contains(i)))
                continue;
            text += QStringView(content).sliced(copied, i - copied);
            copied = i + 1;
        }
        text += QStringView(content).sliced(copied, end - copied);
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
