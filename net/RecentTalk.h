#pragma once

#include <QString>
#include <deque>

namespace tolvane {

// The room's recent talk as a newcomer gets it: the last kLines chat lines of
// the transcript, at most kChars characters in all, oldest first. A member
// shows no more than these bounds of what a host sends it, either.
class RecentTalk {
public:
    static constexpr qsizetype kLines = 100;
    static constexpr qsizetype kChars = 256 * 1024;

    // The oldest go first; a line over the bound on its own takes the rest
    // with it, so what is kept is always the newest lines without a gap.
    void remember(const QString& line)
    {
        m_lines.push_back(line);
        m_chars += line.size();
        while (qsizetype(m_lines.size()) > kLines || m_chars > kChars) {
            m_chars -= m_lines.front().size();
            m_lines.pop_front();
        }
    }
    const std::deque<QString>& lines() const { return m_lines; }
    void clear()
    {
        m_lines.clear();
        m_chars = 0;
    }

private:
    std::deque<QString> m_lines;
    qsizetype m_chars = 0;
};

} // namespace tolvane
