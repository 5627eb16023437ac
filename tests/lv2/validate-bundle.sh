#!/usr/bin/env bash
# The LV2 validator over the built bundle: sord_validate checks every statement of our Turtle
# against the LV2 standard's own Turtle (and the schemas they build on: rdfs, owl, doap, foaf),
# as lv2-dev installs them. Zero errors, or the test fails with the validator's words.
# Usage: validate-bundle.sh BUNDLE_FOLDER
set -euo pipefail
BUNDLE=$1

fail() { echo "FAIL: $*" >&2; exit 1; }
command -v sord_validate >/dev/null || fail "sord_validate not found (Debian package sordi)"

# The LV2 standard's bundles: those whose manifest describes an extension or a schema, found
# where lv2-dev puts them (another LV2 folder can be named in LV2_STANDARD_DIR).
LV2_DIR=${LV2_STANDARD_DIR:-$(pkg-config --variable=lv2dir lv2 2>/dev/null || true)}
LV2_DIR=${LV2_DIR:-/usr/lib/lv2}
standard=()
for manifest in "$LV2_DIR"/*/manifest.ttl; do
  grep -qE "lv2:Specification|owl:Ontology" "$manifest" || continue
  standard+=("$(dirname "$manifest")"/*.ttl)
done
[ ${#standard[@]} -gt 0 ] || fail "no LV2 standard Turtle under $LV2_DIR (Debian package lv2-dev)"
grep -qs "doap#" "${standard[@]}" /dev/null || fail "the doap schema is missing under $LV2_DIR"

ours=("$BUNDLE"/*.ttl)
out=$(sord_validate "${standard[@]}" "${ours[@]}" 2>&1) || true
echo "$out" | tail -n 40
echo "$out" | grep -q "^Found 0 errors" || fail "sord_validate found errors in ${ours[*]}"
echo "the bundle's Turtle (${#ours[@]} files) passes sord_validate against ${#standard[@]} files of the LV2 standard"
