#!/usr/bin/env bash
# Installs what is missing, builds Tolvane in Release into build-package/ and
# makes the Debian package tolvane_<version>_<arch>.deb there; prints its path.
#   BUILD_DIR  build folder (default: build-package/ in the project)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

"$root/scripts/deps.sh" package
build="${BUILD_DIR:-$root/build-package}"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DBUILD_TESTING=OFF -DTOLVANE_BENCH=OFF -DTOLVANE_TOOLS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)"
rm -f "$build"/tolvane_*.deb
(cd "$build" && cpack -G DEB >cpack.log 2>&1) || { cat "$build/cpack.log" >&2; exit 1; }
ls "$build"/tolvane_*.deb
