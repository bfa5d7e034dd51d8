#pragma once

#include "features/FeatureContext.h"
#include "net/Connections.h"
#include "net/RoomAnswerer.h"
#include "net/RoomView.h"
#include "protocol/BoardPicture.h"
#include "protocol/Dispatcher.h"
#include "protocol/FlowModel.h"
#include "protocol/LineBuffer.h"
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

// The state one window's room lives on: the settings, the sockets, the
// outgoing queue and the roster, plus the few procedures every part of the room
// shares. The handlers of each feature live in their own small classes, which
// the room owns and wires to the socket events.
class Room : public QObject, public DispatchContext, public FeatureContext {
    Q_OBJECT
public:
    Room(Settings& settings, RoomView& view, Connections::Factory factory,
         QString preferencesPath, QObject* parent = nullptr);
    ~Room() override;

    Settings& settings;
    RoomView& view;
    Connections net;
    OutgoingQueue queue;
    Roster roster;
    // Tells idle copies about this room while it is hosted.
    RoomAnswerer answerer;

    Hosting& hosting() { return *m_hosting; }
    Joining& joining() { return *m_joining; }
    Kicking& kicking() { return *m_kicking; }
    Dispatcher& dispatcher() { return *m_dispatcher; }
    Chat& chat() { return *m_chat; }
    Drawing& drawing() { return *m_drawing; }

    // Start-up: the slots 1 to iMaxConnections - 1 beside slot 0.
    void createSlots();

    // The walk bound over the slots, taken once per walk.
    int slotBound() const { return settings.iMaxConnections; }
    qint16 slotState(int i) const { return net.slotState(i); }
    bool slotConnected(int i) const { return slotState(i) == SocketControl::sckConnected; }
    bool memberConnected() const
    {
        return net.sckConnect().State() == SocketControl::sckConnected;
    }

    // Any slot in the walk or the member socket not closed.
    bool bConnected() const;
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
    // Slot i's member has left: its slot closes and listens again when it is the
    // lowest free one, its row opens, and every other member is told.
    void memberLeft(int i) override;
    void closeMember();

    void appendStatus(const ShownText& entry) override { view.appendStatus(entry); }
    // Only received chat lines come here; the own ones come through showOwnLine.
    void appendTranscript(const ShownText& line) override
    {
        earlierEnds();
        remember(line.text());
        view.appendTranscript(line);
        view.chatLineArrived(line.sender(), line.saidText());
    }
    void showOwnLine(const ShownText& line) override
    {
        earlierEnds();
        remember(line.text());
        view.appendOwnLine(line);
    }
    void setHostLabel(const QString& text) override { view.setHostLabel(text); }
    void clearCanvas() override { view.clearCanvas(); }
    void setBoardPicture(const QImage& picture) override { view.setBoardPicture(picture); }
    void drawSegment(float x1, float y1, float x2, float y2, qint32 colourRef) override
    {
        view.drawSegment(x1, y1, x2, y2, colourRef);
    }
    // Queues the line for every connected slot of the walk for which skip() is false.
    void queueForConnectedSlots(const QString& text, const std::function<bool(int)>& skip = {});
    // The targets rule: the member socket when connected, else every connected slot.
    void queueForRoom(const QString& text) override;
    void queueForHost(const QString& text) override { queue.append(text, Connections::memberTarget()); }
    void queueForMembers(const QString& text) override { queueForConnectedSlots(text); }
    QString ownName() const override { return view.ownName(); }
    QString currentColour() const override { return view.sCurrentColor(); }
    bool isMember() const override { return memberConnected(); }

    void relay(const QString& text, int except) override
    {
        queueForConnectedSlots(text, [except](int i) { return i == except; });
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

    // The window is about to close. True lets it close now, without a
    // question: the quit handshake has ended, or the exit has (the preferences
    // are written, once). False: the window asks the exit question, and calls
    // exitConfirmed() if the answer is Yes.
    bool Unload();
    // The exit question was answered Yes. True: every socket is closed and the
    // preferences are written; the window closes. False: a joined member first
    // tells its host it leaves and waits, at most quitWait, for the host to
    // close the connection; then closeWindow() closes the window.
    bool exitConfirmed();
    bool bQuitting = false;
    // How long a member that asked to leave waits for the host to close the
    // connection before it closes it itself and ends the exit.
    std::chrono::milliseconds quitWait{5000};

    const QString& preferencesPath() const { return m_preferencesPath; }

    // Bytes of a source (slot index, -1 for the member socket) still waiting
    // for their CR LF.
    qsizetype pendingBytes(int source) const
    {
        const auto it = m_sources.constFind(source);
        return it == m_sources.cend() ? 0 : it->buffer.pendingBytes();
    }
    // The source's peer closed the connection. Everything it sent before that
    // is handled first, in order, within the usual bound; then leave() runs
    // (unless the connection is closed on our side first, which forgets it).
    void peerClosed(int source, std::function<void()> leave);
    // The source's peer closed, or was given up, and its last lines are being
    // handled: nothing more is queued for it.
    bool leaving(int source) const
    {
        const auto it = m_sources.constFind(source);
        return it != m_sources.cend() && bool(it->leave);
    }
    // Lines received from a source and not handled yet: it is over its bound.
    qsizetype heldLines(int source) const
    {
        const auto it = m_sources.constFind(source);
        return it == m_sources.cend() ? 0 : it->held.size() - it->next;
    }
    // The room does not read this source until its lines in the queue drain.
    bool readingPaused(int source) const
    {
        const auto it = m_sources.constFind(source);
        return it != m_sources.cend() && it->paused;
    }
    // A source held back is still read a little this often: its kernel gives
    // up a connection whose window stays closed for its user timeout, and a
    // paste held back on purpose must never end that way.
    static constexpr qint64 kOpenMs = flow::kOpenMs;
    // Reads a little of every source held back whose socket has not been read
    // for kOpenMs; runs every flow::kOpenLookMs while any is held back.
    void openHeldSources();

private:
    // What has been received from one source and not yet handled.
    struct Source {
        LineBuffer buffer;
        QStringList held;
        qsizetype next = 0;
        bool paused = false;
        qint64 readAt = 0; // the queue's clock when its socket was last read
        // Set once the peer has closed: what runs when its lines are done.
        std::function<void()> leave;
    };

    Source& sourceOf(int source);
    // A source whose peer closed and whose lines are all handled leaves.
    void leaveIfDone(int source);

    void readSource(int source);
    // Handles the lines held for the source; true when none is left.
    bool handleHeld(int source, bool force = false);
    void pause(Source& s);
    void onSourceDrained(int source);
    void onTargetStalled(int target);

    // A chat line of the transcript, kept for newcomers within the bounds.
    void remember(const QString& line);

    // Writes the preferences, the first time only; true: the window closes.
    bool endExit();

    QString m_preferencesPath;
    QTimer m_quitTimer;
    QTimer m_openTimer;
    bool m_exited = false;
    bool m_heardFromHost = false; // the member socket has had a line since it connected
    bool m_hostLetGo = false;     // and one of them was the host's "[Disconnect]"
    // Where the member is in its host's greeting: the recent talk may come
    // once, right after the first board, and is shown between two marks.
    enum class Earlier { Before, MayFollow, Showing, Over };
    Earlier m_earlier = Earlier::Before;
    std::deque<QString> m_recent;
    qsizetype m_recentChars = 0;
    QHash<int, Source> m_sources; // by source: slot index, -1 for the member socket
    std::unique_ptr<Hosting> m_hosting;
    std::unique_ptr<Joining> m_joining;
    std::unique_ptr<Kicking> m_kicking;
    std::unique_ptr<Dispatcher> m_dispatcher;
    std::unique_ptr<Chat> m_chat;
    std::unique_ptr<Drawing> m_drawing;
    BoardLineCache m_boardLine;
};

} // namespace tolvane
