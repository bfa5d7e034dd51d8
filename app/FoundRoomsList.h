#pragma once

#include "net/RoomFinder.h"

#include <QObject>
#include <QStandardItemModel>
#include <functional>

class QAbstractItemView;
class QCompleter;
class QLineEdit;

namespace tolvane {

// The pop-up list of found rooms under the address box. A click into the box,
// or Down in it, asks while canAsk() holds; the rooms show as their answers
// come, "address — name", the list as wide as its rows (a name too long for
// the window is cut at its end), and
// choosing one (mouse, or Down and Return) puts its address into the box and
// nothing more. Typing in the box puts the list away.
class FoundRoomsList : public QObject {
    Q_OBJECT
public:
    FoundRoomsList(QLineEdit& box, std::function<bool()> canAsk, std::function<qint32()> port,
                   QObject* parent = nullptr);

    RoomFinder& finder() { return m_finder; }
    QAbstractItemView* popup() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ask();
    void showRooms();
    void choose(const QModelIndex& index);

    QLineEdit& m_box;
    std::function<bool()> m_canAsk;
    std::function<qint32()> m_port;
    RoomFinder m_finder;
    QStandardItemModel m_model;
    QCompleter* m_completer = nullptr;
    bool m_offering = false; // this round's answers may still pop up
};

} // namespace tolvane
