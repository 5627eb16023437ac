#!/usr/bin/env bash
# Curly Tapir as a program of its own: jalv runs the LV2 plug-in as a JACK client with our editor,
# connected to the sound card's capture and playback and to the first MIDI input there is.
#
# Usage: scripts/standalone.sh [--headless] [--dummy] [--seconds N]
#   --headless   no editor (jalv without a window; also when there is no DISPLAY): the read-outs
#                (lamps, beat number, position, peak, beats, tempo) are printed every second
#   --dummy      start JACK on its dummy back end (no sound card) if no JACK server runs
#   --seconds N  quit after N seconds (otherwise: until Ctrl-C, or until the editor window closes)
#
# The bundle is looked for on LV2_PATH, in ~/.lv2 (cmake --install) and in build/release/lv2/bundles.
# A JACK server that already runs is used as it is; otherwise one is started for this session
# (ALSA on the first card, or the dummy back end) and stopped at the end. JACK_DEFAULT_SERVER
# names the server, as for every JACK program.
set -euo pipefail

URI="urn:curly-tapir:looper"
CLIENT="curly-tapir"
HERE=$(cd "$(dirname "$0")/.." && pwd)

headless=0
dummy=0
seconds=""
while [ $# -gt 0 ]; do
  case "$1" in
    --headless) headless=1 ;;
    --dummy) dummy=1 ;;
    --seconds) seconds=$2; shift ;;
    *) echo "usage: $0 [--headless] [--dummy] [--seconds N]" >&2; exit 2 ;;
  esac
  shift
done
[ -n "${DISPLAY:-}" ] || headless=1

export LV2_PATH="${LV2_PATH:+$LV2_PATH:}$HOME/.lv2:$HERE/build/release/lv2/bundles:/usr/lib/lv2:/usr/local/lib/lv2"
lv2info "$URI" >/dev/null 2>&1 || {
  echo "standalone: no Curly Tapir LV2 bundle on $LV2_PATH (build it, or cmake --install)" >&2
  exit 1
}

# JACK clients must not start a server of their own (libjack would try ALSA with its defaults).
export JACK_NO_START_SERVER=1
jack_pid=""
cleanup() {
  exec 3>&- 2>/dev/null || true
  [ -n "${jalv_pid:-}" ] && kill "$jalv_pid" 2>/dev/null || true
  if [ -n "$jack_pid" ]; then
    kill "$jack_pid" 2>/dev/null || true
    wait "$jack_pid" 2>/dev/null || true
  fi
}
trap cleanup EXIT

# A JACK server: the one that runs, else one of our own. (jack_wait --check says which in words;
# its exit status is 0 either way.)
jack_runs() { [ "$(jack_wait --check 2>/dev/null)" = running ]; }
if ! jack_runs; then
  export JACK_NO_AUDIO_RESERVATION=1
  if [ "$dummy" = 1 ] || [ ! -e /dev/snd/pcmC0D0p ]; then
    jackd --no-realtime -d dummy -r 48000 -p 256 >/dev/null 2>&1 &
  else
    jackd -d alsa -d hw:0 -r 48000 -p 256 >/dev/null 2>&1 &
  fi
  jack_pid=$!
  jack_wait --wait --timeout 10 >/dev/null || { echo "standalone: JACK did not start" >&2; exit 1; }
fi

# jalv reads commands from its standard input and quits when it ends: a pipe that this script
# holds open keeps it going, and closing it is a clean way to stop it.
program=jalv
args=(-n "$CLIENT" -x)
if [ "$headless" = 0 ]; then
  program=jalv.gtk3
  args+=(-s)
fi
fifo=$(mktemp -u)
mkfifo "$fifo"
"$program" "${args[@]}" "$URI" <"$fifo" &
jalv_pid=$!
exec 3>"$fifo"
rm -f "$fifo"

# Wait for the client's ports, then wire it to the sound card and the first MIDI input.
for _ in $(seq 1 50); do
  jack_lsp 2>/dev/null | grep -q "^$CLIENT:out_left$" && break
  sleep 0.1
done
connect() { jack_connect "$1" "$2" 2>/dev/null && echo "standalone: $1 -> $2" || true; }
connect system:capture_1 "$CLIENT:in_left"
connect system:capture_2 "$CLIENT:in_right"
connect "$CLIENT:out_left" system:playback_1
connect "$CLIENT:out_right" system:playback_2
midi_in=$(jack_lsp -t 2>/dev/null | awk '/^[^ \t]/ {port=$0} /midi/ {print port}' | grep -m1 '^system:midi_capture' || true)
[ -n "$midi_in" ] && connect "$midi_in" "$CLIENT:control"

# Headless, the read-outs are asked for every second (jalv's "monitors" command); with a window
# the editor shows them. Closing jalv's input ends it.
elapsed=0
while kill -0 "$jalv_pid" 2>/dev/null; do
  if [ -n "$seconds" ] && [ "$elapsed" -ge "$seconds" ]; then break; fi
  sleep 1
  elapsed=$((elapsed + 1))
  if [ "$headless" = 1 ]; then echo monitors >&3 2>/dev/null || break; fi
done
exec 3>&-
status=0
wait "$jalv_pid" || status=$?
jalv_pid=""
exit "$status"
