#include "net/Hosting.h"

#include "net/Finding.h"
#include "protocol/FeatureWords.h"
#include "protocol/LineFormat.h"
#include "protocol/Tags.h"

namespace tolvane {

Hosting::Hosting(Parts parts) : m_p(std::move(parts))
{
    QObject::connect(&m_p.net, &Connections::slotConnectionRequest,
                     [this](int i, qintptr request) { onConnectionRequest(i, request); });
}

void Hosting::cmdHost_Click()
{
    if (m_p.busy()) {
        m_p.view.showBusyNotice();
        return;
    }
    Delivery& d = m_p.delivery;
    m_p.clearStuff();
    m_p.closeMember();
    const int n = d.slotBound();
    for (int i = 0; i < n; ++i) {
        d.closeSlot(i);
        SocketControl& slot = m_p.net.sckConnection(i);
        // 32-bit sums that wrap like the settings' type; a port out of range
        // is refused by Listen and named in the status pane.
        slot.LocalPort = qint32(quint32(m_p.settings.lFirstLocalPort) + quint32(i));
        slot.RemotePort = qint32(quint32(m_p.settings.lFirstRemotePort) + quint32(i));
    }
    m_p.roster.build(n);
    RoomKey& key = m_p.net.roomKey;
    // A password makes the room private: its key is derived off this thread
    // while slot 0 listens; connections wait for it.
    if (key.isPrivate() && !RoomKey::tlsAvailable()) {
        m_p.view.appendStatus(tr("Unable to host a private room: this system's Qt has no TLS with pre-shared keys."));
        m_p.clearStuff();
        return;
    }
    key.startHosting();
    MakeListen();
    if (n > 0 && d.slotState(0) != SocketControl::sckListening) {
        // MakeListen named the port and the reason; nothing listens, so this
        // is no room: back to idle, where Port Settings can be changed.
        d.closeSlot(0);
        m_p.clearStuff();
        return;
    }
    m_p.view.appendStatus(key.isHostingPrivately() ? tr("Hosting a private room.") : tr("Hosting."));
    m_p.view.setHostLabel(m_p.view.ownName());
    m_p.view.setKickVisible(true);
    // Hosting goes on without it: members can still type the address.
    RoomAnswerer& answerer = m_p.answerer;
    if (!answerer.start(m_p.settings.lFirstLocalPort)) {
        //: Status line; %1 is a port number, %2 the system's reason.
        m_p.view.appendStatus(tr("Other copies cannot find this room: unable to listen on UDP port %1: %2")
                                  .arg(m_p.settings.lFirstLocalPort)
                                  .arg(finding::withoutLineBreaks(answerer.errorString())));
    }
}

void Hosting::onConnectionRequest(int i, qintptr requestId)
{
    m_p.delivery.closeSlot(i);
    m_p.net.sckConnection(i).Accept(requestId);
    m_p.delivery.toSlot(i, makeLine(TagId::Host, m_p.view.ownName()));
    MakeListen();
}

void Hosting::onSlotClosed(int i)
{
    // A member whose connection dropped (program killed, or its machine
    // silent until the link was given up) has left as surely as one that
    // said "[Disconnect]": the others must hear it.
    if (isHostingTest() && m_p.roster.hasRow(i) && !m_p.roster.isOpen(i)) {
        memberLeft(i);
        return;
    }
    m_p.delivery.closeSlot(i);
    if (isHostingTest())
        MakeListen();
}

void Hosting::closeRoom()
{
    m_p.delivery.closeAllSlots();
    m_p.view.appendStatus(tr("Disconnected."));
    m_p.clearStuff();
}

void Hosting::MakeListen()
{
    const int n = m_p.delivery.slotBound();
    for (int i = 0; i < n; ++i) {
        if (m_p.delivery.slotState(i) != SocketControl::sckClosed)
            continue;
        SocketControl& slot = m_p.net.sckConnection(i);
        if (!slot.Listen()) {
            m_p.view.appendStatus(QCoreApplication::translate("tolvane::Room", "Unable to listen on port %1: %2")
                                      .arg(slot.LocalPort)
                                      .arg(slot.lastError()));
        }
        return;
    }
}

bool Hosting::isHostingTest() const
{
    return m_p.roster.count() >= 1 && !m_p.delivery.memberConnected();
}

void Hosting::memberLeft(int i)
{
    m_p.delivery.closeSlot(i);
    MakeListen();
    //: Status line; %1 is a member's name.
    m_p.view.appendStatus(ShownText::filled(QCoreApplication::translate("tolvane::Room", "%1 disconnected."),
                                            ShownText::name(m_p.roster.row(i))));
    m_p.roster.openRow(i);
    // The slot was closed above, so it is not among the connected slots.
    m_p.delivery.toConnectedSlots(makeLine(TagId::Disconnected, numericField(qint64(i))));
}

void Hosting::SendPeopleList(int viConnection)
{
    if (!m_p.delivery.slotConnected(viConnection))
        return;
    const int n = m_p.delivery.slotBound();
    // Each row's line is made once and shared by every newcomer's queue.
    for (int i = 0; i < n; ++i)
        m_p.delivery.toSlot(viConnection, m_p.roster.peopleLine(i));
    m_p.delivery.toSlot(viConnection, makeLine(TagId::HostRefresh, m_p.view.ownName()));
}

void Hosting::SendPersonName(int viConnection)
{
    m_p.delivery.toConnectedSlots(m_p.roster.peopleLine(viConnection));
}

void Hosting::SendBoard(int viConnection)
{
    if (!m_p.delivery.slotConnected(viConnection))
        return;
    // Encoded once until the board changes; the newcomers' lines share the text.
    m_p.delivery.toSlot(viConnection, m_boardLine.line(m_p.view.boardPicture()));
}

void Hosting::SendEarlier(int viConnection)
{
    if (!m_p.settings.bShowEarlier || !m_p.delivery.slotConnected(viConnection))
        return;
    for (const QString& line : m_p.recent.lines())
        m_p.delivery.toSlot(viConnection, makeLine(TagId::Earlier, line));
}

void Hosting::memberSpeaks(int i, const QStringList& words)
{
    Roster& roster = m_p.roster;
    Delivery& d = m_p.delivery;
    // Taken from a member that has joined, and only while this copy hosts.
    if (!isHostingTest() || roster.isOpen(i) || !d.slotConnected(i))
        return;
    const bool first = !roster.hasFeatures(i);
    roster.setFeatures(i, first ? ++m_lastNumber : roster.number(i), words);
    const int n = d.slotBound();
    if (first) {
        // The answer: what the host can do, and what every other member can.
        d.toSlot(i, makeLine(TagId::Features, ownFeaturesPayload()));
        for (int j = 0; j < n; ++j) {
            if (j != i && roster.hasFeatures(j) && !roster.isOpen(j))
                d.toSlot(i, peopleFeaturesLine(j));
        }
    }
    // The others hear of it; a member that never said what it can do would
    // not understand the line.
    const QString line = peopleFeaturesLine(i);
    d.toConnectedSlots(line, [&roster, i](int j) { return j == i || !roster.hasFeatures(j); });
}

QString Hosting::peopleFeaturesLine(int i) const
{
    const Roster& roster = m_p.roster;
    return makeLine(TagId::PeopleFeatures, numericField(qint64(i)) + numericField(qint64(roster.number(i)))
                                               + roster.featureWords(i).join(u' '));
}

int Hosting::whisperTarget(qint32 number) const
{
    const int row = m_p.roster.rowOfNumber(number);
    if (row < 0 || !m_p.delivery.slotConnected(row) || !m_p.roster.speaks(row, feature::kWhisper))
        return -1;
    return row;
}

void Hosting::passWhisper(int i, qint32 number, const QString& payload)
{
    const int row = whisperTarget(number);
    if (row < 0) {
        m_p.delivery.toSlot(i, makeLine(TagId::WhisperLost, numericField(qint64(number))));
        return;
    }
    // To that member alone, from the sender's number; the host shows nothing of it.
    m_p.delivery.toSlot(row, makeLine(TagId::Whisper, numericField(qint64(m_p.roster.number(i))) + payload));
}

bool Hosting::sendWhisper(qint32 number, const QString& payload)
{
    const int row = whisperTarget(number);
    if (row < 0 || !isHostingTest())
        return false;
    m_p.delivery.toSlot(row, makeLine(TagId::Whisper, numericField(qint64(0)) + payload));
    return true;
}

} // namespace tolvane
