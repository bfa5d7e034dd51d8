#pragma once

#include <QString>

namespace tolvane {

class FeatureContext;

// Chat lines and name changes.
class Chat {
public:
    explicit Chat(FeatureContext& room) : m_room(room) {}

    // Send: one chat line per line of the text, each queued for the room and
    // shown in the own transcript at once.
    void Send(const QString& text);
    // Enter in the name box.
    void NameEnter();

private:
    FeatureContext& m_room;
};

} // namespace tolvane
