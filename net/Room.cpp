#include "net/Room.h"

#include "features/Chat.h"
#include "features/Drawing.h"
#include "net/Hosting.h"
#include "net/Joining.h"
#include "net/Kicking.h"
#include "protocol/Dispatcher.h"
#include "protocol/LineFormat.h"
#include "protocol/Tags.h"

namespace tolvane {

Room::Room(Settings& settings, RoomView& view, Connections::Factory factory,
           QString preferencesPath, QObject* parent)
    : QObject(parent),
      m_settings(settings),
      m_view(view),
      m_net(std::move(factory), this),
      m_queue(m_net, this),
      m_roster(this),
      m_answerer([this] { return m_view.ownName(); }, this),
      m_delivery(m_settings, m_net, m_queue),
      m_preferencesPath(std::move(preferencesPath))
{
    const auto busy = [this] { return this->busy(); };
    const auto clearStuff = [this] { ClearStuff(); };
    m_joining = std::make_unique<Joining>(Joining::Parts{
        m_settings, m_view, m_net, m_queue, m_delivery, m_roster, m_recent, busy, clearStuff,
        [this] { return m_exit == Exit::WaitingForHost; }, [this] { endQuitHandshake(); }});
    m_hosting = std::make_unique<Hosting>(Hosting::Parts{
        m_settings, m_view, m_net, m_delivery, m_roster, m_answerer, m_recent, busy, clearStuff,
        [this] { m_joining->closeMember(); }});
    m_kicking = std::make_unique<Kicking>(*m_hosting, m_delivery, m_roster, m_view);
    m_panes = std::make_unique<Panes>(m_view, m_delivery, m_recent, *m_hosting, *m_joining, m_roster);
    m_dispatcher = std::make_unique<Dispatcher>(*m_panes, *m_hosting, *m_joining, m_roster);
    m_chat = std::make_unique<Chat>(*m_panes);
    m_drawing = std::make_unique<Drawing>(*m_panes);

    connect(this, &Room::slotGone, this, [this](int i) { m_hosting->onSlotClosed(i); });
    connect(this, &Room::memberGone, this, [this] { m_joining->onMemberClosed(); });
    connect(this, &Room::hostLineHandled, this, [this] { m_joining->onHostLine(); });

    // A socket that connects may have lines waiting for it.
    connect(&m_net, &Connections::anyConnected, &m_queue, &OutgoingQueue::wake);
    connect(&m_net, &Connections::anyBytesTaken, &m_queue, &OutgoingQueue::wake);
    connect(&m_net, &Connections::dataArrival, this, &Room::readSource);
    connect(&m_net, &Connections::peerClosed, this, &Room::peerClosed);
    connect(&m_queue, &OutgoingQueue::sourceDrained, this, &Room::onSourceDrained);
    connect(&m_queue, &OutgoingQueue::targetStalled, this, &Room::onTargetStalled);

    connect(&m_net.roomKey, &RoomKey::notice, this, [this](const QString& line) { m_view.appendStatus(line); });
    connect(&m_net.lobby, &Lobby::notice, this, [this](const QString& line) { m_view.appendStatus(line); });
    m_net.lobby.openGreeting = [this] { return (makeLine(TagId::Host, m_view.ownName()) + QStringLiteral("\r\n")).toUtf8(); };
    m_answerer.isPrivate = [this] { return m_net.roomKey.isHostingPrivately(); };

    m_openTimer.setInterval(int(flow::kOpenLookMs));
    connect(&m_openTimer, &QTimer::timeout, this, &Room::openHeldSources);

    m_quitTimer.setSingleShot(true);
    connect(&m_quitTimer, &QTimer::timeout, this, [this] {
        // A frozen host or a silent drop: end the exit as the host's close would.
        if (m_exit == Exit::WaitingForHost && m_delivery.memberConnected())
            emit memberGone();
    });
}

Room::~Room() = default;

void Room::createSlots()
{
    m_net.createSlots(m_settings.iMaxConnections);
}

bool Room::busy() const
{
    const int n = m_delivery.slotBound();
    for (int i = 0; i < n; ++i) {
        if (m_delivery.slotState(i) != SocketControl::sckClosed)
            return true;
    }
    // Between the tries of a rejoin the member socket rests, but the room is
    // no more idle than while it connects.
    return !m_net.member().closed() || m_joining->rejoining();
}

void Room::ClearStuff()
{
    m_answerer.stop();
    m_net.lobby.clear();
    m_net.roomKey.stopHosting();
    m_queue.clear();
    m_view.setKickVisible(false);
    m_view.setHostLabel(QString());
    m_roster.clear();
    m_view.clearTranscript();
    // A room's recent talk starts with the room.
    m_recent.clear();
    m_view.clearCanvas();
}

void Room::cmdDisconnect_Click()
{
    if (!m_joining->disconnect())
        m_hosting->closeRoom();
}

void Room::endQuitHandshake()
{
    m_exit = Exit::Over;
    m_view.closeWindow();
}

bool Room::Unload()
{
    if (quitting() || m_exited)
        return endExit();
    return false;
}

bool Room::exitConfirmed()
{
    if (m_delivery.memberConnected()) {
        m_delivery.toHost(makeLine(TagId::Disconnect));
        m_view.appendStatus(tr("Disconnecting..."));
        m_exit = Exit::WaitingForHost;
        // Bounded from the first Yes; asking again does not push it back.
        if (!m_quitTimer.isActive())
            m_quitTimer.start(m_quitWait);
        return false;
    }
    m_joining->closeMember();
    m_delivery.closeAllSlots();
    return endExit();
}

bool Room::endExit()
{
    // A close that reaches the window after the exit has ended writes nothing more.
    if (!m_exited) {
        m_exited = true;
        WritePreferences(m_preferencesPath, m_settings);
    }
    return true;
}

qsizetype Room::pendingBytes(PeerId peer) const
{
    const Peer* p = m_net.find(peer);
    return p ? p->pendingBytes() : 0;
}

bool Room::leaving(PeerId peer) const
{
    const Peer* p = m_net.find(peer);
    return p && p->leaving();
}

qsizetype Room::heldLines(PeerId peer) const
{
    const Peer* p = m_net.find(peer);
    return p ? p->heldLines() : 0;
}

bool Room::readingPaused(PeerId peer) const
{
    const Peer* p = m_net.find(peer);
    return p && p->paused();
}

void Room::readSource(PeerId id)
{
    Peer& p = m_net.peer(id);
    p.track();
    // A peer over its bound is not read: what it sends waits in its socket,
    // and once that is full TCP makes the sender wait. Lines taken earlier
    // are handled before any more are read.
    if (p.paused() || !handleHeld(p))
        return;
    if (readAndHandle(p, false))
        leaveIfDone(p);
}

bool Room::readAndHandle(Peer& p, bool force)
{
    p.readSocket(m_queue.now());
    // Reading may have ended the connection and forgotten the peer.
    return p.tracked() && handleHeld(p, force);
}

void Room::peerClosed(PeerId id)
{
    Peer& p = m_net.peer(id);
    p.track();
    if (p.leaving())
        return; // already closing
    p.setLeave([this, id] {
        if (id.isMember())
            emit memberGone();
        else
            emit slotGone(id.index());
    });
    // Nothing more reaches this peer: what waits for it would only hold up
    // the sources it was charged to, this one among them.
    m_queue.dropTarget(id);
    // The socket still holds what arrived before the close (a bounded read
    // buffer's worth); reading it ends in leaveIfDone, now or once drained.
    readSource(id);
}

void Room::leaveIfDone(Peer& p)
{
    if (!p.leaving() || p.paused() || p.hasHeldLines())
        return;
    // A last line without its CR LF may be cut short: it is not handled.
    const std::function<void()> leave = p.takeLeave();
    leave();
}

void Room::pause(Peer& p)
{
    p.setPaused(true);
    if (!m_openTimer.isActive())
        m_openTimer.start();
}

bool Room::handleHeld(Peer& p, bool force)
{
    // Line by line, each handler with its relays to its end, until the peer
    // is over its bound; the rest waits for its lines to drain.
    const PeerId id = p.id();
    QString line;
    for (;;) {
        if (!p.tracked())
            return false; // its connection ended on the way
        if (!force && m_queue.overBound(id)) {
            pause(p);
            return false;
        }
        if (!p.nextLine(line))
            return true;
        m_queue.chargeTo(id);
        m_dispatcher->processLine(line, id);
        m_queue.chargeTo(OutgoingQueue::kNoSource);
        if (id.isMember())
            emit hostLineHandled();
    }
}

void Room::openHeldSources()
{
    bool anyPaused = false;
    const qint64 now = m_queue.now();
    for (Peer* p : m_net.peers()) {
        if (!p->tracked() || (!p->paused() && !p->hasHeldLines()))
            continue;
        anyPaused = true;
        if (now - p->readAt() < kOpenMs)
            continue;
        // What it had waiting, and one read of its socket, go on beyond its
        // bound: the kernel sees its window open, and the sender keeps its link.
        p->setReadAt(now);
        if (!handleHeld(*p, true))
            continue;
        const bool reading = p->connected() || p->leaving();
        if (reading && !readAndHandle(*p, true))
            continue;
        if (!p->tracked())
            continue;
        if (!m_queue.overBound(p->id())) {
            p->setPaused(false);
            if (reading || p->leaving())
                readLater(p->id(), false);
        }
        leaveIfDone(*p);
    }
    if (!anyPaused)
        m_openTimer.stop();
}

void Room::readLater(PeerId id, bool onlyIfOpen)
{
    // Outside the send step or the close that told it: the held lines first,
    // then whatever waited in the socket.
    QMetaObject::invokeMethod(
        this,
        [this, id, onlyIfOpen] {
            const Peer* p = m_net.find(id);
            if (p && p->tracked() && !p->paused()
                && (!onlyIfOpen || p->connected() || p->leaving()))
                readSource(id);
        },
        Qt::QueuedConnection);
}

void Room::onSourceDrained(PeerId id)
{
    Peer* p = m_net.find(id) ? &m_net.peer(id) : nullptr;
    if (!p || !p->paused())
        return;
    p->setPaused(false);
    readLater(id, true);
}

void Room::onTargetStalled(PeerId id)
{
    // A peer that has taken nothing for long, or is hopelessly behind, is
    // treated as gone, just as if it had closed the connection: what it sent
    // before is still handled.
    if (m_net.peer(id).connected())
        peerClosed(id);
}

} // namespace tolvane
