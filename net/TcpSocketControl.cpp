#include "net/TcpSocketControl.h"

#include "net/Lobby.h"
#include "net/RoomKey.h"

#include <QHash>
#include <QHostAddress>
#include <QHostInfo>
#include <QSslConfiguration>
#include <QSslPreSharedKeyAuthenticator>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <utility>

#if defined(Q_OS_UNIX)
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace tolvane {

namespace {

// Connections handed out by a ConnectionRequest and not yet taken by Accept.
// A request lives only while its event is being handled.
QHash<qintptr, QTcpSocket*>& pendingRequests()
{
    static QHash<qintptr, QTcpSocket*> pending;
    return pending;
}

qintptr nextRequestId()
{
    static qintptr id = 0;
    return ++id;
}

bool validPort(qint32 port) { return port >= 0 && port <= 65535; }

// Every connection it takes is a QSslSocket, still plain until the host
// starts the handshake on it.
class PrivateServer final : public QTcpServer {
public:
    using QTcpServer::QTcpServer;

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto* socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        addPendingConnection(socket);
    }
};

// "::ffff:192.0.2.7", as a dual-stack listener reports an IPv4 peer, is "192.0.2.7".
QHostAddress plainAddress(const QHostAddress& address)
{
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4) : address;
}

bool privateHost(const RoomKey* key) { return key && key->isHostingPrivately(); }

// Closing waits for what was already written to leave, but not forever.
constexpr int kLingerMs = 5000;

void closeGracefully(QTcpSocket* socket)
{
    socket->disconnect();
    if (socket->state() != QAbstractSocket::ConnectedState
        && socket->state() != QAbstractSocket::ClosingState) {
        // Nothing was sent on an attempt still under way: stop it now, so the
        // host accepts no connection nobody is behind and the port is free.
        socket->abort();
        socket->deleteLater();
        return;
    }
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    QTimer::singleShot(kLingerMs, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
#if defined(Q_OS_UNIX)
    // With nothing left to send, the close goes out now, ahead of the reset
    // the system sends in its place when lines from the peer are still
    // unread: the peer sees a close (a kick, a host that stops), which it
    // does not try again.
    if (socket->bytesToWrite() == 0 && !qobject_cast<QSslSocket*>(socket) && socket->socketDescriptor() >= 0)
        ::shutdown(int(socket->socketDescriptor()), SHUT_WR);
#endif
    socket->disconnectFromHost();
}

} // namespace

TcpSocketControl::~TcpSocketControl()
{
    closeSpare();
    dropResetWatch();
    if (lobby)
        lobby->removeListener(this);
    if (m_socket)
        m_socket->abort();
}

void TcpSocketControl::closeSpare()
{
#if defined(Q_OS_UNIX)
    if (m_spareFd >= 0)
        ::close(m_spareFd);
#endif
    m_spareFd = -1;
}

void TcpSocketControl::salvage()
{
    if (!m_socket || m_tls)
        return;
    // Still open while Qt reports the failure: its buffer holds the oldest bytes.
    if (m_socket->isOpen())
        m_salvaged += m_socket->read(m_socket->bytesAvailable());
#if defined(Q_OS_UNIX)
    if (m_spareFd >= 0) {
        // Everything the kernel acknowledged is still queued after a reset;
        // bounded by the socket's receive buffer.
        char chunk[64 * 1024];
        for (;;) {
            const ssize_t n = ::recv(m_spareFd, chunk, sizeof chunk, MSG_DONTWAIT);
            if (n <= 0)
                break;
            m_salvaged.append(chunk, qsizetype(n));
        }
    }
#endif
    closeSpare();
}

Lobby* TcpSocketControl::lobbyOf()
{
    if (lobby)
        return lobby;
    if (!m_ownLobby)
        m_ownLobby = new Lobby(this);
    m_ownLobby->roomKey = roomKey;
    return m_ownLobby;
}

void TcpSocketControl::Close()
{
    if (m_server) {
        m_server->disconnect(this);
        m_server->close();
        m_server->deleteLater();
        m_server = nullptr;
        lobbyOf()->removeListener(this);
    }
    if (m_awaitingKey && roomKey)
        roomKey->cancelMemberKey();
    m_awaitingKey = false;
    releaseSocket();
    m_state = sckClosed;
    m_lost = false;
    m_handshaking = false;
}

void TcpSocketControl::releaseSocket()
{
    closeSpare();
    m_salvaged.clear();
    dropResetWatch();
    if (!m_socket)
        return;
    QTcpSocket* socket = m_socket;
    m_socket = nullptr;
    m_tls = nullptr;
    closeGracefully(socket);
}

bool TcpSocketControl::Listen()
{
    if (m_state != sckClosed) {
        setLastError(tr("The socket is already in use."));
        return false;
    }
    if (!validPort(LocalPort)) {
        setLastError(tr("The port is outside 0 to 65535."));
        return false;
    }
    QTcpServer* server = privateHost(roomKey) ? new PrivateServer(this) : new QTcpServer(this);
    // Connections are taken into the pen as fast as they come; a burst of
    // them should not overflow the system's queue of those not yet taken.
    server->setListenBacklogSize(Pen::kTotal);
    if (!server->listen(QHostAddress::Any, quint16(LocalPort))) {
        setLastError(server->errorString());
        delete server;
        return false;
    }
    connect(server, &QTcpServer::newConnection, this, &TcpSocketControl::onNewConnection);
    m_server = server;
    m_state = sckListening;
    lobbyOf()->addListener(this);
    return true;
}

void TcpSocketControl::onNewConnection()
{
    // Every connection waits in the pen until it is a member; the pen hands
    // it to a listening socket then.
    while (m_server && m_state == sckListening) {
        QTcpSocket* incoming = m_server->nextPendingConnection();
        if (!incoming)
            return;
        incoming->setParent(nullptr);
        // An address that failed too many handshakes this minute is not heard.
        if (privateHost(roomKey) && roomKey->refuses(plainAddress(incoming->peerAddress()))) {
            incoming->abort();
            incoming->deleteLater();
            continue;
        }
        lobbyOf()->take(incoming, this);
    }
}

void TcpSocketControl::offer(QTcpSocket* socket)
{
    const qintptr id = nextRequestId();
    pendingRequests().insert(id, socket);
    emit ConnectionRequest(id);
    if (QTcpSocket* left = pendingRequests().take(id)) {
        left->abort();
        left->deleteLater();
    }
}

void TcpSocketControl::Accept(qintptr requestId)
{
    QTcpSocket* incoming = pendingRequests().take(requestId);
    if (!incoming)
        return;
    Close();
    adopt(incoming);
    watchLink();
    m_accepted = true;
    // In a private room the pen handed it on with its handshake done.
    m_state = sckConnected;
    emit Connected();
    // A peer may have sent data or even left before it was accepted.
    if (incoming->bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &SocketControl::DataArrival, Qt::QueuedConnection);
    if (incoming->state() != QAbstractSocket::ConnectedState)
        QMetaObject::invokeMethod(this, &TcpSocketControl::onPeerClosed, Qt::QueuedConnection);
}

void TcpSocketControl::adopt(QTcpSocket* socket)
{
    socket->setParent(this);
    socket->setReadBufferSize(kReadBufferBytes);
    m_socket = socket;
    m_tls = qobject_cast<QSslSocket*>(socket);
    m_lost = false;
    m_handshaking = false;
    m_accepted = false;
    m_keyGiven = false;
    m_taken = 0;
    closeSpare();
    m_salvaged.clear();
#if defined(Q_OS_UNIX)
    // A plain connection keeps a second descriptor, so that a failure Qt
    // meets while writing (it then closes its own at once) does not take
    // what the peer sent before it with it.
    if (!m_tls && socket->socketDescriptor() >= 0)
        m_spareFd = ::fcntl(int(socket->socketDescriptor()), F_DUPFD_CLOEXEC, 0);
#endif
    connect(socket, &QIODevice::aboutToClose, this, [this, socket] {
        if (m_socket == socket && m_state == sckConnected)
            salvage();
    });
    connect(socket, &QTcpSocket::readyRead, this, [this] {
        if (!m_handshaking)
            emit DataArrival();
    });
    connect(socket, &QTcpSocket::disconnected, this, &TcpSocketControl::onPeerClosed);
    connect(socket, &QTcpSocket::errorOccurred, this,
            [this, socket](QAbstractSocket::SocketError error) {
                if (m_handshaking && m_socket == socket) {
                    const bool badHandshake = error == QAbstractSocket::SslHandshakeFailedError;
                    if (m_awaitingKey) {
                        // Ended on purpose at the hint: the key is on its way.
                        m_handshaking = false;
                        m_socket->abort();
                        releaseSocket();
                        return;
                    }
                    if (m_keyGiven)
                        handshakeFailed(tr("The room password does not match."), true);
                    else if (badHandshake && !m_accepted)
                        // The host answered, but not in TLS: an open room.
                        handshakeFailed(tr("This room is open: clear Room Password to join it."), true);
                    else
                        handshakeFailed(socket->errorString(), false);
                    return;
                }
                if (m_state == sckConnected && m_socket == socket)
                    salvage();
                // The peer's close (or its reset) comes as RemoteHostClosedError
                // and is no loss. Any other error on an established connection
                // (the peer stopped answering, no route to it) ends it.
                if (m_state == sckConnected && m_socket == socket
                    && error != QAbstractSocket::RemoteHostClosedError) {
                    m_lost = true;
                    m_lostTo = socket->errorString();
                }
            });
    connect(socket, &QTcpSocket::bytesWritten, this, [this](qint64 bytes) {
        // Encrypted, these are the text's bytes taken for sealing; the link
        // carried the records counted below.
        onTaken(m_tls ? 0 : bytes);
    });
    // Encrypted, the text leaves Qt's buffer as soon as it is sealed; what
    // the operating system has not taken yet is the sealed records.
    if (m_tls) {
        connect(m_tls, &QSslSocket::encryptedBytesWritten, this, &TcpSocketControl::onTaken);
        connect(m_tls, &QSslSocket::preSharedKeyAuthenticationRequired, this, &TcpSocketControl::onKeyWanted);
        connect(m_tls, &QSslSocket::encrypted, this, &TcpSocketControl::onEncrypted);
    }
}

void TcpSocketControl::onTaken(qint64 bytes)
{
    m_taken += bytes;
    m_lastTaken.start();
    emit BytesTaken();
}

void TcpSocketControl::onKeyWanted(QSslPreSharedKeyAuthenticator* authenticator)
{
    if (!roomKey || !m_handshaking || m_accepted)
        return;
    const QByteArray hint = authenticator->identityHint();
    const QByteArray key = roomKey->memberKey(hint);
    if (key.isEmpty()) {
        // scrypt takes a few hundred milliseconds: it runs on a worker thread
        // while this handshake ends without a key, and the room is dialled
        // again once the key is ready. Only once per attempt: a host whose
        // hint changes on every connection is not followed further.
        if (m_redialled) {
            m_keyGiven = true; // fails as a mismatch
            return;
        }
        m_awaitingKey = true;
        const quint64 attempt = m_attempt;
        connect(roomKey, &RoomKey::memberKeyReady, this, [this, attempt] { redial(attempt); },
                Qt::SingleShotConnection);
        roomKey->deriveMemberKey(hint);
        return;
    }
    authenticator->setIdentity(QByteArray(RoomKey::kIdentity.data(), RoomKey::kIdentity.size()));
    authenticator->setPreSharedKey(key);
    m_keyGiven = true;
}

void TcpSocketControl::redial(quint64 attempt)
{
    if (!m_awaitingKey || attempt != m_attempt || m_state != sckConnecting)
        return;
    m_awaitingKey = false;
    m_redialled = true;
    releaseSocket();
    if (!openSocket(attempt)) {
        failAttempt(attempt, lastError());
        return;
    }
    dialAddress(RemoteHostIP, attempt);
}

void TcpSocketControl::onEncrypted()
{
    if (!m_handshaking)
        return;
    m_handshaking = false;
    if (!m_accepted) {
        watchLink();
        keepResetWatch();
    }
    m_state = sckConnected;
    emit Connected();
    if (m_socket && m_socket->bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &SocketControl::DataArrival, Qt::QueuedConnection);
}

void TcpSocketControl::handshakeFailed(const QString& reason, bool roomRefused)
{
    if (!m_handshaking)
        return;
    m_handshaking = false;
    const quint64 attempt = m_attempt;
    const bool passwordRefused = m_keyGiven && roomRefused;
    m_socket->abort();
    releaseSocket();
    setLastError(reason, roomRefused, passwordRefused);
    m_state = sckError;
    QTimer::singleShot(0, this, [this, attempt] {
        if (attempt == m_attempt && m_state == sckError)
            emit ConnectFailed();
    });
}

void TcpSocketControl::onPeerClosed()
{
    if (m_awaitingKey) {
        m_handshaking = false;
        releaseSocket();
        return;
    }
    if (m_handshaking) {
        handshakeFailed(m_keyGiven ? tr("The room password does not match.")
                                   : tr("The host closed the connection during the handshake."),
                        m_keyGiven);
        return;
    }
    if (m_state != sckConnected)
        return;
    if (!m_lost && wasReset()) {
        m_lost = true;
        m_lostTo = tr("The host reset the connection.");
    }
    dropResetWatch();
    if (m_lost) {
        setLastError(m_lostTo);
        m_state = sckError;
    } else {
        m_state = sckClosing;
    }
    emit CloseEvent();
}

void TcpSocketControl::watchLink()
{
    m_socket->setSocketOption(QAbstractSocket::KeepAliveOption, 1);
#if defined(Q_OS_UNIX)
    // Qt sets only whether to probe; when, how often and the bound on
    // unacknowledged data are the system's own options.
    const int fd = int(m_socket->socketDescriptor());
    if (fd < 0)
        return;
    const auto set = [fd](int option, int value) {
        ::setsockopt(fd, IPPROTO_TCP, option, &value, sizeof value);
    };
#if defined(TCP_KEEPIDLE)
    set(TCP_KEEPIDLE, int(kKeepAliveIdle.count()));
#elif defined(TCP_KEEPALIVE) // the same option under its macOS name
    set(TCP_KEEPALIVE, int(kKeepAliveIdle.count()));
#endif
#if defined(TCP_KEEPINTVL)
    set(TCP_KEEPINTVL, int(kKeepAliveInterval.count()));
#endif
#if defined(TCP_KEEPCNT)
    set(TCP_KEEPCNT, kKeepAliveCount);
#endif
#if defined(TCP_USER_TIMEOUT)
    set(TCP_USER_TIMEOUT, int(kUnackedTimeout.count()));
#endif
#endif
}

void TcpSocketControl::keepResetWatch()
{
#if defined(Q_OS_LINUX)
    dropResetWatch();
    // A private host's closing alert may be followed by a reset all the
    // same (lines of ours it had not read), so only open rooms look.
    if (m_tls)
        return;
    const int fd = int(m_socket->socketDescriptor());
    if (fd >= 0)
        m_resetWatch = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
#endif
}

void TcpSocketControl::dropResetWatch()
{
#if defined(Q_OS_UNIX)
    if (m_resetWatch >= 0)
        ::close(m_resetWatch);
#endif
    m_resetWatch = -1;
}

bool TcpSocketControl::wasReset() const
{
#if defined(Q_OS_LINUX)
    if (m_resetWatch < 0)
        return false;
    // A close leaves the connection waiting for ours; a reset ends it. A
    // reset that came after the close (our line met the closed socket) is
    // still a close: the reset then leaves EPIPE pending, since the read
    // that saw the close took no error.
    tcp_info info{};
    socklen_t size = sizeof info;
    if (::getsockopt(m_resetWatch, IPPROTO_TCP, TCP_INFO, &info, &size) != 0 || info.tcpi_state != TCP_CLOSE)
        return false;
    int error = 0;
    size = sizeof error;
    ::getsockopt(m_resetWatch, SOL_SOCKET, SO_ERROR, &error, &size);
    return error != EPIPE;
#else
    return false;
#endif
}

bool TcpSocketControl::openSocket(quint64 attempt)
{
    const bool tls = roomKey && roomKey->isPrivate();
    QTcpSocket* socket = tls ? new QSslSocket(this) : new QTcpSocket(this);
    // Address reuse lets a member rejoin from the same local port while its
    // last connection lingers in TIME_WAIT; a clash with a live connection then
    // shows as a connect error, which the caller treats like a refused bind.
    if (!socket->bind(QHostAddress::Any, quint16(LocalPort), QAbstractSocket::ReuseAddressHint)) {
        setLastError(socket->errorString());
        delete socket;
        return false;
    }
    adopt(socket);
    connect(socket, &QTcpSocket::connected, this, [this, socket, attempt] {
        if (m_state != sckConnecting || attempt != m_attempt)
            return;
        if (QSslSocket* tlsSocket = m_tls) {
            // The line protocol starts once the handshake is done.
            m_handshaking = true;
            const quint64 handshake = ++m_handshake;
            QTimer::singleShot(handshakeTimeout, socket, [this, handshake] {
                if (m_handshaking && handshake == m_handshake)
                    handshakeFailed(tr("The room did not finish the handshake within %1 s.")
                                        .arg(double(handshakeTimeout.count()) / 1000.0),
                                    true);
            });
            tlsSocket->setSslConfiguration(RoomKey::tlsConfiguration());
            tlsSocket->startClientEncryption();
            return;
        }
        watchLink();
        keepResetWatch();
        m_state = sckConnected;
        emit Connected();
    });
    connect(socket, &QTcpSocket::errorOccurred, this, [this, socket, attempt] {
        if (!m_handshaking)
            failAttempt(attempt, socket->errorString());
    });
    QTimer::singleShot(connectTimeout, socket, [this, attempt] {
        if (m_handshaking)
            return; // the handshake has a limit of its own
        failAttempt(attempt, tr("The host did not answer within %1 s.")
                                 .arg(double(connectTimeout.count()) / 1000.0));
    });
    return true;
}

bool TcpSocketControl::Connect(const QString& host)
{
    if (m_state != sckClosed)
        Close();
    // Any other text goes to the resolver, which knows best what it can find
    // (names with underscores, mDNS names, IPv6 literals); its answer is the reason.
    if (host.isEmpty()) {
        setLastError(tr("No host address was given."));
        return false;
    }
    if (!validPort(LocalPort) || !validPort(RemotePort)) {
        setLastError(tr("The port is outside 0 to 65535."));
        return false;
    }
    const quint64 attempt = ++m_attempt;
    m_redialled = false;
    if (!openSocket(attempt))
        return false;
    QTcpSocket* socket = m_socket;

    if (QHostAddress literal; literal.setAddress(host)) {
        RemoteHostIP = literal.toString();
        m_state = sckConnecting;
        socket->connectToHost(literal, quint16(RemotePort));
        if (socket->state() == QAbstractSocket::UnconnectedState) {
            // Refused by the kernel while starting (say, the pair is taken):
            // the caller moves on at once.
            setLastError(socket->errorString());
            releaseSocket();
            ++m_attempt;
            m_state = sckClosed;
            return false;
        }
        return true;
    }

    RemoteHostIP.clear();
    m_state = sckResolvingHost;
    auto done = [this, attempt](const QHostInfo& info) {
        if (attempt != m_attempt || m_state != sckResolvingHost)
            return;
        const QList<QHostAddress> found = info.addresses();
        if (info.error() != QHostInfo::NoError || found.isEmpty()) {
            failAttempt(attempt, info.error() != QHostInfo::NoError
                                     ? info.errorString()
                                     : tr("The name has no address."));
            return;
        }
        // A room on a local network is IPv4 more often than not.
        auto chosen = std::find_if(found.cbegin(), found.cend(), [](const QHostAddress& a) {
            return a.protocol() == QAbstractSocket::IPv4Protocol;
        });
        dialAddress((chosen != found.cend() ? *chosen : found.constFirst()).toString(), attempt);
    };
    if (lookup)
        lookup(host, socket, std::move(done));
    else
        QHostInfo::lookupHost(host, socket, std::move(done));
    return true;
}

void TcpSocketControl::dialAddress(const QString& address, quint64 attempt)
{
    RemoteHostIP = address;
    m_state = sckConnecting;
    m_socket->connectToHost(QHostAddress(address), quint16(RemotePort));
    if (m_socket && m_socket->state() == QAbstractSocket::UnconnectedState)
        failAttempt(attempt, m_socket->errorString());
}

void TcpSocketControl::failAttempt(quint64 attempt, const QString& reason)
{
    if (attempt != m_attempt || (m_state != sckConnecting && m_state != sckResolvingHost))
        return;
    setLastError(reason);
    m_state = sckError;
    // Told outside the handler that noticed it; a failure while Connect itself
    // runs is already its return value (which moves the attempt on).
    QTimer::singleShot(0, this, [this, attempt] {
        if (attempt == m_attempt && m_state == sckError)
            emit ConnectFailed();
    });
}

void TcpSocketControl::SendData(const QString& text)
{
    SendBytes(text.toUtf8());
}

void TcpSocketControl::SendBytes(const QByteArray& utf8)
{
    if (!m_socket || m_state != sckConnected)
        return;
    if (unsentBytes() == 0)
        m_lastTaken.start();
    m_socket->write(utf8);
}

qint64 TcpSocketControl::unsentBytes() const
{
    if (!m_socket)
        return 0;
    if (m_tls)
        return m_tls->bytesToWrite() + m_tls->encryptedBytesToWrite();
    return m_socket->bytesToWrite();
}

qint64 TcpSocketControl::stalledMs() const
{
    return unsentBytes() > 0 && m_lastTaken.isValid() ? m_lastTaken.elapsed() : 0;
}

QByteArray TcpSocketControl::GetData()
{
    QByteArray data = std::exchange(m_salvaged, {});
    if (m_socket && !m_handshaking && m_socket->isOpen())
        data += m_socket->readAll();
    return data;
}

} // namespace tolvane
