#pragma once

#include "net/Connections.h"
#include "net/RoomView.h"
#include "settings/Preferences.h"

#include <QObject>
#include <QPointer>
#include <memory>

class QWindow;
class frmMain;
class QMessageBox;
class frmPassword;

namespace tolvane {

class ChatNotifier;
class FoundRoomsList;
class Room;

// The window's side of the room: start-up (settings and slots), the wiring of
// every control to the room's handlers, the exit question, and the view the
// room writes to. frmMain itself only lays out the controls.
class WindowRoom : public QObject, public RoomView {
    Q_OBJECT
public:
    // What the user pressed that a busy notice answers.
    enum class Pressed { Host, Connect, PortSettings };

    // In the language of the translators installed when called. The English
    // text is one for all three; a translation names what was pressed.
    static QString busyNotice(Pressed pressed);
    static QString exitQuestion();

    // Reads the preferences file and creates the slots; the window is shown after.
    WindowRoom(frmMain& window, QString preferencesPath, Connections::Factory factory = {});
    ~WindowRoom() override;

    Room& room() { return *m_room; }
    FoundRoomsList& foundRooms() { return *m_foundRooms; }
    // Tells of chat lines that arrive while the window is not active; it sends
    // desktop notifications once it is given a bus (main() gives it the session bus).
    ChatNotifier& notifier() { return *m_notifier; }
    Settings& settings() { return m_settings; }

    // RoomView
    QString ownName() const override;
    QString hostAddress() const override;
    void appendStatus(const ShownText& entry) override;
    void appendTranscript(const ShownText& line) override;
    void appendOwnLine(const ShownText& line) override;
    void appendQuietly(const ShownText& line) override;
    void chatLineArrived(const QString& sender, const QString& text) override;
    void clearTranscript() override;
    void setHostLabel(const QString& text) override;
    void appendPrivateLine(const ShownText& line, bool own) override;
    void setKickVisible(bool visible) override;
    void clearRosterSelection() override;
    void clearCanvas() override;
    void drawSegment(float x1, float y1, float x2, float y2, qint32 colourRef) override;
    QImage boardPicture() const override;
    void setBoardPicture(const QImage& picture) override;
    QString sCurrentColor() const override;
    // Opens the busy notice over the window, without waiting for it.
    void showBusyNotice() override;
    // Opens the password dialog over the window, without waiting for it.
    void askRoomPassword(std::function<void(const QString& password)> answer) override;
    void closeWindow() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void wire();
    void kickSelected();
    void openPortSettings();
    void pickColour(int index);
    // The roster's menu at a row (-1: none), for the mouse or the keyboard.
    void openRosterMenu(int row, const QPoint& globalPos);
    // The Comment box writes to the one in that row (-1: the host) only.
    void whisperTo(int row);
    // The box's caption and name follow whom it writes to.
    void showWhisper();
    // Opens the exit question over the window, unless it is open already.
    void askExitQuestion();
    void followFocus(QWindow* focus);

    frmMain& m_window;
    Settings m_settings;
    std::unique_ptr<Room> m_room;
    FoundRoomsList* m_foundRooms = nullptr;
    QPointer<QMessageBox> m_exitQuestion; // while it is open
    QString m_portsPassword; // lent to Port Settings while it is open
    QPointer<frmPassword> m_passwordDialog; // while it is open
    ChatNotifier* m_notifier = nullptr;
    QString m_hostName; // as the host label was last given it
    Pressed m_pressed = Pressed::Host; // the last of Host, Connect and Port Settings
};

} // namespace tolvane
