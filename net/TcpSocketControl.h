#pragma once

#include "net/SocketControl.h"

class QTcpServer;
class QTcpSocket;

namespace tolvane {

// The socket contract over QTcpServer and QTcpSocket. Holds no operating-system
// socket until it listens, accepts or connects, so a room of 32767 slots costs
// only the objects.
class TcpSocketControl final : public SocketControl {
    Q_OBJECT
public:
    using SocketControl::SocketControl;
    ~TcpSocketControl() override;

    qint16 State() const override { return m_state; }
    void Close() override;
    bool Listen() override;
    void Accept(qintptr requestId) override;
    bool Connect(const QString& host) override;
    void SendData(const QString& text) override;
    QByteArray GetData() override;
    qint64 unsentBytes() const override;

    // Unsent bytes one connection may hold before the peer counts as gone: a
    // member that never reads must not make the host's memory grow without bound.
    static constexpr qint64 kMaxUnsentBytes = 4 * 1024 * 1024;

private:
    void adopt(QTcpSocket* socket);
    void onNewConnection();
    void onPeerClosed();
    void releaseSocket();

    QTcpServer* m_server = nullptr;
    QTcpSocket* m_socket = nullptr;
    qint16 m_state = sckClosed;
    quint64 m_attempt = 0; // tells a late refusal from one of an earlier attempt
};

} // namespace tolvane
