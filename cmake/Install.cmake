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
file(GLOB sparkbot_manuals CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/dist/*.6")
install(FILES ${sparkbot_manuals} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME sparkbot)
set(CPACK_PACKAGE_VENDOR "The Sparkbot developers")
set(CPACK_PACKAGE_CONTACT "The Sparkbot developers <dev@sparkbot.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small arcade game: catch the batteries, dodge the meteors")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libsdl2-2.0-0, libsdl2-image-2.0-0, libsdl2-ttf-2.0-0, libopenal1, libbox2d2, libsqlite3-0, libcurl4, libgles2, fonts-dejavu-core")
# The score server keeps its table in PostgreSQL only when given a connection; it loads the
# client library then.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libpq5")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)
