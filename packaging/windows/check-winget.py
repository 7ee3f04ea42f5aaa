#!/usr/bin/env python3
"""Checks a folder of winget manifests (version, installer, default locale; schema 1.6) for what
the schema requires: the required fields, the fixed values, the patterns and lengths of the
fields we write, one identifier and version across the three files. With --files, each
installer's SHA-256 must be that of the file of its download name in that folder: a file signed
or rebuilt after its manifest was written fails here. Needs no network.

usage: check-winget.py MANIFEST_DIR [--files DIR]
Prints each problem and ends with status 1 when there is one.
"""

import argparse
import hashlib
import os
import re
import sys
import urllib.parse

try:
    import yaml
except ImportError:
    sys.exit("check-winget.py needs PyYAML (Debian: python3-yaml)")

# 0 to 65535
_NUMBER = (r"(0|[1-9][0-9]{0,3}|[1-5][0-9]{4}|6[0-4][0-9]{3}|65[0-4][0-9]{2}|655[0-2][0-9]"
           r"|6553[0-5])")
_IDENTIFIER_PART = r'[^.\s\\/:*?"<>|\x01-\x1f]{1,32}'
PATTERNS = {
    "PackageIdentifier": (rf"{_IDENTIFIER_PART}(\.{_IDENTIFIER_PART}){{1,7}}", 128),
    "PackageVersion": (r'[^\\/:*?"<>|\x01-\x1f]+', 128),
    "Locale": (r"([a-zA-Z]{2,3}|[iI]-[a-zA-Z]+|[xX]-[a-zA-Z]{1,8})(-[a-zA-Z]{1,8})*", 20),
    "ManifestVersion": (rf"{_NUMBER}(\.{_NUMBER}){{2}}", None),
    "MinimumOSVersion": (rf"{_NUMBER}(\.{_NUMBER}){{0,3}}", None),
    "Url": (r"[Hh][Tt][Tt][Pp][Ss]?://.+", 2048),
    "Sha256": (r"[A-Fa-f0-9]{64}", None),
}
ENUMS = {
    "Architecture": {"x86", "x64", "arm", "arm64", "neutral"},
    "InstallerType": {"msix", "msi", "appx", "exe", "zip", "inno", "nullsoft", "wix", "burn",
                      "pwa", "portable"},
    "Scope": {"user", "machine"},
    "UpgradeBehavior": {"install", "uninstallPrevious", "deny"},
    "ElevationRequirement": {"elevationRequired", "elevationProhibited", "elevatesSelf"},
}
REQUIRED = {
    "version": ["PackageIdentifier", "PackageVersion", "DefaultLocale", "ManifestType",
                "ManifestVersion"],
    "installer": ["PackageIdentifier", "PackageVersion", "Installers", "ManifestType",
                  "ManifestVersion"],
    "defaultLocale": ["PackageIdentifier", "PackageVersion", "PackageLocale", "Publisher",
                      "PackageName", "License", "ShortDescription", "ManifestType",
                      "ManifestVersion"],
}
INSTALLER_REQUIRED = ["Architecture", "InstallerUrl", "InstallerSha256"]
# Text fields of the default locale: (shortest, longest).
LENGTHS = {
    "Publisher": (2, 256), "PackageName": (2, 256), "License": (3, 512),
    "ShortDescription": (3, 256), "Description": (3, 10000), "Copyright": (3, 512),
    "Author": (2, 256), "Moniker": (1, 40),
}
URLS = ["PublisherUrl", "PublisherSupportUrl", "PrivacyUrl", "PackageUrl", "LicenseUrl",
        "CopyrightUrl", "ReleaseNotesUrl"]


class Checker:
    def __init__(self):
        self.problems = []

    def fail(self, where, text):
        self.problems.append(f"{where}: {text}")

    def pattern(self, where, field, value, kind):
        regex, longest = PATTERNS[kind]
        if not isinstance(value, str) or not re.fullmatch(regex, value):
            self.fail(where, f"{field} {value!r} is not a valid {kind}")
        elif longest and len(value) > longest:
            self.fail(where, f"{field} is longer than {longest} characters")

    def enum(self, where, field, value):
        if value not in ENUMS[field]:
            self.fail(where, f"{field} {value!r} is none of {', '.join(sorted(ENUMS[field]))}")

    def required(self, where, manifest, fields):
        for field in fields:
            if manifest.get(field) in (None, "", []):
                self.fail(where, f"{field} is missing")

    def common(self, where, manifest, kind):
        self.required(where, manifest, REQUIRED[kind])
        if manifest.get("ManifestType") != kind:
            self.fail(where, f"ManifestType is {manifest.get('ManifestType')!r}, not {kind!r}")
        for field, pattern in (("PackageIdentifier", "PackageIdentifier"),
                               ("PackageVersion", "PackageVersion"),
                               ("ManifestVersion", "ManifestVersion")):
            if field in manifest:
                self.pattern(where, field, manifest[field], pattern)

    def version(self, where, manifest):
        self.common(where, manifest, "version")
        if "DefaultLocale" in manifest:
            self.pattern(where, "DefaultLocale", manifest["DefaultLocale"], "Locale")

    def default_locale(self, where, manifest):
        self.common(where, manifest, "defaultLocale")
        if "PackageLocale" in manifest:
            self.pattern(where, "PackageLocale", manifest["PackageLocale"], "Locale")
        for field, (shortest, longest) in LENGTHS.items():
            value = manifest.get(field)
            if value is not None and not (isinstance(value, str)
                                          and shortest <= len(value) <= longest):
                self.fail(where, f"{field} must be {shortest} to {longest} characters")
        for field in URLS:
            if manifest.get(field) is not None:
                self.pattern(where, field, manifest[field], "Url")
        tags = manifest.get("Tags") or []
        if len(tags) > 16 or len(set(tags)) != len(tags) or any(
                not isinstance(t, str) or not 1 <= len(t) <= 40 for t in tags):
            self.fail(where, "Tags must be at most 16 different words of 1 to 40 characters")

    def installer(self, where, manifest, files):
        self.common(where, manifest, "installer")
        installers = manifest.get("Installers") or []
        if not isinstance(installers, list) or not 1 <= len(installers) <= 1024:
            self.fail(where, "Installers must list 1 to 1024 installers")
            return
        self.installer_fields(where, manifest)
        seen = set()
        for number, installer in enumerate(installers, 1):
            at = f"{where}: installer {number}"
            self.required(at, installer, INSTALLER_REQUIRED)
            self.installer_fields(at, installer)
            if "InstallerType" not in installer and "InstallerType" not in manifest:
                self.fail(at, "InstallerType is missing here and at the top")
            key = tuple(installer.get(f, manifest.get(f)) for f in
                        ("Architecture", "InstallerType", "Scope", "InstallerLocale"))
            if key in seen:
                self.fail(at, "another installer has the same architecture, type, scope and "
                              "locale")
            seen.add(key)
            if files is not None and "InstallerUrl" in installer:
                self.checksum(at, installer, files)

    def installer_fields(self, where, node):
        for field in ENUMS:
            if field in node:
                self.enum(where, field, node[field])
        if "InstallerUrl" in node:
            self.pattern(where, "InstallerUrl", node["InstallerUrl"], "Url")
        if "InstallerSha256" in node:
            self.pattern(where, "InstallerSha256", node["InstallerSha256"], "Sha256")
        if "MinimumOSVersion" in node:
            self.pattern(where, "MinimumOSVersion", node["MinimumOSVersion"], "MinimumOSVersion")
        modes = node.get("InstallModes") or []
        if not set(modes) <= {"interactive", "silent", "silentWithProgress"}:
            self.fail(where, f"InstallModes {modes!r} holds an unknown mode")
        for name, value in (node.get("InstallerSwitches") or {}).items():
            if not isinstance(value, str) or not 1 <= len(value) <= 512:
                self.fail(where, f"InstallerSwitches {name} must be 1 to 512 characters")

    def checksum(self, where, installer, files):
        name = os.path.basename(urllib.parse.urlparse(str(installer["InstallerUrl"])).path)
        path = os.path.join(files, urllib.parse.unquote(name))
        if not os.path.isfile(path):
            self.fail(where, f"no file {name} in {files}")
            return
        digest = hashlib.sha256()
        with open(path, "rb") as f:
            for block in iter(lambda: f.read(1 << 20), b""):
                digest.update(block)
        if str(installer.get("InstallerSha256", "")).upper() != digest.hexdigest().upper():
            self.fail(where, f"InstallerSha256 is not the SHA-256 of {name}")

    def folder(self, folder, files):
        manifests = {}
        for name in sorted(os.listdir(folder)):
            if not name.endswith(".yaml"):
                continue
            try:
                with open(os.path.join(folder, name), encoding="utf-8") as f:
                    manifest = yaml.safe_load(f)
            except (yaml.YAMLError, UnicodeDecodeError) as error:
                self.fail(name, f"not YAML in UTF-8: {error}")
                continue
            if not isinstance(manifest, dict):
                self.fail(name, "not a manifest")
                continue
            kind = manifest.get("ManifestType")
            if kind in manifests:
                self.fail(name, f"a second {kind} manifest")
            manifests[kind] = (name, manifest)
        for kind in REQUIRED:
            if kind not in manifests:
                self.fail(folder, f"no {kind} manifest")
        for kind, (name, manifest) in manifests.items():
            if kind == "version":
                self.version(name, manifest)
            elif kind == "installer":
                self.installer(name, manifest, files)
            elif kind == "defaultLocale":
                self.default_locale(name, manifest)
            else:
                self.fail(name, f"ManifestType {kind!r} is none of {', '.join(REQUIRED)}")
        self.consistent(manifests)

    def consistent(self, manifests):
        for field in ("PackageIdentifier", "PackageVersion"):
            values = {m.get(field) for _, m in manifests.values()}
            if len(values) > 1:
                self.fail("manifests",
                          f"{field} differs between the files: {sorted(map(str, values))}")
        if "version" in manifests and "defaultLocale" in manifests:
            default = manifests["version"][1].get("DefaultLocale")
            if default != manifests["defaultLocale"][1].get("PackageLocale"):
                self.fail("manifests", f"DefaultLocale {default!r} is not the default-locale "
                                       "manifest's PackageLocale")
        identifier = manifests.get("version", ("", {}))[1].get("PackageIdentifier")
        expected = {"version": f"{identifier}.yaml", "installer": f"{identifier}.installer.yaml"}
        if "defaultLocale" in manifests:
            locale = manifests["defaultLocale"][1].get("PackageLocale")
            expected["defaultLocale"] = f"{identifier}.locale.{locale}.yaml"
        for kind, name in expected.items():
            if kind in manifests and manifests[kind][0] != name:
                self.fail(manifests[kind][0], f"the {kind} manifest is to be named {name}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("manifests")
    parser.add_argument("--files", help="the folder with the installers, to compare checksums")
    args = parser.parse_args()
    checker = Checker()
    checker.folder(args.manifests, args.files)
    for problem in checker.problems:
        print(problem)
    if checker.problems:
        sys.exit(1)
    print(f"winget manifests in {args.manifests}: the fields the schema requires are there")


if __name__ == "__main__":
    main()
