#!/usr/bin/env bash
# Builds the model XML fuzz target with clang (AddressSanitizer, UBSan,
# libFuzzer) in its own build folder and runs it for a bounded time from the
# checked-in corpus of valid documents. Usage: fuzz-model-xml.sh [build dir] [seconds]
set -euo pipefail
SRC="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${1:-$SRC/build-fuzz}"
SECONDS_TO_RUN="${2:-30}"

cmake -S "$SRC" -B "$BUILD" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVEX_SANITIZE=ON -DORVEX_FUZZ=ON >/dev/null
cmake --build "$BUILD" --target model_xml_fuzzer

# libFuzzer adds what it finds to the corpus folder: work on a copy.
corpus="$(mktemp -d)"
trap 'rm -rf "$corpus"' EXIT
cp "$SRC"/tests/data/xml/fuzz/* "$corpus"/
cd "$BUILD"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  "$BUILD"/bin/model_xml_fuzzer -max_total_time="$SECONDS_TO_RUN" -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 "$corpus"
