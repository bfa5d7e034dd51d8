#!/bin/sh
# Runs a test program in a network namespace of its own that holds only lo, so
# what it sends and the ports it takes meet nothing else on this machine. As
# root this is `unshare -n`; otherwise a user namespace is tried. Where neither
# can be made the program runs as it is, and its tests that need a namespace
# skip themselves.
#   own-netns.sh PROGRAM [ARGS...]
if [ "${TOLVANE_OWN_NETNS:-}" != 1 ]; then
    for flags in -n -rn; do
        if unshare $flags true 2>/dev/null; then
            TOLVANE_OWN_NETNS=1 exec unshare $flags "$0" "$@"
        fi
    done
    echo "own-netns.sh: no network namespace can be made here; running $1 as it is" >&2
    exec "$@"
fi
ip link set lo up || exit 1
exec "$@"
