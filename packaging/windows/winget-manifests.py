#!/usr/bin/env python3
"""Writes the winget manifests of one version: the version, the installer and the default-locale
manifest (schema 1.6) for the MSI and the setup, each installer with the SHA-256 of its file as
it is now. Sign the files first: a signature changes them.

usage: winget-manifests.py --version V --download-url URL --web-url URL --msi FILE
                           --product-code {…} --upgrade-code {…} --setup FILE OUT_DIR

The installers are expected at DOWNLOAD_URL/<file name>.
"""

import argparse
import hashlib
import os
import sys

try:
    import yaml
except ImportError:
    sys.exit("winget-manifests.py needs PyYAML (Debian: python3-yaml)")

IDENTIFIER = "Wendolux.Kestrivon4100"
LOCALE = "de-DE"
MANIFEST_VERSION = "1.6.0"
NAME = "Kestrivon4100 Service"
PUBLISHER = "Wendolux"
# The setup's key under ...\CurrentVersion\Uninstall (kv4100.nsi).
SETUP_UNINSTALL_KEY = "kv4100"


def sha256(path):
    digest = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            digest.update(block)
    return digest.hexdigest().upper()


def write(path, schema, manifest):
    with open(path, "w", encoding="utf-8") as f:
        f.write(f"# yaml-language-server: $schema=https://aka.ms/winget-manifest.{schema}"
                f".{MANIFEST_VERSION}.schema.json\n")
        yaml.safe_dump(manifest, f, sort_keys=False, allow_unicode=True, width=100)


def main(argv=None):
    parser = argparse.ArgumentParser()
    for option in ("version", "download-url", "web-url", "msi", "product-code", "upgrade-code",
                   "setup"):
        parser.add_argument("--" + option, required=True)
    parser.add_argument("out_dir")
    args = parser.parse_args(argv)
    download = args.download_url.rstrip("/")
    head = {"PackageIdentifier": IDENTIFIER, "PackageVersion": args.version}
    tail = {"ManifestVersion": MANIFEST_VERSION}
    entry = {"DisplayName": NAME, "Publisher": PUBLISHER, "DisplayVersion": args.version}

    msi = {
        "Architecture": "x64",
        "InstallerType": "msi",
        "InstallerUrl": f"{download}/{os.path.basename(args.msi)}",
        "InstallerSha256": sha256(args.msi),
        "InstallerSwitches": {"Silent": "/quiet /norestart",
                              "SilentWithProgress": "/passive /norestart"},
        "ProductCode": args.product_code,
        "AppsAndFeaturesEntries": [dict(entry, ProductCode=args.product_code,
                                        UpgradeCode=args.upgrade_code, InstallerType="msi")],
    }
    setup = {
        "Architecture": "x64",
        "InstallerType": "nullsoft",
        "InstallerUrl": f"{download}/{os.path.basename(args.setup)}",
        "InstallerSha256": sha256(args.setup),
        "InstallerSwitches": {"Silent": "/S", "SilentWithProgress": "/S"},
        "ProductCode": SETUP_UNINSTALL_KEY,
        "AppsAndFeaturesEntries": [dict(entry, ProductCode=SETUP_UNINSTALL_KEY,
                                        InstallerType="nullsoft")],
    }
    installer = dict(head, **{
        "Platform": ["Windows.Desktop"],
        # Windows 10 1809, the oldest Qt 6 runs on.
        "MinimumOSVersion": "10.0.17763.0",
        "Scope": "machine",
        "InstallModes": ["interactive", "silent", "silentWithProgress"],
        "UpgradeBehavior": "install",
        "ElevationRequirement": "elevatesSelf",
        "Installers": [msi, setup],
        "ManifestType": "installer",
    }, **tail)
    locale = dict(head, **{
        "PackageLocale": LOCALE,
        "Publisher": PUBLISHER,
        "PublisherUrl": args.web_url,
        "Author": "Kestrivon4100 service tool developers",
        "PackageName": NAME,
        "PackageUrl": args.web_url,
        "License": "Proprietär, alle Rechte vorbehalten",
        "Copyright": "2026 Kestrivon4100 service tool developers",
        "ShortDescription": "Servicewerkzeug für den Kestrivon4100 an seinem CAN-Bus",
        "Description": "Zeigt die vier Platinen des Kestrivon4100 live, liest und schreibt die 64 "
                       "Geräteparameter, lädt die Aufzeichnungen in ein Archiv, gleicht es mit "
                       "dem Server der Praxis ab und schreibt Berichte als PDF. Braucht PEAKs "
                       "Treiberpaket für den PCAN-USB-Adapter.",
        "Moniker": "kv4100",
        "Tags": ["can-bus", "pcan", "service"],
        "ManifestType": "defaultLocale",
    }, **tail)
    version = dict(head, DefaultLocale=LOCALE, ManifestType="version", **tail)

    os.makedirs(args.out_dir, exist_ok=True)
    write(os.path.join(args.out_dir, f"{IDENTIFIER}.yaml"), "version", version)
    write(os.path.join(args.out_dir, f"{IDENTIFIER}.installer.yaml"), "installer", installer)
    write(os.path.join(args.out_dir, f"{IDENTIFIER}.locale.{LOCALE}.yaml"), "defaultlocale",
          locale)


if __name__ == "__main__":
    main()
