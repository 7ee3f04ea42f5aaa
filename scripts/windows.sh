#!/usr/bin/env bash
# The Windows build, made and tried on Debian. Cross-compiles the three programs and the tests
# with mingw-w64 against the cross-built Qt in $KV4100_WINDOWS_QT (default: shared/windows beside
# the repository) into build-windows/ (or $KV4100_WINDOWS_DIR) and runs the tests under wine;
# collects the folder that runs on another PC, signs the programs when a certificate is given
# (packaging/windows/sign.sh names the variables), and packs the folder as a zip, a setup (NSIS;
# its uninstaller signed too) and an MSI (wixl), both signed, with their winget manifests. Then,
# each in a fresh wine prefix, it installs the setup and the MSI of an earlier version number
# (the same programs), this version's over them, and removes them again; on the way it tries the
# installed programs: the version, the command line on the simulated device with its castration
# CSV byte for byte the Linux build's, the message without PCANBasic.dll, the window in Xvfb with
# a screenshot. The archive in %APPDATA% and the settings stay through all of it.
#
#   windows.sh [--test-certificate] [--packages-only]
#
# --test-certificate  signs with a certificate made for the run (packaging/windows/
#                     test-certificate.sh) and checks every signature against it; CI does.
# --packages-only     leaves out the builds and the tests under wine and packs the programs
#                     build-windows/ holds already: for working on the packages.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd -P)
test_certificate=no
packages_only=no
for option in "$@"; do
    case $option in
    --test-certificate) test_certificate=yes ;;
    --packages-only) packages_only=yes ;;
    *)
        echo "usage: windows.sh [--test-certificate] [--packages-only]" >&2
        exit 2
        ;;
    esac
done
# Each step's heading says when it began, so a CI log shows where the time goes.
step() {
    echo "== $* (${SECONDS}s)"
}
fail() {
    echo "windows.sh: $*" >&2
    exit 1
}
bash scripts/setup.sh

# What the Windows build needs beyond the Linux one. Without the recommended packages: wine's
# recommendations (sound, printing, scanners, fonts) play no part here. x11-utils: xwininfo, which
# tells when the window has opened in Xvfb. wixl and msitools make the MSI, osslsigncode signs;
# SoftHSM, p11tool and OpenSSL's PKCS#11 engine stand in for a hardware token in the signing test.
bash scripts/setup.sh --no-install-recommends g++-mingw-w64-x86-64-posix wine wine64 nsis zip \
    imagemagick x11-utils locales wixl msitools osslsigncode python3-yaml softhsm2 gnutls-bin \
    libengine-pkcs11-openssl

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
linux_build=${KV4100_LINUX_BUILD:-build}
if [ $packages_only = no ]; then
    step "the Linux build's kv4100-test-pgserver and kv4100-cli"
    KV4100_BUILD_DIR=$linux_build bash scripts/build.sh --target kv4100-test-pgserver kv4100-cli \
        >/dev/null
fi
linux_build=$(cd "$linux_build" && pwd -P)

step "building into $dir"
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$qt/prefix/lib/cmake/Qt6/qt.toolchain.cmake" \
    -DQT_CHAINLOAD_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
    -DKV4100_WINDOWS_DEPS="$qt/deps" -DQT_HOST_PATH=/usr -DKV4100_BENCH=OFF \
    -DKV4100_LRELEASE=/usr/lib/qt6/bin/lrelease -DKV4100_LUPDATE=/usr/lib/qt6/bin/lupdate \
    -DKV4100_PG_TEST_SERVER="$linux_build/tests/support/kv4100-test-pgserver" >/dev/null
[ $packages_only = yes ] || cmake --build "$dir" -j"$(nproc)"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$dir/CMakeCache.txt")
web_url=$(sed -n 's/^KV4100_WEB_URL:STRING=//p' "$dir/CMakeCache.txt")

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
signing_dir=""
setup_job=""
clean_up() {
    if [ -n "$setup_job" ]; then
        pkill -P "$setup_job" 2>/dev/null || true
        kill "$setup_job" 2>/dev/null || true
    fi
    for prefix in "${wine_servers[@]}"; do
        WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
    done
    [ -z "$signing_dir" ] || rm -rf "$signing_dir"
}
trap clean_up EXIT

if [ $packages_only = no ]; then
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
            tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null |
                grep -qx "WINEPREFIX=$WINEPREFIX" && return
        done
        return 1
    }
    for _ in $(seq 20); do
        desktop_runs || break
        sleep 0.5
    done
    wine explorer /desktop >/dev/null 2>&1 &
    export QT_QPA_PLATFORM=offscreen
    # Now and then wine fails to start a program at all (the test ends within a hundredth of a
    # second, without a line of output, or a program the test starts never runs); such a test
    # gets a second run. A test that fails twice fails the step.
    ctest --test-dir "$dir" --output-on-failure -j2 --timeout 600 --repeat until-pass:2
    unset QT_QPA_PLATFORM
fi

step "the folder and its programs' signatures"
if [ $test_certificate = yes ]; then
    signing_dir=$(mktemp -d)
    bash packaging/windows/test-certificate.sh "$signing_dir"
    export KV4100_SIGN_PKCS12=$signing_dir/signer.p12 KV4100_SIGN_CA=$signing_dir/ca.pem
    export KV4100_SIGN_PASSWORD_FILE=$signing_dir/password
    unset KV4100_SIGN_PKCS11_MODULE KV4100_SIGN_TIMESTAMP_URL
fi
signed=no
[ -z "${KV4100_SIGN_PKCS12:-}${KV4100_SIGN_PKCS11_MODULE:-}" ] || signed=yes
sign() {
    [ $signed = no ] || packaging/windows/sign.sh "$@"
}
[ $signed = yes ] ||
    echo "unsigned: no certificate given (KV4100_SIGN_PKCS12 or KV4100_SIGN_PKCS11_MODULE)"
name=kv4100-$version
folder=$dir/deploy/$name
bash packaging/windows/deploy.sh "$dir" "$qt/prefix" "$qt/deps" "$folder"
# Our own programs; the DLLs beside them are Qt's, OpenSSL's, PostgreSQL's and the compiler's.
sign "$folder"/*.exe

# The setup's compression takes half a minute of one core: it runs beside the other packages and
# the earlier version's first steps under wine, and is waited for before its signature.
step "the setup (built meanwhile), the zip and the MSI"
icon=$dir/packaging/windows/kv4100.ico
setup=$dir/$name-x64-setup.exe
setup_options=()
[ $signed = no ] || setup_options=(--sign)
setup_log=$dir/deploy/setup.log
bash packaging/windows/make-setup.sh "${setup_options[@]}" "$version" "$folder" "$icon" "$setup" \
    >"$setup_log" 2>&1 &
setup_job=$!
zip=$dir/$name-x64.zip
rm -f "$zip"
(cd "$dir/deploy" && zip -qr "$zip" "$name")
msi=$dir/$name-x64.msi
bash packaging/windows/make-msi.sh "$version" "$folder" "$icon" "$web_url" "$msi"
sign "$msi"

# The upgrade is tried from packages of a lower version number that hold the same programs, and
# a file this version no longer ships, which the upgrade must not leave behind.
IFS=. read -r major minor patch <<<"$version"
if [ "$patch" -gt 0 ]; then
    earlier=$major.$minor.$((patch - 1))
elif [ "$minor" -gt 0 ]; then
    earlier=$major.$((minor - 1)).$patch
else
    earlier=$((major - 1)).$minor.$patch
fi
step "the packages of the earlier version $earlier"
rm -rf "$dir/deploy/earlier"
mkdir -p "$dir/deploy/earlier"
earlier_folder=$dir/deploy/earlier/kv4100-$earlier
cp -al "$folder" "$earlier_folder"
echo "shipped up to $earlier" >"$earlier_folder/retired.txt"
earlier_setup=$dir/deploy/earlier/kv4100-$earlier-x64-setup.exe
bash packaging/windows/make-setup.sh --store "$earlier" "$earlier_folder" "$icon" "$earlier_setup"
earlier_msi=$dir/deploy/earlier/kv4100-$earlier-x64.msi
bash packaging/windows/make-msi.sh "$earlier" "$earlier_folder" "$icon" "$web_url" "$earlier_msi"

# What an installed package must show in a prefix: the program folder with the version's files,
# both Start-menu entries and one entry under "Apps & Features" (wine's uninstaller lists them)
# with the version.
unset WINEPATH
installed_as() {
    installed="$WINEPREFIX/drive_c/Program Files/Kestrivon4100"
    menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs"
}
check_installed() {
    local version=$1 entries key
    [ -f "$installed/kv4100.exe" ] || fail "nothing installed in $installed"
    [ -f "$menu/Kestrivon4100 Service.lnk" ] || fail "no Start-menu entry for the tool"
    [ -f "$menu/Kestrivon4100 Service (Service Mode).lnk" ] ||
        fail "no Start-menu entry for the service mode"
    entries=$(wine uninstaller --list | tr -d '\r' | grep '|||Kestrivon4100 Service$' || true)
    [ "$(grep -c . <<<"$entries")" -eq 1 ] ||
        fail "not one entry under Apps & Features but: ${entries:-none}"
    key=${entries%%|||*}
    wine reg query "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$key" \
        /v DisplayVersion | grep -q "$version" || fail "the entry $key is not of version $version"
}
check_removed() {
    [ ! -e "$installed" ] || fail "$1 left $installed: $(ls -A "$installed")"
    [ ! -e "$menu/Kestrivon4100 Service.lnk" ] || fail "$1 left the Start-menu entry"
    ! wine uninstaller --list | grep -q '|||Kestrivon4100 Service' ||
        fail "$1 left the entry under Apps & Features"
}
# The user's own: the archive and the settings (HKCU\Software\kv4100), which no package touches.
settings_file=$dir/deploy/settings.reg
users_own() {
    rm -f "$settings_file"
    wine reg export 'HKCU\Software\kv4100' "$(winepath -w "$settings_file")" >/dev/null
    sha256sum "$archive" "$settings_file" | cut -d' ' -f1
}
check_kept() {
    [ -f "$archive" ] || fail "$1 removed the archive"
    [ "$(users_own)" = "$kept" ] || fail "$1 changed the archive or the settings"
}

step "the earlier setup in a fresh wine prefix"
rm -rf "$dir/wine-setup"
start_prefix "$dir/wine-setup"
installed_as
wine "$earlier_setup" /S
wineserver -w
check_installed "$earlier"

step "the installed kv4100-cli.exe on the simulated device"
# The earlier package's programs are this version's: its download makes the archive the upgrade
# must keep. Both builds in the German regional format and with the same simulated device.
export LC_ALL=de_DE.UTF-8 KV4100_SIM=fullspeed
wine "$installed/kv4100-cli.exe" status --can sim
linux_cli=$linux_build/src/cli/kv4100-cli
csv_dir=$dir/deploy/csv
rm -rf "$csv_dir"
mkdir -p "$csv_dir"
wine "$installed/kv4100-cli.exe" --can sim records castrations --service -o 'C:\castrations.csv'
cp "$WINEPREFIX/drive_c/castrations.csv" "$csv_dir/windows.csv"
"$linux_cli" --can sim records castrations --service --no-archive -o "$csv_dir/linux.csv"
cmp "$csv_dir/windows.csv" "$csv_dir/linux.csv" ||
    fail "the castration CSV of the Windows build differs from the Linux build's"
echo "castration CSV: $(wc -l <"$csv_dir/windows.csv") lines, the same bytes as the Linux build's"
archive=$(find "$WINEPREFIX/drive_c/users" -path '*/AppData/Roaming/kv4100/kv4100-archive.sqlite')
[ -n "$archive" ] || fail "no archive in %APPDATA%\\kv4100"
unset LC_ALL KV4100_SIM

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

# Settings as the tool keeps them: the window's place, the archive server (on this computer,
# where nothing answers; the window has been tried already) and the technician.
wine reg add 'HKCU\Software\kv4100\kv4100\window' /v maximized /d true /f >/dev/null
wine reg add 'HKCU\Software\kv4100\kv4100\archive' /v server /f \
    /d 'postgresql://kv4100@127.0.0.1:9/kv4100' >/dev/null
wine reg add 'HKCU\Software\kv4100\kv4100\service' /v technician /d 'Anna Müller' /f >/dev/null
kept=$(users_own)

step "the setup's signature"
wait $setup_job || fail "the setup was not built: $(cat "$setup_log")"
setup_job=""
sign "$setup"
ls -l "$zip" "$setup" "$msi"

step "the winget manifests"
msi_property() {
    msiinfo export "$1" Property | tr -d '\r' | sed -n "s/^$2\t//p"
}
rm -rf "$dir/winget"
python3 packaging/windows/winget-manifests.py --version "$version" \
    --download-url "${KV4100_DOWNLOAD_URL:-$web_url/download}" --web-url "$web_url" \
    --msi "$msi" --product-code "$(msi_property "$msi" ProductCode)" \
    --upgrade-code "$(msi_property "$msi" UpgradeCode)" --setup "$setup" "$dir/winget"
python3 packaging/windows/check-winget.py "$dir/winget" --files "$dir"

# Each signature against the certificate authority KV4100_SIGN_CA names (CI's test authority);
# without it a practice's own signatures are made but not checked here.
verify() {
    local file log=$dir/deploy/verify.log
    for file in "$@"; do
        osslsigncode verify -CAfile "$KV4100_SIGN_CA" -in "$file" >"$log" 2>&1 ||
            fail "the signature of $(basename "$file") does not check out: $(cat "$log")"
        echo "signature checked: $(basename "$file")," \
            "$(sed -n 's/^\s*Subject: //p' "$log" | head -n 1)"
    done
}
check_signatures=no
if [ $signed = yes ] && [ -n "${KV4100_SIGN_CA:-}" ]; then
    check_signatures=yes
    step "the signatures"
    verify "$folder"/*.exe "$setup" "$msi"
    if [ $test_certificate = yes ]; then
        # The same certificate on a token (SoftHSM) as from a hardware token.
        token_signed=$dir/deploy/signed-on-token.exe
        cp "$dir/sim/kv4100-sim.exe" "$token_signed"
        SOFTHSM2_CONF=$signing_dir/softhsm2.conf KV4100_SIGN_PKCS12="" \
            KV4100_SIGN_PKCS11_MODULE=$(cat "$signing_dir/softhsm2.module") \
            KV4100_SIGN_KEY_URI="pkcs11:token=kv4100-test;object=signer;type=private" \
            packaging/windows/sign.sh "$token_signed"
        verify "$token_signed"
    fi
elif [ $signed = yes ]; then
    echo "signed; the signatures are not checked: KV4100_SIGN_CA names the authority to check them"
fi

step "this version's setup over it"
wine "$setup" /S
wineserver -w
check_installed "$version"
[ ! -e "$installed/retired.txt" ] || fail "the upgrade left a file of the earlier version"
check_kept "the upgrade"
said=$(wine "$installed/kv4100-cli.exe" --version)
echo "$said"
[ "$said" = "kv4100-cli $version" ] || fail "the installed kv4100-cli.exe says: $said"
[ $check_signatures = no ] || verify "$installed/uninstall.exe"

# The default adapter without PEAK's driver package: the reason names the library.
set +e
said=$(wine "$installed/kv4100-cli.exe" --lang en --timeout 1 status 2>&1)
status=$?
set -e
echo "$said"
[ $status -eq 1 ] && [[ $said == *"PCANBasic.dll, PCANBASIC64.dll not found in"* ]] ||
    fail "without PCANBasic.dll kv4100-cli.exe ends with $status"

step "uninstalling"
# The uninstaller runs from a copy of itself in the temporary folder; -w waits for that too.
wine "$installed/uninstall.exe" /S
wineserver -w
check_removed "the uninstaller"
check_kept "the uninstaller"
echo "uninstalled; the archive stays: ${archive#"$WINEPREFIX/"}"

step "the earlier MSI, then this one over it, in a fresh wine prefix"
setup_archive=$archive
rm -rf "$dir/wine-msi"
start_prefix "$dir/wine-msi"
installed_as
archive=${setup_archive/"$dir/wine-setup"/"$WINEPREFIX"}
# wine's msiexec puts the entries of a package for every user (ALLUSERS=1) into the Start menu of
# the user who installs it; Windows takes the common one, as the setup does.
menu="$(dirname "$(dirname "$archive")")/Microsoft/Windows/Start Menu/Programs"
# msiexec's own log of each run, for when one fails.
msiexec() {
    local log
    log=$dir/deploy/msiexec-$1-$(basename "$2" .msi).log
    wine msiexec "/$1" "$(winepath -w "$2")" /qn /l*v "$(winepath -w "$log")" ||
        fail "msiexec /$1 $(basename "$2") ended with $? (log: $log)"
}
msiexec i "$earlier_msi"
check_installed "$earlier"
[ -f "$installed/retired.txt" ] || fail "the earlier MSI did not install retired.txt"
mkdir -p "$(dirname "$archive")"
cp "$setup_archive" "$archive"
wine reg import "$(winepath -w "$settings_file")" >/dev/null
kept=$(users_own)
msiexec i "$msi"
check_installed "$version"
[ ! -e "$installed/retired.txt" ] || fail "the MSI upgrade left a file of the earlier version"
check_kept "the MSI upgrade"
said=$(wine "$installed/kv4100-cli.exe" --version)
[ "$said" = "kv4100-cli $version" ] || fail "kv4100-cli.exe from the MSI says: $said"
echo "MSI over MSI: $said, one entry, both Start-menu entries, the archive and settings kept"
msiexec x "$msi"
check_removed "msiexec /x"
! wine reg query 'HKLM\Software\Wendolux' >/dev/null 2>&1 ||
    fail "msiexec /x left HKLM\Software\Wendolux"
check_kept "msiexec /x"
echo "MSI removed; the archive and the settings stay"

echo
echo "windows.sh: programs, tests, $(basename "$zip"), $(basename "$setup"), $(basename "$msi")" \
    "and winget/ in ${SECONDS}s"
