#pragma once

namespace tolvane {

class Room;

// Joining a room over the member socket, leaving it, and the member socket's close.
class Joining {
public:
    explicit Joining(Room& room) : m_room(room) {}

    void cmdConnect_Click();
    // Disconnect while connected: the notice goes ahead of every waiting line.
    void leaveRoom();
    void onMemberClosed();
    // The host's machine refused the pending attempt: that slot port does not
    // listen (another member took it), so the next port pair is tried.
    void onConnectRefused();

private:
    // Connect, moving on one port pair after each attempt refused at once.
    // False when every pair was refused ("Unable to connect." is shown).
    bool dial();
    // Moves the member socket to the next port pair; false when none is left.
    bool nextPortPair();

    Room& m_room;
};

} // namespace tolvane
