#pragma once

#include "net/PrivateLink.h"
#include "net/RoomKey.h"
#include "net/SocketControl.h"
#include "net/SpareDescriptor.h"
#include "protocol/FlowModel.h"

#include <QElapsedTimer>
#include <chrono>
#include <functional>
#include <memory>

class QHostInfo;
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

    qint16 State() const override;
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
    // Where the socket is. State() is what callers see of it.
    enum class Phase {
        Closed,
        Listening,
        Resolving, // a Connect's host name is being looked up
        Dialling,  // a Connect's connection is under way
        // Connected, and the private room's handshake under way (PrivateLink):
        // nothing received is data yet.
        Handshaking,
        // That handshake stopped at the room's hint, and the key is derived
        // off this thread; no connection meanwhile.
        AwaitingKey,
        Joined,     // connected by our own Connect: the member's side
        Accepted,   // connected through Accept: the host's side
        Lost,       // connected, until Qt tells the close of an error that ended it
        PeerClosed, // the peer closed it
        Failed,     // a Connect failed, or the connection was lost
    };
    bool connected() const
    {
        return m_phase == Phase::Joined || m_phase == Phase::Accepted || m_phase == Phase::Lost;
    }

    // A new socket bound to LocalPort for the attempt, watched; false, with
    // lastError(), when the bind is refused.
    bool openSocket(quint64 attempt);
    void dialAddress(const QString& address, quint64 attempt);
    // The member's key for the room's hint is ready: the same address is
    // dialled again, now with it.
    void redial();
    Lobby* lobbyOf();
    void failAttempt(quint64 attempt, const QString& reason);
    void handshakeFailed(const QString& reason, bool roomRefused, bool passwordRefused);
    // ConnectFailed, outside the handler that noticed the failure.
    void tellFailed(quint64 attempt);
    void adopt(QTcpSocket* socket);
    // The connection is made, on the member's side or the host's.
    void linkUp(Phase side);
    void onNewConnection();
    void onEstablished();
    void onPeerClosed();
    void watchLink();
    void releaseSocket();
    void onTaken(qint64 bytes);
    PrivateLink& link();
    // What the peer sent before the connection failed, taken before Qt drops
    // it: Qt's own buffer, then what the kernel still holds.
    void salvage();

    QTcpServer* m_server = nullptr;
    QTcpSocket* m_socket = nullptr;
    QSslSocket* m_tls = nullptr; // m_socket, when it is a private room's
    Phase m_phase = Phase::Closed;
    quint64 m_attempt = 0; // tells a late refusal from one of an earlier attempt
    QString m_lostTo;      // why a Lost connection was lost
    QElapsedTimer m_lastTaken; // since the operating system last took bytes to send
    qint64 m_taken = 0;        // bytes it took since the connection began
    // A plain connection's second descriptor, while it is connected: what the
    // kernel acknowledged outlives Qt's descriptor, and (on the member's side)
    // a reset by the host is told from its close. A private room's TLS
    // connection keeps none: its bytes cannot be read past Qt, and its host's
    // closing alert may be followed by a reset all the same (lines of ours it
    // had not read), so a member of a private room tries again only after a
    // dead link.
    SpareDescriptor m_spare;
    QByteArray m_salvaged; // received before a failure, not yet read
    // Made for a member's first private attempt: a host's slots never need one.
    std::unique_ptr<PrivateLink> m_link;
    Lobby* m_ownLobby = nullptr; // when the window gave none
};

} // namespace tolvane
