/*
 * Accepts an interface by its loopback type or its name prefix; a single other one gives false, an
 * empty list true.
 */
#include "support/PrivateNetwork.h"

#include <QNetworkInterface>
#include <algorithm>

namespace roomtest {

bool onlyPrivateInterfaces()
{
    const auto all = QNetworkInterface::allInterfaces();
    return std::all_of(all.cbegin(), all.cend(), [](const QNetworkInterface& nic) {
        return nic.type() == QNetworkInterface::Loopback
            || nic.name().startsWith(QLatin1StringView("tvf"));
    });
}

} // namespace roomtest
