#!/usr/bin/env bash
# jalv runs the LV2 plug-in against JACK's dummy back end, headless, for a few seconds, through
# scripts/standalone.sh, and quits cleanly; the read-outs it prints every second show that audio ran.
# Usage: jalv-jack-dummy.sh STANDALONE_SCRIPT BUNDLE_FOLDER SCRATCH_DIR
set -euo pipefail
STANDALONE=$1
BUNDLE=$(realpath "$2")
SCRATCH=$3

fail() { echo "FAIL: $*" >&2; exit 1; }
command -v jalv >/dev/null || fail "jalv not found (Debian package jalv)"
command -v jackd >/dev/null || fail "jackd not found (Debian package jackd2)"
rm -rf "$SCRATCH"
mkdir -p "$SCRATCH"

# A JACK server of this run's own, so that nothing else on the machine is touched.
export JACK_DEFAULT_SERVER="tapir-test-$$"
export LV2_PATH="$(dirname "$BUNDLE")"
status=0
env -u DISPLAY HOME="$SCRATCH" "$STANDALONE" --headless --dummy --seconds 4 >"$SCRATCH/out.txt" 2>&1 || status=$?
cat "$SCRATCH/out.txt"
[ "$status" -eq 0 ] || fail "standalone.sh exited with $status"
[ "$(JACK_NO_START_SERVER=1 jack_wait --check 2>/dev/null)" != running ] || fail "the JACK server was left running"

# The read-outs, printed every second: the beat number moves while audio runs.
beats=$(grep -o 'beat_number = [0-9.]*' "$SCRATCH/out.txt" | sort -u | wc -l)
[ "$beats" -ge 2 ] || fail "the beat number took $beats values in 4 seconds: no audio ran"
grep -q "^Sample rate: *48000" "$SCRATCH/out.txt" || fail "jalv did not run at 48 kHz"
echo "jalv ran the looper under JACK's dummy back end and quit cleanly"
