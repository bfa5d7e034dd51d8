/*
 * Runs the member's side of a private room's handshake on a socket it is given, and reports by
 * signal how it went. m_step records how far it got, and this decides what an ending means. When
 * the key for the room's hint is not ready, the handshake is left to end without one while the key
 * is derived; keyReady then tells that the room can be dialled again.
 */
#include "net/PrivateLink.h"

#include "net/RoomKey.h"

#include <QSslConfiguration>
#include <QSslPreSharedKeyAuthenticator>
#include <QSslSocket>

namespace tolvane {

PrivateLink::PrivateLink(QObject* parent) : QObject(parent)
{
    m_timeout.setSingleShot(true);
    m_timeout.callOnTimeout(this, [this] {
        fail(tr("The room did not finish the handshake within %1 s.").arg(double(m_limit.count()) / 1000.0),
             true);
    });
}

void PrivateLink::start(QSslSocket* socket, RoomKey* key, std::chrono::milliseconds timeout)
{
    detach();
    m_socket = socket;
    m_key = key;
    m_step = Step::Started;
    m_limit = timeout;
    // All signals are connected before encryption starts, so no outcome is missed.
    connect(socket, &QSslSocket::preSharedKeyAuthenticationRequired, this, &PrivateLink::onKeyWanted);
    connect(socket, &QSslSocket::encrypted, this, [this] {
        detach();
        emit established();
    });
    connect(socket, &QSslSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        onEnded(error == QAbstractSocket::SslHandshakeFailedError ? End::NotTls : End::Error);
    });
    connect(socket, &QSslSocket::disconnected, this, [this] { onEnded(End::Closed); });
    m_timeout.start(timeout);
    socket->setSslConfiguration(RoomKey::tlsConfiguration());
    socket->startClientEncryption();
}

void PrivateLink::detach()
{
    m_timeout.stop();
    if (m_socket)
        m_socket->disconnect(this);
    m_socket = nullptr;
    // Deriving outlives the socket, because the derivation goes on after the keyless handshake
    // ends; stop and the keyReady path set Idle themselves.
    if (m_step != Step::Deriving)
        m_step = Step::Idle;
}

void PrivateLink::stop()
{
    detach();
    if (m_step == Step::Deriving && m_key)
        m_key->cancelMemberKey();
    disconnect(m_keyWait);
    m_step = Step::Idle;
}

void PrivateLink::onKeyWanted(QSslPreSharedKeyAuthenticator* authenticator)
{
    if (!m_key || m_step != Step::Started)
        return;
    const QByteArray hint = authenticator->identityHint();
    const QByteArray key = m_key->memberKey(hint);
    if (key.isEmpty()) {
        // A key still missing after a redial counts as a mismatch, which keeps this from
        // redialling without end.
        if (m_redialled) {
            m_step = Step::KeyGiven; // fails as a mismatch
            return;
        }
        // Given no key, TLS ends this handshake; the room is dialled again
        // once the key is ready.
        m_step = Step::Deriving;
        disconnect(m_keyWait);
        // Connected before the derivation is started, so a key that is ready at once is still
        // heard.
        m_keyWait = connect(m_key, &RoomKey::memberKeyReady, this, [this] {
            disconnect(m_keyWait);
            if (m_step != Step::Deriving)
                return;
            detach();
            m_step = Step::Idle;
            emit keyReady();
        });
        m_key->deriveMemberKey(hint);
        return;
    }
    authenticator->setIdentity(QByteArray(RoomKey::kIdentity.data(), RoomKey::kIdentity.size()));
    authenticator->setPreSharedKey(key);
    m_step = Step::KeyGiven;
}

void PrivateLink::onEnded(End end)
{
    // This ending is expected, so it is told as letGo and not as a failure, and the step stays
    // Deriving for keyReady to follow.
    if (m_step == Step::Deriving) {
        detach();
        emit letGo();
        return;
    }
    if (m_step == Step::KeyGiven)
        fail(tr("The room password does not match."), true);
    else if (end == End::Closed)
        fail(tr("The host closed the connection during the handshake."), false);
    else if (end == End::NotTls)
        // The host answered, but not in TLS: an open room.
        fail(tr("This room is open: clear Room Password to join it."), true);
    else
        fail(m_socket->errorString(), false);
}

void PrivateLink::fail(const QString& reason, bool roomRefused)
{
    // Worked out before detach, which sets the step back to Idle.
    const bool passwordRefused = roomRefused && m_step == Step::KeyGiven;
    detach();
    emit failed(reason, roomRefused, passwordRefused);
}

} // namespace tolvane
