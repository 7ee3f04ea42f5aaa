#!/usr/bin/env bash
# Prints every speed figure of the tool beside its goal in one run: frame handling and list
# filling (Google Benchmark), start-up, the main tick during a burst, peak memory, and the
# castration download from kv4100-sim paced like a 250 kbit/s bus, without and with frame loss, and
# the machine archive (merge, report, and the whole archive page on a million castrations for
# periods up to ten years), and the practice's archive server (a ring synced; the machine list and
# a year's page on 20 million castrations), and the archive as a file (backup and import of a
# million castrations).
# Builds optimised into build-bench/ (or $KV4100_BENCH_DIR). --quick runs every benchmark only
# briefly (CI uses it to keep them working; its figures are not worth quoting).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
dir=${KV4100_BENCH_DIR:-build-bench}
quick=0
[ "${1:-}" = "--quick" ] && quick=1

cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKV4100_TESTS=OFF -DKV4100_BENCH=ON \
    >/dev/null
cmake --build "$dir" -j"${KV4100_JOBS:-$(nproc)}" \
    --target kv4100-bench-frames kv4100-bench-session kv4100-bench-archive kv4100-bench-server \
    kv4100-bench-archive-file kv4100-sim

export QT_QPA_PLATFORM=offscreen
export QT_LOGGING_RULES="qt.canbus*=false;qt.qpa.*=false"
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    XDG_RUNTIME_DIR=$(mktemp -d)
    export XDG_RUNTIME_DIR
fi
bench="$dir/bench"
# The offscreen platform warns about every window it cannot resize for a hint; that is noise here.
run() { "$@" 2>&1 | grep -v 'propagateSizeHints'; }

echo "== Machine: $(nproc) cores, $(uname -m), load $(cut -d' ' -f1-3 /proc/loadavg)"
if [ $quick -eq 1 ]; then
    run "$bench/kv4100-bench-frames" --benchmark_min_time=0.01
    run "$bench/kv4100-bench-session" startup-series 1
    run "$bench/kv4100-bench-session" session
    run "$bench/kv4100-bench-archive" --benchmark_min_time=0.01
    run "$bench/kv4100-bench-archive-file" --quick
    run "$bench/kv4100-bench-server"
    exit 0
fi
run "$bench/kv4100-bench-frames"
echo
run "$bench/kv4100-bench-archive" --practice
echo
# Backup and import of a million castrations: some minutes to build the archive; not part of CI.
run "$bench/kv4100-bench-archive-file"
echo
# The practice's server with 20 million castrations: some minutes to fill; not part of CI.
run "$bench/kv4100-bench-server" --practice
echo
run "$bench/kv4100-bench-session" startup-series 7
echo
run "$bench/kv4100-bench-session" session
echo
run "$bench/kv4100-bench-session" download 0
echo
run "$bench/kv4100-bench-session" download 0.02
