#!/usr/bin/env bash
# Builds the benchmarks in Release (in build-bench/) and runs them without a
# display; prints one table of figures next to their goals (progress goes to
# stderr). Takes about two minutes, and four more for the floods. Benchmark names
# as arguments run only those:
#   queue relay chat8 room32 text longline draw board notify idle startup floodjoins floodchat private pen
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${BENCH_BUILD_DIR:-$root/build-bench}"

# Build messages go to stderr, so stdout carries only the table.
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTOLVANE_BENCH=ON \
  -DBUILD_TESTING=OFF -DTOLVANE_TOOLS=OFF >&2
cmake --build "$build" -j"$(nproc)" --target tolvane_bench tolvane_probe tolvane_bench_pen >&2

export QT_QPA_PLATFORM=offscreen
# "pen" is a program of its own (bench/bench_pen.cpp); every other name is tolvane_bench's.
args=()
pen=0
for a in "$@"; do
  if [ "$a" = pen ]; then pen=1; else args+=("$a"); fi
done
if [ $# -eq 0 ] || [ ${#args[@]} -gt 0 ]; then "$build/bench/tolvane_bench" "${args[@]}"; fi
if [ $# -eq 0 ] || [ $pen = 1 ]; then "$build/bench/tolvane_bench_pen"; fi
