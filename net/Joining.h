#pragma once

#include "net/Backoff.h"
#include "net/Connections.h"
#include "net/Delivery.h"
#include "net/EarlierTalk.h"
#include "net/RecentTalk.h"
#include "net/RoomView.h"
#include "protocol/Dispatcher.h"
#include "protocol/OutgoingQueue.h"
#include "protocol/Roster.h"
#include "settings/Preferences.h"

#include <QCoreApplication>
#include <QHash>

#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>

namespace tolvane {

// Joining a room over the member socket, leaving it, and the member socket's
// close. A member that loses its host tries the same address again by itself,
// as Connect would, after the waits of a Backoff, and keeps its transcript
// and board meanwhile. Lost is a dead link or a reset; and, from a host that
// has shown it is this program (it sent "[Board]"), any end without its
// goodbye ("[Disconnect]") or kick notice ("[Kicked By]"), since such a host
// says one before every close of its own. That goodbye, a kick, an older
// host's close and the user's Disconnect or Close end the room for good; its
// talk stays on screen until Host or Connect.
class Joining : public MemberDuties {
    Q_DECLARE_TR_FUNCTIONS(tolvane::Joining)
public:
    struct Parts {
        Settings& settings;
        RoomView& view;
        Connections& net;
        OutgoingQueue& queue;
        Delivery& delivery;
        Roster& roster;
        // The room's recent talk, as this member saw it.
        RecentTalk& recent;
        // Any socket in use: the window refuses to connect.
        std::function<bool()> busy;
        // Empties the window (ClearStuff).
        std::function<void()> clearStuff;
        // The user asked to quit and this member waits for its host's close.
        std::function<bool()> waitingToQuit;
        // The host closed, or the wait ran out: the window closes.
        std::function<void()> endQuit;
    };
    explicit Joining(Parts parts);

    // How the last room this member was in ended; None while it is in one,
    // or never was. Lost while the rejoin tries.
    enum class RoomEnd { None, Left, Goodbye, Kicked, Lost };
    RoomEnd roomEnd() const { return rejoining() ? RoomEnd::Lost : m_end; }

    void cmdConnect_Click();
    // Between the loss and the return, or the last try: the window is as
    // busy as while connecting.
    bool rejoining() const { return m_backoff.active(); }
    void stopRejoining();
    // The wait before the next try ran out (its timer calls it).
    void tryAgain();
    // A line from the host has been handled; the first one on a connection
    // ends a rejoin.
    void onHostLine();
    Backoff& backoff() { return m_backoff; }
    const QTimer& retryTimer() const { return m_retry; }

    // The links the member can reach the network through, one text each
    // (interface and address). While a rejoin waits they are looked at every
    // kLinkLookMs: one that comes up (the Wi-Fi is back) brings the next try
    // forward. Empty: the system's running interfaces; tests give their own.
    std::function<QStringList()> links;
    static constexpr int kLinkLookMs = 1000;
    // One look at the links (the watch's timer calls it).
    void lookAtLinks();
    // Disconnect while connected: the notice goes ahead of every waiting line.
    void leaveRoom();
    // The member's half of Disconnect: ends a rejoin, between its tries or
    // during one. True when a joined member asked its host to let it go;
    // false when the member socket was closed and the host's half follows.
    bool disconnect();
    // Closes the member socket and forgets everything of its connection.
    void closeMember();
    // The host of this connection said "[Disconnect]".
    bool hostLetGo() const { return m_hostLetGo; }

    // The board comes only from a host of this program, which says goodbye
    // or names a kick before every close of its own.
    void earlierMayFollow() override
    {
        m_saysGoodbye = true;
        m_earlier.mayFollow();
    }
    void takeEarlier(const ShownText& line) override { m_earlier.take(line); }
    void earlierEnds() override { m_earlier.ends(); }
    void hostLetsGo() override { m_hostLetGo = true; }
    void hostRemovesYou(const QString& hostName) override
    {
        m_kicked = true;
        m_kickedBy = hostName;
    }
    // Only as the host's first line: a room already joined is not left for it.
    void roomIsPrivate() override;
    void hostSpeaks(const QStringList& words) override { m_hostWords = words; }
    bool hostSpeaks(QStringView word) const override { return m_hostWords.contains(word); }
    bool sendWhisper(qint32 number, const QString& name, const QString& payload) override;
    void whisperLost(qint32 number) override;
    // The member socket's connection ended, or the room gives it up: back to
    // idle, and out of the window when a quit was waiting for it.
    void onMemberClosed();
    // The pending attempt failed after Connect returned (refused because
    // another member took that slot port, unreachable, no answer, or its name
    // did not resolve): the next port pair is tried, as after a refusal at once.
    void onConnectFailed();
    // The host said, as its first line, that its room needs a password: the
    // connection closes and the user is asked for one; with it, the same
    // Connect runs again.
    void onPrivateRoom();

private:
    // Connect's steps after the busy check, towards address; quiet leaves
    // out the "Connecting..." line (a try of the rejoin).
    void join(const QString& address, bool quiet);
    // The connection is gone for now: the next try after the next wait, or,
    // when the tries are over, "Unable to connect." with the reason.
    void waitForNextTry(const QString& reason);
    // Connect to host, moving on one port pair after each attempt refused at once.
    // False when every pair was refused ("Unable to connect." is shown).
    bool dial(const QString& host);
    // Moves the member socket to the next port pair; false, after giving up,
    // when none is left.
    bool nextPortPair(const QString& reason);
    // "Unable to connect." with the reason of the last failure; the socket
    // closes. A try of the rejoin waits for the next instead, unless final
    // (the room itself refused, or no try could ever work).
    void giveUp(const QString& reason, bool final = false);
    // How the connection that just ended ended, by what the host said on it.
    RoomEnd howItEnded() const;
    // The room is over for good: its talk stays, the roster empties and the
    // host label says so.
    void roomEnds(RoomEnd end);

    Parts m_p;
    EarlierTalk m_earlier;
    bool m_heardFromHost = false; // the member socket has had a line since it connected
    bool m_hostLetGo = false;     // and one of them was the host's "[Disconnect]"
    bool m_kicked = false;        // or its "[Kicked By]", naming it:
    QString m_kickedBy;
    bool m_saysGoodbye = false;   // it sent "[Board]": it says goodbye before it closes
    bool m_leaving = false;       // this member asked to be let go
    RoomEnd m_end = RoomEnd::None;
    QString m_address; // what the last Connect dialled, for the tries
    // What the host of this connection can do, as it said.
    QStringList m_hostWords;
    // Whom this member's private lines went to, by number, for the host's
    // word that one found nobody: that row may be open by then.
    QHash<qint32, QString> m_whisperedTo;
    Backoff m_backoff;
    QTimer m_retry;
    QTimer m_linkWatch;
    QStringList m_links; // as the last look found them
};

} // namespace tolvane
