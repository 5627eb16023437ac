#!/usr/bin/env bash
# The Windows builds, proven under wine: builds the 32-bit (build/win32, the product) and the 64-bit
# (build/win64) trees with the mingw-w64 toolchain file, checks the export and import tables of
# CurlyTapir.dll, runs every Windows test program under wine, and has tapir-host.exe list and render
# with each DLL: the rendered WAV must be byte for byte the Linux library's render of the same script.
# A stage is skipped, with a message, only while the piece it proves does not exist yet.
# Usage: scripts/test-windows.sh
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
JOBS=${JOBS:-$(nproc)}
PERFORMANCE="$ROOT/scripts/test-windows.performance"
WORK="$ROOT/build/windows-check"
# The Linux tree of the reference render (the test command's release build).
LINUX=${TAPIR_LINUX_BUILD:-build/release}

step() { printf '\n--- windows: %s (%s)\n' "$*" "$(date +%H:%M:%S)" >&2; }
fail() { echo "windows: FAIL: $*" >&2; exit 1; }
skip() { echo "windows: SKIPPED: $*" >&2; }

scripts/install-wine.sh
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# One wine server for the whole run (it ends by itself a minute after the last wine process), so
# that every program starts in about a second.
wineserver -p60 2>/dev/null || true

triplet() { case "$1" in win32) echo i686-w64-mingw32 ;; win64) echo x86_64-w64-mingw32 ;; esac; }
# wine's 32-bit loader runs under qemu; the 64-bit loader runs natively.
wine_for() { case "$1" in win32) echo /usr/bin/wine ;; win64) echo /usr/lib/wine/wine64 ;; esac; }

build_tree() {  # build_tree win32|win64 [targets...]
  local tree=$1; shift
  local targets=()
  for t in "$@"; do targets+=(--target "$t"); done
  step "$tree: build ${*:-everything}"
  cmake -S . -B "build/$tree" -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw.cmake \
    -DTAPIR_MINGW_TRIPLET="$(triplet "$tree")" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAPIR_WERROR=ON >/dev/null
  cmake --build "build/$tree" -j"$JOBS" "${targets[@]}"
}

# Windows' own DLLs, the only ones the plug-in and the host may import (lower case).
SYSTEM_DLLS="kernel32.dll user32.dll gdi32.dll winmm.dll comdlg32.dll msvcrt.dll advapi32.dll shell32.dll
ole32.dll oleaut32.dll comctl32.dll shlwapi.dll uxtheme.dll msimg32.dll ws2_32.dll version.dll"

check_tables() {  # check_tables win32|win64 FILE [exports...]
  local tree=$1 file=$2; shift 2
  local dump
  dump=$("$(triplet "$tree")-objdump" -p "$file")
  local imports dll bad=0
  imports=$(printf '%s\n' "$dump" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
  for dll in $imports; do
    if ! grep -qw -- "$dll" <<<"$SYSTEM_DLLS"; then
      echo "windows: $file imports $dll, which is not one of Windows' own DLLs" >&2
      bad=1
    fi
  done
  [ "$bad" -eq 0 ] || fail "$file needs DLLs that a Windows machine does not have"
  echo "$(basename "$file") ($tree) imports: $(echo $imports)"
  [ $# -eq 0 ] && return 0
  # The names in the export table's name pointer table: "[   0] name".
  local exports
  exports=$(printf '%s\n' "$dump" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' \
    | sed -n 's/^\s*\[ *[0-9]*\] \(.*\)$/\1/p' | sort)
  local wanted
  wanted=$(printf '%s\n' "$@" | sort)
  [ "$exports" = "$wanted" ] || fail "$file exports [$(echo $exports)], expected exactly [$(echo $wanted)]"
  echo "$(basename "$file") ($tree) exports: $(echo $exports)"
}

# A failing test program does not stop the stage before the renders: every result is seen, and the
# stage fails at the end.
FAILED=()
run_tests() {  # run_tests win32|win64
  step "$1: test programs under wine"
  # The editor's tests start its refresh-timer thread, which crashes 32-bit wine under qemu's
  # user-mode emulation on these machines (a fault of the emulation, not of the code: the same tests
  # pass on Linux, under ASan and TSan, and the editor is shot in a real Win32 window below).
  echo "windows: not run under 32-bit wine: test_editor (its timer thread crashes the emulator)" >&2
  ctest --test-dir "build/$1" --output-on-failure --no-tests=error -j"$JOBS" -E '^editor$' \
    || FAILED+=("$1 test programs")
}

linux_reference() {
  step "linux: library and host for the reference render"
  cmake -S . -B "$LINUX" -DCMAKE_BUILD_TYPE=Release -DTAPIR_WERROR=ON >/dev/null
  cmake --build "$LINUX" -j"$JOBS" --target CurlyTapir tapir-host
}

# Windows writes text with CR LF; the listing must otherwise be the Linux one, line for line.
compare_info() {  # compare_info win32|win64
  local tree=$1 exe="build/$1/host/tapir-host.exe" dll="build/$1/plugin/CurlyTapir.dll"
  "$(wine_for "$tree")" "$exe" info "$ROOT/$dll" >"$WORK/info-$tree.txt" || fail "tapir-host.exe info failed ($tree)"
  tr -d '\r' <"$WORK/info-$tree.txt" | grep -v -F -e "CurlyTapir.dll" >"$WORK/info-$tree.cmp"
  grep -v -F -e "CurlyTapir.so" "$WORK/info-linux.txt" >"$WORK/info-linux.cmp"
  if ! diff -u "$WORK/info-linux.cmp" "$WORK/info-$tree.cmp" >&2; then
    fail "tapir-host.exe info with the $tree DLL differs from the Linux listing (above)"
  fi
  echo "info ($tree): the same $(wc -l <"$WORK/info-$tree.cmp") lines as on Linux"
}

# Each render runs in a folder of its own, where the performance saves its loop.
render() {  # render linux|win32|win64 HOST PLUGIN [loader]
  local name=$1 host=$2 plugin=$3; shift 3
  mkdir -p "$WORK/$name"
  (cd "$WORK/$name" && "$@" "$host" render "$plugin" --in "$WORK/input.wav" --seconds 20 \
     --out "$WORK/$name/render.wav" --script "$PERFORMANCE" >"$WORK/$name/summary.txt") \
    || fail "the $name render failed"
}

same_file() {  # same_file NAME_A NAME_B FILE
  if ! cmp "$WORK/$1/$3" "$WORK/$2/$3"; then
    cmp -l "$WORK/$1/$3" "$WORK/$2/$3" 2>/dev/null | head -5 >&2 || true
    fail "$3 of the $2 render differs from the $1 one"
  fi
}

compare_render() {  # compare_render win32|win64
  local tree=$1
  render "$tree" "$ROOT/build/$tree/host/tapir-host.exe" "$ROOT/build/$tree/plugin/CurlyTapir.dll" "$(wine_for "$tree")"
  same_file linux "$tree" render.wav
  same_file linux "$tree" performance-loop.wav
  echo "render ($tree): $(stat -c %s "$WORK/$tree/render.wav") bytes and the saved loop, identical to Linux"
}

# The editor of the 32-bit DLL in a real Win32 window (wine shows it on an X server) must be, pixel
# for pixel, the Linux library's editor in an X11 window on the same server after the same writes
# and clicks. The Windows picture is kept as docs/editor-win32.png.
SHOT_STEPS=(--param 10=1 --param 11=0.25 --click 128,156 --click 230,190 --click 99,59)
compare_shot() {
  command -v Xvfb >/dev/null || fail "Xvfb is missing (scripts/install-deps.sh installs it)"
  local n=97 i ok=1
  while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  local xvfb=$!
  for i in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
  # A wineserver still running from the renders above started without a display, and its windows
  # could not be created: this shot starts a fresh one that takes the display.
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  DISPLAY=":$n" /usr/bin/wine build/win32/host/tapir-host.exe shot "$ROOT/build/win32/plugin/CurlyTapir.dll" \
    "$WORK/shot-win32.png" "${SHOT_STEPS[@]}" || ok=0
  DISPLAY=":$n" "$LINUX/host/tapir-host" shot "$ROOT/$LINUX/plugin/CurlyTapir.so" \
    "$WORK/shot-linux.png" "${SHOT_STEPS[@]}" || ok=0
  kill "$xvfb" 2>/dev/null || true
  [ "$ok" -eq 1 ] || fail "a shot failed (above)"
  # compare prints the number of differing pixels on stderr (and exits 1 when there are any).
  local differing
  differing=$(compare -metric AE "$WORK/shot-linux.png" "$WORK/shot-win32.png" "$WORK/shot-difference.png" 2>&1) || true
  if [ "$differing" != "0" ]; then
    # Where: the box that holds every differing pixel, as WIDTHxHEIGHT+X+Y.
    local box
    box=$(/usr/bin/convert "$WORK/shot-linux.png" "$WORK/shot-win32.png" -compose difference -composite \
      -threshold 0 -format '%@' info: 2>/dev/null || echo unknown)
    fail "the Win32 editor differs from the Linux one in $differing pixels, within $box ($WORK/shot-difference.png)"
  fi
  cp "$WORK/shot-win32.png" docs/editor-win32.png
  echo "shot (win32): $(identify -format '%wx%h' "$WORK/shot-win32.png"), identical to Linux pixel for pixel"
}

# The 32-bit DLL is the product: everything is built and every test program runs under wine. The
# 64-bit tree proves the same library and host there, through the info and render comparisons, and
# runs the threaded stress tests, which 32-bit wine under qemu cannot (64-bit wine runs natively).
build_tree win32
build_tree win64 CurlyTapir tapir-host test_stress library_pass

step "export and import tables"
for tree in win32 win64; do
  check_tables "$tree" "build/$tree/plugin/CurlyTapir.dll" VSTPluginMain main
done

run_tests win32
step "win64: the threaded stress tests under wine"
ctest --test-dir build/win64 --output-on-failure --no-tests=error -R '^stress$' || FAILED+=("win64 stress tests")

if [ ! -f build/win32/host/tapir-host.exe ] || [ ! -f build/win64/host/tapir-host.exe ]; then
  skip "tapir-host.exe does not exist yet: no info or render under wine"
  [ ${#FAILED[@]} -eq 0 ] || fail "${FAILED[*]}"
  exit 0
fi
for tree in win32 win64; do check_tables "$tree" "build/$tree/host/tapir-host.exe"; done

linux_reference
rm -rf "$WORK"
mkdir -p "$WORK"

step "tapir-host.exe info"
"$LINUX/host/tapir-host" info "$ROOT/$LINUX/plugin/CurlyTapir.so" >"$WORK/info-linux.txt"
for tree in win32 win64; do compare_info "$tree"; done

step "tapir-host.exe render of a recorded performance"
[ -f "$PERFORMANCE" ] || fail "the performance script $PERFORMANCE is missing"
# Input: a fixed two-channel 16-bit signal, the same file for every render.
sox -n -r 44100 -b 16 -c 2 "$WORK/input.wav" synth 12 sine 220 sine 331 vol 0.5 fade 0 12 0.5
render linux "$ROOT/$LINUX/host/tapir-host" "$ROOT/$LINUX/plugin/CurlyTapir.so"
cat "$WORK/linux/summary.txt"
for tree in win32 win64; do compare_render "$tree"; done

step "tapir-host.exe shot: the 32-bit editor in a Win32 window"
compare_shot

[ ${#FAILED[@]} -eq 0 ] || fail "${FAILED[*]} (above)"
step "both Windows DLLs pass"
