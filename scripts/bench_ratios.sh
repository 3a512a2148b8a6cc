#!/usr/bin/env bash
# Runs the benchmark suite once with JSON output and prints, for every hot
# path, the path's time next to its baseline from the same run, their ratio
# and the target. Exits non-zero when a figure misses its target.
#
#   scripts/bench_ratios.sh [build-dir] [extra zeq_bench arguments...]
#
# With --benchmark_repetitions=N each figure is the median of N runs.
# Build first in RelWithDebInfo (cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo).
# Run by hand, not by CI: on a shared machine the figures move, so compare
# the ratios of one run and run it again when a neighbour was busy.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
shift || true
bench="$build/bin/zeq_bench"
if [ ! -x "$bench" ]; then
  echo "no $bench: build the benchmarks first (ZEQ_BUILD_BENCH=ON)" >&2
  exit 2
fi
out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$bench" --benchmark_format=json --benchmark_out_format=json --benchmark_out="$out" "$@" >/dev/null

python3 - "$out" <<'PY'
import json
import sys

with open(sys.argv[1]) as f:
    benchmarks = json.load(f)["benchmarks"]
# One figure per benchmark: the median when the run was repeated
# (--benchmark_repetitions=N), else the single run.
runs = {}
for b in benchmarks:
    if b.get("run_type", "iteration") == "iteration":
        runs.setdefault(b.get("run_name", b["name"]), b)
for b in benchmarks:
    if b.get("run_type") == "aggregate" and b.get("aggregate_name") == "median":
        runs[b["run_name"]] = b

SCALE = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


def ns(name):
    b = runs.get(name)
    if b is None:
        return None
    return b["cpu_time"] * SCALE[b.get("time_unit", "ns")]


# (label, path, baseline, largest ratio or None, largest time of the path in ns or None)
pairs = [("trace below the mask", "BM_TraceBelowMask", "BM_RelaxedAtomicLoad", 3.0, 2.0)]
for args in ("1/0/0", "16/0/0", "64/0/0", "16/32/0", "16/0/64"):
    pairs.append(("package get+release " + args, "PoolBurst/" + args, "MallocBurst/" + args, 1.5, None))
# For reading only: one get+release against the locks and count alone.
pairs.append(("  1/0/0 against its locks and count", "PoolBurst/1/0/0", "PoolLockFloor", None, None))
pairs.append(("  malloc+free against those locks", "MallocBurst/1/0/0", "PoolLockFloor", None, None))
pairs.append(("RTP session->track->channel->sink", "BM_SessionReceiveRTP", "BM_BareRtpParse", None, 100.0))
# For reading only: the stack's own share (the channel alone) under the route.
pairs.append(("  of which the RTP stack's channel", "BM_SessionReceiveRTP", "BM_ChannelReceiveRTP", None, None))
for samples in ("480", "4800"):
    pairs.append(("four-provider mix " + samples, "BM_GetDataMixFourProviders/" + samples,
                  "BM_RawSumFourStreams/" + samples, 1.3, None))
    # For reading: the providers' required copies alone, against the raw sum
    # and under the mix.
    pairs.append(("  copies+sum against the raw sum " + samples, "BM_CopyAndSumFourClips/" + samples,
                  "BM_RawSumFourStreams/" + samples, None, None))
    pairs.append(("  mix against copies+sum " + samples, "BM_GetDataMixFourProviders/" + samples,
                  "BM_CopyAndSumFourClips/" + samples, None, None))
# The camera source channel, a picture to RTP packets, one layer and a
# simulcast of two, against OpenH264 encoding the same pictures alone.
for layers in ("1", "2"):
    pairs.append(("camera source channel, %s layer%s" % (layers, "" if layers == "1" else "s"),
                  "BM_SourceChannelLayersToRtp/" + layers, "BM_OpenH264LayersAlone/" + layers, 1.15, None))
# The audio engine's resampler on 10 ms blocks against the Speex DSP
# resampler's own call on the same blocks.
for args in ("48000/8000", "16000/48000"):
    pairs.append(("resampler 10 ms %s" % args.replace("/", "->"), "BM_ResampleBlockThroughEngine/" + args,
                  "BM_ResampleBlockSpeexAlone/" + args, 1.1, None))
# A 10 ms capture block at 48 kHz through the engine's capture processing
# (echo cancelling, noise suppression, gain control) against the Speex DSP
# calls alone on the same blocks.
pairs.append(("capture processing 10 ms 48 kHz", "BM_CaptureProcessingThroughEngine", "BM_CaptureProcessingSpeexAlone",
              1.1, None))

missed = 0
print("%-38s %14s %14s %8s  %-22s %s" % ("pair", "path ns", "baseline ns", "ratio", "target", ""))
for label, path, base, max_ratio, max_ns in pairs:
    t, b = ns(path), ns(base)
    if t is None or b is None:
        print("%-38s missing from the run (%s / %s)" % (label, path, base))
        missed += 1
        continue
    ratio = t / b if b > 0 else float("inf")
    targets, ok = [], True
    if max_ratio is None and max_ns is None:
        targets.append("(for reading)")
    if max_ratio is not None:
        targets.append("ratio <= %g" % max_ratio)
        ok = ok and ratio <= max_ratio
    if max_ns is not None:
        targets.append("<= %g ns" % max_ns)
        ok = ok and t <= max_ns
    if not ok:
        missed += 1
    print("%-38s %14.2f %14.2f %8.2f  %-22s %s" % (label, t, b, ratio, ", ".join(targets), "ok" if ok else "MISSED"))
for name in ("BM_SessionReceiveRTP", "BM_RemoteAudioReceiveToPlaybackChannel/manual_time"):
    allocs = runs.get(name, {}).get("allocs_per_packet")
    if allocs is not None:
        print("%-38s %14s %14s %8s  %-22s %s" % ("  heap allocations per packet " + name[3:17], "%g" % allocs, "", "", "0",
                                                 "ok" if allocs == 0 else "MISSED"))
        if allocs != 0:
            missed += 1
sys.exit(1 if missed else 0)
PY
