#pragma once

#include <QCoreApplication>
#include <vector>

namespace tolvane {

class Room;

// The host removes the members whose roster rows are selected.
class Kicking {
    Q_DECLARE_TR_FUNCTIONS(tolvane::Kicking)
public:
    explicit Kicking(Room& room) : m_room(room) {}

    // selected[j] tells whether roster row j is selected.
    void cmdKick_Click(const std::vector<bool>& selected);

private:
    Room& m_room;
};

} // namespace tolvane
