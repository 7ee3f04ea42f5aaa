#!/usr/bin/env bash
# The Windows build, made and tried on Debian. Cross-compiles the three programs and the tests
# with mingw-w64 against the cross-built Qt in $KV4100_WINDOWS_QT (default: shared/windows beside
# the repository) into build-windows/ (or $KV4100_WINDOWS_DIR) and runs the tests under wine;
# collects the folder that runs on another PC and packs it as a zip and as a setup (NSIS);
# installs the setup silently into a fresh wine prefix and tries the installed programs there:
# the version, the command line on the simulated device (its castration CSV byte for byte the
# Linux build's), the message without PCANBasic.dll, the window in Xvfb (a screenshot), and the
# uninstaller, which leaves the archive in %APPDATA% alone.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd -P)
# Each step's heading says when it began, so a CI log shows where the time goes.
step() {
    echo "== $* (${SECONDS}s)"
}
bash scripts/setup.sh

# What the Windows build needs beyond the Linux one. Without the recommended packages: wine's
# recommendations (sound, printing, scanners, fonts) play no part here. x11-utils: xwininfo, which
# tells when the window has opened in Xvfb.
bash scripts/setup.sh --no-install-recommends g++-mingw-w64-x86-64-posix wine wine64 nsis zip \
    imagemagick x11-utils locales

# The tests run every program in a German regional format; wine takes it, and the character set
# of file names, from a locale the system has generated.
if ! locale -a | grep -qx 'de_DE\.utf8'; then
    if [ "$(id -u)" -ne 0 ]; then
        echo "The locale de_DE.UTF-8 is missing. As root: add \"de_DE.UTF-8 UTF-8\" to" \
            "/etc/locale.gen and run locale-gen" >&2
        exit 1
    fi
    grep -qx 'de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' >>/etc/locale.gen
    locale-gen >/dev/null
fi

qt_source=${KV4100_WINDOWS_QT:-$(dirname "$root")/shared/windows}
tarball=$qt_source/qt-6.4.2-mingw64.tar.xz
if [ ! -f "$tarball" ]; then
    echo "windows.sh: the cross-built Qt is not there: $tarball" >&2
    echo "  Set KV4100_WINDOWS_QT to the folder that holds qt-6.4.2-mingw64.tar.xz." >&2
    exit 1
fi
dir=${KV4100_WINDOWS_DIR:-build-windows}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd -P)
qt=$dir/qt
stamp=$(stat -c '%s %Y' "$tarball")
if [ "$(cat "$qt/.unpacked-from" 2>/dev/null)" != "$stamp" ]; then
    step "unpacking $tarball"
    rm -rf "$qt"
    mkdir -p "$qt"
    tar -xJf "$tarball" -C "$qt"
    echo "$stamp" >"$qt/.unpacked-from"
fi

# Two programs of the Linux build take part: its kv4100-test-pgserver starts the tests' PostgreSQL,
# whose programs cannot be started from under wine, and its kv4100-cli makes the CSV the Windows
# build's must equal.
step "the Linux build's kv4100-test-pgserver and kv4100-cli"
linux_build=${KV4100_LINUX_BUILD:-build}
KV4100_BUILD_DIR=$linux_build bash scripts/build.sh --target kv4100-test-pgserver kv4100-cli \
    >/dev/null
linux_build=$(cd "$linux_build" && pwd -P)

step "building into $dir"
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$qt/prefix/lib/cmake/Qt6/qt.toolchain.cmake" \
    -DQT_CHAINLOAD_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
    -DKV4100_WINDOWS_DEPS="$qt/deps" -DQT_HOST_PATH=/usr -DKV4100_BENCH=OFF \
    -DKV4100_LRELEASE=/usr/lib/qt6/bin/lrelease -DKV4100_LUPDATE=/usr/lib/qt6/bin/lupdate \
    -DKV4100_PG_TEST_SERVER="$linux_build/tests/support/kv4100-test-pgserver" >/dev/null
cmake --build "$dir" -j"$(nproc)"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$dir/CMakeCache.txt")

# wine, quiet and without the offer to download Mono and Gecko. The tests get a prefix of the
# build's own (the runner CMake wrote uses it) and one server for all of them instead of one per
# program started.
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine_servers=()
start_prefix() {
    export WINEPREFIX=$1
    wine_servers+=("$WINEPREFIX")
    if [ "${2:-}" = persistent ]; then
        # The server needs the prefix's folder. Without a lasting server wine's services end
        # with the last program and start again inside a later test, which then waits for them.
        mkdir -p "$WINEPREFIX"
        wineserver -p 2>/dev/null || true  # says 2 when a server for the prefix runs already
    fi
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        wineboot -i >/dev/null 2>&1
    fi
    # wine's own services start now, not inside the first test, whose output they would hold.
    wine cmd /c exit >/dev/null 2>&1
}
stop_wine() {
    for prefix in "${wine_servers[@]}"; do
        WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
    done
}
trap stop_wine EXIT

step "tests under wine"
start_prefix "$dir/wine" persistent
# wine hands no QT_ variable of the Linux side on; the tests' offscreen platform finds its fonts
# through the prefix's user environment.
wine reg add 'HKCU\Environment' /v QT_QPA_FONTDIR /t REG_SZ \
    /d "Z:$(fc-match -f '%{file}' 'DejaVu Sans' | xargs dirname | tr / '\\')" /f >/dev/null
# wine's desktop process (explorer.exe) ends a second after the last program that used it; the
# next such program starts it again and hands it its standard output and error, which it keeps
# open until it ends: CTest, which reads them to their end, waited minutes for a test that had
# passed. One started by hand lasts until the server ends; it is started once the one wine's
# services brought up has gone (with that one running, it would end at once).
desktop_runs() {
    local pid
    for pid in $(pgrep -f 'explorer.exe /desktop'); do
        tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX" && return
    done
    return 1
}
for _ in $(seq 20); do
    desktop_runs || break
    sleep 0.5
done
wine explorer /desktop >/dev/null 2>&1 &
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$dir" --output-on-failure -j2 --timeout 600
unset QT_QPA_PLATFORM

step "the folder, the zip and the setup"
name=kv4100-$version
folder=$dir/deploy/$name
bash packaging/windows/deploy.sh "$dir" "$qt/prefix" "$qt/deps" "$folder"
zip=$dir/$name-windows-x64.zip
rm -f "$zip"
(cd "$dir/deploy" && zip -qr "$zip" "$name")
# The uninstaller's list: every file the setup installs, then its folders, the deepest first.
files=$dir/deploy/uninstall-files.nsh
(
    cd "$folder"
    find . -type f | sort | sed 's|^\./||; s|/|\\|g; s|.*|Delete "$INSTDIR\\&"|'
    find . -mindepth 1 -type d | sort -r | sed 's|^\./||; s|/|\\|g; s|.*|RMDir "$INSTDIR\\&"|'
) >"$files"
setup=$dir/kv4100-setup-$version.exe
makensis -V2 -DVERSION="$version" -DSOURCE="$folder" -DFILES="$files" \
    -DICON="$dir/packaging/windows/kv4100.ico" -DOUTFILE="$setup" packaging/windows/kv4100.nsi
ls -l "$zip" "$setup"

step "the setup in a fresh wine prefix"
unset WINEPATH
rm -rf "$dir/wine-setup"
start_prefix "$dir/wine-setup"
wine "$setup" /S
wineserver -w
installed="$WINEPREFIX/drive_c/Program Files/Kestrivon4100"
menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\kv4100'
fail() {
    echo "windows.sh: $*" >&2
    exit 1
}
[ -f "$menu/Kestrivon4100 Service.lnk" ] || fail "no Start-menu entry for the tool"
[ -f "$menu/Kestrivon4100 Service (Service Mode).lnk" ] || fail "no Start-menu entry for the service mode"
wine reg query "$uninstall_key" /v DisplayVersion | grep -q "$version" ||
    fail "the uninstaller is not registered"
said=$(wine "$installed/kv4100-cli.exe" --version)
echo "$said"
[ "$said" = "kv4100-cli $version" ] || fail "the installed kv4100-cli.exe says: $said"

step "the installed kv4100-cli.exe on the simulated device"
# Both builds in the German regional format and with the same simulated device.
export LC_ALL=de_DE.UTF-8 KV4100_SIM=fullspeed
wine "$installed/kv4100-cli.exe" status --can sim
linux_cli=$linux_build/src/cli/kv4100-cli
csv_dir=$dir/deploy/csv
rm -rf "$csv_dir"
mkdir -p "$csv_dir"
# The Windows download goes into the archive in %APPDATA%, the uninstaller must leave it.
wine "$installed/kv4100-cli.exe" --can sim records castrations --service -o 'C:\castrations.csv'
cp "$WINEPREFIX/drive_c/castrations.csv" "$csv_dir/windows.csv"
"$linux_cli" --can sim records castrations --service --no-archive -o "$csv_dir/linux.csv"
cmp "$csv_dir/windows.csv" "$csv_dir/linux.csv" ||
    fail "the castration CSV of the Windows build differs from the Linux build's"
echo "castration CSV: $(wc -l <"$csv_dir/windows.csv") lines, the same bytes as the Linux build's"
archive=$(find "$WINEPREFIX/drive_c/users" -path '*/AppData/Roaming/kv4100/kv4100-archive.sqlite')
[ -n "$archive" ] || fail "no archive in %APPDATA%\\kv4100"
unset LC_ALL KV4100_SIM

# The default adapter without PEAK's driver package: the reason names the library.
set +e
said=$(wine "$installed/kv4100-cli.exe" --lang en --timeout 1 status 2>&1)
status=$?
set -e
echo "$said"
[ $status -eq 1 ] && [[ $said == *"PCANBasic.dll, PCANBASIC64.dll not found in"* ]] ||
    fail "without PCANBasic.dll kv4100-cli.exe ends with $status"

step "the installed window in Xvfb"
# The command line's wine server, still running, made its desktop without a display: a window
# started on it never shows in Xvfb. The window gets a server of its own, started inside Xvfb.
wineserver -w
screenshot=$dir/window-wine.png
rm -f "$screenshot"
export KV4100_CAN=sim
# A GUI program's first start in a new prefix has crashed once inside Qt: it gets a second try.
for attempt in 1 2; do
    # A copy that did not end by itself leaves its lock, and wine gives the next copy the same
    # process id, which makes the lock look held.
    rm -f "$WINEPREFIX"/drive_c/users/*/Temp/kv4100-*.lock
    timeout 300 xvfb-run -a -s "-screen 0 1920x1200x24" bash -c '
        wine "$1/kv4100.exe" service --lang de &
        for i in $(seq 60); do
            xwininfo -root -tree | grep -q "\"Wendolux Kestrivon4100" && break
            sleep 1
        done
        if xwininfo -root -tree | grep -q "\"Wendolux Kestrivon4100"; then
            sleep 5  # the simulated boards come alive, the lamps turn green
            import -window root "$2.root.png"
            convert "$2.root.png" -trim +repage "$2"  # the window alone on the black screen
            rm -f "$2.root.png"
        fi
        wine taskkill /im kv4100.exe >/dev/null 2>&1
        timeout 30 wineserver -w || wineserver -k' _ "$installed" "$screenshot" || true
    [ -f "$screenshot" ] && break
done
unset KV4100_CAN
[ -f "$screenshot" ] || fail "the window did not open under wine"
echo "window: $screenshot ($(identify -format '%wx%h' "$screenshot"))"

step "uninstalling"
# The uninstaller runs from a copy of itself in the temporary folder; -w waits for that too.
wine "$installed/uninstall.exe" /S
wineserver -w
[ ! -e "$installed" ] || fail "the uninstaller left $installed: $(ls -A "$installed")"
[ ! -e "$menu/Kestrivon4100 Service.lnk" ] || fail "the uninstaller left the Start-menu entry"
! wine reg query "$uninstall_key" >/dev/null 2>&1 || fail "the uninstaller left its registry key"
[ -f "$archive" ] || fail "the uninstaller removed the archive"
echo "uninstalled; the archive stays: ${archive#"$WINEPREFIX/"}"

echo
echo "windows.sh: programs, tests, $(basename "$zip"), $(basename "$setup") in ${SECONDS}s"
