#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer into its own folder
# (build-asan/, or $KV4100_ASAN_DIR; the build scripts/fuzz.sh uses too, see
# scripts/instrumented.sh) and runs the whole test suite there. Any sanitizer report,
# leaks included, fails the test that caused it, and so this script. No suppressions are needed:
# the suite runs clean with leak detection on.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=${KV4100_JOBS:-$(nproc)}

started=$(date +%s)
dir=$(bash scripts/instrumented.sh)
cmake --build "$dir" -j"$jobs"
built=$(date +%s)

export QT_QPA_PLATFORM=offscreen
# clang 14's leak checker can take a dynamic TLS block of glibc 2.36 for an old glibc's and then
# reads an address that is none ("Tracer caught signal 11" as a program ends); the blocks of the
# libraries loaded at run time are left out of its scan.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1:intercept_tls_get_addr=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Instrumented programs run two to three times slower; the suite still takes about a minute.
ctest --test-dir "$dir" --output-on-failure -j"$jobs" --timeout 1200
finished=$(date +%s)
echo "Sanitizer build: $((built - started)) s, tests: $((finished - built)) s"
