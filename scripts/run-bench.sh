#!/usr/bin/env bash
# Runs every benchmark program of a build tree and then lists its goal lines together, so the
# state of every performance goal shows at a glance. Programs that draw run under a virtual X
# server when no display is present.
set -uo pipefail
build="${1:-build/bench}"
out="$(mktemp)"
trap 'rm -f "$out"' EXIT
run() {
  if [ -n "${DISPLAY:-}" ]; then "$@"; else xvfb-run -a -s '-screen 0 1080x1920x24' "$@"; fi
}
status=0
for b in "$build"/bench/*; do
  [ -f "$b" ] && [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  run "$b" 2>&1 | tee -a "$out" || status=1
done
echo
echo "== goals"
grep -E '^goal ' "$out" || echo "(no goal lines)"
exit $status
