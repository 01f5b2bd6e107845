# What `cmake --install` and `cpack -G DEB` ship: the game and its two servers in games/ (the
# package's section is games), its data in share/school-missions/ (the executable finds it there,
# relative to itself), the publisher server's sample tree, the desktop entry, AppStream metainfo,
# icons, man pages, and the licence and changelog in share/doc/school-missions/.
#
# Two components, two packages: "game" (school-missions) and "debug" (school-missions-dbgsym, the
# binaries' debug symbols by build id under lib/debug, where crash reports and debuggers look).
include(GNUInstallDirs)
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME game)

set(SM_APP_ID com.zk.schoolmissions)
set(SM_INSTALL_DATA ${CMAKE_INSTALL_DATADIR}/school-missions)
set(SM_INSTALL_GAMES games)
set(SM_INSTALL_DOC ${CMAKE_INSTALL_DATADIR}/doc/school-missions)

# The installed programs and their man pages: target, installed name, one line for the page.
set(SM_PROGRAMS
  "school-missions|school-missions|twenty missions around a school campus, on foot and by car"
  "publisher-server|school-missions-publisher-server|serve a publisher tree to School Missions"
  "analytics-collector|school-missions-analytics-collector|store School Missions analytics events and write the report")

install(TARGETS school-missions RUNTIME DESTINATION ${SM_INSTALL_GAMES})
install(PROGRAMS $<TARGET_FILE:publisher-server> DESTINATION ${SM_INSTALL_GAMES}
        RENAME school-missions-publisher-server)
install(PROGRAMS $<TARGET_FILE:analytics-collector> DESTINATION ${SM_INSTALL_GAMES}
        RENAME school-missions-analytics-collector)
# `--strip` (and cpack) strips the servers too, which install(TARGETS) alone would leave as built.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(name school-missions school-missions-publisher-server school-missions-analytics-collector)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded --remove-section=.comment
                              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${SM_INSTALL_GAMES}/\${name}\")
    endforeach()
  endif()")
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION ${SM_INSTALL_DATA})
install(DIRECTORY ${CMAKE_BINARY_DIR}/publisher/ DESTINATION ${SM_INSTALL_DATA}/publisher-pictures)
install(FILES ${CMAKE_SOURCE_DIR}/dist/linux/${SM_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size ${SM_ICON_SIZES})
  install(FILES ${SM_ICON_DIR}/${size}x${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${SM_APP_ID}.png)
endforeach()

# The release's version and date, in the metainfo and at the top of the changelog.
execute_process(COMMAND date -u -R -d "${SM_RELEASE_DATE} 12:00" OUTPUT_VARIABLE SM_RELEASE_DATE_RFC2822
                OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE date_failed)
if(date_failed)
  message(FATAL_ERROR "SM_RELEASE_DATE must be a date as YYYY-MM-DD, not '${SM_RELEASE_DATE}'")
endif()
configure_file(${CMAKE_SOURCE_DIR}/dist/linux/${SM_APP_ID}.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/dist/${SM_APP_ID}.metainfo.xml @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/dist/debian/changelog.in ${CMAKE_BINARY_DIR}/dist/changelog @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/dist/${SM_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_SOURCE_DIR}/dist/debian/copyright DESTINATION ${SM_INSTALL_DOC})

# Debian wants the changelog and man pages compressed the reproducible way (gzip -9n).
find_program(SM_GZIP gzip REQUIRED)
set(SM_DIST_FILES ${CMAKE_BINARY_DIR}/dist/changelog.gz)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/dist/changelog.gz
  COMMAND ${SM_GZIP} -9nfk ${CMAKE_BINARY_DIR}/dist/changelog
  DEPENDS ${CMAKE_BINARY_DIR}/dist/changelog)
install(FILES ${CMAKE_BINARY_DIR}/dist/changelog.gz DESTINATION ${SM_INSTALL_DOC})

# Man pages, section 6 beside the games: written from each program's --help and --version by
# help2man, so they never drift from the options. Without help2man (./setup --dev brings it)
# the install has none.
find_program(SM_HELP2MAN help2man)
if(SM_HELP2MAN)
  foreach(entry ${SM_PROGRAMS})
    string(REPLACE "|" ";" fields "${entry}")
    list(GET fields 0 target)
    list(GET fields 1 name)
    list(GET fields 2 line)
    set(page ${CMAKE_BINARY_DIR}/dist/man/${name}.6)
    # Run through a link of the installed name: help2man names the page after what it ran.
    set(link ${CMAKE_BINARY_DIR}/dist/bin/${name})
    add_custom_command(OUTPUT ${page}.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/dist/man ${CMAKE_BINARY_DIR}/dist/bin
      COMMAND ${CMAKE_COMMAND} -E create_symlink $<TARGET_FILE:${target}> ${link}
      COMMAND ${SM_HELP2MAN} --no-info --section=6 "--name=${line}" "--source=School Missions"
              --version-string=${PROJECT_VERSION} --output=${page} ${link}
      COMMAND ${SM_GZIP} -9nf ${page}
      DEPENDS ${target}
      COMMENT "Writing the man page of ${name}")
    list(APPEND SM_DIST_FILES ${page}.gz)
    install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
  endforeach()
else()
  message(STATUS "help2man not found: no man pages (./setup --dev installs it)")
endif()
add_custom_target(dist-files ALL DEPENDS ${SM_DIST_FILES})

# The debug symbols: each binary's debug sections, copied out of the build, filed by its build id
# (which the stripped binary keeps), as Debian's own -dbgsym packages do.
find_program(SM_OBJCOPY NAMES objcopy ${CMAKE_OBJCOPY})
find_program(SM_READELF NAMES readelf ${CMAKE_READELF})
foreach(entry ${SM_PROGRAMS})
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 target)
  install(CODE "
    execute_process(COMMAND \"${SM_READELF}\" -n \"$<TARGET_FILE:${target}>\" OUTPUT_VARIABLE notes)
    string(REGEX MATCH \"Build ID: ([0-9a-f]+)\" found \"\${notes}\")
    if(NOT found)
      message(FATAL_ERROR \"$<TARGET_FILE:${target}> has no build id\")
    endif()
    string(SUBSTRING \"\${CMAKE_MATCH_1}\" 0 2 dir)
    string(SUBSTRING \"\${CMAKE_MATCH_1}\" 2 -1 rest)
    set(out \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/lib/debug/.build-id/\${dir}/\${rest}.debug\")
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/lib/debug/.build-id/\${dir}\")
    message(STATUS \"Installing: \${out}\")
    execute_process(COMMAND \"${SM_OBJCOPY}\" --only-keep-debug --compress-debug-sections
                            \"$<TARGET_FILE:${target}>\" \"\${out}\" COMMAND_ERROR_IS_FATAL ANY)
    file(CHMOD \"\${out}\" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)"
    COMPONENT debug)
endforeach()
# Its licence and changelog are the game's: the doc folder links there (it depends on the game).
install(CODE "
  file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/doc\")
  file(CREATE_LINK school-missions \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${SM_INSTALL_DOC}-dbgsym\" SYMBOLIC)"
  COMPONENT debug)

# The Debian package: its contents are the install tree, its dependencies computed from the
# binaries (dpkg-shlibdeps) plus what the game opens by path at run time: its fonts, and the
# soundfont the music is played with (without it the game runs silent, so only recommended).
# The binaries are stripped; their debug symbols go to school-missions-dbgsym, which crash
# reports read for function names and lines.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME school-missions)
set(CPACK_PACKAGE_VENDOR "ZK Games")
set(CPACK_PACKAGE_CONTACT "ZK Games <games@zk-games.example>")
# Each package's first line is its summary; an empty line is a paragraph break.
set(CPACK_DEBIAN_GAME_DESCRIPTION "Twenty missions around a school campus, on foot and by car
A single-player 3D mission game set on a school campus. Each level gives you
an objective: get your admission form, find your classroom, drive a visitor to
the gate, and more. Walk your character through corridors, classrooms and
yards with the on-screen joystick, the keyboard or a game controller, take the
car where a mission needs it, and reach the goal before a chasing guard
catches you.

The game plays offline. Online, it shows ads between levels and sends game
events to the publisher's analytics server. The package also holds the local
publisher server and analytics collector the game can be pointed at.")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://zk-games.example/school-missions/")
set(CPACK_PACKAGE_INSTALL_DIRECTORY school-missions)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, fonts-lato, fonts-comfortaa")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "timgm6mb-soundfont, xdg-utils")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL game debug)
set(CPACK_DEBIAN_GAME_PACKAGE_NAME school-missions)
set(CPACK_DEBIAN_DEBUG_PACKAGE_NAME school-missions-dbgsym)
set(CPACK_DEBIAN_DEBUG_PACKAGE_SECTION debug)
set(CPACK_DEBIAN_DEBUG_PACKAGE_DEPENDS "school-missions (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_DEBUG_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_DEBUG_PACKAGE_RECOMMENDS "")
set(CPACK_DEBIAN_DEBUG_DESCRIPTION "debug symbols for School Missions
The debug symbols of the game and its two servers, which give a crash report's
backtrace function names and source lines, and let a debugger show the code.")
include(CPack)
