#include "net/Kicking.h"

#include "net/Room.h"
#include "protocol/LineFormat.h"
#include "protocol/Tags.h"

namespace tolvane {

void Kicking::cmdKick_Click(const std::vector<bool>& selected)
{
    Room& r = m_room;
    const auto isSelected = [&selected](int row) {
        return row >= 0 && size_t(row) < selected.size() && selected[size_t(row)];
    };
    const int n = r.slotBound();
    for (int j = 0; j < n; ++j) {
        if (!isSelected(j))
            continue;
        // Members kicked in the same click are not told about each other.
        r.queueForConnectedSlots(makeLine(TagId::Kicked, numericField(qint64(j))), isSelected);
        r.closeSlot(j);
        r.MakeListen();
        //: Status line: the host removed a member from the room; %1 is the member's name.
        r.appendStatus(ShownText::filled(tr("Kicked %1."), ShownText::name(r.roster().row(j))));
        r.roster().openRow(j);
    }
    r.view().clearRosterSelection();
}

} // namespace tolvane
