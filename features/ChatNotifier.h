#pragma once

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>

namespace tolvane {

// Tells a user who is looking elsewhere that someone wrote: for every chat line
// from someone else that arrives while the window is not the active one, the
// taskbar entry asks for attention (alert), and a desktop notification through
// the freedesktop notification service shows who wrote and what.
//
// One notification at a time: each new one replaces the last (by the id the
// service gave it) and sums up every line since the window was last active.
// At most one goes out a second; lines within that second wait and go out
// merged. All calls are asynchronous, and a bus or service that is not there
// is passed over in silence.
class ChatNotifier : public QObject {
    Q_OBJECT
public:
    static constexpr int kGapMs = 1000;
    // What a notification shows of a line's text, and of a sender's name.
    static constexpr qsizetype kTextChars = 200;
    static constexpr qsizetype kNameChars = 100;
    // Senders named in a merged notification; more are "others".
    static constexpr qsizetype kNamedSenders = 3;

    // Without a bus there are no notifications, only the alert.
    explicit ChatNotifier(QObject* parent = nullptr);
    ~ChatNotifier() override;

    void useBus(const QDBusConnection& bus);

    // A chat line from someone else went into the transcript: the sender's
    // name (empty when the line names nobody) and the text, as they came.
    void lineArrived(const QString& sender, const QString& text);

    // True while the window (or one of its dialogs) is the active one; becoming
    // active withdraws the notification.
    void setActive(bool active);
    bool isActive() const { return m_active; }

    // Asks the taskbar for attention; called for every line that arrives while
    // the window is not active.
    std::function<void()> alert;

private:
    void sendWhenDue();
    void askCapabilities();
    void send();
    void withdraw();
    void close(uint id);
    QString summary() const;
    QString body() const;

    QDBusConnection m_bus;
    bool m_active = false;

    // Every line since the window was last active, in short: how many, who
    // sent them (the first few, in order), and the last one.
    int m_lines = 0;
    QStringList m_senders;
    bool m_moreSenders = false;
    QString m_lastName;
    QString m_lastText;
    // Lines the notification on show does not count yet.
    bool m_unsent = false;

    // The notification on show (0: none), and the withdrawals so far: an answer
    // to a call made before the last withdrawal is withdrawn as it comes.
    uint m_id = 0;
    quint64 m_round = 0;
    // A call whose answer is awaited; the next waits for it, so none stacks.
    bool m_waiting = false;
    // Whether the service reads bodies as markup; asked once, before the first.
    bool m_knowsCapabilities = false;
    bool m_markup = true;

    QElapsedTimer m_lastCall;
    QTimer m_due;
};

} // namespace tolvane
