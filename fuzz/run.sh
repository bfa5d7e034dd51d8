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
# At the end, each fuzzer's inputs a second are printed (its output is kept in
# BUILD_DIR/<target>.log), so a drop in speed shows at once.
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

summary=()
status=0
for target in "${targets[@]}"; do
  log="$build/$target.log"
  case "$target" in
    dispatch)
      "$build/fuzz_dispatch" "$build/corpus" "$root/fuzz/corpus" \
        -max_total_time="$(share dispatch)" -max_len=16384 -timeout=20 -rss_limit_mb=2048 \
        -dict="$root/fuzz/tags.dict" -print_final_stats=1 -artifact_prefix="$build/artifacts/" "$@" \
        2>&1 | tee "$log" || status=$? ;;
    handshake)
      # Each input is one loopback connection to a host in the process, on a
      # port from 43200 on. No leak check after each input: Qt and the TLS
      # library keep caches that make an input's allocations and frees
      # differ, so every input would run twice with a heap scan after it
      # (about 60 inputs a second against 120); leaks are still reported when
      # the run ends.
      "$build/fuzz_handshake" "$build/corpus-handshake" \
        -max_total_time="$(share handshake)" -max_len=4096 -timeout=20 -rss_limit_mb=2048 -detect_leaks=0 \
        -print_final_stats=1 -artifact_prefix="$build/artifacts/handshake-" "$@" \
        2>&1 | tee "$log" || status=$? ;;
    *) echo "unknown fuzz target: $target (dispatch or handshake)" >&2; exit 2 ;;
  esac
  # libFuzzer's own figures: every input run, and runs over its whole time.
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  if [ "$status" -ne 0 ]; then
    summary+=("$target: FAILED (exit $status) after ${runs:-?} inputs; see $log and $build/artifacts/")
    break
  fi
  summary+=("$target: ${runs:-?} inputs, ${rate:-?} a second")
done
echo
printf 'fuzz/run.sh: %s\n' "${summary[@]}"
exit "$status"
