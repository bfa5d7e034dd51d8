#pragma once

#include <QString>

namespace tolvane {

class Room;

// The name as it goes into every line: each line break typed or pasted into
// the name box (CR LF, CR, LF, U+2028, U+2029) becomes one space, since a break
// would end the line on the wire or in the panes that show the name.
QString nameOnOneLine(const QString& typed);

// Chat lines and name changes.
class Chat {
public:
    explicit Chat(Room& room) : m_room(room) {}

    // Send: one chat line per line of the text, each queued for the room and
    // shown in the own transcript at once.
    void Send(const QString& text);
    // Enter in the name box.
    void NameEnter();

private:
    Room& m_room;
};

} // namespace tolvane
