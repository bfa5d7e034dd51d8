#pragma once

#include "net/Connections.h"
#include "net/Delivery.h"
#include "net/RecentTalk.h"
#include "net/RoomAnswerer.h"
#include "net/RoomView.h"
#include "protocol/BoardPicture.h"
#include "protocol/Dispatcher.h"
#include "protocol/Roster.h"
#include "settings/Preferences.h"

#include <QCoreApplication>
#include <functional>

namespace tolvane {

// The host's side of a room: hosting on the connection slots, a newcomer's
// greeting, relaying, and a member's leaving. The room gives it the parts it
// works on and three of its own procedures.
class Hosting : public HostDuties {
    Q_DECLARE_TR_FUNCTIONS(tolvane::Hosting)
public:
    struct Parts {
        Settings& settings;
        RoomView& view;
        Connections& net;
        Delivery& delivery;
        Roster& roster;
        RoomAnswerer& answerer;
        const RecentTalk& recent;
        // Any socket in use: the window refuses to host.
        std::function<bool()> busy;
        // Empties the window (ClearStuff).
        std::function<void()> clearStuff;
        // Closes the member socket and forgets its connection.
        std::function<void()> closeMember;
    };
    explicit Hosting(Parts parts);

    void cmdHost_Click();
    // The host's half of Disconnect: every slot closes and the room ends.
    void closeRoom();
    void onConnectionRequest(int i, qintptr requestId);
    // Slot i's connection has ended and what it sent is handled.
    void onSlotClosed(int i);

    // Sets the lowest closed slot listening; a slot that cannot listen is named
    // in the status pane with the reason.
    void MakeListen();

    // Not a connected member, and the roster has rows.
    bool isHostingTest() const override;
    void memberLeft(int i) override;
    void relay(const QString& text, PeerId except) override { m_p.delivery.relay(text, except); }
    void SendPeopleList(int viConnection) override;
    void SendPersonName(int viConnection) override;
    void SendBoard(int viConnection) override;
    void SendEarlier(int viConnection) override;
    void memberSpeaks(int i, const QStringList& words) override;
    void passWhisper(int i, qint32 number, const QString& payload) override;
    bool sendWhisper(qint32 number, const QString& payload) override;

private:
    // "[People Features]" for row i: what its member can do, and its number.
    QString peopleFeaturesLine(int i) const;
    // The connected slot whose member takes private lines under that number, or -1.
    int whisperTarget(qint32 number) const;

    Parts m_p;
    // The last number given to a member: each member that says what it can
    // do gets the next, never given again while this copy runs, so a
    // private line meant for one who left never reaches one who came after.
    qint32 m_lastNumber = 0;
    BoardLineCache m_boardLine;
};

} // namespace tolvane
