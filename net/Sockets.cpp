#include "net/Sockets.h"

#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

#if defined(Q_OS_UNIX)
#include <sys/socket.h>
#endif

namespace tolvane {

QHostAddress plainAddress(const QHostAddress& address)
{
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4) : address;
}

void closeGracefully(QTcpSocket* socket, [[maybe_unused]] bool waitForPeer)
{
    socket->disconnect();
    if (socket->state() != QAbstractSocket::ConnectedState
        && socket->state() != QAbstractSocket::ClosingState) {
        // The host then accepts no connection nobody is behind, and the port is free.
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
    const bool plain = !qobject_cast<QSslSocket*>(socket) && socket->socketDescriptor() >= 0;
    // Once nothing is left to send, the close goes out, behind the last line.
    const auto closeSending = [socket] {
        if (socket->bytesToWrite() == 0 && socket->socketDescriptor() >= 0)
            ::shutdown(int(socket->socketDescriptor()), SHUT_WR);
    };
    if (plain && waitForPeer && socket->state() == QAbstractSocket::ConnectedState) {
        // The peer hears every line written (a kick's notice, the host's
        // goodbye) and then the close; what it sends meanwhile is dropped.
        // Its own close, or the linger, ends the connection.
        socket->readAll();
        QObject::connect(socket, &QIODevice::readyRead, socket, [socket] { socket->readAll(); });
        QObject::connect(socket, &QIODevice::bytesWritten, socket, closeSending);
        socket->flush();
        closeSending();
        return;
    }
    // With nothing left to send, the close goes out now, ahead of the reset
    // the system sends in its place when lines from the peer are still
    // unread: the peer sees a close (a kick, a host that stops), which it
    // does not try again.
    if (plain)
        closeSending();
#endif
    socket->disconnectFromHost();
}

} // namespace tolvane
