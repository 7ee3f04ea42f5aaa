#!/usr/bin/env python3
"""Fails when the English translation lacks a text of the sources.

Runs lupdate over the sources into a copy of translations/kv4100_en.ts, so that a text marked in
the code but missing from the file shows as unfinished too, and lists every unfinished or empty
entry.

usage: check_finished.py LUPDATE REPO_ROOT
"""

import os
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree


def unfinished(ts_path):
    problems = []
    for context in ElementTree.parse(ts_path).getroot().iter("context"):
        name = context.findtext("name")
        for message in context.iter("message"):
            translation = message.find("translation")
            forms = translation.findall("numerusform")
            texts = [f.text for f in forms] if forms else [translation.text]
            if translation.get("type") == "unfinished" or not all(texts):
                problems.append(f"{name}: \"{message.findtext('source')}\"")
    return problems


def main():
    lupdate, root = sys.argv[1], sys.argv[2]
    committed = os.path.join(root, "translations", "kv4100_en.ts")
    with tempfile.TemporaryDirectory() as folder:
        refreshed = os.path.join(folder, "kv4100_en.ts")
        shutil.copyfile(committed, refreshed)
        subprocess.run([lupdate, "-silent", "-locations", "none", "-no-obsolete",
                        "-source-language", "de", "-target-language", "en",
                        os.path.join(root, "src"), os.path.join(root, "sim"),
                        "-ts", refreshed], check=True)
        problems = unfinished(refreshed)
    for p in problems:
        print(p)
    if problems:
        print(f"\n{len(problems)} texts have no English yet: run scripts/update-translations.sh "
              "and translate them in translations/kv4100_en.ts (Qt Linguist or by hand).")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
