#include "net/Joining.h"

#include "net/Room.h"
#include "protocol/Tags.h"

#include <QCoreApplication>
#include <QNetworkInterface>
#include <limits>

namespace tolvane {

Joining::Joining(Room& room) : m_room(room)
{
    QObject::connect(&room, &Room::memberGone, [this] { onMemberClosed(); });
    QObject::connect(&room.net(), &Connections::memberConnectFailed, [this] { onConnectFailed(); });
    m_retry.setSingleShot(true);
    QObject::connect(&m_retry, &QTimer::timeout, [this] { tryAgain(); });
    m_linkWatch.setInterval(kLinkLookMs);
    QObject::connect(&m_linkWatch, &QTimer::timeout, [this] { lookAtLinks(); });
}

namespace {
QStringList runningLinks()
{
    QStringList out;
    for (const QNetworkInterface& link : QNetworkInterface::allInterfaces()) {
        const auto flags = link.flags();
        if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning)
            || (flags & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& entry : link.addressEntries())
            out.append(link.name() + u' ' + entry.ip().toString());
    }
    return out;
}
} // namespace

void Joining::lookAtLinks()
{
    if (!m_retry.isActive()) {
        m_linkWatch.stop();
        return;
    }
    const QStringList now = links ? links() : runningLinks();
    bool cameUp = false;
    for (const QString& link : now)
        cameUp = cameUp || !m_links.contains(link);
    m_links = now;
    if (cameUp)
        tryAgain();
}

void Joining::cmdConnect_Click()
{
    Room& r = m_room;
    if (r.busy()) {
        r.view().showBusyNotice();
        return;
    }
    m_address = r.view().hostAddress();
    join(m_address, false);
}

void Joining::join(const QString& address, bool quiet)
{
    Room& r = m_room;
    r.ClearStuff();
    if (!quiet)
        r.appendStatus(tr("Connecting..."));
    r.closeAllSlots();
    r.closeMember();
    if (r.net().roomKey.isPrivate() && !RoomKey::tlsAvailable()) {
        giveUp(tr("This system's Qt has no TLS with pre-shared keys."), true);
        return;
    }
    SocketControl& m = r.net().sckConnect();
    m.LocalPort = r.settings().lFirstRemotePort;
    m.RemotePort = r.settings().lFirstLocalPort;
    if (!dial(address))
        return;
    r.roster().build(r.settings().iMaxConnections);
    r.queue().append(makeLine(TagId::Joined, r.view().ownName()), PeerId::member());
}

bool Joining::dial(const QString& host)
{
    SocketControl& m = m_room.net().sckConnect();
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
    SocketControl& m = r.net().sckConnect();
    m.Close();
    m.LocalPort = qint32(quint32(m.LocalPort) + 1u);
    m.RemotePort = qint32(quint32(m.RemotePort) + 1u);
    const qint64 end = qint64(r.settings().lFirstRemotePort) + r.settings().iMaxConnections;
    if (qint64(m.LocalPort) >= end || m.LocalPort == std::numeric_limits<qint32>::min()) {
        giveUp(reason);
        return false;
    }
    return true;
}

void Joining::giveUp(const QString& reason, bool final)
{
    m_room.net().sckConnect().Close();
    if (rejoining() && !final) {
        waitForNextTry(reason);
        return;
    }
    stopRejoining();
    QString line = tr("Unable to connect.");
    if (!reason.isEmpty()) {
        //: The full stop added to a reason that has none of its own (the system's may lack it).
        const QString stop = tr(".");
        //: "Unable to connect." (%1) and, after it, the reason why (%2).
        line = tr("%1 %2").arg(line, reason.endsWith(stop) ? reason : reason + stop);
    }
    m_room.appendStatus(line);
}

void Joining::waitForNextTry(const QString& reason)
{
    const std::optional<std::chrono::milliseconds> wait = m_backoff.nextWait();
    if (!wait) {
        giveUp(reason, true);
        return;
    }
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(*wait).count();
    m_room.appendStatus(QCoreApplication::translate(
                            "tolvane::Joining", "Lost the connection to the host. Trying again in %1 s.")
                            .arg(seconds));
    m_retry.start(*wait);
    if (!m_linkWatch.isActive()) {
        m_links = links ? links() : runningLinks();
        m_linkWatch.start();
    }
}

void Joining::tryAgain()
{
    m_retry.stop();
    m_linkWatch.stop();
    if (!rejoining())
        return;
    // The same address as the Connect that joined, looked up anew, over
    // every port pair; a private room's key is still the one derived for it.
    join(m_address, true);
}

void Joining::stopRejoining()
{
    m_backoff.stop();
    m_retry.stop();
    m_linkWatch.stop();
}

void Joining::onHeardFromHost()
{
    if (!rejoining())
        return;
    stopRejoining();
    m_room.appendStatus(QCoreApplication::translate("tolvane::Joining", "Back in the room."));
}

void Joining::onConnectFailed()
{
    Room& r = m_room;
    SocketControl& m = r.net().sckConnect();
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
        r.net().roomKey.setPassword(QString());
    // The room's own answer (its password) is the same on every port pair.
    if (address.isEmpty() || m.roomRefused())
        giveUp(reason, m.roomRefused());
    else
        goesOn = nextPortPair(reason) && dial(address);
    // The rows and the "[Joined]" line of the first attempt stay for the next.
    if (!goesOn) {
        r.roster().clear();
        r.queue().clear();
    }
}

void Joining::onPrivateRoom()
{
    Room& r = m_room;
    stopRejoining();
    r.closeMember();
    r.roster().clear();
    r.queue().clear();
    r.view().askRoomPassword([this](const QString& password) {
        Room& room = m_room;
        if (password.isEmpty()) {
            room.appendStatus(tr("Unable to connect. The room needs a password."));
            return;
        }
        // Kept for the run, as if typed in Port Settings.
        room.net().roomKey.setPassword(password);
        cmdConnect_Click();
    });
}

void Joining::leaveRoom()
{
    Room& r = m_room;
    r.queue().insertAtFront(makeLine(TagId::Disconnect), PeerId::member());
    r.appendStatus(tr("Disconnecting..."));
}

void Joining::onMemberClosed()
{
    Room& r = m_room;
    // A host that closed the connection (it stopped hosting, kicked us or let
    // us go) is told apart from one that could no longer be reached, or that
    // reset the connection: only that one is tried again.
    // A host that said "[Disconnect]" first let us go, however the
    // connection then ended.
    const bool lost = r.net().sckConnect().State() == SocketControl::sckError && !r.hostLetGo();
    const bool quitting = r.exitState() == Room::Exit::WaitingForHost;
    const bool again = lost && !quitting;
    const QString reason = r.net().sckConnect().lastError();
    if (!again) {
        stopRejoining();
        r.appendStatus(lost ? tr("Lost the connection to the host.")
                            : tr("Disconnected."));
    }
    r.closeMember();
    r.roster().clear();
    r.view().setHostLabel(QString());
    r.ClearStuff();
    if (quitting) {
        r.endQuitHandshake();
        return;
    }
    if (again) {
        // A try that got through and was lost before the host said anything
        // goes on with the same tries, not a fresh five minutes.
        if (!rejoining())
            m_backoff.start();
        waitForNextTry(reason);
    }
}

} // namespace tolvane
