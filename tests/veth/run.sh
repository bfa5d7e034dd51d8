#!/bin/bash
# A test across a virtual network. Two network namespaces of this script's
# own, joined by a virtual Ethernet pair (tvfa here, tvfb there) and holding
# nothing else but lo: PROGRAM's hosting side runs at 192.0.2.2, the test at
# 192.0.2.1 (a network kept for documentation, so no real address is ever
# named). No datagram can leave them. The hosting side is started as
# `PROGRAM host FILE` and creates FILE once it hosts; the test finds the name
# of FILE in TOLVANE_VETH_READY, and the hosting side's namespace in
# TOLVANE_VETH_FAR_NET (for nsenter --net=, to shape or filter that end). The
# test's result is the script's.
#   run.sh PROGRAM     ctest runs it; exit code 77 (skipped) where the
#                      namespaces cannot be made
set -u
prog=$1
if [ "${TOLVANE_VETH_INSIDE:-}" != 1 ]; then
    if [ "$(id -u)" != 0 ]; then
        echo "SKIP: a virtual Ethernet pair needs root"; exit 77
    fi
    if ! command -v ip >/dev/null || ! command -v nsenter >/dev/null; then
        echo "SKIP: ip (iproute2) or nsenter (util-linux) is missing"; exit 77
    fi
    if ! unshare -n true 2>/dev/null; then
        echo "SKIP: no network namespace can be made here"; exit 77
    fi
    TOLVANE_VETH_INSIDE=1 exec unshare -n "$0" "$@"
fi

set -e
work=$(mktemp -d)
holder=
host=
cleanup() {
    [ -n "$host" ] && kill "$host" 2>/dev/null
    [ -n "$holder" ] && kill "$holder" 2>/dev/null
    wait
    rm -rf "$work"
}
trap cleanup EXIT

ip link set lo up
# The hosting end's namespace, held open by a sleeping process; the pair's far
# end moves there only once the process has entered it.
unshare -n sleep 600 &
holder=$!
own=$(readlink /proc/self/ns/net)
for _ in $(seq 200); do
    [ "$(readlink "/proc/$holder/ns/net")" != "$own" ] && break
    sleep 0.05
done
[ "$(readlink "/proc/$holder/ns/net")" != "$own" ] || { echo "the hosting namespace did not appear"; exit 1; }

ip link add tvfa type veth peer name tvfb
ip link set tvfb netns "$holder"
ip addr add 192.0.2.1/24 broadcast 192.0.2.255 dev tvfa
ip link set tvfa up
nsenter --net="/proc/$holder/ns/net" sh -c \
    'ip link set lo up && ip addr add 192.0.2.2/24 broadcast 192.0.2.255 dev tvfb && ip link set tvfb up'

nsenter --net="/proc/$holder/ns/net" "$prog" host "$work/hosting" &
host=$!
rc=0
TOLVANE_VETH_READY="$work/hosting" TOLVANE_VETH_FAR_NET="/proc/$holder/ns/net" "$prog" || rc=$?
exit $rc
