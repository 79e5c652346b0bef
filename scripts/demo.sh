#!/usr/bin/env bash
# The main job: set up, build, and run the application core on the simulated platform.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh build -DTOVARO_BENCH=OFF
if ./build/tovaro help | grep -q '^  simulate'; then
  exec ./build/tovaro simulate demo "$@"
fi
# Until the simulator lands, the main job prints the remote's key map from a fresh home.
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
HOME="$home" XDG_CONFIG_HOME="$home/.config" ./build/tovaro keymap "$@"
