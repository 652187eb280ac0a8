#!/usr/bin/env bash
# The include graph between the game's folders: fails on a cycle, and on a folder that includes
# another whose library its own CMake library does not link (directly or through its
# dependencies). A folder is a directory with its own CMakeLists.txt; saved/Keys.h with
# saved/Coins.h is a node of its own (the leaf library sparkbot_keys). platform/ is the engine
# below every game folder.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1

# Every top-level folder with a CMakeLists.txt but the engine, the tests, the benchmarks and the
# fuzz targets.
mapfile -t GAME_DIRS < <(for d in */; do
  d="${d%/}"
  case "$d" in platform | tests | bench | fuzz | build | cmake) continue ;; esac
  [ -f "$d/CMakeLists.txt" ] && echo "$d"
done)

# The node a source file belongs to, in $node.
declare -A dirnode
node_of() {
  local f="$1"
  case "$f" in
    saved/Keys.h | saved/Keys.cpp | saved/Coins.h) node=saved/Keys; return ;;
    platform/*) node=platform; return ;;
  esac
  local dir="${f%/*}"
  if [ -z "${dirnode[$dir]+x}" ]; then
    local d="$dir"
    while [ "$d" != "${d%/*}" ] && [ ! -f "$d/CMakeLists.txt" ]; do d="${d%/*}"; done
    dirnode[$dir]="$d"
  fi
  node="${dirnode[$dir]}"
}

# The library a node builds: the first sparkbot_library of its folder (sparkbot_keys for saved/Keys).
declare -A target deps
target_of() {
  local n="$1"
  [ -n "${target[$n]+x}" ] && { echo "${target[$n]}"; return; }
  local t
  if [ "$n" = saved/Keys ]; then
    t=sparkbot_keys
  elif [ "$n" = platform ]; then
    t=platform
  else
    t="$(grep -oE 'sparkbot_library\([a-z_]+' "$n/CMakeLists.txt" | head -1 | sed 's/sparkbot_library(//')"
  fi
  target[$n]="$t"
  echo "$t"
}

# DEPS of every sparkbot_library in the game folders' CMakeLists.
while IFS= read -r cm; do
  text="$(tr '\n' ' ' <"$cm")"
  while [[ "$text" =~ sparkbot_library\(([a-z_]+)([^\)]*)\) ]]; do
    whole="${BASH_REMATCH[0]}"
    name="${BASH_REMATCH[1]}"
    body="${BASH_REMATCH[2]}"
    list=""
    if [[ "$body" =~ DEPS(.*) ]]; then list="${BASH_REMATCH[1]}"; fi
    deps[$name]="$(tr ' ' '\n' <<<"$list" | grep -E '^sparkbot_' | tr '\n' ' ')"
    text="${text#*"$whole"}"
  done
done < <(find "${GAME_DIRS[@]}" -name CMakeLists.txt 2>/dev/null | sort)

# Whether library $1 reaches library $2 through its DEPS.
declare -A reach
reaches() {
  local from="$1" to="$2" key="$1>$2" d
  [ -n "${reach[$key]+x}" ] && return "${reach[$key]}"
  reach[$key]=1
  for d in ${deps[$from]:-}; do
    if [ "$d" = "$to" ] || reaches "$d" "$to"; then
      reach[$key]=0
      return 0
    fi
  done
  return 1
}

status=0
edges=""
declare -A seen
while IFS=: read -r f inc; do
  inc="${inc#\#include \"}"
  inc="${inc%\"}"
  [ -f "$inc" ] || continue
  node_of "$f"
  from="$node"
  node_of "$inc"
  to="$node"
  [ "$from" = "$to" ] || [ "$to" = platform ] && continue
  [ -n "${seen[$from>$to]+x}" ] && continue
  seen[$from>$to]=1
  edges+="$from $to"$'\n'
  tf="$(target_of "$from")"
  tt="$(target_of "$to")"
  [ -n "$tf" ] && [ -n "$tt" ] || continue
  if [ "$tf" != "$tt" ] && ! reaches "$tf" "$tt"; then
    echo "check-includes: $f includes $inc, but $tf does not link $tt"
    status=1
  fi
done < <(git ls-files "${GAME_DIRS[@]}" | grep -E '\.(h|cpp)$' | xargs grep -HoE '^#include "[a-z]+/[^"]+"')

# A cycle between folders: tsort names the folders on it.
if ! out="$(printf '%s' "$edges" | tsort 2>&1 >/dev/null)"; then
  echo "check-includes: the game folders include each other in a cycle:"
  grep -v 'input contains a loop' <<<"$out" | sed 's/^tsort: /  /'
  status=1
fi
[ "$status" = 0 ] && echo "check-includes: no cycle between the game folders; every include is linked"
exit "$status"
