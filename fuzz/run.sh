#!/usr/bin/env bash
# Builds the dispatch fuzzer with clang (AddressSanitizer + UBSan) and runs it
# for the given number of seconds (default 60), one process.
#   fuzz/run.sh [SECONDS] [extra libFuzzer options...]
#   BUILD_DIR  build folder (default: build-fuzz/ in the project)
# New inputs go to BUILD_DIR/corpus; the seeds in fuzz/corpus are read only.
# A crashing input is written to BUILD_DIR/artifacts/ and the run fails.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-60}
shift || true
build="${BUILD_DIR:-$root/build-fuzz}"

"$root/scripts/deps.sh" fuzz

cmake -S "$root/fuzz" -B "$build" -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j"$(nproc)"

mkdir -p "$build/corpus" "$build/artifacts"
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=0:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
exec "$build/fuzz_dispatch" "$build/corpus" "$root/fuzz/corpus" \
  -max_total_time="$seconds" -max_len=16384 -timeout=20 -rss_limit_mb=2048 \
  -dict="$root/fuzz/tags.dict" -print_final_stats=1 -artifact_prefix="$build/artifacts/" "$@"
