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

Room::Room(Settings& settings_, RoomView& view_, Connections::Factory factory,
           QString preferencesPath, QObject* parent)
    : QObject(parent),
      settings(settings_),
      view(view_),
      net(std::move(factory), this),
      queue(net, this),
      roster(this),
      answerer([this] { return view.ownName(); }, this),
      m_preferencesPath(std::move(preferencesPath)),
      m_hosting(std::make_unique<Hosting>(*this)),
      m_joining(std::make_unique<Joining>(*this)),
      m_kicking(std::make_unique<Kicking>(*this)),
      m_dispatcher(std::make_unique<Dispatcher>(*this, roster)),
      m_chat(std::make_unique<Chat>(*this)),
      m_drawing(std::make_unique<Drawing>(*this))
{
    // A socket that connects may have lines waiting for it.
    connect(&net, &Connections::anyConnected, &queue, &OutgoingQueue::wake);
    connect(&net, &Connections::slotConnectionRequest, this,
            [this](int i, qintptr id) { m_hosting->onConnectionRequest(i, id); });
    connect(&net, &Connections::slotClosed, this,
            [this](int i) { peerClosed(i, [this, i] { m_hosting->onSlotClosed(i); }); });
    connect(&net, &Connections::slotDataArrival, this, &Room::readSource);
    connect(&net, &Connections::memberDataArrival, this, [this] { readSource(-1); });
    connect(&net, &Connections::anyBytesTaken, &queue, &OutgoingQueue::wake);
    connect(&queue, &OutgoingQueue::sourceDrained, this, &Room::onSourceDrained);
    connect(&queue, &OutgoingQueue::targetStalled, this, &Room::onTargetStalled);
    connect(&net, &Connections::memberClosed, this,
            [this] { peerClosed(-1, [this] { m_joining->onMemberClosed(); }); });
    connect(&net, &Connections::memberConnectFailed, this,
            [this] { m_joining->onConnectFailed(); });

    connect(&net.roomKey, &RoomKey::notice, this, [this](const QString& line) { appendStatus(line); });
    connect(&net.lobby, &Lobby::notice, this, [this](const QString& line) { appendStatus(line); });
    net.lobby.openGreeting = [this] { return (makeLine(TagId::Host, view.ownName()) + QStringLiteral("\r\n")).toUtf8(); };
    answerer.isPrivate = [this] { return net.roomKey.isHostingPrivately(); };

    m_openTimer.setInterval(int(flow::kOpenLookMs));
    connect(&m_openTimer, &QTimer::timeout, this, &Room::openHeldSources);

    m_quitTimer.setSingleShot(true);
    connect(&m_quitTimer, &QTimer::timeout, this, [this] {
        // A frozen host or a silent drop: end the exit as the host's close would.
        if (!bQuitting && memberConnected() && net.sckConnect().Tag == QLatin1StringView("Quit"))
            m_joining->onMemberClosed();
    });
}

Room::~Room() = default;

void Room::roomIsPrivate()
{
    // Only as the host's first line: a room already joined is not left for it.
    // The host closes right after it, so the close may already be known.
    if (!m_heardFromHost && net.sckConnect().State() != SocketControl::sckClosed)
        m_joining->onPrivateRoom();
}

void Room::createSlots()
{
    net.createSlots(settings.iMaxConnections);
}

bool Room::bConnected() const
{
    const int n = slotBound();
    for (int i = 0; i < n; ++i) {
        if (slotState(i) != SocketControl::sckClosed)
            return true;
    }
    // Between the tries of a rejoin the member socket rests, but the room is
    // no more idle than while it connects.
    return net.sckConnect().State() != SocketControl::sckClosed || m_joining->rejoining();
}

bool Room::isHostingTest() const
{
    return roster.count() >= 1 && !memberConnected();
}

void Room::MakeListen()
{
    const int n = slotBound();
    for (int i = 0; i < n; ++i) {
        if (slotState(i) != SocketControl::sckClosed)
            continue;
        SocketControl& slot = net.sckConnection(i);
        if (!slot.Listen()) {
            appendStatus(tr("Unable to listen on port %1: %2").arg(slot.LocalPort).arg(slot.lastError()));
        }
        return;
    }
}

void Room::ClearStuff()
{
    answerer.stop();
    net.lobby.clear();
    net.roomKey.stopHosting();
    queue.clear();
    view.setKickVisible(false);
    view.setHostLabel(QString());
    roster.clear();
    view.clearTranscript();
    // A room's recent talk starts with the room.
    m_recent.clear();
    m_recentChars = 0;
    view.clearCanvas();
}

void Room::closeSlot(int i)
{
    if (i < 0 || i >= net.slotCount())
        return;
    if (slotState(i) != SocketControl::sckClosed)
        net.sckConnection(i).Close();
    queue.dropTarget(Connections::slotTarget(i));
    m_sources.remove(i);
    queue.forgetSource(i);
}

void Room::memberLeft(int i)
{
    closeSlot(i);
    MakeListen();
    //: Status line; %1 is a member's name.
    appendStatus(ShownText::filled(tr("%1 disconnected."), ShownText::name(roster.row(i))));
    roster.setRow(i, Roster::kOpen);
    // The slot was closed above, so it is not among the connected slots.
    queueForConnectedSlots(makeLine(TagId::Disconnected, numericField(qint64(i))));
}

void Room::closeMember()
{
    net.sckConnect().Close();
    m_heardFromHost = false;
    m_hostLetGo = false;
    m_earlier = Earlier::Before;
    m_sources.remove(-1);
    queue.forgetSource(-1);
}

void Room::queueForConnectedSlots(const QString& text, const std::function<bool(int)>& skip)
{
    const int n = slotBound();
    for (int i = 0; i < n; ++i) {
        // A member given up still has its own lines handled, but takes no more.
        if (slotConnected(i) && !(skip && skip(i)) && !leaving(i))
            queue.append(text, Connections::slotTarget(i));
    }
}

void Room::queueForRoom(const QString& text)
{
    if (memberConnected())
        queue.append(text, Connections::memberTarget());
    else
        queueForConnectedSlots(text);
}

void Room::SendPeopleList(int viConnection)
{
    if (!slotConnected(viConnection))
        return;
    const QString target = Connections::slotTarget(viConnection);
    const int n = slotBound();
    // Each row's line is made once and shared by every newcomer's queue.
    for (int i = 0; i < n; ++i)
        queue.append(roster.peopleLine(i), target);
    queue.append(makeLine(TagId::HostRefresh, view.ownName()), target);
}

void Room::SendBoard(int viConnection)
{
    if (!slotConnected(viConnection))
        return;
    // Encoded once until the board changes; the newcomers' lines share the text.
    queue.append(m_boardLine.line(view.boardPicture()), Connections::slotTarget(viConnection));
}

void Room::SendEarlier(int viConnection)
{
    if (!settings.bShowEarlier || !slotConnected(viConnection))
        return;
    const QString target = Connections::slotTarget(viConnection);
    for (const QString& line : m_recent)
        queue.append(makeLine(TagId::Earlier, line), target);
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
        view.appendQuietly(tr("— Earlier in the room, before you joined —"));
    }
    if (m_earlier == Earlier::Showing)
        view.appendQuietly(line);
}

void Room::earlierEnds()
{
    if (m_earlier == Earlier::Showing)
        view.appendQuietly(tr("— End of the earlier talk —"));
    if (m_earlier != Earlier::Before)
        m_earlier = Earlier::Over;
}

void Room::SendPersonName(int viConnection)
{
    queueForConnectedSlots(roster.peopleLine(viConnection));
}

bool Room::Unload()
{
    if (bQuitting || m_exited)
        return endExit();
    return false;
}

bool Room::exitConfirmed()
{
    if (memberConnected()) {
        queue.append(makeLine(TagId::Disconnect), Connections::memberTarget());
        appendStatus(tr("Disconnecting..."));
        net.sckConnect().Tag = QStringLiteral("Quit");
        // Bounded from the first Yes; asking again does not push it back.
        if (!m_quitTimer.isActive())
            m_quitTimer.start(quitWait);
        return false;
    }
    closeMember();
    const int n = slotBound();
    for (int i = 0; i < n; ++i)
        closeSlot(i);
    return endExit();
}

bool Room::endExit()
{
    // A close that reaches the window after the exit has ended writes nothing more.
    if (!m_exited) {
        m_exited = true;
        WritePreferences(m_preferencesPath, settings);
    }
    return true;
}

Room::Source& Room::sourceOf(int source)
{
    auto it = m_sources.find(source);
    if (it == m_sources.end()) {
        // The member takes longer lines from its host than the host from members.
        it = m_sources.insert(source, Source{LineBuffer(source < 0 ? LineBuffer::kMaxLineFromHost
                                                                   : LineBuffer::kMaxLine),
                                             {}, 0, false, 0, {}});
    }
    return *it;
}

void Room::readSource(int source)
{
    Source& s = sourceOf(source);
    // A source over its bound is not read: what it sends waits in its socket,
    // and once that is full TCP makes the sender wait. Lines taken earlier
    // are handled before any more are read.
    if (s.paused || !handleHeld(source))
        return;
    SocketControl& socket = source < 0 ? net.sckConnect() : net.sckConnection(source);
    const QByteArray bytes = socket.GetData();
    // Handling may have closed the connection and forgotten the source.
    const auto it = m_sources.find(source);
    if (it == m_sources.end())
        return;
    it->readAt = queue.now();
    it->held = it->buffer.feed(bytes);
    if (handleHeld(source))
        leaveIfDone(source);
}

void Room::peerClosed(int source, std::function<void()> leave)
{
    Source& s = sourceOf(source);
    if (s.leave)
        return; // already closing
    s.leave = std::move(leave);
    // Nothing more reaches this peer: what waits for it would only hold up
    // the sources it was charged to, this one among them.
    queue.dropTarget(source < 0 ? Connections::memberTarget() : Connections::slotTarget(source));
    // The socket still holds what arrived before the close (a bounded read
    // buffer's worth); reading it ends in leaveIfDone, now or once drained.
    readSource(source);
}

void Room::leaveIfDone(int source)
{
    const auto it = m_sources.find(source);
    if (it == m_sources.end() || !it->leave || it->paused || it->next < it->held.size())
        return;
    // A last line without its CR LF may be cut short: it is not handled.
    const std::function<void()> leave = std::move(it->leave);
    it->leave = {};
    leave();
}

void Room::pause(Source& s)
{
    s.paused = true;
    if (!m_openTimer.isActive())
        m_openTimer.start();
}

bool Room::handleHeld(int source, bool force)
{
    // Line by line, each handler with its relays to its end, until the source
    // is over its bound; the rest waits for its lines to drain.
    for (;;) {
        const auto it = m_sources.find(source);
        if (it == m_sources.end())
            return false; // its connection ended on the way
        if (!force && queue.overBound(source)) {
            pause(*it);
            return false;
        }
        if (it->next >= it->held.size()) {
            it->held.clear();
            it->next = 0;
            return true;
        }
        const QString line = std::move(it->held[it->next++]);
        queue.chargeTo(source);
        m_dispatcher->processLine(line, source);
        queue.chargeTo(OutgoingQueue::kNoSource);
        if (source < 0) {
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
    const qint64 now = queue.now();
    const QList<int> sources = m_sources.keys();
    for (int source : sources) {
        auto it = m_sources.find(source);
        if (it == m_sources.end() || (!it->paused && it->next >= it->held.size()))
            continue;
        anyPaused = true;
        if (now - it->readAt < kOpenMs)
            continue;
        // What it had waiting, and one read of its socket, go on beyond its
        // bound: the kernel sees its window open, and the sender keeps its link.
        it->readAt = now;
        if (!handleHeld(source, true))
            continue;
        const bool connected = source < 0 ? memberConnected() : slotConnected(source);
        if (connected || it->leave) {
            SocketControl& socket = source < 0 ? net.sckConnect() : net.sckConnection(source);
            const QByteArray bytes = socket.GetData();
            it = m_sources.find(source);
            if (it == m_sources.end())
                continue;
            it->readAt = now;
            it->held = it->buffer.feed(bytes);
            if (!handleHeld(source, true))
                continue;
        }
        it = m_sources.find(source);
        if (it == m_sources.end())
            continue;
        if (!queue.overBound(source)) {
            it->paused = false;
            if (connected || it->leave)
                QMetaObject::invokeMethod(this, [this, source] {
                    const auto again = m_sources.constFind(source);
                    if (again != m_sources.cend() && !again->paused)
                        readSource(source);
                }, Qt::QueuedConnection);
        }
        leaveIfDone(source);
    }
    if (!anyPaused)
        m_openTimer.stop();
}

void Room::onSourceDrained(int source)
{
    const auto it = m_sources.find(source);
    if (it == m_sources.end() || !it->paused)
        return;
    it->paused = false;
    // Outside the send step or the close that told it: the held lines first,
    // then whatever waited in the socket.
    QMetaObject::invokeMethod(
        this,
        [this, source] {
            const auto again = m_sources.constFind(source);
            if (again == m_sources.cend() || again->paused)
                return;
            const bool connected = source < 0 ? memberConnected() : slotConnected(source);
            if (connected || again->leave)
                readSource(source);
        },
        Qt::QueuedConnection);
}

void Room::onTargetStalled(int target)
{
    // A peer that has taken nothing for long, or is hopelessly behind, is
    // treated as gone, just as if it had closed the connection: what it sent
    // before is still handled.
    if (target < 0) {
        if (memberConnected())
            peerClosed(-1, [this] { m_joining->onMemberClosed(); });
    } else if (slotConnected(target)) {
        peerClosed(target, [this, target] { m_hosting->onSlotClosed(target); });
    }
}

} // namespace tolvane
