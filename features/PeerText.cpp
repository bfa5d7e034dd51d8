#include "features/PeerText.h"

#include <QFontMetrics>
#include <QWidget>

namespace {
// Characters measured first, and the most a control is given whatever their width.
constexpr qsizetype kFirstChars = 64;
constexpr qsizetype kMostChars = 4096;
} // namespace

QString visiblePart(const QString& text, const QFontMetrics& metrics, int width)
{
    for (qsizetype n = kFirstChars; n < text.size(); n *= 2) {
        // Not between the halves of a character or before a combining mark.
        qsizetype cut = n;
        while (cut > 1 && (text.at(cut).isLowSurrogate() || text.at(cut).isMark()))
            --cut;
        const QString part = text.first(cut);
        if (n >= kMostChars || metrics.horizontalAdvance(part) > width)
            return part + QChar(0x2026);
    }
    return text;
}

void RosterRowDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const int width = qMax(option->rect.width(), option->widget ? option->widget->width() : 0);
    option->text = visiblePart(option->text, option->fontMetrics, width);
}
