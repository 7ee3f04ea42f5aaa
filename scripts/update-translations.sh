#!/usr/bin/env bash
# Refreshes translations/kv4100_en.ts from the sources: new texts arrive as unfinished entries for
# the translator (Qt Linguist, or the file by hand), texts gone from the code leave the file.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
lupdate=$(command -v lupdate || echo /usr/lib/qt6/bin/lupdate)
"$lupdate" -locations none -no-obsolete -source-language de -target-language en \
    src sim -ts translations/kv4100_en.ts
