#pragma once

#include "net/Lobby.h"
#include "net/Peer.h"
#include "net/RoomKey.h"
#include "net/SocketControl.h"
#include "protocol/Outlet.h"
#include "protocol/PeerId.h"

#include <QObject>
#include <functional>
#include <memory>
#include <vector>

namespace tolvane {

// The room's peers: the member socket `sckConnect` and the slot array
// `sckConnection`. Slots are created as objects only when first touched, so a
// large room starts fast; a slot that was never touched reads as closed.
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

    Peer& member() { return *m_member; }
    const Peer& member() const { return *m_member; }
    // Slot i, created on first use (with any missing slots below it).
    Peer& slot(int i);
    Peer& peer(PeerId id) { return id.isMember() ? member() : slot(id.index()); }
    // Every peer that exists, the member first.
    std::vector<Peer*> peers();
    // The peer when it exists (the member always does; a slot once touched).
    const Peer* find(PeerId id) const;

    SocketControl& sckConnect() { return m_member->socket(); }
    const SocketControl& sckConnect() const { return m_member->socket(); }
    SocketControl& sckConnection(int i) { return slot(i).socket(); }
    qint16 slotState(int i) const;

    // Number of slots that exist: highest existing index + 1 (at least 1).
    int slotCount() const { return int(m_slots.size()); }
    // Creates the slots from slotCount() up to maxConnections - 1.
    void createSlots(int maxConnections);

    // The sockets as the outgoing queue sees them.
    bool isConnected(PeerId target) const override;
    void send(PeerId target, const QByteArray& line) override;
    qint64 unsentBytes(PeerId target) const override;
    qint64 stalledMs(PeerId target) const override;
    qint64 takenBytes(PeerId target) const override;

signals:
    void slotConnectionRequest(int index, qintptr requestId);
    void dataArrival(tolvane::PeerId peer);
    // The peer closed the connection, or it was lost.
    void peerClosed(tolvane::PeerId peer);
    void memberConnectFailed();
    // Some socket reached State 7.
    void anyConnected();
    // Some socket's peer took bytes that waited to be sent.
    void anyBytesTaken();

private:
    std::unique_ptr<Peer> make(PeerId id);

    Factory m_factory;
    std::unique_ptr<Peer> m_member;
    std::vector<std::unique_ptr<Peer>> m_slots;
};

} // namespace tolvane
