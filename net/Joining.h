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

private:
    Room& m_room;
};

} // namespace tolvane
