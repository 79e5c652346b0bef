# A Debian package of what `cmake --install` installs: `cpack -G DEB --config build/CPackConfig.cmake`
# (or `cmake --build build --target package`). The run-time libraries it needs are read from the
# program itself by dpkg-shlibdeps; the tools the desktop services call at run time are named here.
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "tovaro")
set(CPACK_PACKAGE_VENDOR "Tovaro")
set(CPACK_PACKAGE_CONTACT "Tovaro developers <tovaro@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "Use a Bluetooth TV voice remote as a remote control and a microphone for the computer")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# At run time: xdg-open (workspace), xset (display off on X11), pkexec (offering the udev rule), Qt's
# platform plugins, and a CJK font to draw the Chinese texts. The udev rule itself ships under
# share/tovaro/udev and is put in place only when the person accepts the application's offer.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "xdg-utils, x11-xserver-utils, pkexec, qt6-qpa-plugins, fonts-wqy-microhei | fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "bluez, pulseaudio | pipewire-pulse, fonts-symbola")
include(CPack)
