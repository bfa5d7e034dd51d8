#pragma once

#include <QMetaObject>
#include <QObject>
#include <QTimer>
#include <chrono>

class QSslPreSharedKeyAuthenticator;
class QSslSocket;

namespace tolvane {

class RoomKey;

// A member's side of a private room's handshake, over the connections of one
// attempt to join: TLS with the key derived from the password and the host's
// hint, started once the connection is up and failed when it is not done in
// time. A hint met for the first time has no key yet: scrypt takes a few
// hundred milliseconds, so it runs on a worker thread while this handshake
// ends without a key, and the owner dials the same address again when the
// key is ready. Only once an attempt: a host whose hint changes on every
// connection is not followed further.
class PrivateLink : public QObject {
    Q_OBJECT
public:
    explicit PrivateLink(QObject* parent = nullptr);

    // A new attempt to join, which may dial again once.
    void newAttempt() { m_redialled = false; }
    // The attempt dials again now that the key is ready.
    void redialling() { m_redialled = true; }
    // The socket is connected: the handshake starts on it.
    void start(QSslSocket* socket, RoomKey* key, std::chrono::milliseconds timeout);
    // The socket goes: nothing it does is heard any more. A key being
    // derived is still waited for.
    void detach();
    // The attempt ends: a key being derived is not wanted any more either.
    void stop();

signals:
    void established();
    // Before the connection was made. roomRefused: the room's own answer (its
    // password, or its being open); passwordRefused: the password was refused.
    void failed(const QString& reason, bool roomRefused, bool passwordRefused);
    // The handshake ended at the hint as intended; the socket can go, and
    // keyReady follows.
    void letGo();
    void keyReady();

private:
    enum class Step {
        Idle,
        Started,  // hello sent, the key not asked for yet
        KeyGiven, // a key was presented: failing now means a wrong password
        Deriving, // no key for the hint: the handshake is let go meanwhile
    };

    void onKeyWanted(QSslPreSharedKeyAuthenticator* authenticator);
    // The connection failed or closed before the handshake was done.
    enum class End { Closed, NotTls, Error };
    void onEnded(End end);
    void fail(const QString& reason, bool roomRefused);

    QSslSocket* m_socket = nullptr;
    RoomKey* m_key = nullptr;
    Step m_step = Step::Idle;
    bool m_redialled = false; // this attempt has dialled again once with a key
    QTimer m_timeout;
    std::chrono::milliseconds m_limit{0};
    QMetaObject::Connection m_keyWait;
};

} // namespace tolvane
