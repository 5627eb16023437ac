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
  -I. fuzz/wav/WavReaderFuzz.cpp files/WavReader.cpp -o "$OUT/wav-reader-fuzz"

# New inputs go to the build folder; the seeds in the repository stay as they are.
"$OUT/wav-reader-fuzz" -max_total_time="$SECONDS_TO_RUN" -max_len=4096 -timeout=10 \
  -rss_limit_mb=1024 -print_final_stats=1 -artifact_prefix="$OUT/" \
  "$OUT/corpus-wav" fuzz/wav/corpus
