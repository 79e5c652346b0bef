# What the desktop needs beside the program, made by the program itself in the build tree
# (share/ below the build folder) and installed from there:
#   share/icons/hicolor/<N>x<N>/apps/tovaro.png and scalable/apps/tovaro.svg  the application icon
#   share/applications/tovaro.desktop                                          the desktop entry
#   share/tovaro/udev/70-tovaro.rules                                          the udev rule
#   share/tovaro/keymap-guide.png and .svg                                     the keymap picture
# The keymap picture (the guide for the default configuration as a Linux desktop names its
# shortcuts; the PNG at twice the size, the SVG with its texts as texts) is also put in resources/
# beside the program, where the application looks for it first.
# The program draws with Qt offscreen; sanitizer builds run it without leak checks, which are
# the tests' business.
set(TOVARO_SHARE_DIR ${PROJECT_BINARY_DIR}/share CACHE INTERNAL "")
set(tovaro_icon_sizes 16 22 24 32 48 64 128 256 512)
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/runtime)
file(CHMOD ${PROJECT_BINARY_DIR}/runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
set(tovaro_tool_env ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
  XDG_RUNTIME_DIR=${PROJECT_BINARY_DIR}/runtime)

set(share_outputs)
foreach(size IN LISTS tovaro_icon_sizes)
  set(icon ${TOVARO_SHARE_DIR}/icons/hicolor/${size}x${size}/apps/tovaro.png)
  add_custom_command(OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TOVARO_SHARE_DIR}/icons/hicolor/${size}x${size}/apps
    COMMAND ${tovaro_tool_env} $<TARGET_FILE:tovaro> icon --size ${size} --out ${icon}
    DEPENDS tovaro VERBATIM)
  list(APPEND share_outputs ${icon})
endforeach()
set(svg ${TOVARO_SHARE_DIR}/icons/hicolor/scalable/apps/tovaro.svg)
add_custom_command(OUTPUT ${svg}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TOVARO_SHARE_DIR}/icons/hicolor/scalable/apps
  COMMAND ${tovaro_tool_env} $<TARGET_FILE:tovaro> icon --out ${svg}
  DEPENDS tovaro VERBATIM)
set(rule ${TOVARO_SHARE_DIR}/tovaro/udev/70-tovaro.rules)
add_custom_command(OUTPUT ${rule}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TOVARO_SHARE_DIR}/tovaro/udev
  COMMAND ${tovaro_tool_env} $<TARGET_FILE:tovaro> udev-rule > ${rule}
  DEPENDS tovaro)
set(guide_dir ${PROJECT_BINARY_DIR}/resources)
set(guide_pictures ${guide_dir}/keymap-guide.png ${guide_dir}/keymap-guide.svg)
add_custom_command(OUTPUT ${guide_pictures}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${guide_dir}
  COMMAND ${tovaro_tool_env} $<TARGET_FILE:tovaro> snapshot keymap-guide --desktop linux --scale 2
    --out ${guide_dir}/keymap-guide.png
  COMMAND ${tovaro_tool_env} $<TARGET_FILE:tovaro> snapshot keymap-guide --desktop linux
    --out ${guide_dir}/keymap-guide.svg
  DEPENDS tovaro VERBATIM)
configure_file(${PROJECT_SOURCE_DIR}/resources/linux/tovaro.desktop ${TOVARO_SHARE_DIR}/applications/tovaro.desktop
  COPYONLY)
add_custom_target(tovaro_share ALL DEPENDS ${share_outputs} ${svg} ${rule} ${guide_pictures})

include(GNUInstallDirs)
# `cmake --install` builds nothing: in a build folder where only the program was built it would
# stop halfway at the first file it cannot find. It says first what is missing and how to make it.
set(tovaro_install_check "")
foreach(file IN ITEMS $<TARGET_FILE:tovaro> ${share_outputs} ${svg} ${rule} ${guide_pictures})
  string(APPEND tovaro_install_check
    "if(NOT EXISTS \"${file}\")\n"
    "  message(FATAL_ERROR \"${file} has not been built: run `cmake --build ${PROJECT_BINARY_DIR}` "
    "(or `cmake --build ${PROJECT_BINARY_DIR} --target tovaro tovaro_share`) before installing\")\n"
    "endif()\n")
endforeach()
install(CODE "${tovaro_install_check}")
install(TARGETS tovaro RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${TOVARO_SHARE_DIR}/applications/tovaro.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(DIRECTORY ${TOVARO_SHARE_DIR}/icons DESTINATION ${CMAKE_INSTALL_DATADIR})
install(FILES ${rule} DESTINATION ${CMAKE_INSTALL_DATADIR}/tovaro/udev)
install(FILES ${guide_pictures} DESTINATION ${CMAKE_INSTALL_DATADIR}/tovaro)
install(FILES ${PROJECT_SOURCE_DIR}/resources/scenarios/demo.jsonl DESTINATION ${CMAKE_INSTALL_DATADIR}/tovaro/scenarios)
