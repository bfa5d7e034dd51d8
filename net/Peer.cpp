#include "net/Peer.h"

namespace tolvane {

void Peer::track()
{
    if (m_in)
        return;
    // The member takes longer lines from its host than the host from members.
    m_in.emplace(Received{LineBuffer(m_id.isMember() ? LineBuffer::kMaxLineFromHost : LineBuffer::kMaxLine),
                          {}, 0, false, 0, {}});
}

bool Peer::nextLine(QString& line)
{
    if (m_in->next >= m_in->held.size()) {
        m_in->held.clear();
        m_in->next = 0;
        return false;
    }
    line = std::move(m_in->held[m_in->next++]);
    return true;
}

void Peer::readSocket(qint64 now)
{
    const QByteArray bytes = m_socket->GetData();
    // Reading may tell of a close that forgets what was kept.
    if (!m_in)
        return;
    m_in->readAt = now;
    m_in->held = m_in->buffer.feed(bytes);
    m_in->next = 0;
}

} // namespace tolvane
