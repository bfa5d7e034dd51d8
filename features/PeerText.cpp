#include "features/PeerText.h"

#include "protocol/LineFormat.h"
#include "protocol/ShownText.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QtMath>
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

QString RosterNames::openRowText()
{
    //: A row of the member list with no member in it (a free place in the room).
    return tr("[Open]");
}

QVariant RosterNames::data(const QModelIndex& index, int role) const
{
    if ((role == Qt::DisplayRole || role == Qt::AccessibleTextRole) && m_isOpen
        && m_isOpen(index.row()))
        return openRowText();
    if (role != Qt::AccessibleTextRole)
        return QIdentityProxyModel::data(index, role);
    const QString name = QIdentityProxyModel::data(index, Qt::DisplayRole).toString();
    return readableName(name.size() > kMostChars ? name.first(kMostChars) : name);
}

QString readableName(const QString& name)
{
    QString out = tolvane::nameOnOneLine(name);
    out.removeIf([](QChar c) { return tolvane::bidi::isIsolateControl(c); });
    for (QChar& c : out) {
        if (c.category() == QChar::Other_Control)
            c = u' ';
    }
    return out;
}

void RosterRowDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const int width = qMax(option->rect.width(), option->widget ? option->widget->width() : 0);
    // On one line and as an isolate, as names from peers are shown everywhere;
    // the roster keeps the name as it came. From the model: the text in the
    // option has its line feeds made line separators already.
    const QString name = tolvane::nameOnOneLine(index.data(Qt::DisplayRole).toString());
    option->text = tolvane::ShownText::said(visiblePart(name, option->fontMetrics, width)).isolated();
}

int RosterRowDelegate::rowHeight(const QFont& font)
{
    const QFontMetricsF metrics(font);
    // Brackets, descenders and accented capitals: the ink a row most often
    // carries beyond the ascent and descent the face reports.
    const QRectF ink = metrics.tightBoundingRect(QStringLiteral("[Open]|()gjpqy\u00c1\u00c5\u00c7"));
    // The style centres the line (ascent + descent) in the row, so ink beyond
    // it on one side needs as much room on both.
    const qreal beyond = qMax(qMax(0.0, -ink.top() - metrics.ascent()), ink.bottom() - metrics.descent());
    return qMax(kLaidOutRowHeight, qCeil(metrics.ascent() + metrics.descent() + 2 * beyond));
}

QSize RosterRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(qMax(size.height(), rowHeight(option.font)));
    return size;
}
