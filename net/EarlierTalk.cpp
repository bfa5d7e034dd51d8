#include "net/EarlierTalk.h"

#include <algorithm>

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
        if (!m_comingBack)
            m_view.appendQuietly(tr("— Earlier in the room, before you joined —"));
    }
    if (m_state != State::Showing)
        return;
    // A host sends at most its own bounds; whatever a host sends beyond them
    // is dropped, so it cannot grow a member without end.
    m_chars += line.text().size();
    if (++m_taken > RecentTalk::kLines || m_chars > RecentTalk::kChars)
        return;
    if (m_comingBack) {
        m_run.append(line);
        return;
    }
    m_recent.remember(line.text());
    m_view.appendQuietly(line);
}

qsizetype EarlierTalk::alreadyHad(const std::deque<QString>& had, const QList<ShownText>& run)
{
    qsizetype best = 0;
    const qsizetype n = qsizetype(had.size());
    for (qsizetype start = 0; start < n && best < run.size(); ++start) {
        qsizetype k = 0;
        while (start + k < n && k < run.size() && had[size_t(start + k)] == run[k].text())
            ++k;
        best = std::max(best, k);
    }
    return best;
}

void EarlierTalk::ends()
{
    if (m_state == State::Showing && !m_comingBack)
        m_view.appendQuietly(tr("— End of the earlier talk —"));
    if (m_state == State::Showing && m_comingBack) {
        const qsizetype had = alreadyHad(m_recent.lines(), m_run);
        if (had < m_run.size()) {
            //: Shown before the lines said in the room while a member was away (its link was lost).
            m_view.appendQuietly(tr("— While you were away —"));
            for (qsizetype i = had; i < m_run.size(); ++i) {
                m_recent.remember(m_run[i].text());
                m_view.appendQuietly(m_run[i]);
            }
            //: Shown after the lines said in the room while a member was away.
            m_view.appendQuietly(tr("— End of what you missed —"));
        }
        m_run.clear();
    }
    if (m_state != State::Before)
        m_state = State::Over;
}

} // namespace tolvane
