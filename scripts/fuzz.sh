#!/usr/bin/env bash
# Builds the inbound dispatcher's fuzz target with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs it for the given number of seconds (default 30).
#   scripts/fuzz.sh [seconds]
# New inputs go to <build>/corpus/dispatcher; the seeds in tests/fuzz/corpus/dispatcher stay as
# they are. A crash leaves its input in the build folder and ends the script with an error.
# XY_FUZZ_BUILD_DIR chooses another build folder (default build/fuzz).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-30}
dir=${XY_FUZZ_BUILD_DIR:-build/fuzz}

# Every library is instrumented for coverage; only the target itself links the fuzzer's main.
CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DXY_BUILD_FUZZ=ON -DXY_BUILD_GUI=OFF -DXY_BUILD_BENCH=OFF \
    -DXY_SANITIZE=address,undefined -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link >/dev/null
cmake --build "$dir" --target dispatcher_fuzz --parallel "$(nproc)"

corpus="$dir/corpus/dispatcher"
mkdir -p "$corpus"
cd "$dir"
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ./fuzz/dispatcher_fuzz -max_total_time="$seconds" -max_len=8192 -print_final_stats=1 \
    "corpus/dispatcher" "$OLDPWD/tests/fuzz/corpus/dispatcher"
