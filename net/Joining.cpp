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
    // Attempt k binds lFirstRemotePort + k and dials lFirstLocalPort + k, so two
    // members on one machine end up on different port pairs.
    while (!m.Connect(r.view.hostAddress())) {
        m.Close();
        m.LocalPort = qint32(quint32(m.LocalPort) + 1u);
        m.RemotePort = qint32(quint32(m.RemotePort) + 1u);
        if (qint64(m.LocalPort) >= qint64(r.settings.lFirstRemotePort) + r.settings.iMaxConnections
            || m.LocalPort == std::numeric_limits<qint32>::min()) {
            r.appendStatus(QStringLiteral("Unable to connect."));
            m.Close();
            return;
        }
    }
    r.roster.build(r.settings.iMaxConnections);
    r.queue.append(makeLine(TagId::Joined, r.view.ownName()), Connections::memberTarget());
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
