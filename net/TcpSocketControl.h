#pragma once

#include "net/RoomKey.h"
#include "net/SocketControl.h"
#include "protocol/FlowModel.h"

#include <QElapsedTimer>
#include <chrono>
#include <functional>

class QHostInfo;
class QSslPreSharedKeyAuthenticator;
class QSslSocket;
class QTcpServer;
class QTcpSocket;

namespace tolvane {

// The socket contract over QTcpServer and QTcpSocket. Holds no operating-system
// socket until it listens, accepts or connects, so a room of 32767 slots costs
// only the objects. With a room key that holds a password, every connection is
// a QSslSocket that does the private room's handshake before it counts as
// connected: the room sees the same events, only later. A listening socket
// puts what it takes in the pen (Lobby), which raises its ConnectionRequest
// only once the connection is a member.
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
    void SendBytes(const QByteArray& utf8) override;
    QByteArray GetData() override;
    qint64 unsentBytes() const override;
    qint64 stalledMs() const override;
    qint64 takenBytes() const override { return m_taken; }

    // A connection that waited in the pen and is a member now: raised as this
    // listening socket's ConnectionRequest (closed if nobody accepts it).
    void offer(QTcpSocket* socket);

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
    // A member's private connection whose handshake is not done by then has
    // failed (a host's waits in the pen, under the pen's limit).
    std::chrono::milliseconds handshakeTimeout{RoomKey::kHandshakeTimeout};

    // A peer that sends nothing at all (its machine asleep, or gone from the
    // network) would otherwise keep its connection for good. A quiet
    // connection is probed after kKeepAliveIdle, kKeepAliveCount times
    // kKeepAliveInterval apart; data the peer leaves unacknowledged for
    // kUnackedTimeout ends it as well (and bounds the probing too). Either
    // way a dead link is lost about 33 s after the peer was last heard: past
    // the 25 s of silence a room forgives (TCP's last retransmission in that
    // time comes at about 25.4 s), within the 35 s in which it is noticed.
    static constexpr std::chrono::seconds kKeepAliveIdle{flow::kKeepAliveIdleS};
    static constexpr std::chrono::seconds kKeepAliveInterval{flow::kKeepAliveIntervalS};
    static constexpr int kKeepAliveCount = flow::kKeepAliveCount;
    static constexpr std::chrono::milliseconds kUnackedTimeout{flow::kUnackedMs};

private:
    // A new socket bound to LocalPort for the attempt, watched; false, with
    // lastError(), when the bind is refused.
    bool openSocket(quint64 attempt);
    void dialAddress(const QString& address, quint64 attempt);
    // The member's key for the room's hint is ready: the same address is
    // dialled again, now with it.
    void redial(quint64 attempt);
    Lobby* lobbyOf();
    void failAttempt(quint64 attempt, const QString& reason);
    void adopt(QTcpSocket* socket);
    void onNewConnection();
    void onPeerClosed();
    void watchLink();
    // Qt tells a reset by the host as the host's close. A member of an open
    // room keeps a second descriptor of its connection to ask the system
    // which it was (a host that went away and came back, or gave up a link
    // that returned, resets; one that kicks or stops hosting closes).
    void keepResetWatch();
    void dropResetWatch();
    bool wasReset() const;
    void releaseSocket();
    void onEncrypted();
    void onKeyWanted(QSslPreSharedKeyAuthenticator* authenticator);
    // A member's private connection failed before it was made: the attempt
    // fails with the reason.
    void handshakeFailed(const QString& reason, bool roomRefused);
    void onTaken(qint64 bytes);
    // What the peer sent before the connection failed, taken before Qt drops
    // it: Qt's own buffer, then what the kernel still holds (through a second
    // descriptor, since Qt closes its own on a failed write).
    void salvage();
    void closeSpare();

    QTcpServer* m_server = nullptr;
    QTcpSocket* m_socket = nullptr;
    QSslSocket* m_tls = nullptr; // m_socket, when it is a private room's
    qint16 m_state = sckClosed;
    quint64 m_attempt = 0; // tells a late refusal from one of an earlier attempt
    // An established connection failed; Qt tells its close right after.
    bool m_lost = false;
    QString m_lostTo;
    int m_resetWatch = -1; // the member's second descriptor, -1 when none
    QElapsedTimer m_lastTaken; // since the operating system last took bytes to send
    qint64 m_taken = 0;        // bytes it took since the connection began
    int m_spareFd = -1;        // a duplicate of a plain connection's descriptor
    QByteArray m_salvaged;     // received before a failure, not yet read
    // A private connection whose handshake is under way: State() is still
    // sckConnecting, and nothing it receives is data yet.
    bool m_handshaking = false;
    bool m_accepted = false; // the connection came through Accept: the host's side
    bool m_keyGiven = false; // the handshake got as far as the key
    quint64 m_handshake = 0; // tells a late timeout from one of an earlier handshake
    // The handshake stopped at the room's hint while the key is derived off
    // this thread; State() stays sckConnecting.
    bool m_awaitingKey = false;
    bool m_redialled = false; // this attempt has dialled again once with a key
    Lobby* m_ownLobby = nullptr; // when the window gave none
};

} // namespace tolvane
