#include "net/Delivery.h"

namespace tolvane {

void Delivery::toConnectedSlots(const QString& text, const std::function<bool(int)>& skip)
{
    const int n = slotBound();
    for (int i = 0; i < n; ++i) {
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

void Delivery::closeSlot(int i)
{
    if (i < 0 || i >= m_net.slotCount())
        return;
    if (slotState(i) != SocketControl::sckClosed)
        m_net.sckConnection(i).Close();
    m_queue.dropTarget(PeerId::slot(i));
    m_net.slot(i).forget();
    m_queue.forgetSource(PeerId::slot(i));
}

void Delivery::closeAllSlots()
{
    const int n = slotBound();
    for (int i = 0; i < n; ++i)
        closeSlot(i);
}

} // namespace tolvane
