#!/usr/bin/env bash
# The main job: set up, build, and run the application core on the simulated platform. Standard
# output carries only its transcript (one JSON object per effect), so `scripts/demo.sh > run.jsonl`
# is JSON Lines; the set-up's and the build's progress go to standard error.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh >&2
# Only the program the demo runs is built (no tests, no benchmarks); the build folder's options
# are left as they are, so it stays the one the tests are built in.
cmake -S . -B build -G Ninja >&2
cmake --build build --target tovaro >&2
exec ./build/tovaro simulate demo "$@"
