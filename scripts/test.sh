#!/usr/bin/env bash
# The whole test command: installs what it needs, builds once per configuration and runs every test.
# Usage: scripts/test.sh            (from the repository root, on Debian 12)
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
JOBS=${JOBS:-$(nproc)}

step() { printf '\n=== %s (%s)\n' "$*" "$(date +%H:%M:%S)" >&2; }

step "installing dependencies"
scripts/install-deps.sh test

step "release build and tests"
# Release, as a user builds it, with our warnings as errors (and the tests, which the demo's build
# of the same tree leaves out).
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DTAPIR_WERROR=ON -DTAPIR_BUILD_TESTS=ON >/dev/null
cmake --build build/release -j"$JOBS"
ctest --test-dir build/release --output-on-failure -j"$JOBS"

# Further stages, each a script of its own; every one present must pass.
for stage in sanitizers fuzz windows; do
  if [ -x "scripts/test-$stage.sh" ]; then
    step "$stage"
    "scripts/test-$stage.sh"
  fi
done

step "all tests passed"
