#!/usr/bin/env bash
# The soak's render as a benchmark: a seeded random performance of SECONDS (default 600) through
# tapir-host and the built library, timed by the processor time it takes, and printed as a ratio
# to real time. Not a test: nothing here passes or fails on speed.
# Usage: scripts/bench-render.sh TAPIR_HOST PLUGIN TAPIR_SOAK [SECONDS] [SEED]
set -euo pipefail
[ $# -ge 3 ] || { sed -n 2,5p "$0" >&2; exit 2; }
HOST=$1 PLUGIN=$2 SOAK=$3
SECONDS_TO_RENDER=${4:-600}
SEED=${5:-20261217}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

"$SOAK" generate "$SEED" "$SECONDS_TO_RENDER" 44100 "$WORK/in.wav" "$WORK/script.txt" "$WORK/loop.wav"
cd "$WORK"
/usr/bin/time -f "%U %S %e" -o "$WORK/time.txt" "$HOST" render "$PLUGIN" --in in.wav --out out.wav \
  --script script.txt --seconds "$SECONDS_TO_RENDER" --log render.log --watch 37-43 >/dev/null 2>render.err \
  || { cat render.err >&2; exit 1; }
read -r user system wall <"$WORK/time.txt"
awk -v s="$SECONDS_TO_RENDER" -v u="$user" -v k="$system" -v w="$wall" -v lines="$(grep -vc '^#' script.txt)" 'BEGIN {
  cpu = u + k
  printf "render of %d s (%d script lines): %.2f s processor time (%.2f user, %.2f system), %.2f s wall\n", s, lines, cpu, u, k, w
  printf "real-time factor: %.0fx by processor time, %.0fx by wall time\n", s / cpu, s / w
}'
