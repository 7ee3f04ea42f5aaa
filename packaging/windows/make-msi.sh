#!/usr/bin/env bash
# The MSI package of the folder made by deploy.sh, with wixl from kv4100.wxs beside this script.
#
#   make-msi.sh VERSION FOLDER ICON WEB_URL OUT.msi
#
# The product code follows from the version: a package built again for the same version is the
# same product to Windows Installer, never installed a second time beside the first, and every
# other version is a new one that the upgrade code ties to the others.
set -euo pipefail
version=$1 folder=$2 icon=$3 web_url=$4 out=$5
here=$(cd "$(dirname "$0")" && pwd -P)
upgrade_code=$(sed -n 's/.*UpgradeCode="\([^"]*\)".*/\1/p' "$here/kv4100.wxs")
product_code=$(python3 -c 'import sys, uuid
print("{%s}" % str(uuid.uuid5(uuid.UUID(sys.argv[1]), sys.argv[2])).upper())' \
    "$upgrade_code" "$version")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Every file of the folder a component of its own below INSTALLDIR, its key path the file.
(cd "$folder" && find . -type f | sort | sed 's|^\./||') |
    wixl-heat -p '' --component-group Files --var var.Source --directory-ref INSTALLDIR \
        --win64 >"$work/files.wxs"
# wixl takes the files' paths relative to where it runs only.
ln -s "$(cd "$folder" && pwd -P)" "$work/folder"
cp "$icon" "$work/kv4100.ico"
(
    cd "$work"
    wixl -a x64 -D Version="$version" -D ProductCode="$product_code" -D Source=folder \
        -D Win64=yes -D Icon=kv4100.ico -D WebUrl="$web_url" -o package.msi \
        "$here/kv4100.wxs" files.wxs
)
# The German or the English name of the service-mode entry, by the language of the computer's
# user (German in Germany, Switzerland, Austria, Luxembourg, Liechtenstein).
german=$(printf 'UserLanguageID = %s OR ' 1031 2055 3079 4103 5127)
german=${german% OR }
msibuild "$work/package.msi" -q \
    "UPDATE \`Component\` SET \`Condition\` = '$german' WHERE \`Component\` = 'ServiceModeGerman'"
msibuild "$work/package.msi" -q \
    "UPDATE \`Component\` SET \`Condition\` = 'NOT ($german)' WHERE \`Component\` = 'ServiceMode'"
mv "$work/package.msi" "$out"
