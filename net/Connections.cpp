/*
 * Keeps one member peer and a sparse array of slot peers, and joins their sockets into one set of
 * signals. make() ties each socket to the shared roomKey and lobby and tags its data and close
 * signals with the peer's id. Reads such as find(), slotState() and unsentBytes() leave untouched
 * slots alone, while slot(), and so peer(), creates what is missing; code that only looks must use
 * the former.
 */
#include "net/Connections.h"

namespace tolvane {

Connections::Connections(Factory factory, QObject* parent)
    : QObject(parent), m_factory(std::move(factory))
{
    lobby.roomKey = &roomKey;
    m_member = make(PeerId::member());
    connect(&m_member->socket(), &SocketControl::ConnectFailed, this, &Connections::memberConnectFailed);
    // Keeps slotCount() at 1 or more; the entry stays null until slot(0) is called.
    m_slots.resize(1);
}

Connections::~Connections()
{
    // The sockets go before the pen and the key they point to, telling
    // nobody of their closing.
    disconnect();
    for (auto& slot : m_slots) {
        if (slot)
            slot->socket().disconnect();
    }
    m_slots.clear();
    m_member->socket().disconnect();
    m_member.reset();
}

std::unique_ptr<Peer> Connections::make(PeerId id)
{
    SocketControl* socket = m_factory(this);
    socket->roomKey = &roomKey;
    socket->lobby = &lobby;
    connect(socket, &SocketControl::DataArrival, this, [this, id] { emit dataArrival(id); });
    connect(socket, &SocketControl::CloseEvent, this, [this, id] { emit peerClosed(id); });
    connect(socket, &SocketControl::Connected, this, &Connections::anyConnected);
    connect(socket, &SocketControl::BytesTaken, this, &Connections::anyBytesTaken);
    if (id.isSlot()) {
        connect(socket, &SocketControl::ConnectionRequest, this,
                [this, i = id.index()](qintptr request) { emit slotConnectionRequest(i, request); });
    }
    return std::make_unique<Peer>(id, socket);
}

// With one entry, slot(4) grows the array to five but builds a Peer for 4 alone; 1 to 3 stay null.
// Growing moves the pointers, not the peers, so a Peer& taken earlier stays valid.
Peer& Connections::slot(int i)
{
    Q_ASSERT(i >= 0);
    // A walk bound ahead of the created slots must never read past the array.
    if (i >= slotCount())
        createSlots(i + 1);
    auto& slot = m_slots[size_t(i)];
    if (!slot)
        slot = make(PeerId::slot(i));
    return *slot;
}

std::vector<Peer*> Connections::peers()
{
    std::vector<Peer*> all{m_member.get()};
    for (auto& slot : m_slots) {
        if (slot)
            all.push_back(slot.get());
    }
    return all;
}

const Peer* Connections::find(PeerId id) const
{
    if (id.isMember())
        return m_member.get();
    return id.index() < slotCount() ? m_slots[size_t(id.index())].get() : nullptr;
}

qint16 Connections::slotState(int i) const
{
    // find() checks the upper bound alone, so a negative index is caught here.
    const Peer* p = i < 0 ? nullptr : find(PeerId::slot(i));
    return p ? p->state() : qint16(SocketControl::sckClosed);
}

void Connections::createSlots(int maxConnections)
{
    if (maxConnections > slotCount())
        m_slots.resize(size_t(maxConnections));
}

bool Connections::isConnected(PeerId target) const
{
    const Peer* p = find(target);
    return p && p->connected();
}

// A line for an unconnected target is dropped. peer() creates no slot here, because isConnected()
// has just shown that it exists.
void Connections::send(PeerId target, const QByteArray& line)
{
    // The line end is added here, where the line is copied for the socket
    // anyway, rather than by the queue for every outlet.
    if (isConnected(target))
        peer(target).socket().SendBytes(line + "\r\n");
}

qint64 Connections::unsentBytes(PeerId target) const
{
    const Peer* p = find(target);
    return p ? p->socket().unsentBytes() : 0;
}

qint64 Connections::takenBytes(PeerId target) const
{
    const Peer* p = find(target);
    return p ? p->socket().takenBytes() : 0;
}

qint64 Connections::stalledMs(PeerId target) const
{
    const Peer* p = find(target);
    return p ? p->socket().stalledMs() : 0;
}

} // namespace tolvane
