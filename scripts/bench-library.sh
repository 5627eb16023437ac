#!/usr/bin/env bash
# The built libraries' audio pass through their VST 2 entry point (bench/library_pass), each
# against the streaming kernels compiled for its own target, in one run per library: the Linux
# library, the 64-bit Windows DLL under wine (which runs it natively), and the 32-bit Windows DLL
# under wine, where it can run.
# Usage: scripts/bench-library.sh [SECONDS_PER_ROUND] [ROUNDS]    (after scripts/test.sh, or with the
# trees below built: build/release, build/win64 and build/win32 with the library_pass target)
#
# On machines whose 32-bit x86 programs run under qemu's user-mode emulation (binfmt_misc has a
# qemu-i386 entry), the 32-bit figures measure the emulator, whose floating point is done in
# software: they are printed, marked as such, and say nothing of a real Windows machine.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
SECONDS_PER_ROUND=${1:-30}
ROUNDS=${2:-7}
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

run() {  # run TITLE PROGRAM PLUGIN [loader] [seconds]
  local title=$1 program=$2 plugin=$3 loader=${4:-} seconds=${5:-$SECONDS_PER_ROUND}
  if [ ! -f "$program" ] || [ ! -f "$plugin" ]; then
    echo "== $title: not built ($program, $plugin)"
    return
  fi
  echo "== $title"
  $loader "$program" "$plugin" "$seconds" "$ROUNDS" 2>/dev/null | tr -d '\r'
  echo
}

run "Linux, $(uname -m)" build/release/bench/library_pass "$ROOT/build/release/plugin/CurlyTapir.so"
run "Windows 64-bit DLL under wine (native)" build/win64/bench/library_pass.exe \
  "$ROOT/build/win64/plugin/CurlyTapir.dll" /usr/lib/wine/wine64
emulated=""
[ -e /proc/sys/fs/binfmt_misc/qemu-i386 ] && emulated=", EMULATED by qemu: not a figure of Windows"
# Emulated, a round of the default length would take minutes: a tenth of it still gives a ratio.
run "Windows 32-bit DLL under wine$emulated" build/win32/bench/library_pass.exe \
  "$ROOT/build/win32/plugin/CurlyTapir.dll" /usr/bin/wine "$(awk -v s="$SECONDS_PER_ROUND" 'BEGIN {print s / 10}')"
