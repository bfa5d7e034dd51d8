#pragma once

#include "features/FeatureContext.h"
#include "net/Connections.h"
#include "net/RoomAnswerer.h"
#include "net/RoomView.h"
#include "protocol/BoardPicture.h"
#include "protocol/Dispatcher.h"
#include "protocol/FlowModel.h"
#include "protocol/OutgoingQueue.h"
#include "protocol/Roster.h"
#include "settings/Preferences.h"

#include <QHash>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>

namespace tolvane {

class Hosting;
class Joining;
class Kicking;
class Chat;
class Drawing;

// The state one window's room lives on: the settings, the peers, the
// outgoing queue and the roster, plus the few procedures every part of the
// room shares. Each peer keeps what it received (net/Peer); the room reads
// it, handles its lines within the queue's bound, and tells the host side
// (Hosting) and the member side (Joining) by signals when a peer has gone.
// The handlers of each feature live in their own small classes.
class Room : public QObject, public DispatchContext, public FeatureContext {
    Q_OBJECT
public:
    Room(Settings& settings, RoomView& view, Connections::Factory factory,
         QString preferencesPath, QObject* parent = nullptr);
    ~Room() override;

    // The parts the room is built from, for the classes over it and for tests.
    Settings& settings() { return m_settings; }
    const Settings& settings() const { return m_settings; }
    RoomView& view() { return m_view; }
    Connections& net() { return m_net; }
    const Connections& net() const { return m_net; }
    OutgoingQueue& queue() { return m_queue; }
    const OutgoingQueue& queue() const { return m_queue; }
    Roster& roster() { return m_roster; }
    const Roster& roster() const { return m_roster; }
    // Tells idle copies about this room while it is hosted.
    RoomAnswerer& answerer() { return m_answerer; }

    Hosting& hosting() { return *m_hosting; }
    Joining& joining() { return *m_joining; }
    Kicking& kicking() { return *m_kicking; }
    Dispatcher& dispatcher() { return *m_dispatcher; }
    Chat& chat() { return *m_chat; }
    Drawing& drawing() { return *m_drawing; }

    // Start-up: the slots 1 to iMaxConnections - 1 beside slot 0.
    void createSlots();

    // The walk bound over the slots, taken once per walk.
    int slotBound() const { return m_settings.iMaxConnections; }
    qint16 slotState(int i) const { return m_net.slotState(i); }
    bool slotConnected(int i) const { return slotState(i) == SocketControl::sckConnected; }
    bool memberConnected() const { return m_net.member().connected(); }

    // Any slot in the walk or the member socket not closed: the window is
    // busy with a room and refuses to host or connect.
    bool busy() const;
    // Not a connected member, and the roster has rows.
    bool isHostingTest() const override;
    // Sets the lowest closed slot listening; a slot that cannot listen is named
    // in the status pane with the reason.
    void MakeListen();
    // Empties the window; every way out of hosting passes here, so answering
    // stops here too.
    void ClearStuff();

    // Closing a socket also drops what was still queued or half-received for it.
    void closeSlot(int i);
    void closeAllSlots();
    // Slot i's member has left: its slot closes and listens again when it is the
    // lowest free one, its row opens, and every other member is told.
    void memberLeft(int i) override;
    void closeMember();

    void appendStatus(const ShownText& entry) override { m_view.appendStatus(entry); }
    // Only received chat lines come here; the own ones come through showOwnLine.
    void appendTranscript(const ShownText& line) override
    {
        earlierEnds();
        remember(line.text());
        m_view.appendTranscript(line);
        m_view.chatLineArrived(line.sender(), line.saidText());
    }
    void showOwnLine(const ShownText& line) override
    {
        earlierEnds();
        remember(line.text());
        m_view.appendOwnLine(line);
    }
    void setHostLabel(const QString& text) override { m_view.setHostLabel(text); }
    void clearCanvas() override { m_view.clearCanvas(); }
    void setBoardPicture(const QImage& picture) override { m_view.setBoardPicture(picture); }
    void drawSegment(float x1, float y1, float x2, float y2, qint32 colourRef) override
    {
        m_view.drawSegment(x1, y1, x2, y2, colourRef);
    }
    // Queues the line for every connected slot of the walk for which skip() is false.
    void queueForConnectedSlots(const QString& text, const std::function<bool(int)>& skip = {});
    // The targets rule: the member socket when connected, else every connected slot.
    void queueForRoom(const QString& text) override;
    void queueForHost(const QString& text) override { m_queue.append(text, PeerId::member()); }
    void queueForMembers(const QString& text) override { queueForConnectedSlots(text); }
    QString ownName() const override { return m_view.ownName(); }
    QString currentColour() const override { return m_view.sCurrentColor(); }
    bool isMember() const override { return memberConnected(); }

    void relay(const QString& text, PeerId except) override
    {
        queueForConnectedSlots(text, [except](int i) { return PeerId::slot(i) == except; });
    }

    void SendPeopleList(int viConnection) override;
    void SendPersonName(int viConnection) override;
    void SendBoard(int viConnection) override;
    void SendEarlier(int viConnection) override;
    void earlierMayFollow() override;
    void takeEarlier(const ShownText& line) override;
    void earlierEnds() override;
    void hostLetsGo() override { m_hostLetGo = true; }
    // The host of this connection said "[Disconnect]".
    bool hostLetGo() const { return m_hostLetGo; }

    // The recent talk a newcomer gets: the last kEarlierLines chat lines of
    // the transcript, at most kEarlierChars characters in all.
    static constexpr qsizetype kEarlierLines = 100;
    static constexpr qsizetype kEarlierChars = 256 * 1024;
    // The chat lines kept for newcomers, oldest first.
    const std::deque<QString>& recentTalk() const { return m_recent; }
    void roomIsPrivate() override;

    // Where the window's exit is: not asked; a member that said "[Disconnect]"
    // waiting for its host to close; or over, so the window closes unasked.
    enum class Exit { NotAsked, WaitingForHost, Over };
    Exit exitState() const { return m_exit; }
    bool quitting() const { return m_exit == Exit::Over; }
    // The quit handshake ended (the host closed, or the wait ran out): the
    // window closes.
    void endQuitHandshake();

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

private:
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

    // A chat line of the transcript, kept for newcomers within the bounds.
    void remember(const QString& line);

    // Writes the preferences, the first time only; true: the window closes.
    bool endExit();

    Settings& m_settings;
    RoomView& m_view;
    Connections m_net;
    OutgoingQueue m_queue;
    Roster m_roster;
    RoomAnswerer m_answerer;
    QString m_preferencesPath;
    QTimer m_quitTimer;
    std::chrono::milliseconds m_quitWait{5000};
    QTimer m_openTimer;
    Exit m_exit = Exit::NotAsked;
    bool m_exited = false;
    bool m_heardFromHost = false; // the member socket has had a line since it connected
    bool m_hostLetGo = false;     // and one of them was the host's "[Disconnect]"
    // Where the member is in its host's greeting: the recent talk may come
    // once, right after the first board, and is shown between two marks.
    enum class Earlier { Before, MayFollow, Showing, Over };
    Earlier m_earlier = Earlier::Before;
    // Of the run being shown: its lines and their characters, held to the
    // host's own bounds.
    qsizetype m_earlierTaken = 0;
    qsizetype m_earlierChars = 0;
    std::deque<QString> m_recent;
    qsizetype m_recentChars = 0;
    std::unique_ptr<Hosting> m_hosting;
    std::unique_ptr<Joining> m_joining;
    std::unique_ptr<Kicking> m_kicking;
    std::unique_ptr<Dispatcher> m_dispatcher;
    std::unique_ptr<Chat> m_chat;
    std::unique_ptr<Drawing> m_drawing;
    BoardLineCache m_boardLine;
};

} // namespace tolvane
