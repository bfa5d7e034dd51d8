#pragma once

#include <QHostAddress>
#include <QList>
#include <functional>

namespace tolvane {

// Where finding rooms may reach: the address a hosting copy listens for
// questions on, the addresses an idle copy sends its question to, and the
// broadcast addresses a hosting copy never answers. This is the one place they
// are taken from; the program uses the machine's own interfaces, tests put
// loopback in their place so that no datagram of theirs leaves the machine.
struct FindingScope {
    QHostAddress answerOn;
    std::function<QList<QHostAddress>()> destinations;
    std::function<QList<QHostAddress>()> localBroadcasts;
};

// Every IPv4 address, and the broadcast address of every IPv4 interface that
// is up and can broadcast, then 127.0.0.1 for rooms on this machine.
FindingScope machineScope();
// 127.0.0.1 only, both ways; the broadcast addresses are the machine's.
FindingScope loopbackScope();

// The broadcast address of every IPv4 network of every interface, up or not:
// the one it names, and the one its netmask makes (an interface without the
// broadcast flag, such as loopback, names none).
QList<QHostAddress> interfaceBroadcasts();

const FindingScope& findingScope();
void setFindingScope(FindingScope scope);

} // namespace tolvane
