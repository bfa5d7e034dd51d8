#include "net/FindingScope.h"

#include <QNetworkInterface>

namespace tolvane {

namespace {

QList<QHostAddress> broadcastDestinations()
{
    QList<QHostAddress> out;
    const auto add = [&out](const QHostAddress& address) {
        if (!address.isNull() && !out.contains(address))
            out.append(address);
    };
    for (const QNetworkInterface& nic : QNetworkInterface::allInterfaces()) {
        const auto flags = nic.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::CanBroadcast))
            continue;
        for (const QNetworkAddressEntry& entry : nic.addressEntries()) {
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
                add(entry.broadcast());
        }
    }
    add(QHostAddress(QHostAddress::LocalHost));
    return out;
}

FindingScope& current()
{
    static FindingScope scope = machineScope();
    return scope;
}

} // namespace

FindingScope machineScope()
{
    return {QHostAddress(QHostAddress::AnyIPv4), broadcastDestinations};
}

FindingScope loopbackScope()
{
    return {QHostAddress(QHostAddress::LocalHost),
            [] { return QList<QHostAddress>{QHostAddress(QHostAddress::LocalHost)}; }};
}

const FindingScope& findingScope() { return current(); }

void setFindingScope(FindingScope scope) { current() = std::move(scope); }

} // namespace tolvane
