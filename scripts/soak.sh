#!/usr/bin/env bash
# Kills the game with SIGKILL at random moments while it writes its saved data, again and again on
# one data folder, then checks that the store is sound (PRAGMA integrity_check after every kill)
# and that every write the game acknowledged (a printed driver line) is there with its value.
# Prints the kills, the acknowledged writes checked and the losses; exits 1 on any loss or damage.
#   scripts/soak.sh PROGRAM [SECONDS]
set -euo pipefail
program="$1"
seconds="${2:-60}"
work="$(mktemp -d "${TMPDIR:-/tmp}/sparkbot-soak-XXXXXX")"
trap 'rm -rf "$work"' EXIT
data="$work/data"
acked="$work/acked"
: >"$acked"
kills=0
rounds=0
damaged=0
end=$((SECONDS + seconds))
while [ "$SECONDS" -lt "$end" ]; do
  rounds=$((rounds + 1))
  # A round writes ints and strings under keys of its own, with a large string now and then so
  # the WAL grows and checkpoints while the kills land.
  script="$work/round.script"
  : >"$script"
  for i in $(seq 1 2000); do
    if [ $((i % 50)) -eq 0 ]; then
      printf 'set r%d_%d string s%d_%d_%0800d\n' "$rounds" "$i" "$rounds" "$i" 0 >>"$script"
    else
      printf 'set r%d_%d int %d\n' "$rounds" "$i" "$((rounds * 1000 + i))" >>"$script"
    fi
  done
  out="$work/round.out"
  : >"$out"
  "$program" --headless --data-dir "$data" --log none --script "$script" >"$out" 2>/dev/null &
  pid=$!
  # Wait for the first acknowledged write, then kill at a random moment of the writing.
  for _ in $(seq 1 400); do
    [ -s "$out" ] && break
    sleep 0.01
  done
  sleep "0.0$((RANDOM % 10))$((RANDOM % 10))"
  if kill -KILL "$pid" 2>/dev/null; then kills=$((kills + 1)); fi
  wait "$pid" 2>/dev/null || true
  # Only whole lines count: the last may have been cut by the kill.
  sed -n 's/^{"cmd":"set","key":"\([^"]*\)","line":[0-9]*}$/\1/p' "$out" >>"$acked"
  if [ -f "$data/prefs.sqlite" ]; then
    check="$(sqlite3 "$data/prefs.sqlite" 'PRAGMA integrity_check' 2>&1 || true)"
    if [ "$check" != "ok" ]; then
      damaged=$((damaged + 1))
      echo "soak: round $rounds: integrity_check says: $check" >&2
    fi
  fi
done
checked=$(wc -l <"$acked")
# Every acknowledged key with the value its round wrote.
stored="$work/stored"
sqlite3 "$data/prefs.sqlite" "SELECT key || ' ' || value FROM prefs WHERE key GLOB 'r[0-9]*_[0-9]*'" >"$stored"
lost=$(awk '
  NR == FNR { have[$1] = $2; next }
  {
    split(substr($1, 2), p, "_")
    want = (p[2] % 50 == 0) ? sprintf("s%d_%d_%0800d", p[1], p[2], 0) : p[1] * 1000 + p[2]
    if (!($1 in have) || have[$1] != want) { lost++; if (lost <= 5) print "soak: lost " $1 > "/dev/stderr" }
  }
  END { print lost + 0 }' "$stored" "$acked")
moved=$(find "$data" -maxdepth 1 -name 'prefs.sqlite.damaged-*' | wc -l)
echo "soak: $kills kills in $rounds rounds, $checked acknowledged writes checked, $lost lost, $damaged integrity failures, $moved stores moved aside"
[ "$lost" -eq 0 ] && [ "$damaged" -eq 0 ] && [ "$moved" -eq 0 ]
