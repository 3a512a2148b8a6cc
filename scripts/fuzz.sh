#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs each briefly (ZEQ_FUZZ_SECONDS, 30 by
# default), all at once, each with its seed corpus from fuzz/seeds/<name>.
# Any report fails the run: a crash, a leak, a UBSan report, an input slower
# than ZEQ_FUZZ_INPUT_TIMEOUT seconds (10 by default), a run past its memory
# limit, or a target that does not end in time. A target fails on a
# non-zero exit, and also when its log holds a sanitizer's or libFuzzer's
# report ("ERROR: ", "runtime error", "SUMMARY:") whatever its exit, or
# says that libFuzzer gave up looking for leaks.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 4)
seconds=${ZEQ_FUZZ_SECONDS:-30}
input_timeout=${ZEQ_FUZZ_INPUT_TIMEOUT:-10}
# A target still running this long after its time is hung.
grace=$((input_timeout + 120))

rm -rf build-fuzz
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEQ_BUILD_FUZZ=ON \
  -DZEQ_SANITIZE=address -DZEQ_BUILD_TESTS=OFF -DZEQ_BUILD_BENCH=OFF -DZEQ_BUILD_EXAMPLES=OFF
cmake --build build-fuzz -j "$jobs"

shopt -s nullglob
targets=(build-fuzz/bin/*_fuzz)
if [ ${#targets[@]} -eq 0 ]; then
  echo "no fuzz targets"
  exit 1
fi

# Runs one target; its log is build-fuzz/<name>.log. Fails on a non-zero
# exit or on a report in the log.
run_target() {
  local name=$1 status=0
  (cd build-fuzz &&
     ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
     timeout --kill-after=10 "$((seconds + grace))" \
     "./bin/$name" -max_total_time="$seconds" -timeout="$input_timeout" -rss_limit_mb=2048 \
       -print_final_stats=1 "corpus/$name" > "$name.log" 2>&1) || status=$?
  if [ "$status" -ne 0 ]; then
    if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
      echo "fuzz target $name did not end in time" >> "build-fuzz/$name.log"
    fi
    echo "fuzz target $name failed (exit $status):"
    tail -60 "build-fuzz/$name.log"
    return 1
  fi
  # libFuzzer stops looking for leaks when most inputs leave memory behind
  # (a harness that piles up state): then a leak would go unreported.
  if grep -q "disabled leak detection" "build-fuzz/$name.log"; then
    echo "fuzz target $name: libFuzzer disabled its leak detection (inputs leave memory behind):"
    grep -n "disabled leak detection" "build-fuzz/$name.log"
    return 1
  fi
  if grep -q -E "ERROR: |runtime error|SUMMARY:" "build-fuzz/$name.log"; then
    echo "fuzz target $name reported (exit 0):"
    grep -n -E "ERROR: |runtime error|SUMMARY:" "build-fuzz/$name.log" | head -20
    tail -60 "build-fuzz/$name.log"
    return 1
  fi
}

pids=()
names=()
for target in "${targets[@]}"; do
  name=$(basename "$target")
  corpus=build-fuzz/corpus/$name
  mkdir -p "$corpus"
  [ -d "fuzz/seeds/$name" ] && cp -r "fuzz/seeds/$name/." "$corpus/"
  run_target "$name" &
  pids+=($!)
  names+=("$name")
done
status=0
failed=()
for i in "${!pids[@]}"; do
  if ! wait "${pids[$i]}"; then
    status=1
    failed+=("${names[$i]}")
  fi
done

# Inputs per second of each target, from libFuzzer's final statistics.
for name in "${names[@]}"; do
  rate=$(grep -o -E 'stat::average_exec_per_sec: *[0-9]+' "build-fuzz/$name.log" | grep -o -E '[0-9]+$' || true)
  runs=$(grep -o -E 'stat::number_of_executed_units: *[0-9]+' "build-fuzz/$name.log" | grep -o -E '[0-9]+$' || true)
  printf '%-32s %8s exec/s %10s inputs\n' "$name" "${rate:-?}" "${runs:-?}"
done
if [ $status -eq 0 ]; then
  echo "fuzz targets ran clean: ${names[*]}"
else
  echo "fuzz targets failed: ${failed[*]}"
fi
exit $status
