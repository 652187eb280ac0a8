# What the server tests and the server bench share: the loopback client that loads a server and
# the scratch PostgreSQL cluster (whose setup talks to libpq directly). Included by both, made
# by whichever comes first, so the bench has it with the tests turned off.
if(NOT TARGET sparkbot_server_loadkit)
  pkg_check_modules(LIBPQ_LOADKIT REQUIRED IMPORTED_TARGET GLOBAL libpq)
  add_library(sparkbot_server_loadkit STATIC ${CMAKE_CURRENT_LIST_DIR}/LoopbackClient.cpp
                                             ${CMAKE_CURRENT_LIST_DIR}/PgCluster.cpp)
  target_include_directories(sparkbot_server_loadkit PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(sparkbot_server_loadkit PUBLIC PkgConfig::LIBPQ_LOADKIT)
  sparkbot_warnings(sparkbot_server_loadkit)
endif()
