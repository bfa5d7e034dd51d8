#pragma once

#include "protocol/PeerId.h"

#include <QByteArray>

namespace tolvane {

// What the outgoing queue needs of the sockets it feeds.
class Outlet {
public:
    virtual ~Outlet() = default;

    virtual bool isConnected(PeerId target) const = 0;
    // Writes the line (UTF-8, without its end) and a CR LF on the target's socket.
    virtual void send(PeerId target, const QByteArray& line) = 0;
    // Bytes written to the target's socket that the operating system has not taken yet.
    virtual qint64 unsentBytes(PeerId target) const = 0;
    // How long bytes have waited on the target's socket without any of them
    // being taken, in milliseconds; 0 when none wait.
    virtual qint64 stalledMs(PeerId target) const = 0;
    // Bytes the operating system has taken from the target's socket since it
    // connected: what its link carried.
    virtual qint64 takenBytes(PeerId target) const = 0;
};

} // namespace tolvane
