#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <utility>

namespace tolvane {

// A second descriptor of a plain connection's socket, kept while it is
// connected. Qt closes its own descriptor as soon as a write fails, and
// reports a reset as the peer's close; through this one the kernel can still
// be asked what it received and how the connection ended. Closed when it goes
// (the socket itself then ends only once Qt's descriptor is closed too).
// Unix only: elsewhere it holds nothing and knows nothing.
class SpareDescriptor {
public:
    SpareDescriptor() = default;
    // Duplicates the descriptor; holds nothing when that fails.
    explicit SpareDescriptor(qintptr descriptor);
    ~SpareDescriptor() { reset(); }
    SpareDescriptor(SpareDescriptor&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    SpareDescriptor& operator=(SpareDescriptor&& other) noexcept;
    SpareDescriptor(const SpareDescriptor&) = delete;
    SpareDescriptor& operator=(const SpareDescriptor&) = delete;

    bool isValid() const { return m_fd >= 0; }
    void reset();

    // What the kernel still holds received, taken now. After a reset that is
    // everything it acknowledged before it, up to its receive buffer.
    QByteArray takeReceived();
    // The connection is gone and the peer reset it, rather than closed it.
    // Asked once Qt has seen the end. Takes the socket's pending error.
    bool endedInReset();

private:
    int m_fd = -1;
};

} // namespace tolvane
