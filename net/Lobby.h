#pragma once

#include "net/Pen.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QTimer>
#include <functional>

class QSslPreSharedKeyAuthenticator;
class QTcpSocket;

namespace tolvane {

class RoomKey;
class TcpSocketControl;

// The sockets in a hosted room's pen (see Pen): every connection a listening
// slot takes waits here until it is a member, then goes to a listening slot
// as its connection request. In a private room that is once its handshake is
// done; a first byte that opens no TLS record is told "[Private Room]" and
// closed. In an open room it is once its first line, cut where the room's own
// LineBuffer cuts it, is a "[Joined]" line (every copy says it at once); a copy
// that opens with TLS is told the room's first line, which its handshake fails
// on, and anything else is closed.
// One per window, shared by its slots.
class Lobby : public QObject {
    Q_OBJECT
public:
    explicit Lobby(QObject* parent = nullptr);
    ~Lobby() override;

    // The window's room key: with a hint, the room is private.
    RoomKey* roomKey = nullptr;
    // An open room's first line, told to a copy that opens with TLS.
    std::function<QByteArray()> openGreeting;
    // What a waiting connection may hold received: a ClientHello, or the
    // start of a first line.
    static constexpr qint64 kReadBufferBytes = 16 * 1024;

    Pen pen;

    // A listening slot took this connection from its server.
    void take(QTcpSocket* socket, TcpSocketControl* listener);
    // Listening slots, to which a connection goes once it is a member.
    void addListener(TcpSocketControl* listener);
    void removeListener(TcpSocketControl* listener);
    // Hosting ended: whatever waits is closed.
    void clear();
    int waiting() const { return int(m_sockets.size()); }
    // Connections taken into the pen since the window started.
    quint64 taken() const { return m_taken; }

signals:
    // One line for the status pane.
    void notice(const QString& line);

private:
    struct Waiting {
        QTcpSocket* socket = nullptr;
        TcpSocketControl* dialled = nullptr; // the slot whose port it came in on
        bool keyGiven = false;
    };
    void step(Pen::Id id);
    void onKeyWanted(Pen::Id id, QSslPreSharedKeyAuthenticator* authenticator);
    void onEncrypted(Pen::Id id);
    void onFailed(Pen::Id id);
    // Hands the connection to a listening slot; with none (the room filled
    // meanwhile) it is closed.
    void admit(Pen::Id id);
    // Forgets the connection and returns its socket, no longer watched.
    QTcpSocket* release(Pen::Id id);
    void closeNow(Pen::Id id);
    // Writes the line and closes once it has left.
    void answerAndClose(Pen::Id id, const QByteArray& line);
    void onTimer();
    void schedule();
    bool privateRoom() const;

    QHash<Pen::Id, Waiting> m_sockets;
    QList<TcpSocketControl*> m_listeners;
    QTimer m_timer;
    quint64 m_taken = 0;
};

} // namespace tolvane
