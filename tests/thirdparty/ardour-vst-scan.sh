#!/usr/bin/env bash
# Scans a VST 2 library with Ardour's own scanner and checks the cache file it writes.
# Usage: ardour-vst-scan.sh LIBRARY SCRATCH_DIR
#
# The scanner exits 0 even when it cannot load or instantiate the library, so success is judged
# only from the cache file. It is run on a copy inside the scratch folder, so that its cache
# (named after the scanned path) and the copy's changed mtime touch nothing of the build.
set -euo pipefail
LIBRARY=$(realpath "$1")
SCRATCH=$2
SCANNER_DIR=/usr/lib/ardour7
SCANNER=$SCANNER_DIR/ardour-vst-scanner

fail() { echo "FAIL: $*" >&2; exit 1; }
[ -x "$SCANNER" ] || fail "$SCANNER not found (Debian package ardour; scripts/install-deps.sh installs it)"
[ -f "$LIBRARY" ] || fail "no library at $LIBRARY"

rm -rf "$SCRATCH"
mkdir -p "$SCRATCH/home"
SCANNED="$SCRATCH/$(basename "$LIBRARY")"
cp "$LIBRARY" "$SCANNED"
# Ardour trusts a cache only when it is newer than the library: keep the library clearly older.
touch -d '-2 seconds' "$SCANNED"

status=0
env -i PATH=/usr/bin:/bin HOME="$SCRATCH/home" LD_LIBRARY_PATH="$SCANNER_DIR" \
  "$SCANNER" -f "$SCANNED" >"$SCRATCH/scanner.log" 2>&1 || status=$?
cat "$SCRATCH/scanner.log"
[ "$status" -eq 0 ] || fail "the scanner exited with status $status"

# The cache is named after the SHA-1 of the scanned path.
CACHE="$SCRATCH/home/.cache/ardour7/vst/$(printf '%s' "$SCANNED" | sha1sum | cut -d' ' -f1)-x64.v2i"
[ -f "$CACHE" ] || fail "the scanner wrote no cache file $CACHE"
cat "$CACHE"

INFO=$(grep -o '<VST2Info [^>]*>' "$CACHE") || fail "no VST2Info record in the cache"
[ "$(grep -c '<VST2Info ' "$CACHE")" -eq 1 ] || fail "more than one plug-in in the cache"
grep -q "binary=\"$SCANNED\"" "$CACHE" || fail "the cache names another binary"

errors=0
expect() {  # expect ATTRIBUTE VALUE
  local actual
  actual=$(printf '%s\n' "$INFO" | grep -o " $1=\"[^\"]*\"" | sed 's/^[^"]*"//; s/"$//') || actual="(missing)"
  if [ "$actual" != "$2" ]; then
    echo "FAIL: $1 is '$actual', expected '$2'" >&2
    errors=$((errors + 1))
  fi
}
expect name "Curly Tapir"
expect id 1131762785
expect n_inputs 2
expect n_outputs 3
expect can_process_replace 1
expect has_editor 1
[ "$errors" -eq 0 ] || exit 1
echo "ardour-vst-scanner accepted $LIBRARY"
