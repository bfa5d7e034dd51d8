#pragma once

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <memory>

class frmMain;

namespace tolvane {
class WindowRoom;
}

namespace roomtest {

// The three settings a window starts with, written to its own preferences file.
struct PortPlan {
    qint32 firstLocalPort;
    qint32 firstRemotePort;
    qint16 maxConnections = 8;
};

// One real main window with its room, shown (offscreen), reading a preferences
// file of its own from a temporary folder. The name is typed into txtName.
class RoomWindow {
public:
    RoomWindow(const QString& name, const PortPlan& plan);
    ~RoomWindow();
    RoomWindow(const RoomWindow&) = delete;
    RoomWindow& operator=(const RoomWindow&) = delete;

    frmMain& w() { return *m_window; }
    tolvane::WindowRoom& room() { return *m_room; }
    QString preferencesPath() const { return m_preferencesPath; }
    QString name() const;

    // Replaces the text of txtName by typing, without pressing Enter.
    void typeName(const QString& name);
    // Types a new name and presses Enter in txtName.
    void rename(const QString& name);
    // Types 127.0.0.1 into txtIP (once) and clicks Connect.
    void connectToHost();
    void clickHost();
    void clickDisconnect();

    QStringList rows() const;
    // The rows of the pop-up list of rooms found under txtIP.
    QStringList foundRooms() const;
    QString status() const;
    QString lastStatus() const;
    QString transcript() const;
    QString hostLabel() const;

private:
    QTemporaryDir m_dir;
    QString m_preferencesPath;
    std::unique_ptr<frmMain> m_window;
    tolvane::WindowRoom* m_room = nullptr;
};

// What a modal widget looked like when the responder met it.
struct SeenModal {
    QString className;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
};

// Answers modal widgets while it lives: polls the active modal widget, records
// each one it has not met before, and hands it to the action (which must close it).
class ModalResponder : public QObject {
    Q_OBJECT
public:
    using Action = std::function<void(QWidget* modal)>;

    explicit ModalResponder(Action action);
    // An action that clicks the given button of a message box.
    static Action clickButton(QMessageBox::StandardButton button);

    QList<SeenModal> seen;

private:
    void poll();

    Action m_action;
    QTimer m_timer;
    QList<QPointer<QWidget>> m_handled;
};

// CR LF joined lines, with a CR LF after each (the transcript's form).
QString transcriptOf(const QStringList& lines);

} // namespace roomtest
