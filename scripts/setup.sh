#!/usr/bin/env bash
# Installs every Debian package the build, the tests, the benchmarks and the fuzzers need.
# Idempotent: packages already present are not touched; uses sudo only when not root.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  ccache                              # compiler cache: CI and local rebuilds
  clang libclang-rt-14-dev            # libFuzzer and the sanitizer runtimes of clang
  nlohmann-json3-dev                  # JSON
  libutf8proc-dev                     # Unicode (grapheme clusters, white space, case folding)
  libplist-dev                        # property lists (binary and XML)
  libgtest-dev libgmock-dev googletest
  libbenchmark-dev
  espeak-ng sox                       # speech-like test audio and an independent ADPCM decoder
  # Linux synthetic input, desktop actions and permissions (platform/linux):
  libx11-dev libxtst-dev              # the X11 poster (Xlib, XTEST)
  libevdev-dev                        # the uinput tests name input codes through libevdev
  libsystemd-dev                      # sd-bus: FileManager1 on the session bus, BlueZ on the system bus
  xvfb                                # private X servers of the X11 poster's tests and benchmark
  dbus python3-dbus python3-gi        # private buses and service stand-ins of the workspace and permission tests
  xdg-utils x11-xserver-utils pkexec  # at run time: xdg-open (workspace), xset (display off), the udev rule
  qt6-base-dev qt6-svg-dev libqt6svg6 # the tray item, popover and windows (Qt 6 Widgets, SVG images); Qt Network
                                      # (also in qt6-base-dev): the local socket that keeps one tovaro run
  fonts-wqy-microhei                  # a CJK font: without one the Chinese texts render as empty boxes
  qt6-qpa-plugins                     # Qt's X11 (xcb) platform: tovaro run's tray item and windows on a desktop
  xauth                               # xvfb-run, which starts tovaro run on a display of its own
  fonts-symbola                       # the media keycaps (⏯ ⏭ ⏮) and ⎋, which no other installed font draws
  # The real remote on Linux (hidraw + BlueZ backends) and its tests:
  libsdbus-c++-dev                    # BlueZ's D-Bus API (sdbus-c++ over sd-bus)
  libudev-dev                         # finding and watching the remote's hidraw nodes
  python3-dbusmock                    # the BlueZ stand-in (tests and demos)
  umockdev                            # udev tests against a recorded remote
  libpulse-dev                        # the Linux sound backend (libpulse, for PulseAudio and PipeWire)
  pulseaudio pulseaudio-utils         # its tests: a private server, pactl and parecord
  xinput desktop-file-utils           # the demo: what reaches its X server; checking the desktop entry
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages present"
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "setup: installing ${missing[*]}"
$sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
