#!/usr/bin/env bash
# The demo: Curly Tapir played by our own host. Builds what it needs, makes the input (a riff, a
# beat and two more phrases, synthesised by demo/make_demo_input.cpp), renders the scripted
# performance demo/performance.txt through CurlyTapir.so, draws a picture of it (demo/plot_demo.cpp),
# paints the editor, and says where the files are.
# Usage: scripts/demo.sh            (from anywhere, on Debian 12)
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
BUILD="$ROOT/build/release"
OUT="$ROOT/out"
JOBS=${JOBS:-$(nproc)}

step() { printf '\n=== %s\n' "$*" >&2; }

step "installing dependencies"
scripts/install-deps.sh demo

step "building CurlyTapir and tapir-host"
# No tests: the demo needs neither GoogleTest nor the test programs.
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DTAPIR_BUILD_TESTS=OFF >/dev/null
cmake --build "$BUILD" -j"$JOBS" --target CurlyTapir tapir-host
PLUGIN="$BUILD/plugin/CurlyTapir.so"
HOST="$BUILD/host/tapir-host"

step "making the demo input"
mkdir -p "$OUT" "$BUILD/demo"
GENERATOR="$BUILD/demo/make_demo_input"
if [ ! -x "$GENERATOR" ] || [ demo/make_demo_input.cpp -nt "$GENERATOR" ]; then
  c++ -std=c++20 -O2 -Wall -Wextra -Werror demo/make_demo_input.cpp -o "$GENERATOR"
fi
"$GENERATOR" "$OUT/demo-input.wav"

step "rendering demo/performance.txt through CurlyTapir.so"
"$HOST" render "$PLUGIN" --in "$OUT/demo-input.wav" --out "$OUT/demo.wav" \
  --script demo/performance.txt --log "$OUT/demo-log.txt" --watch 37-43

step "drawing the picture"
PLOTTER="$BUILD/demo/plot_demo"
if [ ! -x "$PLOTTER" ] || [ demo/plot_demo.cpp -nt "$PLOTTER" ]; then
  c++ -std=c++20 -O2 -Wall -Wextra -Werror demo/plot_demo.cpp -o "$PLOTTER"
fi
"$PLOTTER" "$OUT/demo-input.wav" "$OUT/demo.wav" "$OUT/demo-log.txt" "$BUILD/demo/demo.ppm"
convert "$BUILD/demo/demo.ppm" -strip -define png:exclude-chunks=date,time "$OUT/demo.png"

step "painting the editor"
# The editor as the performance leaves it: program 2 "DrifterTapir" (feedback 80 %, low-pass at
# 0.7, slope 0.25, fade 0.1), painted in a virtual X display.
if ! xvfb-run -a "$HOST" shot "$PLUGIN" "$OUT/demo-editor.png" \
    --param 10=0.8 --param 11=0.1 --param 12=0.7 --param 13=0.25; then
  echo "demo: the editor picture could not be made (no virtual X display?); the audio is done" >&2
fi

cat <<EOF

The demo is in $OUT:
  demo-input.wav   what the player fed in (drums, bass riff, lead, a take that gets dropped)
  demo.wav         what Curly Tapir gave back: left, right, and the metronome on channel 3
  demo-loop.wav    the loop as the plug-in saved it at the end
  demo-log.txt     what the plug-in told the host: tempo, metronome notes, automation, read-outs
  demo.png         input, output and metronome with the beats, loop wraps and script events marked
  demo-editor.png  the editor with the settings the performance ends with
Listen to the first two channels of demo.wav, e.g.:  play $OUT/demo.wav remix 1 2
EOF
