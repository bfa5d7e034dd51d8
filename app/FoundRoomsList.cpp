#include "app/FoundRoomsList.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyle>

namespace tolvane {

namespace {
constexpr int kAddressRole = Qt::UserRole + 1;
}

FoundRoomsList::FoundRoomsList(QLineEdit& box, std::function<bool()> canAsk,
                               std::function<qint32()> port, QObject* parent)
    : QObject(parent),
      m_box(box),
      m_canAsk(std::move(canAsk)),
      m_port(std::move(port)),
      m_finder(this),
      m_model(this)
{
    // A completer that is not the box's own: it pops up only when told to, and
    // the box's typing stays exactly as it was.
    m_completer = new QCompleter(&m_model, this);
    m_completer->setWidget(&m_box);
    m_completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    m_completer->setCompletionRole(kAddressRole);
    QAbstractItemView* list = m_completer->popup();
    //: Screen reader name of the list of rooms found on the network, under the address box.
    list->setAccessibleName(tr("Rooms found"));
    // A row too wide loses the end of its name, never its address.
    list->setTextElideMode(Qt::ElideRight);
    // After the completer's own filter, so Return on a chosen row is taken
    // here and never reaches the box as a Connect.
    list->installEventFilter(this);
    connect(m_completer, qOverload<const QModelIndex&>(&QCompleter::activated), this,
            &FoundRoomsList::choose);

    m_box.installEventFilter(this);
    connect(&m_box, &QLineEdit::textEdited, this, [this] {
        m_offering = false;
        if (QAbstractItemView* p = popup(); p->isVisible())
            p->hide();
    });
    connect(&m_finder, &RoomFinder::roomsChanged, this, &FoundRoomsList::showRooms);
}

QAbstractItemView* FoundRoomsList::popup() const { return m_completer->popup(); }

void FoundRoomsList::ask()
{
    if (!m_canAsk())
        return;
    m_offering = true;
    if (m_finder.isAsking()) {
        showRooms();
        return;
    }
    m_finder.ask(m_port());
}

void FoundRoomsList::showRooms()
{
    QAbstractItemView* list = popup();
    const QString current = list->currentIndex().data(kAddressRole).toString();
    m_model.clear();
    for (const RoomFinder::FoundRoom& room : m_finder.rooms()) {
        auto* item = new QStandardItem(RoomFinder::entryText(room));
        item->setData(room.address, kAddressRole);
        item->setEditable(false);
        m_model.appendRow(item);
    }
    if (m_model.rowCount() == 0) {
        list->hide();
        return;
    }
    if (!m_offering || !m_box.hasFocus() || !m_canAsk())
        return;
    // As wide as its widest row, so a private room's marker leaves its name in
    // view: wider than the box if need be (from the box's leading edge), but
    // no wider than the window; a longer name loses its end.
    int width = list->sizeHintForColumn(0) + 2 * list->frameWidth();
    if (m_model.rowCount() > m_completer->maxVisibleItems())
        width += list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
    width = qBound(m_box.width(), width, qMax(m_box.width(), m_box.window()->width()));
    m_completer->complete(QStyle::visualRect(m_box.layoutDirection(), m_box.rect(),
                                             QRect(0, 0, width, m_box.height())));
    // The row the user had moved to stays chosen as new rooms come in; at
    // first no row is, so Down picks the first.
    QModelIndex keep;
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        const QModelIndex index = list->model()->index(row, 0);
        if (!current.isEmpty() && index.data(kAddressRole).toString() == current)
            keep = index;
    }
    list->selectionModel()->setCurrentIndex(
        keep, keep.isValid() ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::Clear);
}

void FoundRoomsList::choose(const QModelIndex& index)
{
    const QString address = index.data(kAddressRole).toString();
    if (!address.isEmpty())
        m_box.setText(address);
    m_offering = false;
}

bool FoundRoomsList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_box) {
        if (event->type() == QEvent::MouseButtonPress
            && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            ask();
        else if (event->type() == QEvent::KeyPress
                 && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down
                 && static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier)
            ask();
        return false;
    }
    QAbstractItemView* list = popup();
    if (watched == list && event->type() == QEvent::KeyPress && list->isVisible()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const QModelIndex current = list->currentIndex();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && current.isValid()) {
            list->hide();
            choose(current);
            return true;
        }
    }
    return false;
}

} // namespace tolvane
