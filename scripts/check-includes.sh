#!/usr/bin/env bash
# The include graph between the libraries, the engine's (platform/) and the game's. A library is
# a folder with its own CMakeLists.txt and the sparkbot_library it declares. Fails on
#   - a cycle between folders;
#   - an engine folder (platform/) that includes a game folder;
#   - a file that includes a header of a library its own library does not link (directly or
#     through its dependencies);
#   - a library that links a library none of its files includes.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1

# Every top-level folder holding a CMakeLists.txt at any depth but the tests, the benchmarks and
# the fuzz targets.
mapfile -t TOP_DIRS < <(git ls-files '*CMakeLists.txt' | grep / | cut -d/ -f1 | sort -u |
  grep -vxE 'tests|bench|fuzz')

# The node a source file belongs to, in $node: its nearest folder with a CMakeLists.txt.
declare -A dirnode
node_of() {
  local dir="${1%/*}"
  if [ -z "${dirnode[$dir]+x}" ]; then
    local d="$dir"
    while [ "$d" != "${d%/*}" ] && [ ! -f "$d/CMakeLists.txt" ]; do d="${d%/*}"; done
    dirnode[$dir]="$d"
  fi
  node="${dirnode[$dir]}"
}

# Every sparkbot_library and program: its folder (target -> node; node -> its first library) and
# the sparkbot_ libraries it links; the sources of each program (file -> target).
declare -A target nodeof deps filetarget
while IFS= read -r cm; do
  dir="${cm%/CMakeLists.txt}"
  text="$(sed 's/#.*//' "$cm" | tr '\n' ' ')"
  while [[ "$text" =~ (sparkbot_library|add_executable|target_link_libraries)\(([a-z_-]+)([^\)]*)\) ]]; do
    whole="${BASH_REMATCH[0]}"
    kind="${BASH_REMATCH[1]}"
    name="${BASH_REMATCH[2]}"
    body="${BASH_REMATCH[3]}"
    text="${text#*"$whole"}"
    case "$kind" in
      sparkbot_library)
        list=""
        if [[ "$body" =~ DEPS(.*) ]]; then list="${BASH_REMATCH[1]}"; fi
        deps[$name]+="$(tr ' ' '\n' <<<"$list" | grep -E '^sparkbot_' | tr '\n' ' ')"
        [ -z "${target[$dir]+x}" ] && target[$dir]="$name"
        nodeof[$name]="$dir"
        ;;
      add_executable)
        nodeof[$name]="$dir"
        for src in $body; do filetarget[$dir/$src]="$name"; done
        ;;
      target_link_libraries)
        deps[$name]+="$(tr ' ' '\n' <<<"$body" | grep -E '^sparkbot_' | tr '\n' ' ')"
        ;;
    esac
  done
done < <(find "${TOP_DIRS[@]}" -name CMakeLists.txt 2>/dev/null | sort)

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
declare -A seen linked
while IFS=: read -r f inc; do
  inc="${inc#\#include \"}"
  inc="${inc%\"}"
  [ -f "$inc" ] || continue
  node_of "$f"
  from="$node"
  node_of "$inc"
  to="$node"
  [ "$from" = "$to" ] && continue
  tf="${filetarget[$f]:-${target[$from]:-}}"
  tt="${target[$to]:-}"
  linked[$tf>$to]=1
  [ -n "${seen[$tf>$from>$to]+x}" ] && continue
  seen[$tf>$from>$to]=1
  edges+="$from $to"$'\n'
  if [[ "$from" == platform/* && "$to" != platform/* ]]; then
    echo "check-includes: $f includes $inc: the engine includes none of the game's folders"
    status=1
  fi
  [ -n "$tf" ] && [ -n "$tt" ] || continue
  if [ "$tf" != "$tt" ] && ! reaches "$tf" "$tt"; then
    echo "check-includes: $f includes $inc, but $tf does not link $tt"
    status=1
  fi
done < <(git ls-files "${TOP_DIRS[@]}" | grep -E '\.(h|cpp)$' | xargs grep -HoE '^#include "[a-z]+/[^"]+"')

# A library or program that links a library it never includes: the link is either stale or
# stands in for a missing one further down.
for name in "${!deps[@]}"; do
  n="${nodeof[$name]:-}"
  [ -n "$n" ] || continue
  for d in ${deps[$name]}; do
    dn="${nodeof[$d]:-}"
    [ -n "$dn" ] && [ "$dn" != "$n" ] || continue
    if [ -z "${linked[$name>$dn]+x}" ]; then
      echo "check-includes: $name links $d, but none of its files includes one of $dn/"
      status=1
    fi
  done
done

# A cycle between folders: tsort names the folders on it.
if ! out="$(printf '%s' "$edges" | tsort 2>&1 >/dev/null)"; then
  echo "check-includes: the folders include each other in a cycle:"
  grep -v 'input contains a loop' <<<"$out" | sed 's/^tsort: /  /'
  status=1
fi
[ "$status" = 0 ] && echo "check-includes: no cycle between the folders; every include is linked, every link included"
exit "$status"
