#pragma once

#include <QCoreApplication>
#include <vector>

namespace tolvane {

class Delivery;
class Hosting;
class Roster;
class RoomView;

// The host removes the members whose roster rows are selected.
class Kicking {
    Q_DECLARE_TR_FUNCTIONS(tolvane::Kicking)
public:
    Kicking(Hosting& hosting, Delivery& delivery, Roster& roster, RoomView& view)
        : m_hosting(hosting), m_delivery(delivery), m_roster(roster), m_view(view)
    {
    }

    // selected[j] tells whether roster row j is selected.
    void cmdKick_Click(const std::vector<bool>& selected);

private:
    Hosting& m_hosting;
    Delivery& m_delivery;
    Roster& m_roster;
    RoomView& m_view;
};

} // namespace tolvane
