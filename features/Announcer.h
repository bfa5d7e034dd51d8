#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>

// Tells a screen reader of lines that arrive in a pane the focus is not in.
// Over AT-SPI a screen reader follows only the focused control, and the Qt
// version the program is built with carries neither live regions nor
// announcements; what it does carry, and what screen readers speak whatever
// has the focus, is a notification being shown. So this invisible control
// has the notification role, and on new lines takes them as its name and is
// shown again. A notification is one line without control characters, and
// lines that come close together go in one notification, and a
// notification holds at most kMostChars, so a flood costs a reader a few
// events a second, not one per line.
class Announcer : public QWidget {
    Q_OBJECT
public:
    static constexpr qsizetype kMostChars = 1000;
    static constexpr int kGatherMs = 100;

    explicit Announcer(QWidget* parent = nullptr);

    void announce(const QString& text);

    // The text of the last notification.
    QString lastNotice() const { return accessibleName(); }

signals:
    void announced(const QString& text);

protected:
    void paintEvent(QPaintEvent*) override {}

private:
    void flush();

    QString m_pending;
    qsizetype m_droppedChars = 0;
    QTimer m_gather;
};
