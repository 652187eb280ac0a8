#!/usr/bin/env bash
# Runs every test of a build tree under a virtual X server (when no display is present).
# Tests labelled "window" open a GL window; the system's GL driver is unloaded before the leak
# report and its own allocations would show as leaks of an unknown module, so those tests run
# with leak detection off (set per test in cmake/Sparkbot.cmake; address and undefined-behaviour
# checks stay on). ctest's summary line closes the output.
set -euo pipefail
build="${1:-build/test}"
jobs="${2:-$(nproc)}"
here="$(cd "$(dirname "$0")" && pwd)"
cd "$build"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$here/lsan.supp}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
xrun() {
  if [ -n "${DISPLAY:-}" ]; then "$@"; else xvfb-run -a -s '-screen 0 1080x1920x24' "$@"; fi
}
# One ctest run for all, under the virtual display, so the window tests share the cores with
# the rest instead of waiting for them; they turn leak detection off for themselves.
xrun ctest --output-on-failure -j"$jobs" --timeout 600
