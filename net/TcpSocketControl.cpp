#include "net/TcpSocketControl.h"

#include "net/Lobby.h"
#include "net/RoomKey.h"
#include "net/Sockets.h"

#include <QHash>
#include <QHostAddress>
#include <QHostInfo>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <utility>

#if defined(Q_OS_UNIX)
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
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

bool privateHost(const RoomKey* key) { return key && key->isHostingPrivately(); }

} // namespace

PrivateLink& TcpSocketControl::link()
{
    if (m_link)
        return *m_link;
    m_link = std::make_unique<PrivateLink>();
    connect(m_link.get(), &PrivateLink::established, this, &TcpSocketControl::onEstablished);
    connect(m_link.get(), &PrivateLink::failed, this, &TcpSocketControl::handshakeFailed);
    connect(m_link.get(), &PrivateLink::letGo, this, [this] {
        if (m_phase != Phase::Handshaking)
            return;
        m_phase = Phase::AwaitingKey;
        if (m_socket)
            m_socket->abort();
        releaseSocket();
    });
    connect(m_link.get(), &PrivateLink::keyReady, this, &TcpSocketControl::redial);
    return *m_link;
}

TcpSocketControl::~TcpSocketControl()
{
    m_spare.reset();
    if (lobby)
        lobby->removeListener(this);
    if (m_socket)
        m_socket->abort();
}

qint16 TcpSocketControl::State() const
{
    switch (m_phase) {
    case Phase::Closed:
        return sckClosed;
    case Phase::Listening:
        return sckListening;
    case Phase::Resolving:
        return sckResolvingHost;
    case Phase::Dialling:
    case Phase::Handshaking:
    case Phase::AwaitingKey:
        return sckConnecting;
    case Phase::Joined:
    case Phase::Accepted:
    case Phase::Lost:
        return sckConnected;
    case Phase::PeerClosed:
        return sckClosing;
    case Phase::Failed:
        return sckError;
    }
    return sckError;
}

void TcpSocketControl::salvage()
{
    if (!m_socket || m_tls)
        return;
    // Still open while Qt reports the failure: its buffer holds the oldest bytes.
    if (m_socket->isOpen())
        m_salvaged += m_socket->read(m_socket->bytesAvailable());
    m_salvaged += m_spare.takeReceived();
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
    if (m_link)
        m_link->stop();
    releaseSocket();
    m_phase = Phase::Closed;
}

void TcpSocketControl::releaseSocket()
{
    // Before Qt's own descriptor goes, so that closing it ends the connection.
    m_spare.reset();
    m_salvaged.clear();
    if (m_link)
        m_link->detach();
    if (!m_socket)
        return;
    QTcpSocket* socket = m_socket;
    const bool wasConnected = connected();
    m_socket = nullptr;
    m_tls = nullptr;
    closeGracefully(socket, wasConnected);
}

bool TcpSocketControl::Listen()
{
    if (m_phase != Phase::Closed) {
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
    m_phase = Phase::Listening;
    lobbyOf()->addListener(this);
    return true;
}

void TcpSocketControl::onNewConnection()
{
    // Every connection waits in the pen until it is a member; the pen hands
    // it to a listening socket then.
    while (m_server && m_phase == Phase::Listening) {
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
    // In a private room the pen handed it on with its handshake done.
    linkUp(Phase::Accepted);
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
    m_taken = 0;
    m_spare.reset();
    m_salvaged.clear();
    connect(socket, &QIODevice::aboutToClose, this, [this, socket] {
        if (m_socket == socket && connected())
            salvage();
    });
    connect(socket, &QTcpSocket::readyRead, this, [this] {
        if (m_phase != Phase::Handshaking)
            emit DataArrival();
    });
    connect(socket, &QTcpSocket::disconnected, this, &TcpSocketControl::onPeerClosed);
    // Errors before the connection is made are the attempt's (openSocket)
    // or the handshake's (PrivateLink).
    connect(socket, &QTcpSocket::errorOccurred, this,
            [this, socket](QAbstractSocket::SocketError error) {
                if (m_socket != socket || !connected())
                    return;
                salvage();
                // The peer's close (or its reset) comes as RemoteHostClosedError
                // and is no loss. Any other error on an established connection
                // (the peer stopped answering, no route to it) ends it.
                if (error != QAbstractSocket::RemoteHostClosedError) {
                    m_phase = Phase::Lost;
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
    if (m_tls)
        connect(m_tls, &QSslSocket::encryptedBytesWritten, this, &TcpSocketControl::onTaken);
}

void TcpSocketControl::linkUp(Phase side)
{
    watchLink();
    if (!m_tls)
        m_spare = SpareDescriptor(m_socket->socketDescriptor());
    m_phase = side;
}

void TcpSocketControl::onTaken(qint64 bytes)
{
    m_taken += bytes;
    m_lastTaken.start();
    emit BytesTaken();
}

void TcpSocketControl::redial()
{
    if (m_phase != Phase::Handshaking && m_phase != Phase::AwaitingKey)
        return;
    link().redialling();
    releaseSocket();
    m_phase = Phase::Dialling;
    const quint64 attempt = m_attempt;
    if (!openSocket(attempt)) {
        failAttempt(attempt, lastError());
        return;
    }
    dialAddress(RemoteHostIP, attempt);
}

void TcpSocketControl::onEstablished()
{
    if (m_phase != Phase::Handshaking)
        return;
    linkUp(Phase::Joined);
    emit Connected();
    if (m_socket && m_socket->bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &SocketControl::DataArrival, Qt::QueuedConnection);
}

void TcpSocketControl::handshakeFailed(const QString& reason, bool roomRefused, bool passwordRefused)
{
    if (m_phase != Phase::Handshaking)
        return;
    const quint64 attempt = m_attempt;
    m_phase = Phase::Failed; // the close that follows is no event
    if (m_socket)
        m_socket->abort();
    releaseSocket();
    setLastError(reason, roomRefused, passwordRefused);
    tellFailed(attempt);
}

void TcpSocketControl::onPeerClosed()
{
    // A close during the handshake is the handshake's to tell.
    if (!connected())
        return;
    // Qt tells a reset by the host as the host's close: a host that went away
    // and came back, or gave up a link that returned, resets; one that kicks
    // or stops hosting closes.
    if (m_phase == Phase::Joined && m_spare.endedInReset()) {
        m_phase = Phase::Lost;
        m_lostTo = tr("The host reset the connection.");
    }
    m_spare.reset();
    if (m_phase == Phase::Lost) {
        setLastError(m_lostTo);
        m_phase = Phase::Failed;
    } else {
        m_phase = Phase::PeerClosed;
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
    connect(socket, &QTcpSocket::connected, this, [this, attempt] {
        if (m_phase != Phase::Dialling || attempt != m_attempt)
            return;
        if (m_tls) {
            // The line protocol starts once the handshake is done.
            m_phase = Phase::Handshaking;
            link().start(m_tls, roomKey, handshakeTimeout);
            return;
        }
        linkUp(Phase::Joined);
        emit Connected();
    });
    connect(socket, &QTcpSocket::errorOccurred, this,
            [this, socket, attempt] { failAttempt(attempt, socket->errorString()); });
    // The handshake has a limit of its own.
    QTimer::singleShot(connectTimeout, socket, [this, attempt] {
        failAttempt(attempt, tr("The host did not answer within %1 s.")
                                 .arg(double(connectTimeout.count()) / 1000.0));
    });
    return true;
}

bool TcpSocketControl::Connect(const QString& host)
{
    if (m_phase != Phase::Closed)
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
    if (m_link)
        m_link->newAttempt();
    if (!openSocket(attempt))
        return false;
    QTcpSocket* socket = m_socket;

    if (QHostAddress literal; literal.setAddress(host)) {
        RemoteHostIP = literal.toString();
        m_phase = Phase::Dialling;
        socket->connectToHost(literal, quint16(RemotePort));
        if (socket->state() == QAbstractSocket::UnconnectedState) {
            // Refused by the kernel while starting (say, the pair is taken):
            // the caller moves on at once.
            setLastError(socket->errorString());
            releaseSocket();
            ++m_attempt;
            m_phase = Phase::Closed;
            return false;
        }
        return true;
    }

    RemoteHostIP.clear();
    m_phase = Phase::Resolving;
    auto done = [this, attempt](const QHostInfo& info) {
        if (attempt != m_attempt || m_phase != Phase::Resolving)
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
    m_phase = Phase::Dialling;
    m_socket->connectToHost(QHostAddress(address), quint16(RemotePort));
    if (m_socket && m_socket->state() == QAbstractSocket::UnconnectedState)
        failAttempt(attempt, m_socket->errorString());
}

void TcpSocketControl::failAttempt(quint64 attempt, const QString& reason)
{
    if (attempt != m_attempt || (m_phase != Phase::Dialling && m_phase != Phase::Resolving))
        return;
    setLastError(reason);
    m_phase = Phase::Failed;
    tellFailed(attempt);
}

void TcpSocketControl::tellFailed(quint64 attempt)
{
    // A failure while Connect itself runs is already its return value (which
    // moves the attempt on).
    QTimer::singleShot(0, this, [this, attempt] {
        if (attempt == m_attempt && m_phase == Phase::Failed)
            emit ConnectFailed();
    });
}

void TcpSocketControl::SendData(const QString& text)
{
    SendBytes(text.toUtf8());
}

void TcpSocketControl::SendBytes(const QByteArray& utf8)
{
    if (!m_socket || !connected())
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
    if (m_socket && m_phase != Phase::Handshaking && m_socket->isOpen())
        data += m_socket->readAll();
    return data;
}

} // namespace tolvane
