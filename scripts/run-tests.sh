#!/usr/bin/env bash
# Runs every test of a build tree. Tests that open a window (label "window") run under a
# virtual X server, the rest directly; ctest's summary line closes the output.
set -euo pipefail
build="${1:-build/test}"
jobs="${2:-$(nproc)}"
cd "$build"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
if [ -n "${DISPLAY:-}" ]; then
  exec ctest --output-on-failure -j"$jobs" --timeout 600
fi
exec xvfb-run -a -s '-screen 0 1080x1920x24' ctest --output-on-failure -j"$jobs" --timeout 600
