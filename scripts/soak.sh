#!/usr/bin/env bash
# The soak render: a seeded random performance of SECONDS (default an hour) through tapir-host and
# the built library, with the read-outs 37..43 logged after every block, then checked: every output
# sample finite and within BOUND, every read-out within its bounds, a loop recorded and played.
# Usage: scripts/soak.sh TAPIR_HOST PLUGIN TAPIR_SOAK WORKDIR [SECONDS] [SEED] [BOUND]
# The inputs and outputs (about 2 GB for an hour) are removed afterwards unless SOAK_KEEP=1; the
# script and the log stay in WORKDIR, and the same seed repeats the same render.
set -euo pipefail
[ $# -ge 4 ] || { sed -n 2,7p "$0" >&2; exit 2; }
HOST=$1 PLUGIN=$2 SOAK=$3 WORK=$4
SECONDS_TO_RENDER=${5:-${SOAK_SECONDS:-3600}}
SEED=${6:-${SOAK_SEED:-20261217}}
# Gains are at most 1 and the feedback at most 1, so a loop can only grow by what is recorded into
# it, one input's worth per pass; a bound far above any performance, far below a runaway.
BOUND=${7:-1000}
RATE=44100

mkdir -p "$WORK"
WORK=$(cd "$WORK" && pwd)
[ "${SOAK_KEEP:-0}" = 1 ] || trap 'rm -f "$WORK/in.wav" "$WORK/out.wav" "$WORK/out.wav.partial" "$WORK/loop.wav"' EXIT

echo "soak: $SECONDS_TO_RENDER s, seed $SEED, bound $BOUND, in $WORK"
"$SOAK" generate "$SEED" "$SECONDS_TO_RENDER" "$RATE" "$WORK/in.wav" "$WORK/script.txt" "$WORK/loop.wav"
echo "soak: $(grep -vc '^#' "$WORK/script.txt") script lines"
start=$(date +%s)
"$HOST" render "$PLUGIN" --in "$WORK/in.wav" --out "$WORK/out.wav" --script "$WORK/script.txt" \
  --seconds "$SECONDS_TO_RENDER" --log "$WORK/render.log" --watch 37-43 >"$WORK/render.txt" 2>"$WORK/render.err" \
  || { cat "$WORK/render.err" >&2; echo "soak: FAIL: the render failed" >&2; exit 1; }
echo "soak: rendered in $(( $(date +%s) - start )) s"
tail -n 12 "$WORK/render.txt"
"$SOAK" check "$WORK/out.wav" "$WORK/render.log" "$BOUND"
