#pragma once

#include "net/Connections.h"
#include "protocol/OutgoingQueue.h"
#include "protocol/PeerId.h"
#include "settings/Preferences.h"

#include <QString>
#include <functional>

namespace tolvane {

// Where the room's lines go: the member socket, or the connected slots of
// the walk, through the outgoing queue; and a slot's end on this side, which
// forgets what was queued or half-received for it.
class Delivery {
public:
    Delivery(const Settings& settings, Connections& net, OutgoingQueue& queue)
        : m_settings(settings), m_net(net), m_queue(queue)
    {
    }

    // The walk bound over the slots, taken once per walk.
    int slotBound() const { return m_settings.iMaxConnections; }
    qint16 slotState(int i) const { return m_net.slotState(i); }
    bool slotConnected(int i) const { return slotState(i) == SocketControl::sckConnected; }
    bool memberConnected() const { return m_net.member().connected(); }

    // Every connected slot of the walk for which skip() is false; a member
    // given up still has its own lines handled, but takes no more.
    void toConnectedSlots(const QString& text, const std::function<bool(int)>& skip = {});
    // The targets rule: the member socket when connected, else every connected slot.
    void toRoom(const QString& text);
    // The member socket alone (queued even while it is not connected).
    void toHost(const QString& text) { m_queue.append(text, PeerId::member()); }
    void toSlot(int i, const QString& text) { m_queue.append(text, PeerId::slot(i)); }
    // Every connected slot but the one the text came from.
    void relay(const QString& text, PeerId except)
    {
        toConnectedSlots(text, [except](int i) { return PeerId::slot(i) == except; });
    }

    // Closing a socket also drops what was still queued or half-received for
    // it. A member still connected is told first, ahead of nothing but the
    // bytes its socket already holds: the notice when one is given, then the
    // host's goodbye "[Disconnect]", so that it never takes the close for a
    // lost host.
    void closeSlot(int i, const QString& notice = QString());
    void closeAllSlots();

private:
    const Settings& m_settings;
    Connections& m_net;
    OutgoingQueue& m_queue;
};

} // namespace tolvane
