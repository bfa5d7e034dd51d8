#pragma once

#include <QHostAddress>
#include <QList>
#include <functional>

namespace tolvane {

// Where finding rooms may reach: the address a hosting copy listens for
// questions on, and the addresses an idle copy sends its question to. This is
// the one place both are taken from; the program uses the machine's own
// interfaces, tests put loopback in their place so that no datagram of theirs
// leaves the machine.
struct FindingScope {
    QHostAddress answerOn;
    std::function<QList<QHostAddress>()> destinations;
};

// Every IPv4 address, and the broadcast address of every IPv4 interface that
// is up and can broadcast, then 127.0.0.1 for rooms on this machine.
FindingScope machineScope();
// 127.0.0.1 only, both ways.
FindingScope loopbackScope();

const FindingScope& findingScope();
void setFindingScope(FindingScope scope);

} // namespace tolvane
