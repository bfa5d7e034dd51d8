#pragma once

namespace roomtest {

// True when every network interface in sight is loopback or one of the
// virtual Ethernet ends ("tvf...") the tests make: a network namespace of the
// tests' own, where no datagram can reach a real network.
bool onlyPrivateInterfaces();

} // namespace roomtest
