#include "net/Room.h"

#include "features/Chat.h"
#include "features/Drawing.h"
#include "net/Hosting.h"
#include "net/Joining.h"
#include "net/Kicking.h"
#include "protocol/BoardPicture.h"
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
      m_preferencesPath(std::move(preferencesPath)),
      m_hosting(std::make_unique<Hosting>(*this)),
      m_joining(std::make_unique<Joining>(*this)),
      m_kicking(std::make_unique<Kicking>(*this)),
      m_dispatcher(std::make_unique<Dispatcher>(*this, m_roster)),
      m_chat(std::make_unique<Chat>(*this)),
      m_drawing(std::make_unique<Drawing>(*this))
{
    // A socket that connects may have lines waiting for it.
    connect(&m_net, &Connections::anyConnected, &m_queue, &OutgoingQueue::wake);
    connect(&m_net, &Connections::anyBytesTaken, &m_queue, &OutgoingQueue::wake);
    connect(&m_net, &Connections::dataArrival, this, &Room::readSource);
    connect(&m_net, &Connections::peerClosed, this, &Room::peerClosed);
    connect(&m_queue, &OutgoingQueue::sourceDrained, this, &Room::onSourceDrained);
    connect(&m_queue, &OutgoingQueue::targetStalled, this, &Room::onTargetStalled);

    connect(&m_net.roomKey, &RoomKey::notice, this, [this](const QString& line) { appendStatus(line); });
    connect(&m_net.lobby, &Lobby::notice, this, [this](const QString& line) { appendStatus(line); });
    m_net.lobby.openGreeting = [this] { return (makeLine(TagId::Host, m_view.ownName()) + QStringLiteral("\r\n")).toUtf8(); };
    m_answerer.isPrivate = [this] { return m_net.roomKey.isHostingPrivately(); };

    m_openTimer.setInterval(int(flow::kOpenLookMs));
    connect(&m_openTimer, &QTimer::timeout, this, &Room::openHeldSources);

    m_quitTimer.setSingleShot(true);
    connect(&m_quitTimer, &QTimer::timeout, this, [this] {
        // A frozen host or a silent drop: end the exit as the host's close would.
        if (m_exit == Exit::WaitingForHost && memberConnected())
            emit memberGone();
    });
}

Room::~Room() = default;

void Room::roomIsPrivate()
{
    // Only as the host's first line: a room already joined is not left for it.
    // The host closes right after it, so the close may already be known.
    if (!m_heardFromHost && !m_net.member().closed())
        m_joining->onPrivateRoom();
}

void Room::createSlots()
{
    m_net.createSlots(m_settings.iMaxConnections);
}

bool Room::busy() const
{
    const int n = slotBound();
    for (int i = 0; i < n; ++i) {
        if (slotState(i) != SocketControl::sckClosed)
            return true;
    }
    // Between the tries of a rejoin the member socket rests, but the room is
    // no more idle than while it connects.
    return !m_net.member().closed() || m_joining->rejoining();
}

bool Room::isHostingTest() const
{
    return m_roster.count() >= 1 && !memberConnected();
}

void Room::MakeListen()
{
    const int n = slotBound();
    for (int i = 0; i < n; ++i) {
        if (slotState(i) != SocketControl::sckClosed)
            continue;
        SocketControl& slot = m_net.sckConnection(i);
        if (!slot.Listen()) {
            appendStatus(tr("Unable to listen on port %1: %2").arg(slot.LocalPort).arg(slot.lastError()));
        }
        return;
    }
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
    m_recentChars = 0;
    m_view.clearCanvas();
}

void Room::closeSlot(int i)
{
    if (i < 0 || i >= m_net.slotCount())
        return;
    if (slotState(i) != SocketControl::sckClosed)
        m_net.sckConnection(i).Close();
    m_queue.dropTarget(PeerId::slot(i));
    m_net.slot(i).forget();
    m_queue.forgetSource(PeerId::slot(i));
}

void Room::closeAllSlots()
{
    const int n = slotBound();
    for (int i = 0; i < n; ++i)
        closeSlot(i);
}

void Room::memberLeft(int i)
{
    closeSlot(i);
    MakeListen();
    //: Status line; %1 is a member's name.
    appendStatus(ShownText::filled(tr("%1 disconnected."), ShownText::name(m_roster.row(i))));
    m_roster.openRow(i);
    // The slot was closed above, so it is not among the connected slots.
    queueForConnectedSlots(makeLine(TagId::Disconnected, numericField(qint64(i))));
}

void Room::closeMember()
{
    m_net.sckConnect().Close();
    m_heardFromHost = false;
    m_hostLetGo = false;
    m_earlier = Earlier::Before;
    m_net.member().forget();
    m_queue.forgetSource(PeerId::member());
}

void Room::queueForConnectedSlots(const QString& text, const std::function<bool(int)>& skip)
{
    const int n = slotBound();
    for (int i = 0; i < n; ++i) {
        // A member given up still has its own lines handled, but takes no more.
        const Peer* p = m_net.find(PeerId::slot(i));
        if (p && p->connected() && !(skip && skip(i)) && !p->leaving())
            m_queue.append(text, p->id());
    }
}

void Room::queueForRoom(const QString& text)
{
    if (memberConnected())
        m_queue.append(text, PeerId::member());
    else
        queueForConnectedSlots(text);
}

void Room::SendPeopleList(int viConnection)
{
    if (!slotConnected(viConnection))
        return;
    const PeerId target = PeerId::slot(viConnection);
    const int n = slotBound();
    // Each row's line is made once and shared by every newcomer's m_queue.
    for (int i = 0; i < n; ++i)
        m_queue.append(m_roster.peopleLine(i), target);
    m_queue.append(makeLine(TagId::HostRefresh, m_view.ownName()), target);
}

void Room::SendBoard(int viConnection)
{
    if (!slotConnected(viConnection))
        return;
    // Encoded once until the board changes; the newcomers' lines share the text.
    m_queue.append(m_boardLine.line(m_view.boardPicture()), PeerId::slot(viConnection));
}

void Room::SendEarlier(int viConnection)
{
    if (!m_settings.bShowEarlier || !slotConnected(viConnection))
        return;
    const PeerId target = PeerId::slot(viConnection);
    for (const QString& line : m_recent)
        m_queue.append(makeLine(TagId::Earlier, line), target);
}

void Room::remember(const QString& line)
{
    m_recent.push_back(line);
    m_recentChars += line.size();
    // The oldest go first; a line over the bound on its own takes the rest
    // with it, so what is kept is always the newest lines without a gap.
    while (qsizetype(m_recent.size()) > kEarlierLines || m_recentChars > kEarlierChars) {
        m_recentChars -= m_recent.front().size();
        m_recent.pop_front();
    }
}

void Room::earlierMayFollow()
{
    if (m_earlier == Earlier::Before)
        m_earlier = Earlier::MayFollow;
}

void Room::takeEarlier(const ShownText& line)
{
    if (m_earlier == Earlier::MayFollow) {
        m_earlier = Earlier::Showing;
        m_earlierTaken = 0;
        m_earlierChars = 0;
        m_view.appendQuietly(tr("— Earlier in the room, before you joined —"));
    }
    if (m_earlier != Earlier::Showing)
        return;
    // A host sends at most its own bounds; whatever a host sends beyond them
    // is dropped, so it cannot grow a member without end.
    m_earlierChars += line.text().size();
    if (++m_earlierTaken > kEarlierLines || m_earlierChars > kEarlierChars)
        return;
    m_view.appendQuietly(line);
}

void Room::earlierEnds()
{
    if (m_earlier == Earlier::Showing)
        m_view.appendQuietly(tr("— End of the earlier talk —"));
    if (m_earlier != Earlier::Before)
        m_earlier = Earlier::Over;
}

void Room::SendPersonName(int viConnection)
{
    queueForConnectedSlots(m_roster.peopleLine(viConnection));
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
    if (memberConnected()) {
        m_queue.append(makeLine(TagId::Disconnect), PeerId::member());
        appendStatus(tr("Disconnecting..."));
        m_exit = Exit::WaitingForHost;
        // Bounded from the first Yes; asking again does not push it back.
        if (!m_quitTimer.isActive())
            m_quitTimer.start(m_quitWait);
        return false;
    }
    closeMember();
    closeAllSlots();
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
        if (id.isMember()) {
            const bool first = !m_heardFromHost;
            m_heardFromHost = true;
            if (first && memberConnected())
                m_joining->onHeardFromHost();
        }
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
