#pragma once

#include "net/Lobby.h"
#include "net/RoomKey.h"
#include "net/SocketControl.h"
#include "protocol/OutgoingQueue.h"
#include "protocol/Outlet.h"

#include <QObject>
#include <functional>
#include <vector>

namespace tolvane {

// The member socket `sckConnect` and the slot array `sckConnection`. Slots are
// created as objects only when first touched, so a large room starts fast; a
// slot that was never touched reads as closed.
class Connections : public QObject, public Outlet {
    Q_OBJECT
public:
    using Factory = std::function<SocketControl*(QObject* parent)>;

    explicit Connections(Factory factory, QObject* parent = nullptr);
    ~Connections() override;

    // Shared by every socket: a password makes the connections private.
    RoomKey roomKey;
    // Shared by the listening slots: where connections wait until they are members.
    Lobby lobby;

    SocketControl& sckConnect() { return *m_member; }
    const SocketControl& sckConnect() const { return *m_member; }

    // Slot i, created on first use (with any missing slots below it).
    SocketControl& sckConnection(int i);
    qint16 slotState(int i) const;

    // Number of slots that exist: highest existing index + 1 (at least 1).
    int slotCount() const { return int(m_slots.size()); }
    // Creates the slots from slotCount() up to maxConnections - 1.
    void createSlots(int maxConnections);

    static QString memberTarget() { return OutgoingQueue::memberTarget(); }
    static QString slotTarget(int i) { return OutgoingQueue::slotTarget(i); }

    // The sockets as the outgoing queue sees them: -1 is the member socket.
    bool isConnected(int target) const override;
    void send(int target, const QByteArray& line) override;
    qint64 unsentBytes(int target) const override;
    qint64 stalledMs(int target) const override;
    qint64 takenBytes(int target) const override;

signals:
    void slotConnectionRequest(int index, qintptr requestId);
    void slotDataArrival(int index);
    void slotClosed(int index);
    void memberDataArrival();
    void memberClosed();
    void memberConnectFailed();
    // Some socket reached State 7.
    void anyConnected();
    // Some socket's peer took bytes that waited to be sent.
    void anyBytesTaken();

private:
    const SocketControl* socketOf(int target) const;

    Factory m_factory;
    SocketControl* make();

    SocketControl* m_member = nullptr;
    std::vector<SocketControl*> m_slots;
};

} // namespace tolvane
