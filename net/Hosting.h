#pragma once

#include <QCoreApplication>
#include <QtGlobal>

namespace tolvane {

class Room;

// Hosting a room on the connection slots, and the Disconnect button.
class Hosting {
    Q_DECLARE_TR_FUNCTIONS(tolvane::Hosting)
public:
    explicit Hosting(Room& room);

    void cmdHost_Click();
    void cmdDisconnect_Click();
    void onConnectionRequest(int i, qintptr requestId);
    void onSlotClosed(int i);

private:
    Room& m_room;
};

} // namespace tolvane
