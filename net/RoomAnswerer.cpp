#include "net/RoomAnswerer.h"

#include "net/FindingScope.h"

#include <QNetworkProxy>
#include <QUdpSocket>

namespace tolvane {

RoomAnswerer::RoomAnswerer(NameSource name, QObject* parent)
    : QObject(parent), m_name(std::move(name))
{
}

RoomAnswerer::~RoomAnswerer() = default;

bool RoomAnswerer::start(qint32 port)
{
    stop();
    if (port < 1 || port > 65535) {
        m_error = tr("The port is outside 1 to 65535.");
        return false;
    }
    auto socket = std::make_unique<QUdpSocket>();
    // Datagrams for the local network only: no proxy. Left to the default, Qt
    // asks the system's proxy configuration on every bind (libproxy, waiting
    // on a thread of its own) for an answer that can only be "none".
    socket->setProxy(QNetworkProxy::NoProxy);
    // Not shared: a second hosting copy with the same port plan must learn
    // that this one already answers, not split the questions with it.
    if (!socket->bind(findingScope().answerOn, quint16(port), QAbstractSocket::DontShareAddress)) {
        m_error = socket->errorString();
        return false;
    }
    connect(socket.get(), &QUdpSocket::readyRead, this, &RoomAnswerer::onReadyRead);
    m_socket = std::move(socket);
    m_broadcastsAt = -1;
    m_error.clear();
    return true;
}

void RoomAnswerer::stop()
{
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->close();
        m_socket.reset();
    }
}

void RoomAnswerer::onReadyRead()
{
    // One byte more than the question: a longer datagram arrives cut to that
    // length and so can never equal it.
    char buffer[finding::kQuestion.size() + 1];
    while (m_socket && m_socket->hasPendingDatagrams()) {
        QHostAddress sender;
        quint16 senderPort = 0;
        const qint64 n = m_socket->readDatagram(buffer, qint64(sizeof buffer), &sender, &senderPort);
        if (n < 0)
            break;
        // Networks come and go (a cable, a new lease): their broadcast
        // addresses are read again, but at most once a second however many
        // questions come.
        const qint64 now = m_clock.now();
        if (m_broadcastsAt < 0 || now - m_broadcastsAt >= 1000) {
            m_rules.setLocalBroadcasts(findingScope().localBroadcasts());
            m_broadcastsAt = now;
        }
        if (!m_rules.take(QByteArrayView(buffer, n), sender, senderPort, now))
            continue;
        m_socket->writeDatagram(finding::answer(m_name(), isPrivate && isPrivate()), sender, senderPort);
    }
}

} // namespace tolvane
