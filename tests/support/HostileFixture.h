#pragma once

#include "net/Room.h"
#include "support/RecordingView.h"

#include <QByteArray>
#include <QStringList>
#include <QTcpSocket>
#include <functional>
#include <memory>

namespace tolvane::test {

// One well-behaved copy of the program without a window: a room on real
// loopback sockets and a recording view.
struct Copy {
    Copy(const QString& name, quint16 firstLocalPort, quint16 firstRemotePort, int slotCount);
    // The room holds references to the settings and the view.
    Copy(const Copy&) = delete;
    Copy& operator=(const Copy&) = delete;

    Settings settings;
    RecordingView view;
    std::unique_ptr<Room> room;

    // Queues a chat line as the user's Enter would; returns the transcript text.
    QString say(const QString& text);
    // The transcript without the lines this copy said itself.
    QStringList heard() const;
};

// A host "Hal" on the ports [firstPort, firstPort + slotCount) with the members "Ann"
// (slot 0) and "Bob" (slot 1) joined, for a raw peer to misbehave against.
class HostedRoom {
public:
    explicit HostedRoom(quint16 firstPort, int slotCount = 4);

    // Hosts and lets both members join; false when that did not settle.
    bool open();
    // The port of the lowest listening slot, 0 when none listens.
    quint16 listeningPort() const;
    // A raw peer connected to the listening slot, joined as "Raw" and accepted
    // there (null when that failed), with its slot index. A read buffer size
    // of 1 makes a peer that never reads: the operating system's buffers fill
    // and stay full.
    std::unique_ptr<QTcpSocket> connectRaw(int* slot = nullptr, qint64 readBufferSize = 0);
    // Ann and Bob each say a marker line and hear the other's: every line the
    // host queued for them before has then arrived.
    bool settle(int timeoutMs = 60000);
    // Each member heard exactly what the host took from everyone else, in the
    // host's order; the first difference is described in *why.
    bool membersHeardEverything(QString* why) const;

    Copy host;
    Copy ann;
    Copy bob;
    // Why open() or connectRaw() failed.
    QString failure;

private:
    int m_settles = 0;
};

// Runs the event loop until done() holds (true) or the time is up (false).
bool waitFor(const std::function<bool()>& done, int timeoutMs);
// Writes all of bytes and waits until the operating system took them.
bool writeAll(QTcpSocket& socket, const QByteArray& bytes, int timeoutMs = 60000);
// The lines among these that start with prefix, in order.
QStringList startingWith(const QStringList& lines, const QString& prefix);

} // namespace tolvane::test
