#!/usr/bin/env bash
# Installs what is missing, builds Tolvane in Release into build-package/ and
# makes the Debian package tolvane_<version>_<arch>.deb there; prints its path.
#   BUILD_DIR  build folder (default: build-package/ in the project)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

"$root/scripts/deps.sh" package
build="${BUILD_DIR:-$root/build-package}"
# Debian's hardening flags (stack protector, fortified functions, read-only
# relocations, immediate binding). Immediate binding is not among the
# defaults, so every hardening feature is asked for by name.
export DEB_BUILD_MAINT_OPTIONS="hardening=+all"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" \
  -DBUILD_TESTING=OFF -DTOLVANE_BENCH=OFF -DTOLVANE_TOOLS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)"
rm -f "$build"/tolvane_*.deb
(cd "$build" && cpack -G DEB >cpack.log 2>&1) || { cat "$build/cpack.log" >&2; exit 1; }
ls "$build"/tolvane_*.deb
