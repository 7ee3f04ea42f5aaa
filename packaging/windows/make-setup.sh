#!/usr/bin/env bash
# The setup (NSIS) of the folder made by deploy.sh, from kv4100.nsi beside this script.
#
#   make-setup.sh [--sign] [--store] VERSION FOLDER ICON OUT.exe
#
# --sign: the uninstaller is signed by sign.sh while the setup is built (the certificate as
# sign.sh takes it); the setup itself is signed afterwards like every other file.
# --store: the files go in uncompressed, for a setup that is only tried.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd -P)
options=()
while [[ $1 == --* ]]; do
    case $1 in
    --sign) options+=(-DSIGN="$here/sign.sh") ;;
    --store) options+=(-DSTORE) ;;
    *)
        echo "make-setup.sh: unknown option $1" >&2
        exit 2
        ;;
    esac
    shift
done
# makensis works in the script's folder: every path absolute.
version=$1 folder=$(realpath "$2") icon=$(realpath "$3") out=$(realpath "$4")

# The uninstaller's list: every file the setup installs, then its folders, the deepest first.
files=$(mktemp --suffix=.nsh)
trap 'rm -f "$files"' EXIT
(
    cd "$folder"
    find . -type f | sort | sed 's|^\./||; s|/|\\|g; s|.*|Delete "$INSTDIR\\&"|'
    find . -mindepth 1 -type d | sort -r | sed 's|^\./||; s|/|\\|g; s|.*|RMDir "$INSTDIR\\&"|'
) >"$files"
makensis -V2 -DVERSION="$version" -DSOURCE="$folder" -DFILES="$files" -DICON="$icon" \
    -DOUTFILE="$out" "${options[@]}" "$here/kv4100.nsi"
