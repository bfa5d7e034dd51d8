#include "net/Kicking.h"

#include "net/Delivery.h"
#include "net/Hosting.h"
#include "net/RoomView.h"
#include "protocol/LineFormat.h"
#include "protocol/Roster.h"
#include "protocol/Tags.h"

namespace tolvane {

void Kicking::cmdKick_Click(const std::vector<bool>& selected)
{
    const auto isSelected = [&selected](int row) {
        return row >= 0 && size_t(row) < selected.size() && selected[size_t(row)];
    };
    const int n = m_delivery.slotBound();
    for (int j = 0; j < n; ++j) {
        if (!isSelected(j))
            continue;
        // Members kicked in the same click are not told about each other.
        m_delivery.toConnectedSlots(makeLine(TagId::Kicked, numericField(qint64(j))), isSelected);
        // The member hears who removed it before its connection closes.
        m_delivery.closeSlot(j, makeLine(TagId::KickedBy, m_view.ownName()));
        m_hosting.MakeListen();
        //: Status line: the host removed a member from the room; %1 is the member's name.
        m_view.appendStatus(ShownText::filled(tr("Kicked %1."), ShownText::name(m_roster.row(j))));
        m_roster.openRow(j);
    }
    m_view.clearRosterSelection();
}

} // namespace tolvane
