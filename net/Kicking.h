#pragma once

#include <vector>

namespace tolvane {

class Room;

// The host removes the members whose roster rows are selected.
class Kicking {
public:
    explicit Kicking(Room& room) : m_room(room) {}

    // selected[j] tells whether roster row j is selected.
    void cmdKick_Click(const std::vector<bool>& selected);

private:
    Room& m_room;
};

} // namespace tolvane
