#include "net/Joining.h"

#include "features/Chat.h"
#include "protocol/FeatureWords.h"
#include "protocol/LineFormat.h"
#include "protocol/Tags.h"

#include <QCoreApplication>
#include <QNetworkInterface>
#include <limits>

namespace tolvane {

Joining::Joining(Parts parts) : m_p(std::move(parts)), m_earlier(m_p.view, m_p.recent)
{
    QObject::connect(&m_p.net, &Connections::memberConnectFailed, [this] { onConnectFailed(); });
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
    if (m_p.busy()) {
        m_p.view.showBusyNotice();
        return;
    }
    m_address = m_p.view.hostAddress();
    join(m_address, false);
}

void Joining::join(const QString& address, bool quiet)
{
    // A try of the rejoin keeps the talk and the board: the host's greeting
    // adds only what was missed.
    if (!quiet) {
        m_p.clearStuff();
        m_p.view.appendStatus(tr("Connecting..."));
    }
    m_p.delivery.closeAllSlots();
    closeMember();
    m_earlier.reset(quiet);
    if (m_p.net.roomKey.isPrivate() && !RoomKey::tlsAvailable()) {
        giveUp(tr("This system's Qt has no TLS with pre-shared keys."), true);
        return;
    }
    SocketControl& m = m_p.net.sckConnect();
    m.LocalPort = m_p.settings.lFirstRemotePort;
    m.RemotePort = m_p.settings.lFirstLocalPort;
    if (!dial(address))
        return;
    m_p.roster.build(m_p.settings.iMaxConnections);
    m_p.delivery.toHost(makeLine(TagId::Joined, m_p.view.ownName()));
    // What this copy can do beyond the base protocol; a host that does not
    // know the line ignores it.
    m_p.delivery.toHost(makeLine(TagId::Features, ownFeaturesPayload()));
}

bool Joining::dial(const QString& host)
{
    SocketControl& m = m_p.net.sckConnect();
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
    SocketControl& m = m_p.net.sckConnect();
    m.Close();
    m.LocalPort = qint32(quint32(m.LocalPort) + 1u);
    m.RemotePort = qint32(quint32(m.RemotePort) + 1u);
    const qint64 end = qint64(m_p.settings.lFirstRemotePort) + m_p.settings.iMaxConnections;
    if (qint64(m.LocalPort) >= end || m.LocalPort == std::numeric_limits<qint32>::min()) {
        giveUp(reason);
        return false;
    }
    return true;
}

void Joining::giveUp(const QString& reason, bool final)
{
    m_p.net.sckConnect().Close();
    if (rejoining() && !final) {
        waitForNextTry(reason);
        return;
    }
    const bool wasRejoining = rejoining();
    stopRejoining();
    if (wasRejoining)
        roomEnds(RoomEnd::Lost);
    QString line = tr("Unable to connect.");
    if (!reason.isEmpty()) {
        //: The full stop added to a reason that has none of its own (the system's may lack it).
        const QString stop = tr(".");
        //: "Unable to connect." (%1) and, after it, the reason why (%2).
        line = tr("%1 %2").arg(line, reason.endsWith(stop) ? reason : reason + stop);
    }
    m_p.view.appendStatus(line);
}

void Joining::waitForNextTry(const QString& reason)
{
    const bool wasRejoining = rejoining();
    const std::optional<std::chrono::milliseconds> wait = m_backoff.nextWait();
    if (!wait) {
        giveUp(reason, true);
        // The tries are over: so is the room.
        if (wasRejoining)
            roomEnds(RoomEnd::Lost);
        return;
    }
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(*wait).count();
    m_p.view.appendStatus(QCoreApplication::translate(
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

void Joining::onHostLine()
{
    const bool first = !m_heardFromHost;
    m_heardFromHost = true;
    if (!first || !m_p.delivery.memberConnected() || !rejoining())
        return;
    stopRejoining();
    m_p.view.appendStatus(QCoreApplication::translate("tolvane::Joining", "Back in the room."));
}

void Joining::onConnectFailed()
{
    SocketControl& m = m_p.net.sckConnect();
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
        m_p.net.roomKey.setPassword(QString());
    // The room's own answer (its password) is the same on every port pair.
    if (address.isEmpty() || m.roomRefused())
        giveUp(reason, m.roomRefused());
    else
        goesOn = nextPortPair(reason) && dial(address);
    // The rows and the "[Joined]" line of the first attempt stay for the next.
    if (!goesOn) {
        m_p.roster.clear();
        m_p.queue.clear();
    }
}

void Joining::roomIsPrivate()
{
    // The host closes right after it, so the close may already be known.
    if (!m_heardFromHost && !m_p.net.member().closed())
        onPrivateRoom();
}

void Joining::onPrivateRoom()
{
    stopRejoining();
    closeMember();
    m_p.roster.clear();
    m_p.queue.clear();
    m_p.view.askRoomPassword([this](const QString& password) {
        if (password.isEmpty()) {
            m_p.view.appendStatus(tr("Unable to connect. The room needs a password."));
            return;
        }
        // Kept for the run, as if typed in Port Settings.
        m_p.net.roomKey.setPassword(password);
        cmdConnect_Click();
    });
}

bool Joining::sendWhisper(qint32 number, const QString& name, const QString& payload)
{
    if (!m_p.delivery.memberConnected() || !hostSpeaks(feature::kWhisper)
        || (number != 0 && m_p.roster.rowOfNumber(number) < 0))
        return false;
    m_whisperedTo.insert(number, name);
    m_p.delivery.toHost(makeLine(TagId::Whisper, numericField(qint64(number)) + payload));
    return true;
}

void Joining::whisperLost(qint32 number)
{
    const auto to = m_whisperedTo.constFind(number);
    if (to != m_whisperedTo.constEnd())
        m_p.view.appendStatus(Chat::notDelivered(*to));
}

void Joining::leaveRoom()
{
    m_leaving = true;
    m_p.queue.insertAtFront(makeLine(TagId::Disconnect), PeerId::member());
    m_p.view.appendStatus(tr("Disconnecting..."));
}

bool Joining::disconnect()
{
    const bool wasRejoining = rejoining();
    stopRejoining();
    if (m_p.delivery.memberConnected()) {
        leaveRoom();
        return true;
    }
    // Between the tries of a rejoin, or after a room that ended, the talk
    // on screen is a member's: it stays.
    const RoomEnd before = m_end;
    const bool memberRoom = wasRejoining || before != RoomEnd::None;
    closeMember();
    if (!memberRoom)
        return false;
    m_p.view.appendStatus(tr("Disconnected."));
    roomEnds(before != RoomEnd::None ? before : RoomEnd::Left);
    return true;
}

void Joining::closeMember()
{
    m_p.net.sckConnect().Close();
    m_heardFromHost = false;
    m_hostLetGo = false;
    m_kicked = false;
    m_kickedBy.clear();
    m_saysGoodbye = false;
    m_leaving = false;
    m_end = RoomEnd::None;
    m_earlier.reset();
    m_hostWords.clear();
    m_whisperedTo.clear();
    m_p.net.member().forget();
    m_p.queue.forgetSource(PeerId::member());
}

Joining::RoomEnd Joining::howItEnded() const
{
    if (m_kicked)
        return RoomEnd::Kicked;
    if (m_leaving)
        return RoomEnd::Left;
    if (m_hostLetGo)
        return RoomEnd::Goodbye;
    // A host that could no longer be reached, or reset the connection, is
    // lost; so is a host of this program that closed without a word (its
    // program ended). An older host's close lets the member go.
    if (m_p.net.sckConnect().State() == SocketControl::sckError || m_saysGoodbye)
        return RoomEnd::Lost;
    return RoomEnd::Goodbye;
}

void Joining::roomEnds(RoomEnd end)
{
    m_end = end;
    m_p.roster.clear();
    //: The host label once a member's room is over; its talk stays on screen.
    m_p.view.setHostLabel(tr("The room has ended."));
}

void Joining::onMemberClosed()
{
    const RoomEnd end = howItEnded();
    const QString kickedBy = m_kickedBy;
    const bool quitting = m_p.waitingToQuit();
    const bool again = end == RoomEnd::Lost && !quitting;
    const QString reason = m_p.net.sckConnect().lastError();
    if (!again) {
        stopRejoining();
        if (end == RoomEnd::Kicked) {
            //: Status line of a member the host removed; %1 is the host's name.
            m_p.view.appendStatus(ShownText::filled(tr("%1 removed you from the room."), ShownText::name(kickedBy)));
        } else {
            m_p.view.appendStatus(end == RoomEnd::Lost ? tr("Lost the connection to the host.") : tr("Disconnected."));
        }
    }
    closeMember();
    // The transcript and the board stay; what the room was made of goes.
    m_p.queue.clear();
    if (again) {
        m_p.roster.clear();
        m_p.view.setHostLabel(QString());
    } else {
        roomEnds(end);
    }
    if (quitting) {
        m_p.endQuit();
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
