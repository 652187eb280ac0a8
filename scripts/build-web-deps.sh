#!/usr/bin/env bash
# Builds the libraries the browser build links (SDL2, SDL2_image on its stb loaders, SDL2_ttf
# on FreeType, Box2D, SQLite) with emscripten, from Debian's source packages, into a cache
# outside the clone. The cache folder is named by the source packages' versions, the compiler's
# version and this script's own text: a fresh clone or a CI machine with the cache builds nothing,
# and a new version of any of them builds a new folder. Prints the folder (the prefix the web
# build is configured with) as its last line.
#
#   scripts/build-web-deps.sh            # build when missing, then print the prefix
#   SPARKBOT_WEB_DEPS=DIR ...            # another cache root
#   JOBS=N ...                           # parallel compile jobs (default: all cores)
#
# Nothing is downloaded at build time but the source packages themselves (`apt-get source`,
# through the deb-src entries scripts/install-deps.sh adds); emscripten's own ports are not used.
set -euo pipefail

PACKAGES=(libsdl2 libsdl2-image libsdl2-ttf freetype box2d sqlite3)
JOBS="${JOBS:-$(nproc)}"
script="$(readlink -f "${BASH_SOURCE[0]}")"
root="${SPARKBOT_WEB_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/sparkbot-web-deps}"
mkdir -p "$root"

say() { echo "build-web-deps: $*" >&2; }

for tool in emcc emar emcmake apt-get dpkg-source cmake ninja tclsh; do
  command -v "$tool" >/dev/null || { say "$tool is missing (run scripts/install-deps.sh)"; exit 1; }
done

# The exact source files apt would fetch (name and checksum of each .dsc) name the build.
uris="$(apt-get source --print-uris -qq "${PACKAGES[@]}" 2>/dev/null | grep -F '.dsc' || true)"
if [ "$(grep -c . <<<"$uris")" -ne "${#PACKAGES[@]}" ]; then
  say "apt-get source does not know all of ${PACKAGES[*]} (no deb-src entries? run scripts/install-deps.sh)"
  exit 1
fi
key="$({
  awk '{ print $2, $4 }' <<<"$uris" | sort
  emcc --version | head -1
  cat "$script"
} | sha256sum | cut -c1-16)"
prefix="$root/$key"

if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

# One build at a time per cache: a second caller waits and then finds it done.
exec 9>"$root/.lock"
flock 9
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

started=$SECONDS
work="$root/$key.work"
rm -rf "$work" "$prefix"
mkdir -p "$work/src" "$prefix/include" "$prefix/lib/pkgconfig"
say "building into $prefix"

(cd "$work/src" && apt-get source -qq --download-only "${PACKAGES[@]}" >/dev/null 2>&1) || {
  say "apt-get source failed"
  exit 1
}
for dsc in "$work"/src/*.dsc; do
  (cd "$work/src" && dpkg-source --no-check -x "$(basename "$dsc")" >/dev/null)
done
srcdir() { find "$work/src" -mindepth 1 -maxdepth 1 -type d -name "$1-[0-9]*" | head -1; }

CFLAGS_WEB="-O2"
# emscripten's JavaScript tools find their node modules (acorn) here.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
cmake_web() {
  local src="$1" build="$2"
  shift 2
  emcmake cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    \
    -DCMAKE_C_FLAGS_RELEASE="$CFLAGS_WEB -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="$CFLAGS_WEB -DNDEBUG" -DBUILD_SHARED_LIBS=OFF "$@" >"$build.log" 2>&1 ||
    { tail -30 "$build.log" >&2; return 1; }
  cmake --build "$build" -j"$JOBS" >>"$build.log" 2>&1 || { tail -30 "$build.log" >&2; return 1; }
  cmake --install "$build" >>"$build.log" 2>&1 || { tail -30 "$build.log" >&2; return 1; }
}
compile_lib() {  # compile_lib NAME OUTDIR CFLAGS... -- SOURCES...
  local name="$1" out="$2"
  shift 2
  local flags=()
  while [ "$1" != "--" ]; do flags+=("$1"); shift; done
  shift
  mkdir -p "$out"
  local objs=() pids=()
  for f in "$@"; do
    local o="$out/$(printf '%s' "$f" | md5sum | cut -c1-8)-$(basename "${f%.c}").o"
    objs+=("$o")
    emcc $CFLAGS_WEB "${flags[@]}" -c "$f" -o "$o" &
    pids+=($!)
    if [ "${#pids[@]}" -ge "$JOBS" ]; then wait "${pids[0]}"; pids=("${pids[@]:1}"); fi
  done
  for p in "${pids[@]}"; do wait "$p"; done
  emar rcs "$prefix/lib/lib$name.a" "${objs[@]}"
}
pcfile() {  # pcfile NAME VERSION CFLAGS LIBS
  cat >"$prefix/lib/pkgconfig/$1.pc" <<EOF
prefix=$prefix
includedir=\${prefix}/include
libdir=\${prefix}/lib

Name: $1
Description: $1 for the browser build
Version: $2
Cflags: $3
Libs: $4
EOF
}
version_of() { sed -n 's/^Version: \(.*\)/\1/p' "$(ls "$work"/src/"$1"_*.dsc | head -1)" | head -1; }

# SDL2: its emscripten video, audio, joystick and file system, without threads (the page runs on
# one thread and needs no cross-origin isolation). SDL's own configuration header for emscripten
# is used as shipped, so the sources are compiled directly: a configure step under emscripten
# links a test program for every check, which is minutes of a cold build.
sdl="$(srcdir libsdl2)"
sdl_srcs=()
for d in . atomic audio audio/emscripten audio/dummy audio/disk cpuinfo dynapi events file filesystem/emscripten \
  haptic haptic/dummy joystick joystick/emscripten joystick/virtual locale locale/emscripten misc misc/emscripten \
  power power/emscripten render render/software render/opengles2 sensor sensor/dummy stdlib thread thread/generic \
  timer timer/unix video video/emscripten video/dummy video/yuv2rgb loadso/dlopen main/dummy; do
  for f in "$sdl/src/$d"/*.c; do [ -f "$f" ] && sdl_srcs+=("$f"); done
done
mkdir -p "$prefix/include/SDL2"
cp "$sdl"/include/*.h "$prefix/include/SDL2/"
compile_lib SDL2 "$work/sdl2" -I"$sdl/include" -w -- "${sdl_srcs[@]}"
say "SDL2 built ($((SECONDS - started)) s)"

# FreeType, without the compressed-font and HarfBuzz extras.
cmake_web "$(srcdir freetype)" "$work/freetype" -DFT_DISABLE_ZLIB=TRUE -DFT_DISABLE_BZIP2=TRUE -DFT_DISABLE_PNG=TRUE \
  -DFT_DISABLE_HARFBUZZ=TRUE -DFT_DISABLE_BROTLI=TRUE
say "FreeType built ($((SECONDS - started)) s)"

# SDL2_image: PNG and JPEG through its bundled stb reader, SVG through its bundled rasteriser,
# PNG written through its bundled deflate.
img="$(srcdir libsdl2-image)"
mapfile -t img_srcs < <(ls "$img"/IMG*.c | grep -v IMG_WIC.c)
compile_lib SDL2_image "$work/sdl2_image" -I"$prefix/include/SDL2" -DUSE_STBIMAGE -DLOAD_PNG -DLOAD_JPG -DLOAD_SVG \
  -DLOAD_BMP -DLOAD_GIF -DLOAD_TGA -- "${img_srcs[@]}"
cp "$img/SDL_image.h" "$prefix/include/SDL2/"

# SDL2_ttf on FreeType (no HarfBuzz).
ttf="$(srcdir libsdl2-ttf)"
compile_lib SDL2_ttf "$work/sdl2_ttf" -I"$prefix/include/SDL2" -I"$prefix/include/freetype2" -DTTF_USE_HARFBUZZ=0 \
  -- "$ttf/SDL_ttf.c"
cp "$ttf/SDL_ttf.h" "$prefix/include/SDL2/"
say "SDL2_image and SDL2_ttf built ($((SECONDS - started)) s)"

# Box2D.
cmake_web "$(srcdir box2d)" "$work/box2d" -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF
say "Box2D built ($((SECONDS - started)) s)"

# SQLite: the one-file amalgamation is generated from the source tree by its own (native) build,
# then compiled single-threaded.
sq="$(srcdir sqlite3)"
mkdir -p "$work/sqlite-native"
(cd "$work/sqlite-native" && "$sq/configure" --disable-tcl --disable-readline >"$work/sqlite.log" 2>&1 &&
  make -j"$JOBS" sqlite3.c >>"$work/sqlite.log" 2>&1) || { tail -30 "$work/sqlite.log" >&2; exit 1; }
compile_lib sqlite3 "$work/sqlite-web" -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DQS=0 \
  -- "$work/sqlite-native/sqlite3.c"
cp "$work/sqlite-native/sqlite3.h" "$work/sqlite-native/sqlite3ext.h" "$prefix/include/"
say "SQLite built ($((SECONDS - started)) s)"

# pkg-config files for the web build's CMake (its own, replacing whatever the builds wrote), and
# empty ones for what emscripten itself provides (WebGL 2 and OpenAL).
sdl_ver="$(version_of libsdl2)"
pcfile sdl2 "${sdl_ver%%+*}" "-I\${includedir}/SDL2 -I\${includedir}" "-L\${libdir} -lSDL2"
pcfile SDL2_image "$(version_of libsdl2-image | sed 's/+.*//')" "-I\${includedir}/SDL2" "-L\${libdir} -lSDL2_image"
pcfile SDL2_ttf "$(version_of libsdl2-ttf | sed 's/+.*//')" "-I\${includedir}/SDL2 -I\${includedir}/freetype2" \
  "-L\${libdir} -lSDL2_ttf -lfreetype"
pcfile box2d "$(version_of box2d | sed 's/-.*//')" "-I\${includedir}" "-L\${libdir} -lbox2d"
pcfile sqlite3 "$(version_of sqlite3 | sed 's/-.*//')" "-I\${includedir}" "-L\${libdir} -lsqlite3"
pcfile glesv2 3.0 "" "-lGL"
pcfile openal 1.1 "" "-lopenal"

rm -rf "$work"
touch "$prefix/.complete"
say "done in $((SECONDS - started)) s"
echo "$prefix"
