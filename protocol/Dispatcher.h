#pragma once

#include <QString>
#include <QStringList>
#include <array>

namespace tolvane {

class Room;
struct TagSpec;

// One received line whose fields have been checked against its tag.
struct Message {
    QString payload;
    int source = -1;                // slot index, -1 for the member socket
    std::array<qint32, 5> numbers{}; // the converted numeric fields, in order
};

// Acts on received lines by their tag; on the host it relays chat, drawing,
// clear and join lines to the other members.
class Dispatcher {
public:
    explicit Dispatcher(Room& room) : m_room(room) {}

    // Complete lines of one arrival, in order, from slot viConnection (or -1).
    void ProcessData(const QStringList& lines, int viConnection);
    void processLine(const QString& line, int viConnection);

    void onChangeName(const Message& m);
    void onClearDraw(const Message& m);
    void onDisconnect(const Message& m);
    void onDisconnected(const Message& m);
    void onHost(const Message& m);
    void onHostChangeName(const Message& m);
    void onJoined(const Message& m);
    void onKicked(const Message& m);
    void onLine(const Message& m);
    void onMessage(const Message& m);
    void onPeople(const Message& m);

private:
    bool accepted(const TagSpec& entry, int source) const;
    bool readFields(const TagSpec& entry, Message& m) const;
    void relay(const QString& text, int source);

    Room& m_room;
};

} // namespace tolvane
