#!/usr/bin/env bash
# Builds the tool and starts it on the simulated device in service mode. Set KV4100_CAN to use a
# real adapter instead (see README); further arguments go to the tool.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh --target kv4100 kv4100-sim
dir=${KV4100_BUILD_DIR:-build}
export KV4100_CAN=${KV4100_CAN:-sim}
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display found: starting the tool on a virtual X display (xvfb-run)." >&2
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$dir/src/app/kv4100" service "$@"
fi
exec "$dir/src/app/kv4100" service "$@"
