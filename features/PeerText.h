#pragma once

#include <QString>
#include <QStyledItemDelegate>

class QFontMetrics;

// Names from peers in one-line controls (the host label, the roster rows). Qt
// lays out and shapes the whole text of such a control on every paint, though
// it shows only its start: a name of a megabyte cost a second a repaint. These
// controls get only the start of a long name, enough to fill the given width,
// with an ellipsis after it; they show the same picture.
QString visiblePart(const QString& text, const QFontMetrics& metrics, int width);

// Roster rows: each shows its name literally (as every item view does) and
// only as much of it as the row can show.
class RosterRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};
