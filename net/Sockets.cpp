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

void closeGracefully(QTcpSocket* socket)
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
    // With nothing left to send, the close goes out now, ahead of the reset
    // the system sends in its place when lines from the peer are still
    // unread: the peer sees a close (a kick, a host that stops), which it
    // does not try again.
    if (socket->bytesToWrite() == 0 && !qobject_cast<QSslSocket*>(socket) && socket->socketDescriptor() >= 0)
        ::shutdown(int(socket->socketDescriptor()), SHUT_WR);
#endif
    socket->disconnectFromHost();
}

} // namespace tolvane
