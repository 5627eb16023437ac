#!/usr/bin/env bash
# Fuzzes the WAV reader with libFuzzer under AddressSanitizer and UndefinedBehaviorSanitizer, for a
# bounded time, from the seed corpus kept in fuzz/wav/corpus. Any crash, leak or sanitizer report
# fails the run. Usage: scripts/test-fuzz.sh [seconds]   (default 60; FUZZ_SECONDS also works)
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_TO_RUN=${1:-${FUZZ_SECONDS:-60}}
OUT=build/fuzz
mkdir -p "$OUT/corpus-wav"

clang++ -std=c++20 -g -O1 -fno-omit-frame-pointer -ffp-contract=off \
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
  -I. fuzz/wav/WavReaderFuzz.cpp files/WavReader.cpp files/FileAccess.cpp files/FilePrimitives.cpp \
  -o "$OUT/wav-reader-fuzz"

# New inputs go to the build folder; the seeds in the repository stay as they are.
"$OUT/wav-reader-fuzz" -max_total_time="$SECONDS_TO_RUN" -max_len=4096 -timeout=10 \
  -rss_limit_mb=1024 -print_final_stats=1 -artifact_prefix="$OUT/" \
  "$OUT/corpus-wav" fuzz/wav/corpus

# The host-call fuzzer drives the whole plug-in (fuzz/host_calls), so CMake builds it with clang.
# The build runs the picture painter, which is instrumented too: its leaks are not the plug-in's.
cmake -S . -B build/fuzz-host -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAPIR_BUILD_TESTS=OFF -DTAPIR_FUZZ=ON \
  -DTAPIR_SANITIZE=address,undefined,fuzzer-no-link >/dev/null
ASAN_OPTIONS=detect_leaks=0 cmake --build build/fuzz-host --target host-calls-fuzz -j"${JOBS:-$(nproc)}"
mkdir -p "$OUT/corpus-host-calls"
build/fuzz-host/fuzz/host_calls/host-calls-fuzz -max_total_time="$SECONDS_TO_RUN" -max_len=4096 \
  -timeout=60 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$OUT/host-calls-" \
  "$OUT/corpus-host-calls" fuzz/host_calls/corpus
