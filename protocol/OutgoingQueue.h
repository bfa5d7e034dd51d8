#pragma once

#include "protocol/Outlet.h"
#include "protocol/Ticker.h"

#include <QObject>
#include <QStringList>

namespace tolvane {

// Every line the program sends waits here with the name of its target socket.
// Each tick of a 1 ms timer sends at most one line: the lowest one whose target
// is connected. The timer rests while nothing could be sent and wakes when a
// line is queued or a socket connects, which keeps the order and the pacing.
class OutgoingQueue : public QObject {
    Q_OBJECT
public:
    explicit OutgoingQueue(Outlet& outlet, QObject* parent = nullptr);

    // The target names: the member socket, and connection slot i.
    static QString memberTarget() { return QStringLiteral("sckConnect"); }
    static QString slotTarget(int i) { return QStringLiteral("sckConnection(%1)").arg(i); }

    void append(const QString& text, const QString& target);
    // Ahead of every waiting line (appended when the queue is empty).
    void insertAtFront(const QString& text, const QString& target);
    void clear();
    // Drops the lines still waiting for a target whose connection ended, so they
    // never reach the next peer on that slot.
    void dropTarget(const QString& target);

    int size() const { return int(colSendData.size()); }
    bool isEmpty() const { return colSendData.isEmpty(); }
    QString text(int i) const { return colSendData.at(i); }
    QString target(int i) const { return colSendTarget.at(i); }

    // One run of the send step; true when a line left.
    bool sendStep();
    // Starts the timer if it rests.
    void wake();
    bool timerActive() const { return m_timer.isActive(); }

signals:
    // A line left, for benchmarks and tests that watch the traffic.
    void lineSent(const QString& target, const QString& text);

private:
    void onTick();

    Outlet& m_outlet;
    QStringList colSendData;
    QStringList colSendTarget;
    Ticker m_timer;
};

} // namespace tolvane
