#pragma once

#include <QIdentityProxyModel>
#include <QString>
#include <QStyledItemDelegate>

#include <functional>

class QFontMetrics;

// Names from peers in one-line controls (the host label, the roster rows). Qt
// lays out and shapes the whole text of such a control on every paint, though
// it shows only its start: a name of a megabyte cost a second a repaint. These
// controls get only the start of a long name, enough to fill the given width,
// with an ellipsis after it; they show the same picture.
QString visiblePart(const QString& text, const QFontMetrics& metrics, int width);

// A peer's name as a screen reader gets it: on one line as it is drawn, with
// no control characters (a space stands in) and no bidirectional isolate
// controls, which are for the eye.
QString readableName(const QString& name);

// The roster as the list shows it: the rows as they came, and for a screen
// reader each name on one line, as it is drawn, and no longer than a row can
// show of it. A row the host marks as free is shown, and read, in the user's
// language; the roster itself, and the wire, keep "[Open]".
class RosterNames : public QIdentityProxyModel {
    Q_OBJECT
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override;

    // Which rows are free; none when not set. Only this decides, never a
    // row's text: a member may be called anything.
    void setOpenRows(std::function<bool(int row)> isOpen) { m_isOpen = std::move(isOpen); }
    // What a free row shows.
    static QString openRowText();

private:
    std::function<bool(int row)> m_isOpen;
};

// Roster rows: each shows its name literally (as every item view does) and
// only as much of it as the row can show, in a row tall enough for its glyphs.
class RosterRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The roster was laid out for rows of 16 pixels (Tahoma's line spacing at
    // 9.75 pt); a face that reports less (Wine's Tahoma: 13) would crowd the
    // rows, so a row is at least that high, and higher where the font's
    // glyphs reach further above or below its line than that leaves room for.
    static constexpr int kLaidOutRowHeight = 16;
    static int rowHeight(const QFont& font);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};
