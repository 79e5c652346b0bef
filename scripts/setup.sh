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
  # The real remote on Linux (hidraw + BlueZ backends) and its tests:
  libsdbus-c++-dev libsystemd-dev     # BlueZ's D-Bus API (sdbus-c++ over sd-bus)
  libudev-dev                         # finding and watching the remote's hidraw nodes
  dbus                                # the private dbus-daemon of the BlueZ tests
  python3-dbusmock python3-dbus python3-gi  # the BlueZ stand-in (tests and demos)
  umockdev                            # udev tests against a recorded remote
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
