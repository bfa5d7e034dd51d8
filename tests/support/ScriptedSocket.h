#pragma once

#include "net/Connections.h"
#include "net/SocketControl.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <functional>

namespace tolvane::test {

// A socket double whose every call can be made to fail at once, and whose
// events the test raises by hand. It records what was sent and every call.
class ScriptedSocket final : public SocketControl {
    Q_OBJECT
public:
    using SocketControl::SocketControl;

    qint16 State() const override { return state; }
    void Close() override;
    bool Listen() override;
    void Accept(qintptr requestId) override;
    bool Connect(const QString& host) override;
    void SendData(const QString& text) override
    {
        if (sink)
            sink(text.toUtf8());
        else
            sent.append(text);
    }
    void SendBytes(const QByteArray& utf8) override
    {
        if (sink)
            sink(utf8);
        else
            sent.append(QString::fromUtf8(utf8));
    }
    QByteArray GetData() override;
    qint64 unsentBytes() const override { return unsent; }
    qint64 stalledMs() const override { return stalled; }
    qint64 takenBytes() const override { return taken; }

    // Test side.
    qint16 state = sckClosed;
    // Decides whether Connect / Listen succeed; by default they do.
    std::function<bool(const ScriptedSocket&, const QString& host)> connectSucceeds;
    std::function<bool(const ScriptedSocket&)> listenSucceeds;
    // The address a started Connect dials (RemoteHostIP); by default the host
    // text itself. Empty: a name that has not resolved (yet).
    std::function<QString(const QString& host)> resolve;
    QStringList sent;
    // Takes what is sent instead of `sent`, for simulations that move bytes.
    std::function<void(const QByteArray&)> sink;
    QStringList calls; // "Close", "Listen 600", "Connect host 700->600", "Accept 5"
    QByteArray incoming;
    // What the operating system holds unsent, and for how long none was taken.
    qint64 unsent = 0;
    qint64 stalled = 0;
    qint64 taken = 0; // bytes the operating system took, since the connection began

    // Raise the events a real socket would.
    void peerConnects();          // a pending attempt reaches State 7
    void requestConnection(qintptr id = 1);
    void arrive(const QByteArray& bytes);
    void peerCloses();
    // The established connection is lost (the peer stopped answering), for the reason given.
    void loseConnection(const QString& reason = QStringLiteral("Connection timed out"));
    // The pending attempt fails after Connect returned, for the reason given;
    // roomRefused: the room's own answer (its password) refused it.
    void failAttempt(const QString& reason = QStringLiteral("Connection refused"),
                     bool roomRefused = false);
    void peerTakes(); // the peer took everything unsent
};

// A factory that keeps every socket it made, in creation order; the first one
// is the member socket of a Connections.
struct ScriptedFactory {
    QList<ScriptedSocket*> made;
    Connections::Factory factory()
    {
        return [this](QObject* parent) {
            auto* s = new ScriptedSocket(parent);
            made.append(s);
            return s;
        };
    }
};

} // namespace tolvane::test
