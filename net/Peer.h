#pragma once

#include "net/SocketControl.h"
#include "protocol/LineBuffer.h"
#include "protocol/PeerId.h"

#include <QByteArray>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>

namespace tolvane {

// One connection of the room, named by its PeerId: the member socket, or the
// host's slot k (whose roster row is row k). It owns its socket and what has
// been received on it and not handled yet: the bytes of an unfinished line,
// the lines held back while its source is over its window, whether reading
// is paused, and what runs once the peer has closed and its lines are done.
class Peer {
public:
    Peer(PeerId id, SocketControl* socket) : m_id(id), m_socket(socket) {}
    ~Peer() { delete m_socket; }
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    PeerId id() const { return m_id; }
    // The host's roster row for this slot (none for the member socket).
    std::optional<int> rosterRow() const
    {
        return m_id.isSlot() ? std::optional<int>(m_id.index()) : std::nullopt;
    }
    SocketControl& socket() { return *m_socket; }
    const SocketControl& socket() const { return *m_socket; }
    qint16 state() const { return m_socket->State(); }
    bool connected() const { return state() == SocketControl::sckConnected; }
    bool closed() const { return state() == SocketControl::sckClosed; }

    // Whether anything is kept of what this connection received: from its
    // first arrival (or close) until forget().
    bool tracked() const { return m_in.has_value(); }
    // Starts keeping what arrives, if not kept already.
    void track();
    // The connection ended on our side: nothing of it is kept.
    void forget() { m_in.reset(); }

    qsizetype pendingBytes() const { return m_in ? m_in->buffer.pendingBytes() : 0; }
    // Lines received and not handled yet.
    qsizetype heldLines() const { return m_in ? m_in->held.size() - m_in->next : 0; }
    bool hasHeldLines() const { return heldLines() > 0; }
    // Takes the next held line; false, with none kept any more, when none is left.
    bool nextLine(QString& line);
    // Reads what the socket has and cuts it into lines to be handled.
    void readSocket(qint64 now);
    qint64 readAt() const { return m_in ? m_in->readAt : 0; }
    void setReadAt(qint64 now)
    {
        if (m_in)
            m_in->readAt = now;
    }

    bool paused() const { return m_in && m_in->paused; }
    void setPaused(bool paused)
    {
        if (m_in)
            m_in->paused = paused;
    }

    // The peer closed, or was given up: its last lines are being handled and
    // nothing more is queued for it.
    bool leaving() const { return m_in && bool(m_in->leave); }
    void setLeave(std::function<void()> leave) { m_in->leave = std::move(leave); }
    // What was to run once its lines are done, handed over once.
    std::function<void()> takeLeave() { return std::exchange(m_in->leave, {}); }

private:
    struct Received {
        LineBuffer buffer;
        QStringList held;
        qsizetype next = 0;
        bool paused = false;
        qint64 readAt = 0; // the queue's clock when its socket was last read
        std::function<void()> leave;
    };

    PeerId m_id;
    SocketControl* m_socket;
    std::optional<Received> m_in;
};

} // namespace tolvane
