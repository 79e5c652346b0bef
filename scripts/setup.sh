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
  libpulse-dev                        # the Linux sound backend (libpulse, for PulseAudio and PipeWire)
  pulseaudio pulseaudio-utils         # its tests: a private server, pactl and parecord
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
