#include "net/Lobby.h"

#include "net/RoomKey.h"
#include "net/Sockets.h"
#include "net/TcpSocketControl.h"
#include "protocol/LineBuffer.h"
#include "protocol/LineFormat.h"
#include "protocol/Tags.h"

#include <QHostAddress>
#include <QSslConfiguration>
#include <QSslPreSharedKeyAuthenticator>
#include <QSslSocket>
#include <QTcpSocket>

#include <algorithm>
#include <optional>

namespace tolvane {

namespace {

// The first byte of every TLS record that opens a handshake.
constexpr char kHandshakeRecord = 0x16;

} // namespace

Lobby::Lobby(QObject* parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &Lobby::onTimer);
}

Lobby::~Lobby() { clear(); }

bool Lobby::privateRoom() const { return roomKey && roomKey->isHostingPrivately(); }

void Lobby::addListener(TcpSocketControl* listener)
{
    if (!m_listeners.contains(listener))
        m_listeners.append(listener);
}

void Lobby::removeListener(TcpSocketControl* listener) { m_listeners.removeAll(listener); }

void Lobby::take(QTcpSocket* socket, TcpSocketControl* listener)
{
    ++m_taken;
    const QString address = plainAddress(socket->peerAddress()).toString();
    QList<Pen::Id> displaced;
    const Pen::Id id = pen.enter(address, &displaced);
    for (Pen::Id old : displaced)
        closeNow(old);
    if (!pen.contains(id)) {
        // Turned away to keep the pen's bounds.
        socket->abort();
        socket->deleteLater();
        schedule();
        return;
    }
    socket->setParent(this);
    socket->setReadBufferSize(kReadBufferBytes);
    m_sockets.insert(id, {socket, listener, false});
    connect(socket, &QTcpSocket::readyRead, this, [this, id] { step(id); });
    connect(socket, &QTcpSocket::disconnected, this, [this, id] { onFailed(id); });
    connect(socket, &QTcpSocket::errorOccurred, this, [this, id] { onFailed(id); });
    if (auto* tls = qobject_cast<QSslSocket*>(socket)) {
        connect(tls, &QSslSocket::preSharedKeyAuthenticationRequired, this,
                [this, id](QSslPreSharedKeyAuthenticator* a) { onKeyWanted(id, a); });
        connect(tls, &QSslSocket::encrypted, this, [this, id] { onEncrypted(id); });
    }
    if (privateRoom() && !roomKey->hostKeyReady())
        connect(roomKey, &RoomKey::keyReady, socket, [this, id] { step(id); });
    // Outside the listener's own handler, which a member handed on would close;
    // what the peer sent before it was taken may be here already.
    QMetaObject::invokeMethod(socket, [this, id] { step(id); }, Qt::QueuedConnection);
    if (socket->state() != QAbstractSocket::ConnectedState)
        QMetaObject::invokeMethod(socket, [this, id] { onFailed(id); }, Qt::QueuedConnection);
    schedule();
}

void Lobby::step(Pen::Id id)
{
    const auto it = m_sockets.constFind(id);
    if (it == m_sockets.cend())
        return;
    QTcpSocket* socket = it->socket;
    auto* tls = qobject_cast<QSslSocket*>(socket);
    if (tls && tls->mode() != QSslSocket::UnencryptedMode)
        return; // the handshake is TLS's own
    char first = 0;
    if (socket->peek(&first, 1) != 1)
        return;

    if (privateRoom()) {
        if (first != kHandshakeRecord || !tls) {
            // A copy without the password (or an older one): one plain line
            // tells it, and nothing of the room goes out.
            answerAndClose(id, makeLine(TagId::PrivateRoom).toLatin1() + "\r\n");
            return;
        }
        if (!roomKey->hostKeyReady())
            return; // keyReady comes back here
        QSslConfiguration conf = RoomKey::tlsConfiguration();
        conf.setPreSharedKeyIdentityHint(roomKey->hint());
        tls->setSslConfiguration(conf);
        tls->startServerEncryption();
        return;
    }

    if (first == kHandshakeRecord) {
        // A copy with a password: the room's first line in plain text ends
        // its handshake, and it tells its user that the room is open.
        answerAndClose(id, openGreeting ? openGreeting() : QByteArray());
        return;
    }
    static const QLatin1StringView tag = tagSpec(TagId::Joined).tag;
    static const QByteArray joined = tag.toString().toLatin1();
    const QByteArray seen = socket->peek(kReadBufferBytes);
    if (!seen.startsWith(joined) && !joined.startsWith(seen)) {
        closeNow(id); // not a member's first line
        return;
    }
    // Where the first line ends is what the room's own buffer will say, from
    // the same bytes: a line end is CR LF and nothing else, so a "[Joined]"
    // that ends otherwise waits as any unfinished line does.
    LineBuffer framing;
    const QStringList lines = framing.feed(seen);
    if (!lines.isEmpty()) {
        if (cutLine(lines.first()).tag == tag)
            admit(id);
        else
            closeNow(id);
    } else if (seen.size() >= kReadBufferBytes) {
        // Longer than the pen holds: the room reads on from the same bytes,
        // and the name it keeps is cut far shorter anyway.
        admit(id);
    }
}

void Lobby::onKeyWanted(Pen::Id id, QSslPreSharedKeyAuthenticator* authenticator)
{
    const auto it = m_sockets.find(id);
    if (it == m_sockets.end() || !privateRoom())
        return;
    // Every member presents the same identity; any other gets no key and so
    // cannot finish the handshake.
    it->keyGiven = true;
    if (authenticator->identity() == QByteArrayView(RoomKey::kIdentity.data(), RoomKey::kIdentity.size()))
        authenticator->setPreSharedKey(roomKey->hostKey());
}

void Lobby::onEncrypted(Pen::Id id) { admit(id); }

void Lobby::onFailed(Pen::Id id)
{
    const auto it = m_sockets.constFind(id);
    if (it == m_sockets.cend())
        return;
    // Only a key that did not match is a guess; a peer that left, or gave up
    // on seeing the hint, guessed nothing.
    if (it->keyGiven && roomKey)
        roomKey->handshakeFailed(plainAddress(it->socket->peerAddress()));
    pen.leave(id);
    QTcpSocket* socket = release(id);
    socket->abort();
    socket->deleteLater();
    schedule();
}

void Lobby::admit(Pen::Id id)
{
    TcpSocketControl* dialled = m_sockets.value(id).dialled;
    pen.leave(id);
    QTcpSocket* socket = release(id);
    schedule();
    if (m_listeners.isEmpty()) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    // The slot of the port it dialled, as a member expects, while that one
    // still listens; else the lowest that does.
    TcpSocketControl* to = dialled;
    if (!m_listeners.contains(to)) {
        to = *std::min_element(m_listeners.cbegin(), m_listeners.cend(),
                               [](const TcpSocketControl* a, const TcpSocketControl* b) {
                                   return a->LocalPort < b->LocalPort;
                               });
    }
    socket->setParent(nullptr);
    to->offer(socket);
}

QTcpSocket* Lobby::release(Pen::Id id)
{
    QTcpSocket* socket = m_sockets.take(id).socket;
    socket->disconnect(this);
    if (roomKey)
        disconnect(roomKey, nullptr, socket, nullptr);
    return socket;
}

void Lobby::closeNow(Pen::Id id)
{
    if (!m_sockets.contains(id))
        return;
    pen.leave(id);
    QTcpSocket* socket = release(id);
    socket->abort();
    socket->deleteLater();
}

void Lobby::answerAndClose(Pen::Id id, const QByteArray& line)
{
    pen.leave(id);
    QTcpSocket* socket = release(id);
    schedule();
    // What it sent is read first, so that the close is not a reset that
    // loses the line.
    socket->readAll();
    socket->write(line);
    closeGracefully(socket);
}

void Lobby::onTimer()
{
    for (Pen::Id id : pen.takeOverdue()) {
        if (m_sockets.contains(id)) {
            QTcpSocket* socket = release(id);
            socket->abort();
            socket->deleteLater();
        }
    }
    if (const std::optional<Pen::Notice> n = pen.takeNotice()) {
        //: Status line, at most once a minute: %n connections closed before they said they were members
        //: (or before their handshake was done). %1 is the number of addresses they came from, "%n addresses"
        //: translated on its own.
        const QString line = tr("%n unfinished connections from %1 were closed in the last minute", "", n->closed);
        //: The number of addresses, put for %1 in "%n unfinished connections from %1 were closed in the last
        //: minute": in the form the words around it there need (after "from").
        emit notice(line.arg(tr("%n addresses", "", n->addresses)));
    }
    schedule();
}

void Lobby::schedule()
{
    const qint64 at = pen.nextEventAt();
    if (at < 0) {
        m_timer.stop();
        return;
    }
    m_timer.start(int(std::clamp<qint64>(at - pen.now(), 0, 60000)));
}

void Lobby::clear()
{
    const QList<Pen::Id> ids = m_sockets.keys();
    for (Pen::Id id : ids)
        closeNow(id);
    pen.clear();
    m_timer.stop();
}

} // namespace tolvane
