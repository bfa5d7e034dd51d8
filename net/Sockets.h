#pragma once

#include <QHostAddress>

class QTcpSocket;

namespace tolvane {

// "::ffff:192.0.2.7", as a dual-stack listener reports an IPv4 peer, is "192.0.2.7".
QHostAddress plainAddress(const QHostAddress& address);

// Lets the socket go: what was already written still leaves, for at most
// kLingerMs, then it is closed and deleted. Nobody hears of it any more. An
// attempt still under way, which nothing was sent on, is stopped at once.
// With waitForPeer, a plain connection sends its close right after its last
// byte and is then read to its end, whatever comes, until the peer closes too
// (or kLingerMs pass): closed with bytes unread, the system would reset it
// and drop what it had not sent yet, the last lines among them.
void closeGracefully(QTcpSocket* socket, bool waitForPeer = false);
inline constexpr int kLingerMs = 5000;

} // namespace tolvane
