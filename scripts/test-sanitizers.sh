#!/usr/bin/env bash
# The whole test suite under AddressSanitizer + UndefinedBehaviorSanitizer (build/asan), and the
# stress tests under ThreadSanitizer (build/tsan). Any report stops the program and fails the stage.
# Usage: scripts/test-sanitizers.sh [asan|tsan]     (both when no argument is given)
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS=${JOBS:-$(nproc)}
WHICH=${1:-all}

step() { printf '\n--- sanitizers: %s (%s)\n' "$*" "$(date +%H:%M:%S)" >&2; }

export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1

configure() {  # configure DIR SANITIZERS
  cmake -S . -B "$1" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAPIR_WERROR=ON -DTAPIR_SANITIZE="$2" >/dev/null
}

run_asan() {
  step "AddressSanitizer + UndefinedBehaviorSanitizer: build"
  configure build/asan "address,undefined"
  cmake --build build/asan -j"$JOBS"
  step "AddressSanitizer + UndefinedBehaviorSanitizer: every test"
  ctest --test-dir build/asan --output-on-failure --no-tests=error -j"$JOBS"
}

# The programs that the tests labelled `stress` run (read from the generated test files, as the
# programs do not exist before the build): only these are built under ThreadSanitizer.
stress_targets() {
  find build/tsan -name CTestTestfile.cmake -exec cat {} + | awk '
    /^add_test\(/ {
      name = $0; sub(/^add_test\(\[=\[/, "", name); sub(/\]=\].*/, "", name)
      cmd = $0; sub(/^[^"]*"/, "", cmd); sub(/".*/, "", cmd); sub(/.*\//, "", cmd)
      program[name] = cmd
    }
    /^set_tests_properties\(/ && / LABELS "([^"]*;)?stress(;[^"]*)?"/ {
      name = $0; sub(/^set_tests_properties\(\[=\[/, "", name); sub(/\]=\].*/, "", name)
      if (name in program) print program[name]
    }' | sort -u
}

run_tsan() {
  step "ThreadSanitizer: build of the stress tests"
  configure build/tsan "thread"
  local targets
  targets=$(stress_targets)
  if [ -z "$targets" ]; then
    echo "sanitizers: SKIPPED ThreadSanitizer: no test is labelled 'stress' yet" >&2
    return 0
  fi
  # A stress test run by something other than a program of the build: build everything.
  local t args=() known
  known=$(cmake --build build/tsan --target help | sed -n 's/^\.\.\. \([^ ]*\).*/\1/p')
  for t in $targets; do
    if ! grep -qx "$t" <<<"$known"; then args=(); break; fi
    args+=(--target "$t")
  done
  cmake --build build/tsan -j"$JOBS" "${args[@]}"
  step "ThreadSanitizer: the stress tests"
  ctest --test-dir build/tsan -L stress --output-on-failure -j"$JOBS"
}

case "$WHICH" in
  asan) run_asan ;;
  tsan) run_tsan ;;
  all) run_asan; run_tsan ;;
  *) echo "usage: $0 [asan|tsan]" >&2; exit 2 ;;
esac
step "no sanitizer report"
