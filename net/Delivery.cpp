/*
 * Chooses the peers a line goes to and appends it to the queue once for each. closeSlot() alone
 * writes to a socket directly, because it then drops that slot's queue.
 */
#include "net/Delivery.h"

#include "protocol/Tags.h"

namespace tolvane {

void Delivery::toConnectedSlots(const QString& text, const std::function<bool(int)>& skip)
{
    const int n = slotBound();
    for (int i = 0; i < n; ++i) {
        // find() creates no slot and gives null past the array, so the bound may exceed the slots
        // that exist.
        const Peer* p = m_net.find(PeerId::slot(i));
        if (p && p->connected() && !(skip && skip(i)) && !p->leaving())
            m_queue.append(text, p->id());
    }
}

void Delivery::toRoom(const QString& text)
{
    if (memberConnected())
        toHost(text);
    else
        toConnectedSlots(text);
}

void Delivery::closeSlot(int i, const QString& notice)
{
    // Without this bound, slot(i) below would grow the array.
    if (i < 0 || i >= m_net.slotCount())
        return;
    const PeerId id = PeerId::slot(i);
    if (m_net.isConnected(id)) {
        if (!notice.isEmpty())
            m_net.send(id, notice.toUtf8());
        m_net.send(id, makeLine(TagId::Disconnect).toUtf8());
    }
    if (slotState(i) != SocketControl::sckClosed)
        m_net.sckConnection(i).Close();
    m_queue.dropTarget(id);
    m_net.slot(i).forget();
    m_queue.forgetSource(id);
}

void Delivery::closeAllSlots()
{
    const int n = slotBound();
    for (int i = 0; i < n; ++i)
        closeSlot(i);
}

} // namespace tolvane
