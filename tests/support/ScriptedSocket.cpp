/*
 * Plays a connection without a network: calls are logged and move only the double's own fields,
 * and the test raises the events that would follow. Connect leaves the state at connecting until
 * peerConnects or failAttempt moves it on, whereas Accept connects at once. Where an event method
 * changes fields, it does so before emitting, so a directly connected slot already reads the new
 * values.
 */
#include "support/ScriptedSocket.h"

namespace tolvane::test {

void ScriptedSocket::Close()
{
    calls.append(QStringLiteral("Close"));
    state = sckClosed;
}

bool ScriptedSocket::Listen()
{
    calls.append(QStringLiteral("Listen %1").arg(LocalPort));
    // An unset listenSucceeds counts as success; a refusal sets the last error and leaves the
    // state as it was.
    if (listenSucceeds && !listenSucceeds(*this)) {
        setLastError(QStringLiteral("scripted listen failure"));
        return false;
    }
    state = sckListening;
    return true;
}

void ScriptedSocket::Accept(qintptr requestId)
{
    calls.append(QStringLiteral("Accept %1").arg(requestId));
    state = sckConnected;
    emit Connected();
}

bool ScriptedSocket::Connect(const QString& host)
{
    calls.append(QStringLiteral("Connect %1 %2->%3").arg(host).arg(LocalPort).arg(RemotePort));
    if (connectSucceeds && !connectSucceeds(*this, host)) {
        setLastError(QStringLiteral("scripted connect failure"));
        return false;
    }
    RemoteHostIP = resolve ? resolve(host) : host;
    state = sckConnecting;
    return true;
}

QByteArray ScriptedSocket::GetData()
{
    QByteArray out;
    // The swap empties incoming, so a second call returns nothing until more bytes arrive.
    out.swap(incoming);
    return out;
}

void ScriptedSocket::peerConnects()
{
    state = sckConnected;
    emit Connected();
}

void ScriptedSocket::requestConnection(qintptr id)
{
    emit ConnectionRequest(id);
}

void ScriptedSocket::arrive(const QByteArray& bytes)
{
    incoming.append(bytes);
    emit DataArrival();
}

void ScriptedSocket::peerCloses()
{
    state = sckClosing;
    emit CloseEvent();
}

void ScriptedSocket::loseConnection(const QString& reason)
{
    state = sckError;
    setLastError(reason);
    emit CloseEvent();
}

void ScriptedSocket::failAttempt(const QString& reason, bool roomRefused)
{
    state = sckError;
    setLastError(reason, roomRefused);
    emit ConnectFailed();
}

void ScriptedSocket::peerTakes()
{
    // Must come before the reset: 10 taken and 30 unsent become 40 and 0.
    taken += unsent;
    unsent = 0;
    stalled = 0;
    emit BytesTaken();
}

} // namespace tolvane::test
