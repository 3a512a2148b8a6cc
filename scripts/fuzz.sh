#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs each briefly (ZEQ_FUZZ_SECONDS, 30 by
# default), all at once. Any crash fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 4)
seconds=${ZEQ_FUZZ_SECONDS:-30}

rm -rf build-fuzz
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEQ_BUILD_FUZZ=ON \
  -DZEQ_SANITIZE=address -DZEQ_BUILD_TESTS=OFF -DZEQ_BUILD_BENCH=OFF -DZEQ_BUILD_EXAMPLES=OFF
cmake --build build-fuzz -j "$jobs"

shopt -s nullglob
targets=(build-fuzz/bin/*_fuzz)
if [ ${#targets[@]} -eq 0 ]; then
  echo "no fuzz targets"
  exit 0
fi
pids=()
for target in "${targets[@]}"; do
  name=$(basename "$target")
  corpus=build-fuzz/corpus/$name
  mkdir -p "$corpus"
  [ -d "fuzz/seeds/$name" ] && cp -r "fuzz/seeds/$name/." "$corpus/"
  (cd build-fuzz && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1 \
     "./bin/$name" -max_total_time="$seconds" -print_final_stats=0 "corpus/$name" > "$name.log" 2>&1 \
     || { echo "fuzz target $name failed:"; tail -50 "$name.log"; exit 1; }) &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do
  wait "$pid" || status=1
done
[ $status -eq 0 ] && echo "fuzz targets ran clean: ${targets[*]}"
exit $status
