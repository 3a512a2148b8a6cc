#!/usr/bin/env bash
# Installs what a fresh machine lacks (scripts/setup.sh), checks the
# include graph and the README's length, builds everything
# from clean and runs every test: a normal build (with the
# benchmark smoke run, and its test binary once more as one process), then
# one under AddressSanitizer and UndefinedBehaviorSanitizer (the examples
# and their tests too, so that a whole call runs under them), the threaded
# suites under ThreadSanitizer, then the fuzz targets briefly when clang is
# there.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc 2>/dev/null || echo 4)

# Before anything is built: no header includes itself through others
# (`#pragma once` hides that from the compiler), in any folder of sources,
# and the README stays short (about 200 lines; the detail lives in docs/).
bash scripts/include_loops.sh src platform tests bench fuzz examples
readme_lines=$(wc -l < README.md)
if [ "$readme_lines" -gt 250 ]; then
  echo "README.md has $readme_lines lines, more than 250: move the detail into docs/"
  exit 1
fi

run_build() {
  local dir=$1
  shift
  rm -rf "$dir"
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

run_build build
# The whole test binary once more as one process: ctest gives every test a
# process of its own, which hides a test that leaves a process-wide setting
# changed for the next one. It takes one core, so it runs beside the next
# build; its log is shown if it fails.
build/bin/zeq_tests --gtest_brief=1 > build/one-process.log 2>&1 &
one_process=$!
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  run_build build-asan -DZEQ_SANITIZE=address -DZEQ_BUILD_BENCH=OFF
if ! wait "$one_process"; then
  cat build/one-process.log
  echo "the test binary failed as one process"
  exit 1
fi

# Suites with threads (their suite names contain "Threads") once more under
# ThreadSanitizer, with a video call and a share of the examples among them.
rm -rf build-tsan
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEQ_SANITIZE=thread -DZEQ_BUILD_BENCH=OFF
cmake --build build-tsan -j "$jobs"
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build-tsan -R 'Threads' --output-on-failure -j "$jobs"

if [ -d fuzz ] && [ -f fuzz/CMakeLists.txt ] && command -v clang++ >/dev/null 2>&1; then
  bash scripts/fuzz.sh
fi
echo "all tests passed"
