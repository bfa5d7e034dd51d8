#pragma once

#include "features/FeatureContext.h"
#include "net/Connections.h"
#include "net/Delivery.h"
#include "net/Panes.h"
#include "net/RecentTalk.h"
#include "net/RoomAnswerer.h"
#include "net/RoomView.h"
#include "protocol/Dispatcher.h"
#include "protocol/FlowModel.h"
#include "protocol/OutgoingQueue.h"
#include "protocol/Roster.h"
#include "settings/Preferences.h"

#include <QObject>
#include <QTimer>
#include <chrono>
#include <memory>

namespace tolvane {

class Hosting;
class Joining;
class Kicking;
class Chat;
class Drawing;

// One window's room: it owns the peers, the outgoing queue, the roster and the
// two sides over them (Hosting for the host, Joining for a member), and
// wires them together. It reads each peer's socket, handles its lines within
// the queue's bound, and tells the sides by signals when a peer has gone.
// What a line does is decided by the tag table and the side that takes it,
// never here.
class Room : public QObject {
    Q_OBJECT
public:
    Room(Settings& settings, RoomView& view, Connections::Factory factory,
         QString preferencesPath, QObject* parent = nullptr);
    ~Room() override;

    // The parts the room is built from, for the window and for tests.
    Settings& settings() { return m_settings; }
    const Settings& settings() const { return m_settings; }
    RoomView& view() { return m_view; }
    Connections& net() { return m_net; }
    const Connections& net() const { return m_net; }
    OutgoingQueue& queue() { return m_queue; }
    const OutgoingQueue& queue() const { return m_queue; }
    Roster& roster() { return m_roster; }
    const Roster& roster() const { return m_roster; }
    Delivery& delivery() { return m_delivery; }
    const Delivery& delivery() const { return m_delivery; }
    // Tells idle copies about this room while it is hosted.
    RoomAnswerer& answerer() { return m_answerer; }
    // The chat lines kept for newcomers.
    const RecentTalk& recentTalk() const { return m_recent; }

    Hosting& hosting() { return *m_hosting; }
    Joining& joining() { return *m_joining; }
    Kicking& kicking() { return *m_kicking; }
    Dispatcher& dispatcher() { return *m_dispatcher; }
    Chat& chat() { return *m_chat; }
    Drawing& drawing() { return *m_drawing; }
    // What the features know of the room, for the window's menus.
    FeatureContext& features() { return *m_panes; }

    // Start-up: the slots 1 to iMaxConnections - 1 beside slot 0.
    void createSlots();

    // Any slot in the walk or the member socket not closed: the window is
    // busy with a room and refuses to host or connect.
    bool busy() const;
    // Empties the window; every way out of hosting passes here, so answering
    // stops here too.
    void ClearStuff();
    // A joined member asks its host to let it go; otherwise every socket
    // closes and the room ends.
    void cmdDisconnect_Click();

    // Where the window's exit is: not asked; a member that said "[Disconnect]"
    // waiting for its host to close; or over, so the window closes unasked.
    enum class Exit { NotAsked, WaitingForHost, Over };
    Exit exitState() const { return m_exit; }
    bool quitting() const { return m_exit == Exit::Over; }

    // The window is about to close. True lets it close now, without a
    // question: the quit handshake has ended, or the exit has (the preferences
    // are written, once). False: the window asks the exit question, and calls
    // exitConfirmed() if the answer is Yes.
    bool Unload();
    // The exit question was answered Yes. True: every socket is closed and the
    // preferences are written; the window closes. False: a joined member first
    // tells its host it leaves and waits, at most the quit wait, for the host
    // to close the connection; then closeWindow() closes the window.
    bool exitConfirmed();
    // How long a member that asked to leave waits for the host to close the
    // connection before it closes it itself and ends the exit.
    void setQuitWait(std::chrono::milliseconds wait) { m_quitWait = wait; }

    const QString& preferencesPath() const { return m_preferencesPath; }

    // Bytes of a peer still waiting for their CR LF.
    qsizetype pendingBytes(PeerId peer) const;
    // The peer closed, or was given up, and its last lines are being
    // handled: nothing more is queued for it.
    bool leaving(PeerId peer) const;
    // Lines received from a peer and not handled yet: it is over its bound.
    qsizetype heldLines(PeerId peer) const;
    // The room does not read this peer until its lines in the queue drain.
    bool readingPaused(PeerId peer) const;
    // A peer held back is still read a little this often: its kernel gives
    // up a connection whose window stays closed for its user timeout, and a
    // paste held back on purpose must never end that way.
    static constexpr qint64 kOpenMs = flow::kOpenMs;
    // Reads a little of every peer held back whose socket has not been read
    // for kOpenMs; runs every flow::kOpenLookMs while any is held back.
    void openHeldSources();

signals:
    // A peer's connection has ended and everything it sent before is
    // handled: the member socket, or slot i.
    void memberGone();
    void slotGone(int i);
    // A line that came on the member socket has been handled.
    void hostLineHandled();

private:
    // The quit handshake ended (the host closed, or the wait ran out): the
    // window closes.
    void endQuitHandshake();
    // The peer closed the connection, or was given up. Everything it sent
    // before that is handled first, in order, within the usual bound; then
    // memberGone or slotGone (unless the connection is closed on our side
    // first, which forgets it).
    void peerClosed(PeerId id);
    // A peer that closed and whose lines are all handled leaves.
    void leaveIfDone(Peer& peer);
    void readSource(PeerId id);
    // Reads the peer's socket once and handles the lines it completed; true
    // when none is left.
    bool readAndHandle(Peer& peer, bool force);
    // Handles the lines held for the peer; true when none is left.
    bool handleHeld(Peer& peer, bool force = false);
    void pause(Peer& peer);
    // Reads the peer again from the event loop, if it is still not held back
    // (and, with onlyIfOpen, still connected or leaving).
    void readLater(PeerId id, bool onlyIfOpen);
    void onSourceDrained(PeerId id);
    void onTargetStalled(PeerId id);

    // Writes the preferences, the first time only; true: the window closes.
    bool endExit();

    Settings& m_settings;
    RoomView& m_view;
    Connections m_net;
    OutgoingQueue m_queue;
    Roster m_roster;
    RoomAnswerer m_answerer;
    Delivery m_delivery;
    RecentTalk m_recent;
    QString m_preferencesPath;
    QTimer m_quitTimer;
    std::chrono::milliseconds m_quitWait{5000};
    QTimer m_openTimer;
    Exit m_exit = Exit::NotAsked;
    bool m_exited = false;
    std::unique_ptr<Hosting> m_hosting;
    std::unique_ptr<Joining> m_joining;
    std::unique_ptr<Kicking> m_kicking;
    std::unique_ptr<Panes> m_panes;
    std::unique_ptr<Dispatcher> m_dispatcher;
    std::unique_ptr<Chat> m_chat;
    std::unique_ptr<Drawing> m_drawing;
};

} // namespace tolvane
