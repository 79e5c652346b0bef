#!/usr/bin/env bash
# The main job: set up, build, and run the application core on the simulated platform; its
# transcript (one JSON object per effect) goes to standard output.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh build -DTOVARO_BENCH=OFF
exec ./build/tovaro simulate demo "$@"
