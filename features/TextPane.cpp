#include "features/TextPane.h"

#include "features/Accessibility.h"
#include "features/Announcer.h"
#include "features/Fonts.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>

#include <array>
#include <utility>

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

// Shaping a text (kerning, ligatures) costs most of its layout, and a long
// pasted paragraph is laid out whole when any of it comes into view: 64 KiB
// took 13 to 19 ms. Long pieces go in without shaping where their script
// does not need it (Latin, Cyrillic, Greek and the like; Arabic or Indic text
// is still shaped), which halves that and more; short lines keep it.
constexpr qsizetype kShapedChars = 1024;

QTextCharFormat charFormatFor(qsizetype size)
{
    QTextCharFormat format;
    if (size > kShapedChars)
        format.setFontStyleStrategy(QFont::PreferNoShaping);
    return format;
}

// Whether a text could move the words around it if it were not set apart:
// it has a right-to-left character or a directional control.
bool needsIsolate(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        switch (QChar::direction(c)) {
        case QChar::DirR: case QChar::DirAL: case QChar::DirAN:
        case QChar::DirRLE: case QChar::DirRLO: case QChar::DirLRE: case QChar::DirLRO:
        case QChar::DirPDF: case QChar::DirRLI: case QChar::DirLRI: case QChar::DirFSI:
        case QChar::DirPDI:
            return true;
        default:
            break;
        }
    }
    return false;
}

Shown shown(const ShownText& piece, qsizetype carried)
{
    const QString& all = piece.text();
    const QList<ShownText::Part>& parts = piece.parts();
    // Isolates make the layout run the whole bidirectional algorithm over the
    // block, which doubles the cost of a long pasted paragraph: in a long
    // piece (a chat line; names are short), a left-to-right text goes in as
    // it is, which shows the same.
    const bool longPiece = all.size() > kShapedChars;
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
            const QStringView said = QStringView(all).sliced(a, b - a);
            if (longPiece && !needsIsolate(said))
                out.text += said;
            else
                tolvane::bidi::appendIsolated(out.text, said, &block.own);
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

// A block's text as a screen reader gets it: every isolate control the pane
// added to show a text apart is a word joiner there, so the reader hears the
// lines as they came while each offset stays the document's position (the
// caret and selection events Qt sends give those).
QString readableText(const QTextBlock& block, int from, int to)
{
    QString text = block.text().mid(from, to - from);
    const auto* own = static_cast<const OwnControls*>(block.userData());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (tolvane::bidi::isIsolateControl(text[i]) && !(own && own->places.contains(from + i)))
            text[i] = QChar(0x2060);
    }
    return text;
}

// The text from start to end as a screen reader gets it: each block's
// readable text, a line feed between blocks.
QString readableRange(const QTextDocument* doc, int start, int end)
{
    const int count = doc->characterCount() - 1;
    start = qBound(0, start, count);
    end = qBound(start, end, count);
    QString out;
    for (QTextBlock block = doc->findBlock(start); block.isValid() && block.position() <= end;
         block = block.next()) {
        if (block.position() > start)
            out += u'\n';
        const int from = qMax(start, block.position()) - block.position();
        const int to = qMin(end, block.position() + block.length() - 1) - block.position();
        if (to > from)
            out += readableText(block, from, to);
    }
    return out;
}

// The text of one block for the default boundary rules of the interface.
class BlockText : public QAccessibleTextInterface {
public:
    explicit BlockText(QString text) : m_text(std::move(text)) {}
    QString text(int start, int end) const override { return m_text.mid(start, end - start); }
    int characterCount() const override { return int(m_text.size()); }
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QRect characterRect(int) const override { return QRect(); }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* start, int* end) const override
    {
        *start = *end = offset;
        return QString();
    }

private:
    QString m_text;
};

// What a screen reader reads of a pane: its text without the isolates the
// pane added, the caret and the selection; read-only.
class PaneAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit PaneAccessible(TextPane* pane) : QAccessibleWidget(pane, QAccessible::EditableText) {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        s.multiLine = true;
        s.selectableText = true;
        return s;
    }

    QString text(int start, int end) const override
    {
        return readableRange(pane()->document(), start, end);
    }
    int characterCount() const override { return pane()->document()->characterCount() - 1; }

    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override
    {
        return inBlock(offset, start, end, [type](BlockText& t, int at, int* s, int* e) {
            return t.QAccessibleTextInterface::textAtOffset(at, type, s, e);
        });
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override
    {
        if (type == QAccessible::CharBoundary || type == QAccessible::WordBoundary)
            return inBlock(offset, start, end, [type](BlockText& t, int at, int* s, int* e) {
                return t.QAccessibleTextInterface::textBeforeOffset(at, type, s, e);
            });
        const QTextBlock block = pane()->document()->findBlock(offset).previous();
        return wholeBlock(block, start, end);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override
    {
        if (type == QAccessible::CharBoundary || type == QAccessible::WordBoundary)
            return inBlock(offset, start, end, [type](BlockText& t, int at, int* s, int* e) {
                return t.QAccessibleTextInterface::textAfterOffset(at, type, s, e);
            });
        const QTextBlock block = pane()->document()->findBlock(offset).next();
        return wholeBlock(block, start, end);
    }

    void selection(int index, int* start, int* end) const override
    {
        const QTextCursor c = pane()->textCursor();
        *start = *end = 0;
        if (index == 0 && c.hasSelection()) {
            *start = c.selectionStart();
            *end = c.selectionEnd();
        }
    }
    int selectionCount() const override { return pane()->textCursor().hasSelection() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int) override
    {
        QTextCursor c = pane()->textCursor();
        c.clearSelection();
        pane()->setTextCursor(c);
    }
    void setSelection(int, int start, int end) override
    {
        QTextCursor c = pane()->textCursor();
        c.setPosition(qBound(0, start, characterCount()));
        c.setPosition(qBound(0, end, characterCount()), QTextCursor::KeepAnchor);
        pane()->setTextCursor(c);
    }
    int cursorPosition() const override { return pane()->textCursor().position(); }
    void setCursorPosition(int position) override
    {
        QTextCursor c = pane()->textCursor();
        c.setPosition(qBound(0, position, characterCount()));
        pane()->setTextCursor(c);
    }
    QRect characterRect(int offset) const override
    {
        QTextCursor c(pane()->document());
        c.setPosition(qBound(0, offset, characterCount()));
        const QRect r = pane()->cursorRect(c);
        return QRect(pane()->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        const QPoint local = pane()->viewport()->mapFromGlobal(point);
        if (!pane()->viewport()->rect().contains(local))
            return -1;
        return pane()->cursorForPosition(local).position();
    }
    void scrollToSubstring(int start, int) override
    {
        setCursorPosition(start);
        pane()->ensureCursorVisible();
    }
    QString attributes(int offset, int* start, int* end) const override
    {
        *start = *end = offset;
        return QString();
    }

private:
    TextPane* pane() const { return static_cast<TextPane*>(widget()); }

    template <typename Rule>
    QString inBlock(int offset, int* start, int* end, Rule rule) const
    {
        offset = qBound(0, offset, characterCount());
        const QTextBlock block = pane()->document()->findBlock(offset);
        BlockText t(readableText(block, 0, block.length() - 1));
        const QString found = rule(t, offset - block.position(), start, end);
        *start += block.position();
        *end += block.position();
        return found;
    }
    QString wholeBlock(const QTextBlock& block, int* start, int* end) const
    {
        if (!block.isValid()) {
            *start = *end = -1;
            return QString();
        }
        *start = block.position();
        *end = block.position() + block.length() - 1;
        return readableText(block, 0, block.length() - 1);
    }
};

QAccessibleInterface* paneAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String("TextPane") && object && object->isWidgetType())
        return new PaneAccessible(static_cast<TextPane*>(object));
    return nullptr;
}

} // namespace

TextPane::TextPane(QWidget* parent)
    : QPlainTextEdit(parent)
{
    installAccessibleFactory(paneAccessible);
    connect(document(), &QTextDocument::contentsChange, this, &TextPane::tellTextChange);
    takeTextEvents();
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
    alignForDirection();
}

void TextPane::takeTextEvents()
{
    // Qt's text control tells a screen reader of each change with the
    // document's text, isolates and paragraph separators and all; the pane
    // tells it instead, in the text its interface gives. The control connects
    // anew whenever its content is set (setPlainText()), so this follows each.
    for (QObject* child : children()) {
        if (child->inherits("QWidgetTextControl"))
            disconnect(document(), &QTextDocument::contentsChange, child, nullptr);
    }
}

void TextPane::tellTextChange(int from, int removed, int added)
{
    if (!QAccessible::isActive() && !readerListens)
        return;
    if (m_appending) {
        // Told once the blocks know which isolate controls came with the text.
        m_heldChanges.append({from, removed, added});
        return;
    }
    // As the control told it: the inserted text, and as many spaces as were
    // removed (the text is gone).
    const QString now = readableRange(document(), from, from + added);
    const QString gone(removed, u' ');
    const auto tell = [this](QAccessibleEvent&& event) {
        if (readerListens)
            readerListens(&event);
        QAccessible::updateAccessibility(&event);
    };
    if (removed == 0)
        tell(QAccessibleTextInsertEvent(this, from, now));
    else if (added == 0)
        tell(QAccessibleTextRemoveEvent(this, from, gone));
    else
        tell(QAccessibleTextUpdateEvent(this, from, gone, now));
}

void TextPane::changeEvent(QEvent* event)
{
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        alignForDirection();
}

void TextPane::alignForDirection()
{
    // The plain text layout aligns every line to the left unless told which
    // side in absolute terms: so the window's leading side is named here.
    QTextOption option = document()->defaultTextOption();
    option.setTextDirection(Qt::LayoutDirectionAuto);
    option.setAlignment(layoutDirection() == Qt::RightToLeft ? Qt::AlignRight | Qt::AlignAbsolute
                                                             : Qt::AlignLeft | Qt::AlignAbsolute);
    document()->setDefaultTextOption(option);
}

QColor TextPane::privateColour()
{
    // A deep purple: as dark against the white pane as black is nearly
    // (contrast above 9:1), and told apart from it by its hue and the italics.
    return QColor(0x6a, 0x1b, 0x9a);
}

void TextPane::appendTranscriptLine(const ShownText& line, Told told, Look look)
{
    appendRaw(line + kCrLf, look);
    if (told == Told::Announced)
        announce(line.text());
}

void TextPane::announce(const QString& text)
{
    // With the focus here the reader hears the pane's own text insert.
    if (m_announcer && !hasFocus())
        m_announcer->announce(text);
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
    if (!entry.text().isEmpty())
        announce(entry.text());
}

void TextPane::clearText()
{
    replaceAll(QString());
}

void TextPane::appendRaw(const ShownText& piece, Look look)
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
    m_appending = true;
    {
        const QSignalBlocker quiet(layout);
        QTextCharFormat format = charFormatFor(text.text.size());
        if (look == Look::Private) {
            format.setFontItalic(true);
            format.setForeground(privateColour());
        }
        cursor.insertText(text.text, format);
    }
    m_appending = false;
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
    for (const auto& [from, removed, added] : std::exchange(m_heldChanges, {}))
        tellTextChange(from, removed, added);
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
    takeTextEvents();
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
