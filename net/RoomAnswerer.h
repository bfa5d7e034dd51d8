#pragma once

#include "net/Finding.h"
#include "protocol/Clock.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QUdpSocket;

namespace tolvane {

// The answering side of finding rooms: while a copy hosts, a UDP socket on the
// room's first port answers every question it may (finding::AnswerRules) with
// the room's name as it is at that moment.
class RoomAnswerer : public QObject {
    Q_OBJECT
public:
    using NameSource = std::function<QString()>;

    explicit RoomAnswerer(NameSource name, QObject* parent = nullptr);
    // Asked with every answer: a private room answers as one.
    std::function<bool()> isPrivate;
    ~RoomAnswerer() override;

    // Listens on port at the finding scope's address. False, with the reason
    // in errorString(), when the port cannot be bound.
    bool start(qint32 port);
    void stop();
    bool isAnswering() const { return m_socket != nullptr; }
    QString errorString() const { return m_error; }

private:
    void onReadyRead();

    NameSource m_name;
    std::unique_ptr<QUdpSocket> m_socket;
    finding::AnswerRules m_rules;
    Clock m_clock;
    qint64 m_broadcastsAt = -1; // when the rules were last given the broadcast addresses
    QString m_error;
};

} // namespace tolvane
