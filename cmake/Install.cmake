# What `cmake --install` and `cpack -G DEB` ship: the game in bin/, its data in
# share/school-missions/ (the executable finds it there, relative to itself), the publisher
# server with its sample tree, the analytics collector, and the desktop entry, AppStream
# metainfo and icons.
include(GNUInstallDirs)

set(SM_APP_ID com.zk.schoolmissions)
set(SM_INSTALL_DATA ${CMAKE_INSTALL_DATADIR}/school-missions)

install(TARGETS school-missions RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(PROGRAMS $<TARGET_FILE:publisher-server> DESTINATION ${CMAKE_INSTALL_BINDIR}
        RENAME school-missions-publisher-server)
if(TARGET analytics-collector)
  install(PROGRAMS $<TARGET_FILE:analytics-collector> DESTINATION ${CMAKE_INSTALL_BINDIR}
          RENAME school-missions-analytics-collector)
endif()
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION ${SM_INSTALL_DATA})
install(DIRECTORY ${CMAKE_BINARY_DIR}/publisher/ DESTINATION ${SM_INSTALL_DATA}/publisher-pictures)
install(FILES ${CMAKE_SOURCE_DIR}/dist/linux/${SM_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/dist/linux/${SM_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size ${SM_ICON_SIZES})
  install(FILES ${SM_ICON_DIR}/${size}x${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${SM_APP_ID}.png)
endforeach()

# The Debian package: its contents are the install tree, its dependencies computed from the
# binaries (dpkg-shlibdeps) plus what the game opens by path at run time: its fonts, and the
# soundfont the music is played with (without it the game runs silent, so only recommended).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME school-missions)
set(CPACK_PACKAGE_VENDOR "ZK Games")
set(CPACK_PACKAGE_CONTACT "ZK Games <games@zk-games.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Twenty missions around a school campus, on foot and by car")
set(CPACK_PACKAGE_INSTALL_DIRECTORY school-missions)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, fonts-lato, fonts-comfortaa")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "timgm6mb-soundfont, xdg-utils")
set(CPACK_STRIP_FILES ON)
include(CPack)
