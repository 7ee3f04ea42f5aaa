#!/usr/bin/env bash
# The folder that runs on a Windows PC without anything else installed (PEAK's driver package
# brings PCANBasic.dll): the three programs, the plugins they load, every DLL those need that is
# not part of Windows (Qt, libpq and OpenSSL for the practice's server, the mingw runtime), and
# Qt's German dialog texts. windeployqt would collect the same; it cannot run here.
#
#   deploy.sh BUILD_DIR QT_PREFIX QT_DEPS OUT_DIR   (QT_DEPS: the libraries built beside that Qt)
set -euo pipefail
build=$1 qt=$2 deps=$3 out=$4
objdump=x86_64-w64-mingw32-objdump
strip=x86_64-w64-mingw32-strip

# Where the DLLs the programs import come from; what is found in none of them is Windows' own.
search=("$qt/bin" "$deps/bin")
for runtime in libstdc++-6.dll libwinpthread-1.dll; do
    search+=("$(dirname "$(readlink -f "$(x86_64-w64-mingw32-g++-posix -print-file-name=$runtime)")")")
done

rm -rf "$out"
mkdir -p "$out"
for program in src/app/kv4100.exe src/cli/kv4100-cli.exe sim/kv4100-sim.exe; do
    cp "$build/$program" "$out/"
    "$strip" "$out/$(basename "$program")"
done

# The window: the Windows platform and style, the SVG icons (image format and icon engine).
# The window and kv4100-cli: the archive's SQLite driver, the practice server's PostgreSQL driver,
# the PEAK and virtual CAN bus plugins.
for plugin in platforms/qwindows.dll styles/qwindowsvistastyle.dll imageformats/qsvg.dll \
    iconengines/qsvgicon.dll sqldrivers/qsqlite.dll sqldrivers/qsqlpsql.dll \
    canbus/qtpeakcanbus.dll canbus/qtvirtualcanbus.dll; do
    mkdir -p "$out/$(dirname "$plugin")"
    cp "$qt/plugins/$plugin" "$out/$plugin"
done

# The tool loads qtbase_de.qm from the translations folder beside it (German windows only).
mkdir -p "$out/translations"
cp /usr/share/qt6/translations/qtbase_de.qm "$out/translations/"

imports() {
    "$objdump" -p "$1" | sed -n 's/^\s*DLL Name: //p'
}
find_dll() {
    local dir found
    for dir in "${search[@]}"; do
        found=$(find "$dir" -maxdepth 1 -iname "$1" -print -quit)
        if [ -n "$found" ]; then
            echo "$found"
            return
        fi
    done
}
# Every DLL any program, plugin or copied DLL imports, until nothing new comes.
todo=$(find "$out" -iname '*.exe' -o -iname '*.dll')
while [ -n "$todo" ]; do
    next=""
    for file in $todo; do
        for dll in $(imports "$file"); do
            # Import names differ in case from the files (LIBPQ.dll for libpq.dll).
            [ -n "$(find "$out" -maxdepth 1 -iname "$dll" -print -quit)" ] && continue
            source=$(find_dll "$dll")
            [ -z "$source" ] && continue
            cp "$source" "$out/"
            next+=" $out/$(basename "$source")"
        done
    done
    todo=$next
done
# Debian's mingw runtime and the cross Qt keep their symbol tables (libstdc++ alone 24 MB of 26).
find "$out" -iname '*.dll' -exec "$strip" --strip-unneeded {} +
