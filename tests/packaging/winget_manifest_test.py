#!/usr/bin/env python3
"""The winget manifests windows.sh writes pass the check of the schema's required fields, and the
check finds each kind of fault a manifest can have: a required field missing, a value the schema
does not allow, the three files disagreeing, and a checksum that is no longer the file's (an
installer signed or rebuilt after its manifest was written).

usage: winget_manifest_test.py PACKAGING_WINDOWS_DIR
"""

import importlib.util
import os
import shutil
import sys
import tempfile
import unittest

import yaml

SCRIPTS = sys.argv.pop(1)
INSTALLER = "Wendolux.Kestrivon4100.installer.yaml"
LOCALE = "Wendolux.Kestrivon4100.locale.de-DE.yaml"
VERSION = "Wendolux.Kestrivon4100.yaml"


def load(script):
    spec = importlib.util.spec_from_file_location(script.replace("-", "_"),
                                                  os.path.join(SCRIPTS, script))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


writer = load("winget-manifests.py")
checker = load("check-winget.py")


class WingetManifestTest(unittest.TestCase):
    def write_manifests(self):
        """Manifests of two small stand-in installers in a new folder."""
        self.dir = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.dir)
        self.files = os.path.join(self.dir, "files")
        self.manifests = os.path.join(self.dir, "winget")
        os.mkdir(self.files)
        self.msi = os.path.join(self.files, "kv4100-1.0.20612-x64.msi")
        self.setup = os.path.join(self.files, "kv4100-1.0.20612-x64-setup.exe")
        for path, content in ((self.msi, b"an MSI"), (self.setup, b"a setup")):
            with open(path, "wb") as f:
                f.write(content)
        writer.main(["--version", "1.0.20612",
                     "--download-url", "https://wendolux.de/kv4100/download/",
                     "--web-url", "https://wendolux.de/kv4100", "--msi", self.msi,
                     "--product-code", "{5928B3F5-9919-5095-9234-8BF4C8D02D0D}",
                     "--upgrade-code", "{C7B7EF5D-FD9D-4D94-BCE0-DF5056D9FFE9}",
                     "--setup", self.setup, self.manifests])

    def problems(self):
        check = checker.Checker()
        check.folder(self.manifests, self.files)
        return "\n".join(check.problems)

    def edit(self, name, change):
        path = os.path.join(self.manifests, name)
        with open(path, encoding="utf-8") as f:
            manifest = yaml.safe_load(f)
        change(manifest)
        with open(path, "w", encoding="utf-8") as f:
            yaml.safe_dump(manifest, f, allow_unicode=True)

    def test_written_manifests_pass_with_both_installers_silent_on_x64(self):
        self.write_manifests()
        self.assertEqual(self.problems(), "")
        with open(os.path.join(self.manifests, INSTALLER), encoding="utf-8") as f:
            installers = yaml.safe_load(f)["Installers"]
        self.assertEqual([(i["InstallerType"], i["Architecture"], i["InstallerSwitches"]["Silent"])
                          for i in installers],
                         [("msi", "x64", "/quiet /norestart"), ("nullsoft", "x64", "/S")])
        self.assertEqual(installers[0]["InstallerUrl"],
                         "https://wendolux.de/kv4100/download/kv4100-1.0.20612-x64.msi")

    def test_each_fault_is_found(self):
        def drop(field):
            return lambda m: m.pop(field)

        def first_installer(field, value):
            return lambda m: m["Installers"][0].__setitem__(field, value)

        faults = [
            (LOCALE, drop("Publisher"), "Publisher is missing"),
            (LOCALE, drop("License"), "License is missing"),
            (LOCALE, lambda m: m.update(ShortDescription="ok"), "ShortDescription must be"),
            (VERSION, drop("DefaultLocale"), "DefaultLocale is missing"),
            (VERSION, lambda m: m.update(DefaultLocale="en-US"), "not the default-locale"),
            (INSTALLER, lambda m: m["Installers"][1].pop("InstallerSha256"),
             "installer 2: InstallerSha256 is missing"),
            (INSTALLER, first_installer("Architecture", "amd64"), "Architecture 'amd64'"),
            (INSTALLER, first_installer("InstallerUrl", "ftp://x/y.msi"), "not a valid Url"),
            (INSTALLER, first_installer("InstallerType", "nullsoft"), "same architecture"),
            (INSTALLER, lambda m: m["Installers"][0].pop("InstallerType"),
             "InstallerType is missing here and at the top"),
            (INSTALLER, lambda m: m.update(PackageVersion="1.0.20611"),
             "PackageVersion differs"),
            (INSTALLER, lambda m: m.update(ManifestType="singleton"), "no installer manifest"),
            (INSTALLER, lambda m: m.update(ManifestVersion="1.6"), "not a valid ManifestVersion"),
        ]
        for name, change, message in faults:
            with self.subTest(message):
                self.write_manifests()
                self.edit(name, change)
                self.assertIn(message, self.problems())

    def test_an_installer_changed_after_its_manifest_fails(self):
        self.write_manifests()
        with open(self.setup, "ab") as f:
            f.write(b" and its signature")
        self.assertEqual(self.problems(),
                         f"{INSTALLER}: installer 2: InstallerSha256 is not the SHA-256 of "
                         "kv4100-1.0.20612-x64-setup.exe")


if __name__ == "__main__":
    unittest.main()
