#!/usr/bin/env bash
# Builds the Debian package kv4100_<version>_<arch>.deb from a Release tree of the three programs
# (build-package/, or $KV4100_PACKAGE_DIR; no tests, no benchmarks) and checks it: the desktop
# entry and the AppStream metadata validate, lintian finds no error, and the programs of the
# unpacked package start from there. KV4100_PACKAGE_FROM_TREE=1 packs an existing build tree
# instead of building the Release tree.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
dir=${KV4100_PACKAGE_DIR:-build-package}

if [ -z "${KV4100_PACKAGE_FROM_TREE:-}" ]; then
    # Debian's hardening flags (fortified sources, stack protector, full RELRO, immediate binding),
    # as a Debian package build would set them. Release keeps its -O3 and builds no debug
    # information: the package's binaries are stripped anyway.
    export DEB_BUILD_MAINT_OPTIONS=hardening=+all
    export DEB_CXXFLAGS_MAINT_STRIP="-g -O2"
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKV4100_TESTS=OFF \
        -DKV4100_BENCH=OFF \
        -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
        -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
    cmake --build "$dir" -j"${KV4100_JOBS:-$(nproc)}"
else
    # CI packs the tree the tests were built in (KV4100_PACKAGE_DIR=build): the same install
    # rules, metadata and checks, without compiling everything a second time.
    cmake --build "$dir" -j"${KV4100_JOBS:-$(nproc)}" --target kv4100 kv4100-cli kv4100-sim \
        kv4100_packaging_files
fi

rm -f "$dir"/kv4100_*.deb
(cd "$dir" && cpack -G DEB)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$dir/CMakeCache.txt")
deb="$dir/kv4100_${version}_$(dpkg --print-architecture).deb"
if [ ! -f "$deb" ]; then
    echo "cpack wrote no $deb:" >&2
    ls "$dir"/*.deb >&2 || true
    exit 1
fi
echo "== $deb"
dpkg-deb --field "$deb" Version Architecture Installed-Size Depends

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
desktop=$(find "$root/usr/share/applications" -name '*.desktop')
metainfo=$(find "$root/usr/share/metainfo" -name '*.metainfo.xml')

echo "== desktop-file-validate ${desktop#"$root"}"
desktop-file-validate "$desktop"
echo "== appstreamcli validate ${metainfo#"$root"}"
appstreamcli validate --no-net "$metainfo"
echo "== lintian"
# Warnings are listed; an error fails the package.
lintian --fail-on error --display-info --tag-display-limit 0 "$deb"

echo "== the unpacked programs"
# The window's caption names the version the program was built with (core/Version.h).
caption=$("$root/usr/bin/kv4100" --version)
echo "$caption"
if [[ $caption != *" V$version-"* ]]; then
    echo "kv4100 --version says \"$caption\", the package is $version." >&2
    exit 1
fi
"$root/usr/bin/kv4100-cli" --help >/dev/null
"$root/usr/bin/kv4100-sim" --help >/dev/null
# Every Exec line of the entry (the window and its actions) starts a program of the package.
sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop" | sort -u | while read -r program; do
    case $program in
    /*) path=$program ;;
    *) path=/usr/bin/$program ;;
    esac
    if [ ! -x "$root$path" ]; then
        echo "The desktop entry starts $program, which the package does not hold." >&2
        exit 1
    fi
    echo "Exec $program: $path"
done
# The menu finds the entry's icon in the hicolor theme: the scalable one, and the 48 px one that
# every application is to install there.
icon=$(sed -n 's/^Icon=//p' "$desktop")
for file in scalable/apps/$icon.svg 48x48/apps/$icon.png; do
    if [ ! -f "$root/usr/share/icons/hicolor/$file" ]; then
        echo "The desktop entry's icon $icon is missing: /usr/share/icons/hicolor/$file" >&2
        exit 1
    fi
done
echo "Icon $icon: $(cd "$root/usr/share/icons/hicolor" && echo */apps/"$icon".*)"
echo "Package checked: $deb"
