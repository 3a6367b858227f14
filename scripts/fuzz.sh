#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) and
# runs one of them, or each in turn, for the given number of seconds each (default 30).
#   scripts/fuzz.sh [seconds] [target]
#   scripts/fuzz.sh --list            the targets' names, one a line
# Targets: dispatcher, award_answer, sign_in_messages, ini, reference_data, control_channel,
# plan_file, kept_sign_in, push_secrets, login_page, replay_script, fleet_request (all when none
# is named).
# New inputs go to <build>/corpus/<target>; the seeds in tests/fuzz/corpus/<target> stay as they
# are. A crash leaves its input in the build folder; the other targets still run, and the script
# ends with an error. XY_FUZZ_LOG_DIR keeps each target's output in <dir>/<target>.log and its
# result ("passed" or "failed") in <dir>/<target>.result instead of printing it.
# XY_FUZZ_BUILD_DIR chooses another build folder (default build/fuzz); XY_FUZZ_ARGS adds libFuzzer
# options (e.g. -rss_limit_mb=4096); ASAN_OPTIONS adds to the sanitizer's (e.g. quarantine_size_mb=16
# for a long run with flat memory, see the README).
set -euo pipefail
cd "$(dirname "$0")/.."

all_targets=(dispatcher award_answer sign_in_messages ini reference_data control_channel plan_file
    kept_sign_in push_secrets login_page replay_script fleet_request)
if [ "${1:-}" = --list ]; then
    printf '%s\n' "${all_targets[@]}"
    exit 0
fi
seconds=${1:-30}
targets=("${all_targets[@]}")
if [ -n "${2:-}" ]; then
    if [[ ! " ${all_targets[*]} " =~ " $2 " ]]; then
        echo "unknown target: $2 (one of: ${all_targets[*]})" >&2
        exit 2
    fi
    targets=("$2")
fi
dir=${XY_FUZZ_BUILD_DIR:-build/fuzz}

# Every library is instrumented for coverage; only the targets themselves link the fuzzer's main.
CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DXY_BUILD_FUZZ=ON -DXY_BUILD_GUI=OFF -DXY_BUILD_BENCH=OFF \
    -DXY_SANITIZE=address,undefined -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link >/dev/null
build_targets=()
for target in "${targets[@]}"; do build_targets+=(--target "${target}_fuzz"); done
cmake --build "$dir" --parallel "${XY_JOBS:-$(nproc)}" "${build_targets[@]}"

seeds="$PWD/tests/fuzz/corpus"
log_dir=${XY_FUZZ_LOG_DIR:-}
[ -n "$log_dir" ] && mkdir -p "$log_dir"
cd "$dir"
failures=0
for target in "${targets[@]}"; do
    echo "== ${target}_fuzz for ${seconds} s"
    mkdir -p "corpus/$target"
    # The sign-in lines run to 16 KiB and the game data files to a few; the packets stay below 8.
    max_len=8192
    [ "$target" = sign_in_messages ] && max_len=20000
    # The fleet's gate says every wrong token on stderr; the fuzzer's own report still comes.
    quiet=()
    [ "$target" = fleet_request ] && quiet=(-close_fd_mask=2)
    run=(env ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
        UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
        "./fuzz/${target}_fuzz" -max_total_time="$seconds" -max_len="$max_len"
        -print_final_stats=1 "${quiet[@]}" ${XY_FUZZ_ARGS:-} "corpus/$target" "$seeds/$target")
    status=0
    if [ -n "$log_dir" ]; then
        "${run[@]}" >"$log_dir/$target.log" 2>&1 || status=$?
        if [ "$status" = 0 ]; then echo passed; else echo failed; fi >"$log_dir/$target.result"
    else
        "${run[@]}" || status=$?
    fi
    [ "$status" = 0 ] || failures=$((failures + 1))
done
[ "$failures" = 0 ]
