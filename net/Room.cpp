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
    connect(&net, &Connections::slotClosed, this, [this](int i) { m_hosting->onSlotClosed(i); });
    connect(&net, &Connections::slotDataArrival, this, &Room::onSlotData);
    connect(&net, &Connections::memberDataArrival, this, &Room::onMemberData);
    connect(&net, &Connections::memberClosed, this, [this] { m_joining->onMemberClosed(); });
    connect(&net, &Connections::memberConnectFailed, this,
            [this] { m_joining->onConnectFailed(); });

    m_quitTimer.setSingleShot(true);
    connect(&m_quitTimer, &QTimer::timeout, this, [this] {
        // A frozen host or a silent drop: end the exit as the host's close would.
        if (!bQuitting && memberConnected() && net.sckConnect().Tag == QLatin1StringView("Quit"))
            m_joining->onMemberClosed();
    });
}

Room::~Room() = default;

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
    return net.sckConnect().State() != SocketControl::sckClosed;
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
    queue.clear();
    view.setKickVisible(false);
    view.setHostLabel(QString());
    roster.clear();
    view.clearTranscript();
    view.clearCanvas();
}

void Room::closeSlot(int i)
{
    if (i < 0 || i >= net.slotCount())
        return;
    if (slotState(i) != SocketControl::sckClosed)
        net.sckConnection(i).Close();
    queue.dropTarget(Connections::slotTarget(i));
    m_buffers.remove(i);
}

void Room::memberLeft(int i)
{
    closeSlot(i);
    MakeListen();
    appendStatus(roster.row(i) + QStringLiteral(" disconnected."));
    roster.setRow(i, Roster::kOpen);
    // The slot was closed above, so it is not among the connected slots.
    queueForConnectedSlots(makeLine(TagId::Disconnected, numericField(qint64(i))));
}

void Room::closeMember()
{
    net.sckConnect().Close();
    m_buffers.remove(-1);
}

void Room::queueForConnectedSlots(const QString& text, const std::function<bool(int)>& skip)
{
    const int n = slotBound();
    for (int i = 0; i < n; ++i) {
        if (slotConnected(i) && !(skip && skip(i)))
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
    for (int i = 0; i < n; ++i)
        queue.append(makeLine(TagId::People, numericField(qint64(i)) + roster.row(i)), target);
    queue.append(makeLine(TagId::HostRefresh, view.ownName()), target);
}

void Room::SendBoard(int viConnection)
{
    if (!slotConnected(viConnection))
        return;
    queue.append(makeLine(TagId::Board, boardPayload(view.boardPicture())),
                 Connections::slotTarget(viConnection));
}

void Room::SendPersonName(int viConnection)
{
    queueForConnectedSlots(
        makeLine(TagId::People, numericField(qint64(viConnection)) + roster.row(viConnection)));
}

bool Room::Unload(const std::function<bool()>& confirmExit)
{
    if (bQuitting) {
        WritePreferences(m_preferencesPath, settings);
        return true;
    }
    if (!confirmExit())
        return false;
    if (memberConnected()) {
        queue.append(makeLine(TagId::Disconnect), Connections::memberTarget());
        appendStatus(QStringLiteral("Disconnecting..."));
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
    WritePreferences(m_preferencesPath, settings);
    return true;
}

void Room::onSlotData(int i)
{
    const QStringList lines = m_buffers[i].feed(net.sckConnection(i).GetData());
    m_dispatcher->ProcessData(lines, i);
}

void Room::onMemberData()
{
    auto buffer = m_buffers.find(-1);
    if (buffer == m_buffers.end())
        buffer = m_buffers.insert(-1, LineBuffer(LineBuffer::kMaxLineFromHost));
    const QStringList lines = buffer->feed(net.sckConnect().GetData());
    m_dispatcher->ProcessData(lines, -1);
}

} // namespace tolvane
