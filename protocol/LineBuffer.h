#pragma once

#include <QByteArray>
#include <QStringList>

namespace tolvane {

// Receive buffer of one connection: text after the last CR LF waits for the
// next arrival. Complete lines are decoded as UTF-8 only once whole, so a
// character split between arrivals is never mangled.
class LineBuffer {
public:
    // A line that grows past this without CR LF is thrown away up to its CR LF.
    static constexpr qsizetype kMaxLine = 1024 * 1024;

    // Adds received bytes and returns the lines they completed, without CR LF.
    QStringList feed(const QByteArray& bytes);
    void clear();
    qsizetype pendingBytes() const { return m_pending.size(); }

private:
    QByteArray m_pending;
    qsizetype m_scanFrom = 0;
    bool m_discarding = false;
};

} // namespace tolvane
