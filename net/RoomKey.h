#pragma once

#include "protocol/Clock.h"

#include <QByteArray>
#include <QFutureWatcher>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <chrono>
#include <deque>

class QSslConfiguration;

namespace tolvane {

// What makes a room private: the password the user gave for this run, and
// the key TLS derives from it. One per window, shared by its sockets. An empty
// password means an open room, whose connections stay plain TCP.
//
// In a private room every connection is TLS 1.2 with ECDHE-PSK-CHACHA20-POLY1305
// and no certificates. The host picks a fresh identity hint (16 random bytes
// as 32 lowercase hexadecimal characters) on every Host; the key is
// scrypt(password as UTF-8, salt = the hint, N = 32768, r = 8, p = 1), 32 bytes.
class RoomKey : public QObject {
    Q_OBJECT
public:
    static constexpr QLatin1StringView kIdentity{"tolvane"};
    // A handshake not done by then has failed.
    static constexpr std::chrono::milliseconds kHandshakeTimeout{10000};
    // Failed handshakes taken from one address within a minute; further
    // connections from it in that minute are closed at once.
    static constexpr int kMaxFailures = 5;
    static constexpr qint64 kFailureWindowMs = 60000;

    explicit RoomKey(QObject* parent = nullptr);
    ~RoomKey() override;

    // scrypt(password, salt) as above; empty when the library refuses.
    static QByteArray derive(const QString& password, const QByteArray& salt);
    // The TLS settings of every private connection: TLS 1.2, the one cipher
    // suite, no certificates.
    static QSslConfiguration tlsConfiguration();
    // True when this Qt has a TLS backend that can do the cipher suite.
    static bool tlsAvailable();

    // What Port Settings holds; never written anywhere, it lasts for the run.
    void setPassword(const QString& password);
    const QString& password() const { return m_password; }
    bool isPrivate() const { return !m_password.isEmpty(); }

    // Member side: the key for the hint a host sent, once derived; empty
    // before. The last one is kept, so a Connect that moves on to the next
    // port pair, or comes back to the same room, derives it only once.
    QByteArray memberKey(const QByteArray& hint) const;
    // Derives the key for hint on a worker thread, so the window goes on
    // answering; memberKeyReady follows unless cancelled first.
    void deriveMemberKey(const QByteArray& hint);
    // The derivation under way is not wanted any more: its result is dropped.
    void cancelMemberKey();
    bool derivingMemberKey() const { return !m_derivingHint.isEmpty(); }

    // Host side: a new hint, and the key derived from it on a worker thread;
    // keyReady follows. Connections that arrive before then wait for it.
    void startHosting();
    void stopHosting();
    bool isHostingPrivately() const { return !m_hint.isEmpty(); }
    const QByteArray& hint() const { return m_hint; }
    bool hostKeyReady() const { return !m_hostKey.isEmpty(); }
    const QByteArray& hostKey() const { return m_hostKey; }

    // Failed handshakes, counted per address.
    bool refuses(const QHostAddress& peer);
    // A handshake from peer failed on the key it presented: a guess. Tells
    // the room at most once a minute per address. A peer that left before
    // presenting one guessed nothing and is not counted.
    void handshakeFailed(const QHostAddress& peer);

    // For tests: the clock the minute is measured on.
    void setClock(std::function<qint64()> nowMs) { m_clock.set(std::move(nowMs)); }

signals:
    void keyReady();
    void memberKeyReady();
    // One line for the status pane.
    void notice(const QString& line);

private:
    struct Failures {
        std::deque<qint64> times; // within the last minute, oldest first
        qint64 toldAt = -1;
    };
    qint64 now() const { return m_clock.now(); }
    void forgetOld(Failures& f, qint64 at) const;

    QString m_password;
    QByteArray m_hint;
    QByteArray m_hostKey;
    QFutureWatcher<QByteArray> m_derivation;
    QByteArray m_memberHint;
    QByteArray m_memberKey;
    QFutureWatcher<QByteArray> m_memberDerivation;
    QByteArray m_derivingHint; // the hint m_memberDerivation is for, while wanted
    QHash<QString, Failures> m_failures;
    Clock m_clock;
};

} // namespace tolvane
