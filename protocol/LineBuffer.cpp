#include "protocol/LineBuffer.h"

namespace tolvane {

QStringList LineBuffer::feed(const QByteArray& bytes)
{
    QStringList lines;
    m_pending.append(bytes);
    qsizetype start = 0;
    qsizetype from = m_scanFrom;
    for (;;) {
        const qsizetype end = m_pending.indexOf("\r\n", from);
        if (end < 0)
            break;
        if (m_discarding)
            m_discarding = false;
        else if (end - start > m_maxLine)
            ; // too long even though it came whole: same rule as a runaway line
        else
            lines.append(QString::fromUtf8(m_pending.constData() + start, end - start));
        start = end + 2;
        from = start;
    }
    if (start > 0)
        m_pending.remove(0, start);
    // A CR at the end may be the first half of the line end rather than part
    // of the line, so a line exactly at the bound is kept however it arrives.
    const qsizetype partLine = m_pending.size() - (m_pending.endsWith('\r') ? 1 : 0);
    if (!m_discarding && partLine > m_maxLine)
        m_discarding = true;
    if (m_discarding) {
        // Keep only a CR that may be the first half of the line end.
        const bool endsWithCr = m_pending.endsWith('\r');
        m_pending.clear();
        if (endsWithCr)
            m_pending.append('\r');
    }
    // The next search starts where a CR LF could begin that is not yet seen.
    m_scanFrom = qMax<qsizetype>(0, m_pending.size() - 1);
    return lines;
}

void LineBuffer::clear()
{
    m_pending.clear();
    m_scanFrom = 0;
    m_discarding = false;
}

} // namespace tolvane
