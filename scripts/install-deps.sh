#!/usr/bin/env bash
# Installs every Debian package Sparkbot needs to build, test, benchmark and play.
# Idempotent: only missing packages are installed, and the package lists are refreshed
# only when something is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libx11-dev fonts-dejavu-core
  libgles-dev libegl-dev libgl-dev mesa-utils libgl1-mesa-dri
  libopenal-dev libopenal1
  libbox2d-dev
  libcurl4-openssl-dev libcpp-httplib-dev libssl-dev
  libsqlite3-dev sqlite3
  libpq-dev postgresql
  haproxy
  nlohmann-json3-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  valgrind
  xvfb xauth
  clang-format
  desktop-file-utils appstream man-db
  lintian file binutils
  # The browser build: the compiler, the tools that unpack Debian's source packages of the
  # libraries it builds for itself, and the headless browser its tests drive.
  emscripten dpkg-dev xz-utils tcl chromium chromium-driver python3-selenium
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi

# The browser build compiles its libraries from Debian's source packages (scripts/build-web-deps.sh),
# which `apt-get source` fetches from the same archives as the binary packages: every `deb` entry
# of the system's lists is given a `deb-src` twin, once, in a file of our own.
SRC_LIST=/etc/apt/sources.list.d/sparkbot-deb-src.sources
need_update=0
add_deb_src() {
  [ -e "$SRC_LIST" ] && return 0
  # Already there: some deb-src entry in the system's lists.
  if grep -qsE '^[[:space:]]*(deb-src[[:space:]]|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/*.list \
      /etc/apt/sources.list.d/*.sources; then
    return 0
  fi
  local tmp code
  tmp="$(mktemp)"
  # Only the distribution's own archives (their suites are the release's codename, or it with
  # -updates / -security): other vendors' lists need not carry sources.
  code="$(. /etc/os-release && echo "${VERSION_CODENAME:-}")"
  [ -n "$code" ] || return 0
  # deb822 files: each stanza whose Types hold `deb` is copied with `Types: deb-src`.
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk -v code="$code" 'BEGIN { RS = ""; ORS = "\n\n" }
         /(^|\n)Types:[^\n]*(^|[ \t])deb([ \t]|\n|$)/ && !/(^|\n)Enabled:[ \t]*no/ &&
         $0 ~ ("(^|\n)Suites:([^\n]*[ \t])?" code "(-[a-z]+)?([ \t]|\n|$)") {
           sub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src"); sub(/^\n/, ""); print }' "$f" >>"$tmp"
  done
  # One-line lists: `deb [opts] URI suite components` becomes `deb-src ...`, written as a stanza.
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    awk -v code="$code" '$1 == "deb" {
           i = 2; opts = "";
           if ($2 ~ /^\[/) { while ($i !~ /\]$/) { opts = opts " " $i; i++ } opts = opts " " $i; i++ }
           uri = $i; suite = $(i + 1); comps = "";
           if (suite !~ ("^" code "(-[a-z]+)?/?$")) next;
           for (j = i + 2; j <= NF; j++) comps = comps (comps == "" ? "" : " ") $j;
           print "Types: deb-src"; print "URIs: " uri; print "Suites: " suite;
           if (comps != "") print "Components: " comps;
           if (match(opts, /signed-by=[^] ]+/)) print "Signed-By: " substr(opts, RSTART + 10, RLENGTH - 10);
           print "" }' "$f" >>"$tmp"
  done
  if [ -s "$tmp" ]; then
    echo "install-deps: adding deb-src entries for the browser build's source packages ($SRC_LIST)"
    $SUDO install -m 0644 "$tmp" "$SRC_LIST"
    need_update=1
  fi
  rm -f "$tmp"
}
add_deb_src

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  if [ "$need_update" -eq 1 ]; then $SUDO apt-get update -qq; fi
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
