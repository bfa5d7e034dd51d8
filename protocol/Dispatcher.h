#pragma once

#include "protocol/PeerId.h"
#include "protocol/ShownText.h"

#include <QCoreApplication>
#include <QImage>
#include <QString>
#include <QStringList>
#include <array>

namespace tolvane {

class Roster;
struct TagSpec;

// One received line whose fields have been checked against its tag.
struct Message {
    QString payload;
    PeerId source = PeerId::member(); // where it came from
    std::array<qint32, 5> numbers{}; // the converted numeric fields, in order
    QImage picture;                  // the decoded picture of a Picture payload
};

// What every received line may show: the window's panes, label and canvas.
class RoomScreen {
public:
    virtual ~RoomScreen() = default;

    virtual void appendStatus(const ShownText& entry) = 0;
    // A chat line received from the room, for the transcript.
    virtual void appendTranscript(const ShownText& line) = 0;
    virtual void setHostLabel(const QString& text) = 0;
    virtual void clearCanvas() = 0;
    virtual void drawSegment(float x1, float y1, float x2, float y2, qint32 colourRef) = 0;
    // Replaces the whole canvas with a picture of the board's logical size.
    virtual void setBoardPicture(const QImage& picture) = 0;
    // A private line for this copy's user from someone else, for the
    // transcript: never kept for newcomers.
    virtual void appendWhisper(const ShownText& line) = 0;
};

// What the host does for its members' lines. The host side implements it.
class HostDuties {
public:
    virtual ~HostDuties() = default;

    virtual bool isHostingTest() const = 0;
    // Slot i's member has left: its slot closes, its row opens, the others are told.
    virtual void memberLeft(int i) = 0;
    // Queues the text for every connected slot but the one it came from.
    virtual void relay(const QString& text, PeerId except) = 0;
    virtual void SendPeopleList(int viConnection) = 0;
    virtual void SendPersonName(int viConnection) = 0;
    // The board as it is now, for the member on that slot.
    virtual void SendBoard(int viConnection) = 0;
    // The host's recent talk, for the member on that slot, right after its board.
    virtual void SendEarlier(int viConnection) = 0;
    // Slot i's member said what it can do (the words this copy speaks too).
    virtual void memberSpeaks(int i, const QStringList& words) = 0;
    // Slot i's member sent a private line for the member with that number:
    // it goes to that member alone, or back as lost.
    virtual void passWhisper(int i, qint32 number, const QString& payload) = 0;
    // The host's own private line for the member with that number; false
    // when nobody who can take it is there under it.
    virtual bool sendWhisper(qint32 number, const QString& payload) = 0;
};

// What a member does with its host's lines. The member side implements it.
class MemberDuties {
public:
    virtual ~MemberDuties() = default;

    // The host's board came; its recent talk may follow.
    virtual void earlierMayFollow() = 0;
    // One line of the host's recent talk, shown only where it may follow the board.
    virtual void takeEarlier(const ShownText& line) = 0;
    // A line from the host that is not recent talk; whatever recent talk
    // came before it has ended.
    virtual void earlierEnds() = 0;
    // The host said "[Disconnect]": it lets this member go.
    virtual void hostLetsGo() = 0;
    // The host said "[Kicked By]": it removes this member; hostName is its name.
    virtual void hostRemovesYou(const QString& hostName) = 0;
    // The host said its room needs a password.
    virtual void roomIsPrivate() = 0;
    // The host said what it can do (the words this copy speaks too).
    virtual void hostSpeaks(const QStringList& words) = 0;
    virtual bool hostSpeaks(QStringView word) const = 0;
    // A private line for the member with that number (0: the host), through
    // the host; false when nobody who can take it is there under it.
    virtual bool sendWhisper(qint32 number, const QString& name, const QString& payload) = 0;
    // The host found nobody under that number for this member's private line.
    virtual void whisperLost(qint32 number) = 0;
};

// Acts on received lines by their tag; on the host it relays chat, drawing,
// clear and join lines to the other members.
class Dispatcher {
    Q_DECLARE_TR_FUNCTIONS(tolvane::Dispatcher)
public:
    Dispatcher(RoomScreen& screen, HostDuties& host, MemberDuties& member, Roster& roster)
        : m_screen(screen), m_host(host), m_member(member), m_roster(roster)
    {
    }

    // Complete lines of one arrival, in order, from one peer.
    void ProcessData(const QStringList& lines, PeerId viConnection);
    void processLine(const QString& line, PeerId viConnection);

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
    void onBoard(const Message& m);
    void onPrivateRoom(const Message& m);
    void onEarlier(const Message& m);
    void onFeatures(const Message& m);
    void onPeopleFeatures(const Message& m);
    void onWhisper(const Message& m);
    void onWhisperLost(const Message& m);
    void onKickedBy(const Message& m);

private:
    bool accepted(const TagSpec& entry, PeerId source) const;
    bool readFields(const TagSpec& entry, Message& m) const;
    qsizetype senderLength(const QString& payload, PeerId source) const;
    RoomScreen& m_screen;
    HostDuties& m_host;
    MemberDuties& m_member;
    Roster& m_roster;
    // The host's name as it last told it (on a member).
    QString m_hostName;
};

} // namespace tolvane
