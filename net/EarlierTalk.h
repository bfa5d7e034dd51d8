#pragma once

#include "net/RecentTalk.h"
#include "net/RoomView.h"

#include <QCoreApplication>
#include <QList>

namespace tolvane {

// A member's view of its host's recent talk: it may come once, right after
// the first board, and is shown between two marks, within the host's own
// bounds whatever the host sends. A member that comes back after a lost host
// already has most of it: only the lines after those it has are shown, as
// what it missed. Every line shown is kept in the member's own recent talk,
// which is what the next return is compared with.
class EarlierTalk {
    Q_DECLARE_TR_FUNCTIONS(tolvane::Room)
public:
    EarlierTalk(RoomView& view, RecentTalk& recent) : m_view(view), m_recent(recent) {}

    void mayFollow();
    void take(const ShownText& line);
    void ends();
    // A new connection to a host: nothing has come yet. comingBack: the
    // member rejoins a room whose talk it has.
    void reset(bool comingBack = false)
    {
        m_state = State::Before;
        m_comingBack = comingBack;
        m_run.clear();
    }

    // How many of the lines run (the host's recent talk, oldest first) the
    // member already has in had (its own, oldest first): the longest run of
    // had's lines, anywhere, that equals the first lines of run. The member
    // has everything up to where it left, perhaps followed by lines of its
    // own that never reached the host; the host's run begins at most 100
    // lines back. A longer match only where the talk repeats itself hides
    // lines alike, never shows one twice.
    static qsizetype alreadyHad(const std::deque<QString>& had, const QList<ShownText>& run);

private:
    enum class State { Before, MayFollow, Showing, Over };
    RoomView& m_view;
    RecentTalk& m_recent;
    State m_state = State::Before;
    bool m_comingBack = false;
    // Of the run being shown: its lines and their characters.
    qsizetype m_taken = 0;
    qsizetype m_chars = 0;
    // Coming back: the run as it came, compared once it ends.
    QList<ShownText> m_run;
};

} // namespace tolvane
