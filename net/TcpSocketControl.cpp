#include "net/TcpSocketControl.h"

#include <QHash>
#include <QHostAddress>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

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

// An IP literal, or a host name of letters, digits, hyphens and dots (a name in
// another script is taken in its ASCII form). Anything else cannot be dialled.
bool wellFormedHost(const QString& host)
{
    if (host.isEmpty())
        return false;
    if (QHostAddress().setAddress(host))
        return true;
    const QByteArray ace = QUrl::toAce(host);
    if (ace.isEmpty() || ace.size() > 253)
        return false;
    static const QRegularExpression name(
        QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?"
                       "(\\.[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*\\.?$"));
    return name.match(QString::fromLatin1(ace)).hasMatch();
}

// Closing waits for what was already written to leave, but not forever.
constexpr int kLingerMs = 5000;

void closeGracefully(QTcpSocket* socket)
{
    socket->disconnect();
    if (socket->state() == QAbstractSocket::UnconnectedState) {
        socket->deleteLater();
        return;
    }
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    QTimer::singleShot(kLingerMs, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
    socket->disconnectFromHost();
}

} // namespace

TcpSocketControl::~TcpSocketControl()
{
    if (m_socket)
        m_socket->abort();
}

void TcpSocketControl::Close()
{
    if (m_server) {
        m_server->disconnect(this);
        m_server->close();
        m_server->deleteLater();
        m_server = nullptr;
    }
    releaseSocket();
    m_state = sckClosed;
}

void TcpSocketControl::releaseSocket()
{
    if (!m_socket)
        return;
    QTcpSocket* socket = m_socket;
    m_socket = nullptr;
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
    auto* server = new QTcpServer(this);
    if (!server->listen(QHostAddress::Any, quint16(LocalPort))) {
        setLastError(server->errorString());
        delete server;
        return false;
    }
    connect(server, &QTcpServer::newConnection, this, &TcpSocketControl::onNewConnection);
    m_server = server;
    m_state = sckListening;
    return true;
}

void TcpSocketControl::onNewConnection()
{
    // The handler normally closes this very server and accepts the request;
    // whatever it leaves unaccepted is refused.
    while (m_server && m_state == sckListening) {
        QTcpSocket* incoming = m_server->nextPendingConnection();
        if (!incoming)
            return;
        incoming->setParent(nullptr);
        const qintptr id = nextRequestId();
        pendingRequests().insert(id, incoming);
        emit ConnectionRequest(id);
        if (QTcpSocket* left = pendingRequests().take(id)) {
            left->abort();
            left->deleteLater();
        }
    }
}

void TcpSocketControl::Accept(qintptr requestId)
{
    QTcpSocket* incoming = pendingRequests().take(requestId);
    if (!incoming)
        return;
    Close();
    adopt(incoming);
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
    m_socket = socket;
    connect(socket, &QTcpSocket::readyRead, this, &SocketControl::DataArrival);
    connect(socket, &QTcpSocket::disconnected, this, &TcpSocketControl::onPeerClosed);
}

void TcpSocketControl::onPeerClosed()
{
    if (m_state != sckConnected)
        return;
    m_state = sckClosing;
    emit CloseEvent();
}

bool TcpSocketControl::Connect(const QString& host)
{
    if (m_state != sckClosed)
        Close();
    if (!wellFormedHost(host)) {
        setLastError(host.isEmpty() ? tr("No host address was given.")
                                    : tr("\"%1\" is not a host address.").arg(host));
        return false;
    }
    if (!validPort(LocalPort) || !validPort(RemotePort)) {
        setLastError(tr("The port is outside 0 to 65535."));
        return false;
    }
    auto* socket = new QTcpSocket(this);
    // Address reuse lets a member rejoin from the same local port while its
    // last connection lingers in TIME_WAIT; a clash with a live connection then
    // shows as a connect error, which the caller treats like a refused bind.
    if (!socket->bind(QHostAddress::Any, quint16(LocalPort), QAbstractSocket::ReuseAddressHint)) {
        setLastError(socket->errorString());
        delete socket;
        return false;
    }
    m_state = sckConnecting;
    connect(socket, &QTcpSocket::connected, this, [this] {
        if (m_state != sckConnecting)
            return;
        m_state = sckConnected;
        emit Connected();
    });
    const quint64 attempt = ++m_attempt;
    connect(socket, &QTcpSocket::errorOccurred, this, [this, attempt](QAbstractSocket::SocketError error) {
        // Failures after Connect returned leave the socket busy; only a refusal
        // is told, so the member can move on to the host's next slot port.
        if (m_state != sckConnecting)
            return;
        m_state = sckError;
        if (error == QAbstractSocket::ConnectionRefusedError) {
            // Told only for this attempt: a refusal inside Connect itself is
            // already its return value.
            QTimer::singleShot(0, this, [this, attempt] {
                if (attempt == m_attempt && m_state == sckError)
                    emit ConnectRefused();
            });
        }
    });
    socket->connectToHost(host, quint16(RemotePort));
    if (socket->state() == QAbstractSocket::UnconnectedState) {
        setLastError(socket->errorString());
        socket->disconnect(this);
        delete socket;
        ++m_attempt;
        m_state = sckClosed;
        return false;
    }
    m_socket = socket;
    connect(socket, &QTcpSocket::readyRead, this, &SocketControl::DataArrival);
    connect(socket, &QTcpSocket::disconnected, this, &TcpSocketControl::onPeerClosed);
    return true;
}

void TcpSocketControl::SendData(const QString& text)
{
    if (!m_socket || m_state != sckConnected)
        return;
    m_socket->write(text.toUtf8());
    if (m_socket->bytesToWrite() > kMaxUnsentBytes) {
        // The peer stopped reading: treat it as gone, like a peer that closed.
        // Deferred, so the close is handled outside the send step that got here.
        QPointer<QTcpSocket> socket = m_socket;
        QTimer::singleShot(0, this, [socket] {
            if (socket)
                socket->abort();
        });
    }
}

qint64 TcpSocketControl::unsentBytes() const
{
    return m_socket ? m_socket->bytesToWrite() : 0;
}

QByteArray TcpSocketControl::GetData()
{
    return m_socket ? m_socket->readAll() : QByteArray();
}

} // namespace tolvane
