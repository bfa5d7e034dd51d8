#!/usr/bin/env bash
# Installs what is missing, builds Tolvane with its tests and runs them all
# without a display.
#   BUILD_DIR   build folder (default: build/ in the project)
#   CMAKE_ARGS  extra configure arguments, e.g. for a sanitizer build:
#     BUILD_DIR=build-asan CMAKE_ARGS="-DTOLVANE_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug" scripts/test.sh
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

"$root/scripts/deps.sh" test
build="${BUILD_DIR:-$root/build}"
read -ra extra_args <<< "${CMAKE_ARGS:-}"
# Tests on, whatever an earlier run.sh in the same folder left in its cache.
cmake -S "$root" -B "$build" -DBUILD_TESTING=ON "${extra_args[@]}"
cmake --build "$build" -j"$(nproc)"

export QT_QPA_PLATFORM=offscreen
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd "$build"
ctest --output-on-failure --no-tests=error
