#include "net/RoomKey.h"

#include <QRandomGenerator>
#include <QSslCipher>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QtConcurrent/QtConcurrentRun>

#include <openssl/evp.h>

namespace tolvane {

namespace {

constexpr quint64 kScryptN = 32768;
constexpr quint64 kScryptR = 8;
constexpr quint64 kScryptP = 1;
constexpr int kKeyBytes = 32;
// scrypt needs 128 * N * r bytes; the library's own default cap is lower.
constexpr quint64 kScryptMaxMem = 64ull * 1024 * 1024;
// Addresses are forgotten a minute after their last failure; the table is
// swept when it grows past this many.
constexpr int kSweepAt = 1024;

const QString& cipherName()
{
    static const QString name = QStringLiteral("ECDHE-PSK-CHACHA20-POLY1305");
    return name;
}

} // namespace

RoomKey::RoomKey(QObject* parent) : QObject(parent)
{
    connect(&m_derivation, &QFutureWatcherBase::finished, this, [this] {
        // The watcher's future is always the derivation for the current hint;
        // a Host given up before its key was ready has none, and a finish
        // told late for an earlier Host finds the current one still running.
        if (m_hint.isEmpty() || !m_derivation.isFinished())
            return;
        m_hostKey = m_derivation.result();
        if (!m_hostKey.isEmpty())
            emit keyReady();
    });
    connect(&m_memberDerivation, &QFutureWatcherBase::finished, this, [this] {
        // A cancelled derivation, or one a newer request took over, is dropped.
        if (m_derivingHint.isEmpty() || !m_memberDerivation.isFinished())
            return;
        m_memberKey = m_memberDerivation.result();
        m_memberHint = m_derivingHint;
        m_derivingHint.clear();
        emit memberKeyReady();
    });
}

RoomKey::~RoomKey()
{
    // The worker reads nothing of ours, but its result has nowhere to go.
    m_derivation.waitForFinished();
    m_memberDerivation.waitForFinished();
}

QByteArray RoomKey::derive(const QString& password, const QByteArray& salt)
{
    const QByteArray secret = password.toUtf8();
    QByteArray key(kKeyBytes, Qt::Uninitialized);
    const int ok = EVP_PBE_scrypt(secret.constData(), size_t(secret.size()),
                                  reinterpret_cast<const unsigned char*>(salt.constData()),
                                  size_t(salt.size()), kScryptN, kScryptR, kScryptP, kScryptMaxMem,
                                  reinterpret_cast<unsigned char*>(key.data()), size_t(key.size()));
    return ok == 1 ? key : QByteArray();
}

QSslConfiguration RoomKey::tlsConfiguration()
{
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    conf.setProtocol(QSsl::TlsV1_2);
    conf.setCiphers({QSslCipher(cipherName())});
    conf.setPeerVerifyMode(QSslSocket::VerifyNone);
    conf.setCaCertificates({});
    return conf;
}

bool RoomKey::tlsAvailable()
{
    return QSslSocket::supportsSsl() && !QSslCipher(cipherName()).isNull();
}

void RoomKey::setPassword(const QString& password)
{
    if (password == m_password)
        return;
    m_password = password;
    m_memberHint.clear();
    m_memberKey.clear();
    cancelMemberKey();
}

QByteArray RoomKey::memberKey(const QByteArray& hint) const
{
    return hint == m_memberHint ? m_memberKey : QByteArray();
}

void RoomKey::deriveMemberKey(const QByteArray& hint)
{
    if (m_derivingHint == hint)
        return;
    // A deep copy: TLS hands the hint over in its own buffer, which does not
    // outlive the handshake, let alone the worker.
    m_derivingHint = QByteArray(hint.constData(), hint.size());
    m_memberDerivation.setFuture(QtConcurrent::run(&RoomKey::derive, m_password, m_derivingHint));
}

void RoomKey::cancelMemberKey()
{
    // scrypt cannot be stopped halfway; the worker finishes on its own and
    // its result goes nowhere.
    m_derivingHint.clear();
}

void RoomKey::startHosting()
{
    stopHosting();
    if (!isPrivate())
        return;
    quint32 random[4];
    QRandomGenerator::system()->fillRange(random);
    m_hint = QByteArray(reinterpret_cast<const char*>(random), sizeof random).toHex();
    m_derivation.setFuture(QtConcurrent::run(&RoomKey::derive, m_password, m_hint));
}

void RoomKey::stopHosting()
{
    m_hint.clear();
    m_hostKey.clear();
    m_failures.clear();
}

void RoomKey::forgetOld(Failures& f, qint64 at) const
{
    while (!f.times.empty() && at - f.times.front() >= kFailureWindowMs)
        f.times.pop_front();
}

bool RoomKey::refuses(const QHostAddress& peer)
{
    const auto it = m_failures.find(peer.toString());
    if (it == m_failures.end())
        return false;
    forgetOld(*it, now());
    return int(it->times.size()) >= kMaxFailures;
}

void RoomKey::handshakeFailed(const QHostAddress& peer)
{
    const qint64 at = now();
    if (m_failures.size() >= kSweepAt) {
        for (auto it = m_failures.begin(); it != m_failures.end();) {
            forgetOld(*it, at);
            const bool toldLately = it->toldAt >= 0 && at - it->toldAt < kFailureWindowMs;
            it = it->times.empty() && !toldLately ? m_failures.erase(it) : std::next(it);
        }
    }
    const QString address = peer.toString();
    Failures& f = m_failures[address];
    forgetOld(f, at);
    f.times.push_back(at);
    if (f.toldAt >= 0 && at - f.toldAt < kFailureWindowMs)
        return;
    f.toldAt = at;
    //: Status line on the host; %1 is the other computer's address.
    emit notice(tr("A copy at %1 gave a wrong room password.").arg(address));
}

} // namespace tolvane
