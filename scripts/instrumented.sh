#!/usr/bin/env bash
# Configures the instrumented build that scripts/sanitize.sh and scripts/fuzz.sh share
# (build-asan/, or $KV4100_ASAN_DIR): clang, every library of the tool and every test with
# AddressSanitizer and UndefinedBehaviorSanitizer and libFuzzer's coverage instrumentation, the
# tests and the fuzz targets beside each other. One build serves both, so CI compiles the tool
# once for them. Prints the folder's absolute path.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${KV4100_ASAN_DIR:-build-asan}
dir=$(mkdir -p "$dir" && cd "$dir" && pwd)
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" \
    -DKV4100_SANITIZE=ON -DKV4100_FUZZ=ON -DKV4100_TESTS=ON -DKV4100_BENCH=OFF >/dev/null
echo "$dir"
