#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (every library of the tool instrumented, with
# AddressSanitizer and UndefinedBehaviorSanitizer) in the instrumented build that
# scripts/sanitize.sh uses too (build-asan/, or $KV4100_ASAN_DIR; see scripts/instrumented.sh),
# so after the sanitizer suite nothing is compiled again, and runs each for a bounded time, starting from the seed corpus in fuzz/corpus/<target>/.
# A crash, a sanitizer report, a hang or a leak stops it with a failure; the input that did it
# is left in <build folder>/artifacts/ and replays with: <fuzzer> <that file>.
#   KV4100_FUZZ_SECONDS  time per target (default 60); fuzz_session, which runs thousands of
#                        inputs a second where the window's fuzz_dispatch runs dozens, gets three
#                        times as much
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
seconds=${KV4100_FUZZ_SECONDS:-60}
targets=(fuzz_session fuzz_dispatch fuzz_paramfile fuzz_replay)

dir=$(bash scripts/instrumented.sh)  # absolute: the fuzzers work in a folder of their own
cmake --build "$dir" -j"${KV4100_JOBS:-$(nproc)}" --target "${targets[@]}"

export QT_QPA_PLATFORM=offscreen
export QT_LOGGING_RULES="qt.qpa.*=false"
export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1
export LSAN_OPTIONS="suppressions=$PWD/fuzz/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    XDG_RUNTIME_DIR=$(mktemp -d)
    export XDG_RUNTIME_DIR
fi
mkdir -p "$dir/artifacts"
for target in "${targets[@]}"; do
    seeds="$PWD/fuzz/corpus/${target#fuzz_}"
    # New inputs go to the build folder; the seeds in the repository stay as they are.
    work="$dir/corpus/${target#fuzz_}"
    mkdir -p "$work"
    dict=()
    [ -f "fuzz/${target#fuzz_}.dict" ] && dict=(-dict="$PWD/fuzz/${target#fuzz_}.dict")
    time=$seconds
    length=4096
    # The session's inputs are steps of a few bytes each: a kilobyte is a few hundred of them.
    [ "$target" = fuzz_session ] && time=$((3 * seconds)) && length=1024
    echo "== $target for $time s (seeds: fuzz/corpus/${target#fuzz_})"
    status=0
    # In a folder of its own: the dispatch fuzzer's print clicks write reports there.
    mkdir -p "$dir/run"
    (cd "$dir/run" && exec "$dir/fuzz/$target" "$work" "$seeds" -max_total_time="$time" -timeout=20 \
        -rss_limit_mb=2560 -max_len="$length" -len_control=0 -print_final_stats=1 \
        -artifact_prefix="$dir/artifacts/$target-" "${dict[@]}") >"$dir/$target.log" 2>&1 ||
        status=$?
    if [ $status -ne 0 ]; then
        tail -n 150 "$dir/$target.log"
        echo "$target found a problem (exit $status); the input is in $dir/artifacts/" >&2
        exit 1
    fi
    # The whole log stays in the build folder; its summary is enough here.
    grep -E '^(Done|stat::(number_of|average|new_units|peak))' "$dir/$target.log"
done
