#include "net/Connections.h"

namespace tolvane {

Connections::Connections(Factory factory, QObject* parent)
    : QObject(parent), m_factory(std::move(factory))
{
    lobby.roomKey = &roomKey;
    m_member = make();
    connect(m_member, &SocketControl::DataArrival, this, &Connections::memberDataArrival);
    connect(m_member, &SocketControl::CloseEvent, this, &Connections::memberClosed);
    connect(m_member, &SocketControl::Connected, this, &Connections::anyConnected);
    connect(m_member, &SocketControl::ConnectFailed, this, &Connections::memberConnectFailed);
    connect(m_member, &SocketControl::BytesTaken, this, &Connections::anyBytesTaken);
    m_slots.resize(1, nullptr);
}

Connections::~Connections()
{
    // The sockets go before the pen and the key they point to, telling
    // nobody of their closing.
    disconnect();
    for (SocketControl* socket : m_slots) {
        if (socket)
            socket->disconnect();
        delete socket;
    }
    m_member->disconnect();
    delete m_member;
}

SocketControl& Connections::sckConnection(int i)
{
    Q_ASSERT(i >= 0);
    // A walk bound ahead of the created slots must never read past the array.
    if (i >= slotCount())
        createSlots(i + 1);
    SocketControl*& slot = m_slots[size_t(i)];
    if (!slot) {
        slot = make();
        connect(slot, &SocketControl::ConnectionRequest, this,
                [this, i](qintptr id) { emit slotConnectionRequest(i, id); });
        connect(slot, &SocketControl::DataArrival, this, [this, i] { emit slotDataArrival(i); });
        connect(slot, &SocketControl::CloseEvent, this, [this, i] { emit slotClosed(i); });
        connect(slot, &SocketControl::Connected, this, &Connections::anyConnected);
        connect(slot, &SocketControl::BytesTaken, this, &Connections::anyBytesTaken);
    }
    return *slot;
}

SocketControl* Connections::make()
{
    SocketControl* socket = m_factory(this);
    socket->roomKey = &roomKey;
    socket->lobby = &lobby;
    return socket;
}

qint16 Connections::slotState(int i) const
{
    if (i < 0 || i >= slotCount() || !m_slots[size_t(i)])
        return SocketControl::sckClosed;
    return m_slots[size_t(i)]->State();
}

void Connections::createSlots(int maxConnections)
{
    if (maxConnections > slotCount())
        m_slots.resize(size_t(maxConnections), nullptr);
}

const SocketControl* Connections::socketOf(int target) const
{
    if (target < 0)
        return m_member;
    return target < slotCount() ? m_slots[size_t(target)] : nullptr;
}

bool Connections::isConnected(int target) const
{
    const SocketControl* s = socketOf(target);
    return s && s->State() == SocketControl::sckConnected;
}

void Connections::send(int target, const QByteArray& line)
{
    // The line end is added here, where the line is copied for the socket
    // anyway, rather than by the queue for every outlet.
    if (isConnected(target))
        (target < 0 ? sckConnect() : sckConnection(target)).SendBytes(line + "\r\n");
}

qint64 Connections::unsentBytes(int target) const
{
    const SocketControl* s = socketOf(target);
    return s ? s->unsentBytes() : 0;
}

qint64 Connections::takenBytes(int target) const
{
    const SocketControl* s = socketOf(target);
    return s ? s->takenBytes() : 0;
}

qint64 Connections::stalledMs(int target) const
{
    const SocketControl* s = socketOf(target);
    return s ? s->stalledMs() : 0;
}

} // namespace tolvane
