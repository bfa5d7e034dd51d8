#pragma once

#include "net/SocketControl.h"

#include <QElapsedTimer>
#include <chrono>
#include <functional>

class QHostInfo;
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
    qint64 stalledMs() const override;

    // At most this much received is held in the socket: a room that does not
    // read a peer for a while leaves the rest to TCP, which makes it wait.
    static constexpr qint64 kReadBufferBytes = 64 * 1024;

    // Looks a host name up for Connect and calls done with the answer, unless
    // context is gone by then. Empty: QHostInfo::lookupHost. Tests put a
    // resolver of their own here.
    using Lookup = std::function<void(const QString& name, QObject* context,
                                      std::function<void(const QHostInfo&)> done)>;
    Lookup lookup;
    // A pending Connect that has not reached the peer by then has failed.
    std::chrono::milliseconds connectTimeout{10000};

private:
    void dialAddress(const QString& address, quint64 attempt);
    void failAttempt(quint64 attempt, const QString& reason);
    void adopt(QTcpSocket* socket);
    void onNewConnection();
    void onPeerClosed();
    void releaseSocket();

    QTcpServer* m_server = nullptr;
    QTcpSocket* m_socket = nullptr;
    qint16 m_state = sckClosed;
    quint64 m_attempt = 0; // tells a late refusal from one of an earlier attempt
    QElapsedTimer m_lastTaken; // since the operating system last took bytes to send
};

} // namespace tolvane
