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
    SocketControl& m = r.net.sckConnect();
    m.LocalPort = r.settings.lFirstRemotePort;
    m.RemotePort = r.settings.lFirstLocalPort;
    if (!dial())
        return;
    r.roster.build(r.settings.iMaxConnections);
    r.queue.append(makeLine(TagId::Joined, r.view.ownName()), Connections::memberTarget());
}

bool Joining::dial()
{
    SocketControl& m = m_room.net.sckConnect();
    // Attempt k binds lFirstRemotePort + k and dials lFirstLocalPort + k, so two
    // members on one machine end up on different port pairs.
    while (!m.Connect(m_room.view.hostAddress())) {
        if (!nextPortPair())
            return false;
    }
    return true;
}

bool Joining::nextPortPair()
{
    Room& r = m_room;
    SocketControl& m = r.net.sckConnect();
    m.Close();
    m.LocalPort = qint32(quint32(m.LocalPort) + 1u);
    m.RemotePort = qint32(quint32(m.RemotePort) + 1u);
    const qint64 end = qint64(r.settings.lFirstRemotePort) + r.settings.iMaxConnections;
    if (qint64(m.LocalPort) >= end || m.LocalPort == std::numeric_limits<qint32>::min()) {
        r.appendStatus(QStringLiteral("Unable to connect."));
        m.Close();
        return false;
    }
    return true;
}

void Joining::onConnectRefused()
{
    Room& r = m_room;
    if (r.net.sckConnect().State() != SocketControl::sckError)
        return;
    // The rows and the "[Joined]" line of the first attempt stay for the next.
    if (!nextPortPair() || !dial()) {
        r.roster.clear();
        r.queue.clear();
    }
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
    r.appendStatus(QStringLiteral("Disconnected."));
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
