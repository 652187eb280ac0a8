#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzz build for SECONDS each, a few at a time. Each starts from
# its seed corpus in fuzz/corpus/<target> and grows a scratch corpus in the build tree; an input
# that crashes a target is kept in fuzz/crashes/<target>/ (commit it with the fix: the replay
# tests of `make test` run it from then on). Prints each target's runs and exits 1 on any crash.
#   scripts/run-fuzz.sh BUILD SECONDS [JOBS]
set -euo pipefail
build="$1"
seconds="$2"
jobs="${3:-4}"
root="$(cd "$(dirname "$0")/.." && pwd)"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
run_one() {
  local fuzzer="$1" name
  name="$(basename "$fuzzer")"
  name="${name#fuzz_}"
  local scratch="$build/fuzz-corpus/$name" crashes="$root/fuzz/crashes/$name"
  mkdir -p "$scratch" "$crashes"
  local log="$build/fuzz-$name.log"
  local status=0
  "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -artifact_prefix="$crashes/" -print_final_stats=1 "$scratch" "$root/fuzz/corpus/$name" >"$log" 2>&1 || status=$?
  local runs
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)"
  if [ "$status" -eq 0 ]; then
    echo "fuzz $name: ${runs:-?} runs, nothing found"
  else
    echo "fuzz $name: FOUND A FAULT after ${runs:-?} runs (exit $status); see $log and $crashes"
  fi
  return "$status"
}
export -f run_one
export build seconds root
status=0
ls "$build"/fuzz/fuzz_* | xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {} || status=1
exit $status
