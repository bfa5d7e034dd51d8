#pragma once

#include <QByteArray>

namespace tolvane {

// What the outgoing queue needs of the sockets it feeds. A target is a slot
// index, or -1 for the member socket.
class Outlet {
public:
    virtual ~Outlet() = default;

    virtual bool isConnected(int target) const = 0;
    // Writes the line (UTF-8, without its end) and a CR LF on the target's socket.
    virtual void send(int target, const QByteArray& line) = 0;
    // Bytes written to the target's socket that the operating system has not taken yet.
    virtual qint64 unsentBytes(int target) const = 0;
    // How long bytes have waited on the target's socket without any of them
    // being taken, in milliseconds; 0 when none wait.
    virtual qint64 stalledMs(int target) const = 0;
    // Bytes the operating system has taken from the target's socket since it
    // connected: what its link carried.
    virtual qint64 takenBytes(int target) const = 0;
};

} // namespace tolvane
