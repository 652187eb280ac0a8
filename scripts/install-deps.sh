#!/usr/bin/env bash
# Installs every Debian package Sparkbot needs to build, test, benchmark and play.
# Idempotent: only missing packages are installed, and the package lists are refreshed
# only when something is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev fonts-dejavu-core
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
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
