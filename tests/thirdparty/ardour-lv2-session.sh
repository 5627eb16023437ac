#!/usr/bin/env bash
# Ardour's own headless tools load the LV2 plug-in natively, record a loop through its control
# ports at 48 kHz and export the session; the exported sound is checked.
# Usage: ardour-lv2-session.sh BUNDLE_FOLDER URI SCRATCH_DIR
#
# ardour7-lua (Ardour's Lua session runner) builds the session (ardour-lv2-session.lua): noise into
# the looper, a record press at 1.024 s (in the second half of a beat at the default 102.5 BPM: the
# take starts on the next beat), the play command at 3.072 s (the first loop closes on whole beats
# and the take ends), and the dry signal turned off at 4.096 s, after which only the loop sounds.
# ardour7-export renders the session range to a float WAV. The check: the loop is heard after the
# dry signal is gone, and it repeats with a period of a whole number of beats at 48 kHz.
set -euo pipefail
BUNDLE=$(realpath "$1")
URI=$2
SCRATCH=$3
RATE=48000

fail() { echo "FAIL: $*" >&2; exit 1; }
command -v ardour7-lua >/dev/null || fail "ardour7-lua not found (Debian package ardour)"
command -v ardour7-export >/dev/null || fail "ardour7-export not found (Debian package ardour)"

rm -rf "$SCRATCH"
mkdir -p "$SCRATCH/home"
export HOME="$SCRATCH/home"                     # Ardour's own configuration stays in the scratch
export LV2_PATH="$(dirname "$BUNDLE"):/usr/lib/lv2"  # the bundle under test, and Ardour's own
export TAPIR_SESSION_DIR="$SCRATCH/session" TAPIR_SESSION_NAME=looper TAPIR_PLUGIN_URI="$URI"
export TAPIR_RECORD_AT=49152 TAPIR_PLAY_AT=147456 TAPIR_DRY_OFF_AT=196608 TAPIR_LENGTH=$((RATE * 9))

# Runs one of Ardour's tools in a session of its own, its output in LOG. Ardour's Lua runner now and
# then hangs in its own shutdown after its work is done. So once LOG has a line DONE (which the tool
# prints only after its work is saved), the tool gets GRACE seconds to end by itself and is then
# killed, said on stderr, and the checks below decide on what it produced. The status is the tool's
# own, or 0 when it was killed after DONE, or 124 when it printed nothing for SILENCE seconds before
# DONE (stuck before its work was done: it is killed; a slow machine only makes it print later).
GRACE=10
run_ardour_tool() {  # run_ardour_tool NAME SILENCE LOG DONE COMMAND...
  local name=$1 silence=$2 log=$3 done=$4 waited=0 status=0 size=0 now
  shift 4
  setsid "$@" >"$log" 2>&1 &
  local pid=$!
  while kill -0 "$pid" 2>/dev/null && ! grep -qxF "$done" "$log"; do
    sleep 0.2
    now=$(stat -c %s "$log")
    if [ "$now" != "$size" ]; then size=$now waited=0; else waited=$((waited + 1)); fi
    if [ "$waited" -ge $((silence * 5)) ]; then
      kill -KILL -- "-$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
      echo "NOTE: $name printed nothing for $silence s before finishing its work: killed. Its output:" >&2
      tail -n 20 "$log" >&2
      return 124
    fi
  done
  for ((waited = 0; waited < GRACE * 5; ++waited)); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
  done
  if kill -0 "$pid" 2>/dev/null; then
    kill -TERM -- "-$pid" 2>/dev/null || true
    sleep 2
    kill -KILL -- "-$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    echo "NOTE: $name had printed \"$done\" but hung in its shutdown: killed after $GRACE s; its work is checked as it was saved" >&2
    return 0
  fi
  wait "$pid" || status=$?
  return "$status"
}

run_ardour_tool ardour7-lua 120 "$SCRATCH/lua.log" "session saved" \
  ardour7-lua "$(dirname "$0")/ardour-lv2-session.lua" || true
grep -v '^\[WARNING\]' "$SCRATCH/lua.log" || true
grep -qxF "session saved" "$SCRATCH/lua.log" || fail "ardour7-lua did not build the session"
SESSION_FILE="$TAPIR_SESSION_DIR/$TAPIR_SESSION_NAME.ardour"
grep -q "$URI" "$SESSION_FILE" || fail "the session holds no $URI"
# The range the script added becomes the session range, which is what the export renders.
sed -i 's/name="range1" \(.*\)flags="IsRangeMarker"/name="session" \1flags="IsSessionRange"/' "$SESSION_FILE"
grep -q 'flags="IsSessionRange"' "$SESSION_FILE" || fail "no session range"

# ardour7-export now and then deadlocks as it starts the export (its main thread waits for the
# butler, which waits in turn), silent after "* Writing", before it has written a sample (4 runs of
# the test in 20 here): a try silent for 30 s is killed and the export made again, at most 5 times.
for _ in 1 2 3 4 5; do
  status=0
  rm -f "$SCRATCH/export.wav"
  run_ardour_tool ardour7-export 30 "$SCRATCH/export.log" "* Done." \
    ardour7-export -b float -s "$RATE" -o "$SCRATCH/export.wav" "$TAPIR_SESSION_DIR" "$TAPIR_SESSION_NAME" ||
    status=$?
  [ "$status" -eq 124 ] || break
done
[ "$status" -eq 0 ] || { cat "$SCRATCH/export.log"; fail "ardour7-export failed (status $status)"; }
[ -s "$SCRATCH/export.wav" ] || fail "no export"

python3 - "$SCRATCH/export.wav" "$RATE" "$TAPIR_DRY_OFF_AT" <<'PY'
import array, struct, sys

path, rate, dry_off = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
data = open(path, "rb").read()
assert data[:4] == b"RIFF" and data[8:12] == b"WAVE", "not a WAV file"
pos, channels, fmt, samples = 12, 0, 0, None
while pos + 8 <= len(data):
    tag, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
    body = data[pos + 8:pos + 8 + size]
    if tag == b"fmt ":
        fmt, channels, file_rate = struct.unpack("<HHI", body[:8])
        assert file_rate == rate, f"exported at {file_rate} Hz"
    elif tag == b"data":
        samples = array.array("f")
        samples.frombytes(body[:len(body) // 4 * 4])
    pos += 8 + size + (size & 1)
assert fmt in (3, 0xFFFE) and samples is not None, "expected 32-bit float samples"
left = samples[0::channels]

def rms(a, b):
    seg = left[a:b]
    return (sum(x * x for x in seg) / max(len(seg), 1)) ** 0.5

before = rms(rate // 2, rate)                 # dry noise, nothing recorded yet
after = rms(dry_off + 4096, dry_off + rate)   # the dry signal is gone: only the loop
print(f"level before recording {before:.4f}, after the dry signal is off {after:.4f}")
assert before > 0.01, "no input reached the looper"
assert after > 0.1 * before, "nothing was recorded: the looper is silent once the dry signal is off"

# The loop repeats: find the whole number of beats whose length at 48 kHz is the period.
beat = rate * 60.0 / 102.5                    # the default tempo (102.49999836 BPM)
start, window = dry_off + 4096, rate // 2
def likeness(period):
    a, b = left[start:start + window], left[start + period:start + period + window]
    num = sum(x * y for x, y in zip(a, b))
    den = (sum(x * x for x in a) * sum(y * y for y in b)) ** 0.5
    return num / den if den else 0.0
found = [(k, p) for k in range(1, 9) for p in range(int(k * beat) - 2, int(k * beat) + 3) if likeness(p) > 0.999]
print("loop period (beats, samples):", found)
assert found, "the output does not repeat with a whole number of beats at 48 kHz"
PY
echo "Ardour recorded and exported a loop through $URI"
