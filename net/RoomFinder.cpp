/*
 * Asks the local network for rooms, one round at a time, and keeps a list of those that answer.
 * ask() drops the round before, sends the question from a fresh UDP socket and starts the timer;
 * answers then pass through onReadyRead() into m_rooms until the timeout closes the socket in
 * endRound(). The socket is held just while a round runs, which is what isAsking() tells. The
 * rooms found stay until the next ask().
 */
#include "net/RoomFinder.h"

#include "net/Finding.h"
#include "net/FindingScope.h"

#include <QNetworkProxy>
#include <QUdpSocket>

#include <algorithm>

namespace tolvane {

RoomFinder::RoomFinder(QObject* parent) : QObject(parent)
{
    m_round.setSingleShot(true);
    m_round.setInterval(kRoundMs);
    connect(&m_round, &QTimer::timeout, this, &RoomFinder::endRound);
}

RoomFinder::~RoomFinder() = default;

QString RoomFinder::entryText(const FoundRoom& room)
{
    //: A room found on the network that needs a password; %1 is its address.
    const QString address = room.isPrivate ? tr("%1 (password)").arg(room.address) : room.address;
    return address + QStringLiteral(" \u2014 ") + room.name;
}

void RoomFinder::ask(qint32 port)
{
    // A round cut short here emits no finished() of its own, and its timeout must not end the new
    // round early.
    m_round.stop();
    m_socket.reset();
    const bool hadRooms = !m_rooms.isEmpty();
    m_rooms.clear();
    if (hadRooms)
        emit roomsChanged();

    auto socket = std::make_unique<QUdpSocket>();
    // The question goes straight onto the local network, never by a proxy.
    socket->setProxy(QNetworkProxy::NoProxy);
    // Port 0 lets the system pick a free one, so asking does not collide with a room answering on
    // the asked port of this same computer.
    if (port < 1 || port > 65535 || !socket->bind(QHostAddress(QHostAddress::AnyIPv4), 0)) {
        // Emitted before ask() returns, with no socket held and the timer stopped.
        emit finished();
        return;
    }
    m_port = quint16(port);
    connect(socket.get(), &QUdpSocket::readyRead, this, &RoomFinder::onReadyRead);
    const QByteArray question = finding::question();
    for (const QHostAddress& destination : findingScope().destinations())
        socket->writeDatagram(question, destination, m_port);
    m_socket = std::move(socket);
    m_round.start();
}

void RoomFinder::onReadyRead()
{
    bool changed = false;
    // One byte more than the longest answer, so a longer datagram is seen as such.
    QByteArray buffer(finding::kMaxAnswerBytes + 1, Qt::Uninitialized);
    while (m_socket && m_socket->hasPendingDatagrams()) {
        QHostAddress sender;
        quint16 senderPort = 0;
        const qint64 n = m_socket->readDatagram(buffer.data(), buffer.size(), &sender, &senderPort);
        if (n < 0)
            break;
        // Answers come from the port asked; anything else is not one.
        if (senderPort != m_port || sender.protocol() != QAbstractSocket::IPv4Protocol)
            continue;
        bool isPrivate = false;
        const auto name = finding::answerName(QByteArrayView(buffer.constData(), n), &isPrivate);
        if (!name)
            continue;
        const QString address = sender.toString();
        auto row = std::find_if(m_rooms.begin(), m_rooms.end(),
                                [&](const FoundRoom& r) { return r.address == address; });
        // A full list still updates the rows it has; just new addresses are dropped.
        if (row != m_rooms.end()) {
            if (row->name != *name || row->isPrivate != isPrivate) {
                row->name = *name;
                row->isPrivate = isPrivate;
                changed = true;
            }
        } else if (m_rooms.size() < kMaxRooms) {
            m_rooms.append({*name, address, isPrivate});
            changed = true;
        }
    }
    // One signal for the whole batch, and none when the answers only repeat known rows.
    if (changed)
        emit roomsChanged();
}

void RoomFinder::endRound()
{
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket.reset();
    }
    // Last, with the socket already gone: a listener finds isAsking() false and can call ask()
    // again from its slot.
    emit finished();
}

} // namespace tolvane
