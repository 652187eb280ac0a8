# What `cmake --install` puts under the prefix, and the Debian package made from it by CPack.
# The programs install themselves from their own folders (bin/); this adds what a desktop
# expects around them: the assets, a desktop entry, the icon, AppStream metadata and manuals.

install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/sparkbot
        PATTERN "ART.md" EXCLUDE)
install(FILES ${PROJECT_SOURCE_DIR}/dist/org.sparkbot.Sparkbot.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/dist/org.sparkbot.Sparkbot.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PROJECT_SOURCE_DIR}/assets/icons/sparkbot.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 32 48 64 128 256 512)
  install(FILES ${PROJECT_SOURCE_DIR}/assets/icons/sparkbot-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME sparkbot.png)
endforeach()
# Manual pages and the changelog are installed compressed, as a desktop's man and the package
# tools expect; -n keeps the file's name and time out, so the same page gives the same bytes.
find_program(GZIP_PROGRAM gzip REQUIRED)
file(GLOB sparkbot_manuals CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/dist/*.6")
set(sparkbot_compressed)
foreach(page ${sparkbot_manuals} ${PROJECT_SOURCE_DIR}/dist/changelog)
  get_filename_component(name "${page}" NAME)
  set(out "${CMAKE_BINARY_DIR}/dist/${name}.gz")
  add_custom_command(OUTPUT "${out}" COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/dist"
                     COMMAND ${GZIP_PROGRAM} -9n -c "${page}" > "${out}" DEPENDS "${page}" VERBATIM)
  list(APPEND sparkbot_compressed "${out}")
endforeach()
add_custom_target(sparkbot_dist_files ALL DEPENDS ${sparkbot_compressed})
foreach(page ${sparkbot_manuals})
  get_filename_component(name "${page}" NAME)
  install(FILES "${CMAKE_BINARY_DIR}/dist/${name}.gz" DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
endforeach()
install(FILES "${CMAKE_BINARY_DIR}/dist/changelog.gz" ${PROJECT_SOURCE_DIR}/dist/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${PROJECT_SOURCE_DIR}/dist/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME sparkbot)
# The score server's system service (not enabled by the package), naming the installed program.
configure_file(${PROJECT_SOURCE_DIR}/dist/sparkbot-scores.service.in ${CMAKE_BINARY_DIR}/dist/sparkbot-scores.service
               @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/dist/sparkbot-scores.service DESTINATION lib/systemd/system)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME sparkbot)
set(CPACK_PACKAGE_VENDOR "The Sparkbot developers")
set(CPACK_PACKAGE_CONTACT "The Sparkbot developers <dev@sparkbot.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small arcade game: catch the batteries, dodge the meteors")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The package's long description, wrapped for the 80 columns the package tools show.
set(CPACK_PACKAGE_DESCRIPTION
    "Your robot stands on an arena floor: catch the green batteries that fall,\n\
dodge the meteors, grab hearts, slow motion and the rainbow power-up, and\n\
clear the screen with one of three wipe bombs. Every run pays coins for\n\
skins and backgrounds. Around the endless mode sit a shop, statistics,\n\
achievements, leaderboards, an online highscore table with its own small\n\
server (sparkbot-scores), a tutorial and a platformer mode.")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The libraries come from the programs themselves (dpkg-shlibdeps); what no binary names is listed
# here: the interface font, read by path.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
# The packaged programs are stripped; their debug symbols stay beside the package as .debug files
# (cmake/SplitDebug.cmake). `make install` strips too (cmake --install --strip).
find_program(CPACK_OBJCOPY objcopy REQUIRED)
find_program(CPACK_READELF readelf REQUIRED)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/SplitDebug.cmake)
# The score server keeps its table in PostgreSQL only when given a connection; it loads the
# client library then.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libpq5")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)
