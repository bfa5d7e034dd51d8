#!/usr/bin/env bash
# Builds the benchmarks in Release (in build-bench/) and runs them without a
# display; prints one table of figures next to their goals (progress goes to
# stderr). Takes about two minutes, and four more for the floods; then the pen's
# and the flow benchmarks (the real window hosting) print tables of their own.
# Benchmark names as arguments run only those:
#   queue relay chat8 room32 text longline draw board notify idle startup floodjoins floodchat private
#   pen windowrelay paste slowreader
# As root the flow benchmarks make network namespaces of their own and shape
# the paste's link to 100 Mbit/s (and a slow reader's to 300 KB/s); otherwise
# the paste runs over loopback and slowreader measures nothing.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${BENCH_BUILD_DIR:-$root/build-bench}"

# Build messages go to stderr, so stdout carries only the table.
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTOLVANE_BENCH=ON \
  -DBUILD_TESTING=OFF -DTOLVANE_TOOLS=OFF >&2
cmake --build "$build" -j"$(nproc)" --target tolvane_bench tolvane_probe tolvane_bench_pen tolvane_bench_flow >&2

export QT_QPA_PLATFORM=offscreen
# "pen", "windowrelay", "paste" and "slowreader" are programs of their own (bench/bench_pen.cpp,
# bench/bench_flow.cpp); every other name is tolvane_bench's.
main=() flow=()
pen=0
for name in "$@"; do
    case $name in
        pen) pen=1 ;;
        windowrelay|paste|slowreader) flow+=("$name") ;;
        *) main+=("$name") ;;
    esac
done
if [ $# -eq 0 ] || [ ${#main[@]} -gt 0 ]; then
    "$build/bench/tolvane_bench" "${main[@]}"
fi
if [ $# -eq 0 ] || [ $pen = 1 ]; then "$build/bench/tolvane_bench_pen"; fi
if [ $# -eq 0 ] || [ ${#flow[@]} -gt 0 ]; then
    "$build/bench/tolvane_bench_flow" "${flow[@]}"
fi
