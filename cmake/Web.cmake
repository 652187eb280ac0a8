# The browser build: configured with emscripten's toolchain (see `make web`) against the
# libraries scripts/build-web-deps.sh builds into SPARKBOT_WEB_DEPS. Everything that differs
# from the desktop build is here, in platform/web and in its page.
set(SPARKBOT_WEB_DEPS "" CACHE PATH "the prefix scripts/build-web-deps.sh printed")
if(NOT EXISTS "${SPARKBOT_WEB_DEPS}/.complete")
  message(FATAL_ERROR "SPARKBOT_WEB_DEPS must name a finished scripts/build-web-deps.sh prefix (got \"${SPARKBOT_WEB_DEPS}\")")
endif()

set(SPARKBOT_TESTS OFF CACHE BOOL "" FORCE)
set(SPARKBOT_BENCH OFF CACHE BOOL "" FORCE)
set(SPARKBOT_SANITIZE OFF CACHE BOOL "" FORCE)

# A new prefix (new library versions) is looked up again, not taken from the last configure.
if(NOT "${SPARKBOT_WEB_DEPS}" STREQUAL "${SPARKBOT_WEB_DEPS_SEEN}")
  get_cmake_property(cached CACHE_VARIABLES)
  foreach(v IN LISTS cached)
    if(v MATCHES "^__pkg_config_checked_")
      unset(${v} CACHE)
    endif()
  endforeach()
  set(SPARKBOT_WEB_DEPS_SEEN "${SPARKBOT_WEB_DEPS}" CACHE INTERNAL "")
endif()

# pkg-config sees only the web libraries (and the empty entries for what emscripten provides).
set(ENV{PKG_CONFIG_LIBDIR} "${SPARKBOT_WEB_DEPS}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
# The libraries are named by -l: the toolchain looks for files only under its own root.
link_directories("${SPARKBOT_WEB_DEPS}/lib")

# nlohmann-json is headers only: the system's copy, seen through a folder of its own so that no
# other system header comes with it.
find_path(SPARKBOT_JSON_INCLUDE nlohmann/json.hpp PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT SPARKBOT_JSON_INCLUDE)
  message(FATAL_ERROR "nlohmann/json.hpp not found (install nlohmann-json3-dev)")
endif()
file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/web-include")
file(CREATE_LINK "${SPARKBOT_JSON_INCLUDE}/nlohmann" "${CMAKE_BINARY_DIR}/web-include/nlohmann" SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE "${CMAKE_BINARY_DIR}/web-include")

# The fonts the GL backend opens (fonts-dejavu-core), packed with the assets.
find_path(SPARKBOT_WEB_FONTS DejaVuSans.ttf PATHS /usr/share/fonts/truetype/dejavu NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT SPARKBOT_WEB_FONTS)
  message(FATAL_ERROR "DejaVuSans.ttf not found (install fonts-dejavu-core)")
endif()

# The standard library's gaps in this compiler (<coroutine>, floating std::to_chars) and the
# OpenAL extension headers it lacks are filled by platform/web/compat, searched first.
include_directories(BEFORE SYSTEM "${PROJECT_SOURCE_DIR}/platform/web/compat")
# The coroutine names are the older ones under std (see compat/coroutine), which clang 14 warns of.
add_compile_options(-fexceptions -Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions)

# The emscripten tools' JavaScript helpers find their modules here.
if(NOT DEFINED ENV{NODE_PATH})
  set(ENV{NODE_PATH} "/usr/share/nodejs")
endif()

# sparkbot_web_program(<target>): the game's page in the build folder's top: index.html, the
# program's .js and .wasm, and the assets packed in sparkbot.data.
function(sparkbot_web_program target)
  set(out "${CMAKE_BINARY_DIR}")
  set_target_properties(${target} PROPERTIES OUTPUT_NAME sparkbot SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY "${out}")
  target_link_options(${target} PRIVATE
    -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sFULL_ES3=1
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728 -sTOTAL_STACK=1048576
    -sFETCH=1 -lidbfs.js -lopenal
    -sEXIT_RUNTIME=0 -sEXPORTED_RUNTIME_METHODS=[ccall]
    -sENVIRONMENT=web
    "SHELL:--preload-file ${SPARKBOT_ASSET_DIR}@/assets"
    "SHELL:--exclude-file *.md"
    # The interface's fonts, where the GL backend opens them on a desktop.
    "SHELL:--preload-file ${SPARKBOT_WEB_FONTS}/DejaVuSans.ttf@/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
    "SHELL:--preload-file ${SPARKBOT_WEB_FONTS}/DejaVuSans-Bold.ttf@/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
    "SHELL:--pre-js ${PROJECT_SOURCE_DIR}/platform/web/page/pre.js")
  # A changed asset packs the data again.
  file(GLOB_RECURSE assets CONFIGURE_DEPENDS "${SPARKBOT_ASSET_DIR}/*")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${PROJECT_SOURCE_DIR}/platform/web/page/pre.js" ${assets})
  # The table's codes for the page (see server/PageScores.cpp): none until the host puts its own
  # in; a file that is there already is the host's and stays.
  if(NOT EXISTS "${out}/scores.json")
    file(WRITE "${out}/scores.json" "{}\n")
  endif()
  # The page itself is ours (emscripten's own shell page is not used).
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different "${PROJECT_SOURCE_DIR}/platform/web/page/index.html" "${out}/index.html"
    VERBATIM)
endfunction()
