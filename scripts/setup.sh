#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need; does nothing when all
# are there. As root it installs them itself; otherwise it prints the line to run and stops.
#
#   setup.sh --no-install-recommends PACKAGE...   those packages instead, without the ones they
#                                                 recommend (scripts/windows.sh)
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-serialbus-dev libqt6serialbus6 qt6-svg-dev libqt6svg6
    qt6-charts-dev libqt6sql6-sqlite libqt6sql6-psql postgresql openssl qt6-l10n-tools
    qt6-translations-l10n
    libgtest-dev libgmock-dev googletest libbenchmark-dev
    clang libclang-rt-dev
    poppler-utils can-utils python3 sqlite3
    xvfb xauth fonts-dejavu-core
    file desktop-file-utils appstream lintian
)

apt_options=()
if [ "${1:-}" = --no-install-recommends ]; then
    apt_options=(--no-install-recommends)
    packages=("${@:2}")
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

line="apt-get install -y${apt_options[*]:+ ${apt_options[*]}} ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages. Run as root:" >&2
    echo "  apt-get update && $line" >&2
    exit 1
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq "${apt_options[@]}" "${missing[@]}"
