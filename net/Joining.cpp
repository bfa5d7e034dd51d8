#include "net/Joining.h"

#include "net/Room.h"
#include "protocol/Tags.h"

#include <limits>

namespace tolvane {

void Joining::cmdConnect_Click()
{
    Room& r = m_room;
    if (r.bConnected()) {
        r.view.showBusyNotice();
        return;
    }
    r.ClearStuff();
    r.appendStatus(QStringLiteral("Connecting..."));
    const int n = r.slotBound();
    for (int i = 0; i < n; ++i)
        r.closeSlot(i);
    r.closeMember();
    if (r.net.roomKey.isPrivate() && !RoomKey::tlsAvailable()) {
        giveUp(QStringLiteral("This system's Qt has no TLS with pre-shared keys."));
        return;
    }
    SocketControl& m = r.net.sckConnect();
    m.LocalPort = r.settings.lFirstRemotePort;
    m.RemotePort = r.settings.lFirstLocalPort;
    if (!dial(r.view.hostAddress()))
        return;
    r.roster.build(r.settings.iMaxConnections);
    r.queue.append(makeLine(TagId::Joined, r.view.ownName()), Connections::memberTarget());
}

bool Joining::dial(const QString& host)
{
    SocketControl& m = m_room.net.sckConnect();
    // Attempt k binds lFirstRemotePort + k and dials lFirstLocalPort + k, so two
    // members on one machine end up on different port pairs.
    while (!m.Connect(host)) {
        if (!nextPortPair(m.lastError()))
            return false;
    }
    return true;
}

bool Joining::nextPortPair(const QString& reason)
{
    Room& r = m_room;
    SocketControl& m = r.net.sckConnect();
    m.Close();
    m.LocalPort = qint32(quint32(m.LocalPort) + 1u);
    m.RemotePort = qint32(quint32(m.RemotePort) + 1u);
    const qint64 end = qint64(r.settings.lFirstRemotePort) + r.settings.iMaxConnections;
    if (qint64(m.LocalPort) >= end || m.LocalPort == std::numeric_limits<qint32>::min()) {
        giveUp(reason);
        return false;
    }
    return true;
}

void Joining::giveUp(const QString& reason)
{
    QString line = QStringLiteral("Unable to connect.");
    if (!reason.isEmpty())
        line += u' ' + reason + (reason.endsWith(u'.') ? QString() : QStringLiteral("."));
    m_room.appendStatus(line);
    m_room.net.sckConnect().Close();
}

void Joining::onConnectFailed()
{
    Room& r = m_room;
    SocketControl& m = r.net.sckConnect();
    if (m.State() != SocketControl::sckError)
        return;
    const QString reason = m.lastError();
    // The next pairs dial the address the name gave: it is looked up once per
    // Connect. A name that gave none leaves nothing to dial.
    const QString address = m.RemoteHostIP;
    bool goesOn = false;
    // A wrong password is not kept: the next Connect to a private room asks
    // for it again, and Port Settings shows no stale one.
    if (m.passwordRefused())
        r.net.roomKey.setPassword(QString());
    // The room's own answer (its password) is the same on every port pair.
    if (address.isEmpty() || m.roomRefused())
        giveUp(reason);
    else
        goesOn = nextPortPair(reason) && dial(address);
    // The rows and the "[Joined]" line of the first attempt stay for the next.
    if (!goesOn) {
        r.roster.clear();
        r.queue.clear();
    }
}

void Joining::onPrivateRoom()
{
    Room& r = m_room;
    r.closeMember();
    r.roster.clear();
    r.queue.clear();
    r.view.askRoomPassword([this](const QString& password) {
        Room& room = m_room;
        if (password.isEmpty()) {
            room.appendStatus(QStringLiteral("Unable to connect. The room needs a password."));
            return;
        }
        // Kept for the run, as if typed in Port Settings.
        room.net.roomKey.setPassword(password);
        cmdConnect_Click();
    });
}

void Joining::leaveRoom()
{
    Room& r = m_room;
    r.queue.insertAtFront(makeLine(TagId::Disconnect), Connections::memberTarget());
    r.appendStatus(QStringLiteral("Disconnecting..."));
}

void Joining::onMemberClosed()
{
    Room& r = m_room;
    // A host that closed the connection (it stopped hosting, kicked us or let
    // us go) is told apart from one that could no longer be reached.
    const bool lost = r.net.sckConnect().State() == SocketControl::sckError;
    r.appendStatus(lost ? QStringLiteral("Lost the connection to the host.")
                        : QStringLiteral("Disconnected."));
    r.closeMember();
    r.roster.clear();
    r.view.setHostLabel(QString());
    r.ClearStuff();
    if (r.net.sckConnect().Tag == QLatin1StringView("Quit")) {
        r.bQuitting = true;
        r.view.closeWindow();
    }
}

} // namespace tolvane
