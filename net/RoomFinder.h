#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>

class QUdpSocket;

namespace tolvane {

// The asking side of finding rooms: one round sends the question to every
// destination of the finding scope and collects the answers for a second.
class RoomFinder : public QObject {
    Q_OBJECT
public:
    struct FoundRoom {
        QString name;
        QString address;
        bool isPrivate = false; // it needs a password
        friend bool operator==(const FoundRoom&, const FoundRoom&) = default;
    };
    static constexpr int kRoundMs = 1000;
    // What a flood of answers may cost: rooms past this many are dropped.
    static constexpr int kMaxRooms = 64;

    explicit RoomFinder(QObject* parent = nullptr);
    ~RoomFinder() override;

    // Starts a round asking on port, the rooms' first port; the rooms of an
    // earlier round are forgotten. Nothing is sent for a port outside 1 to
    // 65535 or when no UDP socket can be had; the round then ends at once.
    void ask(qint32 port);
    bool isAsking() const { return m_socket != nullptr; }

    // One row per address in the order first heard; an address that answers
    // again keeps its row and takes the newer name.
    const QList<FoundRoom>& rooms() const { return m_rooms; }

    // "address — name", the row shown in the list; a private room's is
    // "address (password) — name". The address comes first, so a name however
    // long or however worded cannot push it (or the mark) out of view or pass
    // for another room's address.
    static QString entryText(const FoundRoom& room);

signals:
    void roomsChanged();
    void finished();

private:
    void onReadyRead();
    void endRound();

    std::unique_ptr<QUdpSocket> m_socket;
    QTimer m_round;
    quint16 m_port = 0;
    QList<FoundRoom> m_rooms;
};

} // namespace tolvane
