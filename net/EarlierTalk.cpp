#include "net/EarlierTalk.h"

#include "net/RecentTalk.h"

namespace tolvane {

void EarlierTalk::mayFollow()
{
    if (m_state == State::Before)
        m_state = State::MayFollow;
}

void EarlierTalk::take(const ShownText& line)
{
    if (m_state == State::MayFollow) {
        m_state = State::Showing;
        m_taken = 0;
        m_chars = 0;
        m_view.appendQuietly(tr("— Earlier in the room, before you joined —"));
    }
    if (m_state != State::Showing)
        return;
    // A host sends at most its own bounds; whatever a host sends beyond them
    // is dropped, so it cannot grow a member without end.
    m_chars += line.text().size();
    if (++m_taken > RecentTalk::kLines || m_chars > RecentTalk::kChars)
        return;
    m_view.appendQuietly(line);
}

void EarlierTalk::ends()
{
    if (m_state == State::Showing)
        m_view.appendQuietly(tr("— End of the earlier talk —"));
    if (m_state != State::Before)
        m_state = State::Over;
}

} // namespace tolvane
