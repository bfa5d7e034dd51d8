#pragma once

#include <QCoreApplication>
#include <QString>

namespace tolvane {

class Room;

// Joining a room over the member socket, leaving it, and the member socket's close.
class Joining {
    Q_DECLARE_TR_FUNCTIONS(tolvane::Joining)
public:
    explicit Joining(Room& room) : m_room(room) {}

    void cmdConnect_Click();
    // Disconnect while connected: the notice goes ahead of every waiting line.
    void leaveRoom();
    // The member socket's connection ended, or the room gives it up: back to
    // idle, and out of the window when a quit was waiting for it.
    void onMemberClosed();
    // The pending attempt failed after Connect returned (refused because
    // another member took that slot port, unreachable, no answer, or its name
    // did not resolve): the next port pair is tried, as after a refusal at once.
    void onConnectFailed();
    // The host said, as its first line, that its room needs a password: the
    // connection closes and the user is asked for one; with it, the same
    // Connect runs again.
    void onPrivateRoom();

private:
    // Connect to host, moving on one port pair after each attempt refused at once.
    // False when every pair was refused ("Unable to connect." is shown).
    bool dial(const QString& host);
    // Moves the member socket to the next port pair; false, after giving up,
    // when none is left.
    bool nextPortPair(const QString& reason);
    // "Unable to connect." with the reason of the last failure; the socket closes.
    void giveUp(const QString& reason);

    Room& m_room;
};

} // namespace tolvane
