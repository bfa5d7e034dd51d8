#pragma once

#include "net/RoomView.h"

#include <QCoreApplication>

namespace tolvane {

// A member's view of its host's recent talk: it may come once, right after
// the first board, and is shown between two marks, within the host's own
// bounds whatever the host sends.
class EarlierTalk {
    Q_DECLARE_TR_FUNCTIONS(tolvane::Room)
public:
    explicit EarlierTalk(RoomView& view) : m_view(view) {}

    void mayFollow();
    void take(const ShownText& line);
    void ends();
    // A new connection to a host: nothing has come yet.
    void reset() { m_state = State::Before; }

private:
    enum class State { Before, MayFollow, Showing, Over };
    RoomView& m_view;
    State m_state = State::Before;
    // Of the run being shown: its lines and their characters.
    qsizetype m_taken = 0;
    qsizetype m_chars = 0;
};

} // namespace tolvane
