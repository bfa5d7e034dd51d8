#include "net/SpareDescriptor.h"

#if defined(Q_OS_UNIX)
#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <utility>

namespace tolvane {

SpareDescriptor::SpareDescriptor([[maybe_unused]] qintptr descriptor)
{
#if defined(Q_OS_UNIX)
    if (descriptor >= 0)
        m_fd = ::fcntl(int(descriptor), F_DUPFD_CLOEXEC, 0);
#endif
}

SpareDescriptor& SpareDescriptor::operator=(SpareDescriptor&& other) noexcept
{
    if (this != &other) {
        reset();
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

void SpareDescriptor::reset()
{
#if defined(Q_OS_UNIX)
    if (m_fd >= 0)
        ::close(m_fd);
#endif
    m_fd = -1;
}

QByteArray SpareDescriptor::takeReceived()
{
    QByteArray received;
#if defined(Q_OS_UNIX)
    if (m_fd < 0)
        return received;
    char chunk[64 * 1024];
    for (;;) {
        // Qt's socket is non-blocking, and so is this descriptor, which shares it.
        const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, MSG_DONTWAIT);
        if (n <= 0)
            break;
        received.append(chunk, qsizetype(n));
    }
#endif
    return received;
}

bool SpareDescriptor::endedInReset()
{
#if defined(Q_OS_UNIX)
    if (m_fd < 0)
        return false;
    // A reset that came after the peer's close (our line met its closed
    // socket) is still a close. Linux leaves EPIPE pending for it, since the
    // read that saw the close took no error; systems that record it as
    // ECONNRESET cannot tell it from a reset, and take it for one.
    int error = 0;
    socklen_t size = sizeof error;
    if (::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == EPIPE)
        return false;
    // A close leaves the connection waiting for ours, still connected in one
    // direction; a reset ends it, and the socket has no peer any more.
    sockaddr_storage peer{};
    size = sizeof peer;
    return ::getpeername(m_fd, reinterpret_cast<sockaddr*>(&peer), &size) != 0 && errno == ENOTCONN;
#else
    return false;
#endif
}

} // namespace tolvane
