# desktop.cmake - the game as a desktop program a player installs: the icon
# (drawn by tools/desktop_icon.py, also the window's icon), the install rules
# (GNUInstallDirs: the program, its pictures, sounds and fonts, the menu entry,
# the hicolor icons, the AppStream file, the man page) and the Debian package:
#
#   cmake --build build --target package      # build/brassfern_VERSION_ARCH.deb
#
# The package's run-time dependencies are computed by dpkg-shlibdeps.

set(BF_APP_ID jp.co.marnoval.brassfern)
set(BF_DESKTOP_SOURCE ${CMAKE_SOURCE_DIR}/desktop)
set(BF_DESKTOP_OUT ${CMAKE_BINARY_DIR}/desktop)
set(BF_ICON_SCRIPT ${CMAKE_SOURCE_DIR}/tools/desktop_icon.py)
set(BF_ICON_SIZES 16 24 32 48 64 128 256 512)
# The window's own icon, loaded by the program from its resources.
set(BF_WINDOW_ICON_SIZE 128)

# --- icons -------------------------------------------------------------------
set(BF_ICON_FILES)
foreach(size ${BF_ICON_SIZES})
  set(out ${BF_DESKTOP_OUT}/icons/${size}x${size}/${BF_APP_ID}.png)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${BF_DESKTOP_OUT}/icons/${size}x${size}
    COMMAND /usr/bin/python3 ${BF_ICON_SCRIPT} ${out} ${size}
    DEPENDS ${BF_ICON_SCRIPT} COMMENT "Drawing the ${size} px icon" VERBATIM)
  list(APPEND BF_ICON_FILES ${out})
  install(FILES ${out} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
set(BF_SCALABLE_ICON ${BF_DESKTOP_OUT}/icons/scalable/${BF_APP_ID}.svg)
add_custom_command(OUTPUT ${BF_SCALABLE_ICON}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${BF_DESKTOP_OUT}/icons/scalable
  COMMAND /usr/bin/python3 ${BF_ICON_SCRIPT} ${BF_SCALABLE_ICON}
  DEPENDS ${BF_ICON_SCRIPT} COMMENT "Drawing the scalable icon" VERBATIM)
install(FILES ${BF_SCALABLE_ICON} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
set(BF_WINDOW_ICON ${BF_GENERATED_DIR}/window_icon.png)
add_custom_command(OUTPUT ${BF_WINDOW_ICON}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${BF_GENERATED_DIR}
  COMMAND /usr/bin/python3 ${BF_ICON_SCRIPT} ${BF_WINDOW_ICON} ${BF_WINDOW_ICON_SIZE}
  DEPENDS ${BF_ICON_SCRIPT} COMMENT "Drawing the window icon" VERBATIM)
add_custom_target(desktop_icons ALL DEPENDS ${BF_ICON_FILES} ${BF_SCALABLE_ICON} ${BF_WINDOW_ICON})
add_dependencies(resources desktop_icons)

# --- menu entry, AppStream file, man page ----------------------------------
set(BF_VERSION ${PROJECT_VERSION})
configure_file(${BF_DESKTOP_SOURCE}/${BF_APP_ID}.metainfo.xml ${BF_DESKTOP_OUT}/${BF_APP_ID}.metainfo.xml @ONLY)
install(FILES ${BF_DESKTOP_SOURCE}/${BF_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${BF_DESKTOP_OUT}/${BF_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The man page is made from --help and --version (help2man), so the two never
# disagree; without help2man (./play's set-up) it is left out.
find_program(BF_HELP2MAN help2man)
if(BF_HELP2MAN)
  set(BF_MAN_PAGE ${BF_DESKTOP_OUT}/brassfern.6)
  add_custom_command(OUTPUT ${BF_MAN_PAGE}
    COMMAND ${BF_HELP2MAN} --no-info --section=6 --name "a money-lending management game"
      --include=${BF_DESKTOP_SOURCE}/brassfern.h2m --output=${BF_MAN_PAGE} $<TARGET_FILE:brassfern>
    DEPENDS brassfern ${BF_DESKTOP_SOURCE}/brassfern.h2m COMMENT "Writing the man page" VERBATIM)
  add_custom_target(man_page ALL DEPENDS ${BF_MAN_PAGE})
  install(FILES ${BF_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
endif()

# --- the program and its resources ------------------------------------------
install(TARGETS brassfern RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Generated first, then the committed files over them: a real picture in
# resources/ wins over the generated one of the same name.
install(DIRECTORY ${BF_GENERATED_DIR}/ DESTINATION ${BF_INSTALL_DATA_DIR})
install(DIRECTORY ${BF_SOURCE_RESOURCES}/ DESTINATION ${BF_INSTALL_DATA_DIR})

# --- the Debian package --------------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brassfern)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "brassfern <brassfern@example.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "money-lending management game in Japanese")
set(CPACK_PACKAGE_DESCRIPTION "Run a back-street money-lending office: draw customers, lend or refuse, \
collect in the town, pay the yakuza, buy six Tokyo territories and follow a revenge story to one billion yen.")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.example.com/brassfern/")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Opening web pages (sharing) goes through xdg-open.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)
