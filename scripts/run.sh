#!/usr/bin/env bash
# Installs what is missing, builds the program (and nothing else: no tests,
# benchmarks or tools) into build/ and opens its window.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Checked first, so a machine without a desktop hears it at once rather than
# after a full build, and in a sentence rather than from Qt aborting.
if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} && -z ${QT_QPA_PLATFORM:-} ]]; then
  echo "Tolvane needs a graphical display it can open a window on: run it from a desktop session (on Wayland with the package qt6-wayland installed), or set QT_QPA_PLATFORM." >&2
  exit 1
fi

"$root/scripts/deps.sh"
build="${BUILD_DIR:-$root/build}"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBUILD_TESTING=OFF -DTOLVANE_BENCH=OFF -DTOLVANE_TOOLS=OFF
cmake --build "$build" -j"$(nproc)" --target tolvane
exec "$build/tolvane"
