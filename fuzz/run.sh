#!/usr/bin/env bash
# Builds the fuzzers with clang (AddressSanitizer + UBSan) and runs them one
# after the other for the given number of seconds in all (default 60): two
# thirds to the dispatch fuzzer, one third to the handshake fuzzer (what a
# private host receives before and during the handshake, over loopback).
#   fuzz/run.sh [SECONDS] [extra libFuzzer options...]
#   BUILD_DIR     build folder (default: build-fuzz/ in the project)
#   FUZZ_TARGETS  which to run (default: "dispatch handshake"); one alone gets
#                 all the time
# New inputs go to BUILD_DIR/corpus (dispatch) and BUILD_DIR/corpus-handshake,
# where the handshake fuzzer also writes its seeds (a ClientHello and the key
# exchange of a real member, made at start-up); the seeds in fuzz/corpus are
# read only. A crashing input is written to BUILD_DIR/artifacts/ and the run fails.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-60}
shift || true
build="${BUILD_DIR:-$root/build-fuzz}"
read -r -a targets <<<"${FUZZ_TARGETS:-dispatch handshake}"

"$root/scripts/deps.sh" fuzz

cmake -S "$root/fuzz" -B "$build" -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j"$(nproc)" --target "${targets[@]/#/fuzz_}"

mkdir -p "$build/corpus" "$build/corpus-handshake" "$build/artifacts"
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=0:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

share() { # the seconds the named target gets
  if [ "${#targets[@]}" -eq 1 ]; then echo "$seconds"
  elif [ "$1" = dispatch ]; then echo $((seconds * 2 / 3))
  else echo $((seconds - seconds * 2 / 3)); fi
}

for target in "${targets[@]}"; do
  case "$target" in
    dispatch)
      "$build/fuzz_dispatch" "$build/corpus" "$root/fuzz/corpus" \
        -max_total_time="$(share dispatch)" -max_len=16384 -timeout=20 -rss_limit_mb=2048 \
        -dict="$root/fuzz/tags.dict" -print_final_stats=1 -artifact_prefix="$build/artifacts/" "$@" ;;
    handshake)
      # Each input is one loopback connection to a host in the process, on a
      # port from 43200 on. No leak check after each input: Qt and the TLS
      # library keep caches that make an input's allocations and frees
      # differ, so every input would run twice with a heap scan after it
      # (about 60 inputs a second against 120); leaks are still reported when
      # the run ends.
      "$build/fuzz_handshake" "$build/corpus-handshake" \
        -max_total_time="$(share handshake)" -max_len=4096 -timeout=20 -rss_limit_mb=2048 -detect_leaks=0 \
        -print_final_stats=1 -artifact_prefix="$build/artifacts/handshake-" "$@" ;;
    *) echo "unknown fuzz target: $target (dispatch or handshake)" >&2; exit 2 ;;
  esac
done
