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
    // The bound of a member's buffer for its host. What the host sends on is
    // made of lines it took within kMaxLine, which grow on the way: each
    // invalid UTF-8 byte becomes a three-byte replacement character, and a
    // roster row travels with a ten-character field more than the name came in.
    static constexpr qsizetype kMaxLineFromHost = 4 * kMaxLine;

    explicit LineBuffer(qsizetype maxLine = kMaxLine) : m_maxLine(maxLine) {}

    // Adds received bytes and returns the lines they completed, without CR LF.
    QStringList feed(const QByteArray& bytes);
    void clear();
    // At most maxLine() + 1 (a CR that may start the line end).
    qsizetype pendingBytes() const { return m_pending.size(); }
    qsizetype maxLine() const { return m_maxLine; }

private:
    qsizetype m_maxLine;
    QByteArray m_pending;
    qsizetype m_scanFrom = 0;
    bool m_discarding = false;
};

} // namespace tolvane
