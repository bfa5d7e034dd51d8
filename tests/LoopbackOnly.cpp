// Linked into every test program: finding rooms reaches loopback only, both
// the question and the answering socket, so no test sends a datagram past this
// machine whatever network it runs on.
#include "net/FindingScope.h"

namespace {
[[maybe_unused]] const bool kLoopbackOnly =
    (tolvane::setFindingScope(tolvane::loopbackScope()), true);
}
