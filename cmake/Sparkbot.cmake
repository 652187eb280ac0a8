# Helpers shared by every module, test and benchmark folder.

# Our own code builds with warnings as errors; vendor headers are included as system headers.
function(sparkbot_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Wno-missing-field-initializers)
  # GCC 12 at -O3 takes its own std::string concatenations for overlapping copies (a false
  # -Wrestrict inside libstdc++); the warning is still shown, but a release build goes on.
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-error=restrict>)
  # The browser build's clang also reports private fields that only some builds use; GCC, which
  # the desktop build checks with, does not.
  if(EMSCRIPTEN)
    target_compile_options(${target} PRIVATE -Wno-unused-private-field)
  endif()
endfunction()

# sparkbot_library(<name> [SOURCES files...] [DIRS dirs...] [DEPS targets...])
# Without SOURCES, every .cpp in DIRS (default: the current folder) is compiled.
function(sparkbot_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DIRS;DEPS" ${ARGN})
  set(srcs ${A_SOURCES})
  if(NOT srcs)
    if(NOT A_DIRS)
      set(A_DIRS ${CMAKE_CURRENT_SOURCE_DIR})
    endif()
    foreach(d IN LISTS A_DIRS)
      file(GLOB found CONFIGURE_DEPENDS "${d}/*.cpp")
      list(APPEND srcs ${found})
    endforeach()
  endif()
  # A module whose sources are not written yet is left out rather than breaking the build.
  set(present "")
  foreach(f IN LISTS srcs)
    if(EXISTS "${f}")
      list(APPEND present "${f}")
    endif()
  endforeach()
  set(srcs ${present})
  if(NOT srcs)
    message(STATUS "${name}: no sources yet, left out")
    return()
  endif()
  list(SORT srcs)
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_DEPS})
  target_compile_definitions(${name} PUBLIC SPARKBOT_VERSION="${PROJECT_VERSION}")
  sparkbot_warnings(${name})
endfunction()

# The source tree's assets folder, compiled into the targets that read it without a program
# around them (the engine's default root, tests, benchmarks). The program finds its assets
# from its own place at run time. Kept off the other libraries so their objects do not depend
# on where the checkout lives.
function(sparkbot_source_assets target)
  target_compile_definitions(${target} PRIVATE SPARKBOT_ASSET_DIR="${SPARKBOT_ASSET_DIR}")
endfunction()

# sparkbot_test(<name> [SOURCES files...] DEPS targets... [LABELS labels...])
# Without SOURCES, every .cpp in the current folder. Cases are registered one by one with ctest.
function(sparkbot_test name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  set(srcs ${A_SOURCES})
  if(NOT srcs)
    file(GLOB srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  endif()
  if(NOT srcs)
    message(STATUS "${name}: no sources yet, left out")
    return()
  endif()
  list(SORT srcs)
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  sparkbot_warnings(${name})
  sparkbot_source_assets(${name})
  if("window" IN_LIST A_LABELS)
    # The system's GL driver is unloaded before the leak report, and its own allocations would
    # show as leaks of an unknown module: window tests keep every other sanitizer check.
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120 PROPERTIES LABELS "${A_LABELS}"
                         ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
  elseif(A_LABELS)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120 PROPERTIES LABELS "${A_LABELS}")
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120)
  endif()
endfunction()

# sparkbot_bench(<name> [SOURCES files...] DEPS targets...)
function(sparkbot_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  set(srcs ${A_SOURCES})
  if(NOT srcs)
    file(GLOB srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  endif()
  if(NOT srcs)
    message(STATUS "${name}: no sources yet, left out")
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${A_DEPS} benchmark::benchmark)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  sparkbot_warnings(${name})
  sparkbot_source_assets(${name})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()
