#!/usr/bin/env bash
# The LV2 plug-in under lilv's lv2bench beside the looper's own audio pass (bench/audio_pass) and
# the kernel that only streams the same bytes, in one run: ns per frame and ratios.
# Usage: scripts/bench-lv2.sh [BUILD_DIR]    (default build/release)
#
# lv2bench runs the plug-in with its ports at their defaults, block after block: the looper idle
# (its time line and metronome running), the situation BM_Idle measures inside the engine. What it
# adds is the plug-in's side: the ports, the atom sequences, the processor's hand-over and status.
# The time lv2bench prints holds the new instance too (its buffers made present, and in a fresh
# process the noise tables): some 20 ms, 5 ns a frame over 100 s of audio. Two runs of different
# lengths give the pass alone, from the difference, and the instance's share. bench/lv2_pass times
# the pass alone, on the thread's processor time, with the same settings as bench/library_pass.
set -euo pipefail
BUILD=${1:-build/release}
URI=urn:curly-tapir:looper
FRAMES=4410000  # 100 s at 44.1 kHz, and four times as much
BLOCK=512

[ -x "$BUILD/bench/audio_pass" ] || { echo "no $BUILD/bench/audio_pass: build the benchmarks" >&2; exit 1; }
[ -d "$BUILD/lv2/bundles/CurlyTapir.lv2" ] || { echo "no LV2 bundle in $BUILD/lv2/bundles" >&2; exit 1; }
command -v lv2bench >/dev/null || { echo "lv2bench not found (Debian package lilv-utils)" >&2; exit 1; }

table=$("$BUILD/bench/audio_pass" --benchmark_filter='BM_Idle/512$|BM_StreamingKernel$' 2>/dev/null | grep -E '^BM_(Idle/512|StreamingKernel) ')
kernel=$(awk '$1 == "BM_StreamingKernel" {print $2}' <<<"$table")
idle=$(awk '$1 == "BM_Idle/512" {print $2}' <<<"$table")
# lv2bench's time passes on the clock, busy machine or not: the fastest of three runs counts.
lv2bench_seconds() {  # lv2bench_seconds FRAMES
  local seconds best=
  for _ in 1 2 3; do
    seconds=$(LV2_PATH="$(realpath "$BUILD/lv2/bundles")" lv2bench -b "$BLOCK" -n "$1" "$URI" | awk -v uri="$URI" '$2 == uri {print $1}')
    [ -n "$seconds" ] || { echo "lv2bench did not run $URI" >&2; exit 1; }
    best=$(awk -v a="$seconds" -v b="$best" 'BEGIN {print (b == "" || a < b) ? a : b}')
  done
  echo "$best"
}
short=$(lv2bench_seconds "$FRAMES")
long=$(lv2bench_seconds $((4 * FRAMES)))

awk -v kernel="$kernel" -v idle="$idle" -v short="$short" -v long="$long" -v frames="$FRAMES" -v block="$BLOCK" 'BEGIN {
  whole = short * 1e9 / frames
  lv2 = (long - short) * 1e9 / (3 * frames)
  printf "%-34s %12s %12s\n", "what runs", "ns/frame", "x kernel"
  printf "%-34s %12.2f %12.2f\n", "bench/audio_pass: streaming kernel", kernel, 1.0
  printf "%-34s %12.2f %12.2f\n", "bench/audio_pass: engine idle", idle, idle / kernel
  printf "%-34s %12.2f %12.2f\n", "lv2bench: the LV2 plug-in, idle", lv2, lv2 / kernel
  printf "%-34s %12.2f %12.2f\n", "lv2bench as printed (new instance)", whole, whole / kernel
  printf "the LV2 plug-in costs %.2f x the engine pass alone (blocks of %d); %.0f x real time at 44.1 kHz\n", lv2 / idle, block, 1e9 / 44100 / lv2
  printf "the new instance in lv2bench'"'"'s time: about %.0f ms\n", (whole - lv2) * frames / 1e6
}'
