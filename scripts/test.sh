#!/usr/bin/env bash
# Everything CI checks: set-up, the normal build with all tests, the tests again under
# AddressSanitizer + UndefinedBehaviorSanitizer (clang, with the fuzz targets run for a fixed
# number of iterations), and the concurrency tests under ThreadSanitizer.
#   scripts/test.sh          all of it
#   scripts/test.sh --quick  the normal build and its tests only
set -euo pipefail
cd "$(dirname "$0")/.."
quick=0
[ "${1:-}" = "--quick" ] && quick=1

scripts/setup.sh
jobs=$(nproc)

echo "== build + tests"
scripts/build.sh build
ctest --test-dir build --output-on-failure -j "$jobs"

[ $quick -eq 1 ] && exit 0

echo "== AddressSanitizer + UndefinedBehaviorSanitizer (clang) + fuzz smoke runs"
CC=clang CXX=clang++ scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug \
  -DTOVARO_SANITIZE=address,undefined -DTOVARO_FUZZ=ON -DTOVARO_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs"
for fuzzer in build-asan/fuzz/tovaro_fuzz_*; do
  [ -x "$fuzzer" ] || continue
  name=$(basename "$fuzzer"); name=${name#tovaro_fuzz_}
  # New inputs go to a scratch folder; the committed seeds are only read. Each target gets at
  # most 30 s so the whole run stays bounded on a slow machine.
  scratch=$(mktemp -d)
  seeds=()
  [ -d "fuzz/corpus/$name" ] && seeds=("fuzz/corpus/$name")
  echo "-- fuzz $name"
  "$fuzzer" -runs=20000 -max_total_time=30 -max_len=70000 -seed=1 "$scratch" "${seeds[@]}" 2>&1 | tail -n 2
  rm -rf "$scratch"
done

echo "== ThreadSanitizer (concurrency tests)"
CC=clang CXX=clang++ cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTOVARO_SANITIZE=thread -DTOVARO_BENCH=OFF >/dev/null
cmake --build build-tsan --target concurrency_tests
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  ctest --test-dir build-tsan --output-on-failure -j "$jobs" -R "^concurrency\\."

echo "== all checks passed"
