#pragma once

#include <QElapsedTimer>
#include <functional>
#include <utility>

namespace tolvane {

// Milliseconds on the process's steady clock, or on one a test or a
// simulation sets. Only differences between two readings mean anything.
class Clock {
public:
    qint64 now() const { return m_set ? m_set() : steadyMs(); }
    void set(std::function<qint64()> nowMs) { m_set = std::move(nowMs); }

    static qint64 steadyMs()
    {
        static const QElapsedTimer started = [] {
            QElapsedTimer t;
            t.start();
            return t;
        }();
        return started.elapsed();
    }

private:
    std::function<qint64()> m_set;
};

} // namespace tolvane
