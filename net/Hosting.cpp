#include "net/Hosting.h"

#include "net/Finding.h"
#include "net/Joining.h"
#include "net/Room.h"
#include "protocol/Tags.h"

namespace tolvane {

Hosting::Hosting(Room& room) : m_room(room)
{
    QObject::connect(&room.net(), &Connections::slotConnectionRequest,
                     [this](int i, qintptr request) { onConnectionRequest(i, request); });
    QObject::connect(&room, &Room::slotGone, [this](int i) { onSlotClosed(i); });
}

void Hosting::cmdHost_Click()
{
    Room& r = m_room;
    if (r.busy()) {
        r.view().showBusyNotice();
        return;
    }
    r.ClearStuff();
    r.closeMember();
    const int n = r.slotBound();
    for (int i = 0; i < n; ++i) {
        r.closeSlot(i);
        SocketControl& slot = r.net().sckConnection(i);
        // 32-bit sums that wrap like the settings' type; a port out of range
        // is refused by Listen and named in the status pane.
        slot.LocalPort = qint32(quint32(r.settings().lFirstLocalPort) + quint32(i));
        slot.RemotePort = qint32(quint32(r.settings().lFirstRemotePort) + quint32(i));
    }
    r.roster().build(n);
    // A password makes the room private: its key is derived off this thread
    // while slot 0 listens; connections wait for it.
    if (r.net().roomKey.isPrivate() && !RoomKey::tlsAvailable()) {
        r.appendStatus(tr("Unable to host a private room: this system's Qt has no TLS with pre-shared keys."));
        r.ClearStuff();
        return;
    }
    r.net().roomKey.startHosting();
    r.MakeListen();
    if (n > 0 && r.slotState(0) != SocketControl::sckListening) {
        // MakeListen named the port and the reason; nothing listens, so this
        // is no room: back to idle, where Port Settings can be changed.
        r.closeSlot(0);
        r.ClearStuff();
        return;
    }
    r.appendStatus(r.net().roomKey.isHostingPrivately() ? tr("Hosting a private room.") : tr("Hosting."));
    r.view().setHostLabel(r.view().ownName());
    r.view().setKickVisible(true);
    // Hosting goes on without it: members can still type the address.
    if (!r.answerer().start(r.settings().lFirstLocalPort)) {
        //: Status line; %1 is a port number, %2 the system's reason.
        r.appendStatus(tr("Other copies cannot find this room: unable to listen on UDP port %1: %2")
                           .arg(r.settings().lFirstLocalPort)
                           .arg(finding::withoutLineBreaks(r.answerer().errorString())));
    }
}

void Hosting::onConnectionRequest(int i, qintptr requestId)
{
    Room& r = m_room;
    r.closeSlot(i);
    r.net().sckConnection(i).Accept(requestId);
    r.queue().append(makeLine(TagId::Host, r.view().ownName()), PeerId::slot(i));
    r.MakeListen();
}

void Hosting::onSlotClosed(int i)
{
    Room& r = m_room;
    // A member whose connection dropped (program killed, or its machine
    // silent until the link was given up) has left as surely as one that
    // said "[Disconnect]": the others must hear it.
    if (r.isHostingTest() && r.roster().hasRow(i) && !r.roster().isOpen(i)) {
        r.memberLeft(i);
        return;
    }
    r.closeSlot(i);
    if (r.isHostingTest())
        r.MakeListen();
}

void Hosting::cmdDisconnect_Click()
{
    Room& r = m_room;
    // Also ends a rejoin, between its tries or during one.
    r.joining().stopRejoining();
    if (r.memberConnected()) {
        r.joining().leaveRoom();
        return;
    }
    r.closeMember();
    r.closeAllSlots();
    r.appendStatus(tr("Disconnected."));
    r.ClearStuff();
}

} // namespace tolvane
