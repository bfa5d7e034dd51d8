/*
 * Lists the machine's IPv4 broadcast addresses and holds the scope in force, which starts as
 * machineScope() until setFindingScope() replaces it. A scope carries functions rather than lists,
 * so the interfaces are read anew at each call.
 */
#include "net/FindingScope.h"

#include <QNetworkInterface>

namespace tolvane {

namespace {

void addOnce(QList<QHostAddress>& out, const QHostAddress& address)
{
    // Two interfaces can share a network, and an entry without a broadcast address gives a null
    // one; both cases end here.
    if (!address.isNull() && !out.contains(address))
        out.append(address);
}

QList<QHostAddress> broadcastDestinations()
{
    QList<QHostAddress> out;
    for (const QNetworkInterface& nic : QNetworkInterface::allInterfaces()) {
        const auto flags = nic.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::CanBroadcast))
            continue;
        for (const QNetworkAddressEntry& entry : nic.addressEntries()) {
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
                addOnce(out, entry.broadcast());
        }
    }
    addOnce(out, QHostAddress(QHostAddress::LocalHost));
    return out;
}

} // namespace

QList<QHostAddress> interfaceBroadcasts()
{
    QList<QHostAddress> out;
    for (const QNetworkInterface& nic : QNetworkInterface::allInterfaces()) {
        for (const QNetworkAddressEntry& entry : nic.addressEntries()) {
            if (entry.ip().protocol() != QAbstractSocket::IPv4Protocol)
                continue;
            addOnce(out, entry.broadcast());
            // /31 and /32 networks have no broadcast address: every address is a host's.
            const int prefix = entry.prefixLength();
            // Sets the host bits to 1: prefix 24 gives 0xff, so an address ending in .20 yields
            // .255. The bounds also keep the shift defined, which it is not for 32 or a negative
            // count.
            if (prefix >= 0 && prefix <= 30)
                addOnce(out, QHostAddress(entry.ip().toIPv4Address() | (0xffffffffu >> prefix)));
        }
    }
    return out;
}

namespace {

FindingScope& current()
{
    // Built on first use. findingScope() returns a reference to it, so a later setFindingScope()
    // shows through one already held.
    static FindingScope scope = machineScope();
    return scope;
}

} // namespace

FindingScope machineScope()
{
    return {QHostAddress(QHostAddress::AnyIPv4), broadcastDestinations, interfaceBroadcasts};
}

FindingScope loopbackScope()
{
    return {QHostAddress(QHostAddress::LocalHost),
            [] { return QList<QHostAddress>{QHostAddress(QHostAddress::LocalHost)}; },
            interfaceBroadcasts};
}

const FindingScope& findingScope() { return current(); }

void setFindingScope(FindingScope scope) { current() = std::move(scope); }

} // namespace tolvane
