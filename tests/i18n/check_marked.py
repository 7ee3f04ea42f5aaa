#!/usr/bin/env python3
"""Fails when a German text in the sources is not marked for translation.

German is the language the texts are written in; every text a person reads goes through
tr()/QCoreApplication::translate() (or QT_TRANSLATE_NOOP and a translate() where it is shown).
Texts that a written file carries word for word under every language are marked KV_FILE_TEXT,
or stand in a file below that holds nothing else. A text counts as German when it has an umlaut
or ß or one of the German words below.

usage: check_marked.py REPO_ROOT
"""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from source_literals import literals  # noqa: E402

MARKING_CALLS = {
    "tr", "translate", "QT_TR_NOOP", "QT_TRANSLATE_NOOP", "QT_TR_N_NOOP",
    "QT_TRANSLATE_N_NOOP", "KV_FILE_TEXT",
}

# Files whose German texts are all file content (the CSV files' title and column lines, the
# printed parameter report).
FILE_FORMAT_SOURCES = {
    "src/records/CsvExport.cpp",
    "src/params/ParamReport.cpp",
}

UMLAUT = re.compile("[äöüÄÖÜß]")
GERMAN_WORDS = set("""
aber alle allen aller alles als also am an auch auf aus bei beim bereits bis bitte da dann das
dass dem den der des die dies diese dieser dieses doch durch ein eine einem einen einer eines
erst es etwa für gibt hat hier ich im in ist ja jede jeden jeder jedes kann kein keine keinen
keiner mehr mit muss nach nicht nichts noch nur ob oder ohne schon sein seit sich sie sind so
soll über um und uns unter vom von vor war wenn werden wie wird wir zu zum zur zwischen
Anzahl Archiv Archivdatei Aufruf Aufzeichnung Aufzeichnungen Befehl Befehle Bezeichnung
Datei Dateien Datum Einheit Eingelegt Fehler Hauptplatine Heizung Hilfe Kanal Kastration
Kastrationen Links Rechts Mitte Nein Nummer Optionen Platine Platinen Rückgabewert Schnittstelle
Sekunden Seriennummer Speichere Lese Setze Sprache Tag Tage Tagen Tages Tagesaufzeichnung
Tagesaufzeichnungen Uhrzeit Umgebung Verlauf Vorgabe Wert Werte Zeile Zeit Zähler Gassensor
Begasung Drucken Nachweis Zeitraum Summe Gesamt Geräteuhr Parameterdatei Zeilen
erwartet unbekannt gelesen geschrieben geladen gespeichert geöffnet verbunden getrennt
fehlt fehlen ungültig antwortet
Helligkeit Anzeigen Schalter Ventile Bitcodiert Keine Kein davon links rechts Servicewerkzeug
Speichern speichern Als Sollwert Referenz Strom Kastrationsimpuls Anhalten Weiter Unbekannte
Unerwartetes Nach beenden SEKUNDEN DATEI SCHNITTSTELLE Verbindung beendet Heizen Startphase
komplett EIN AUS eingesetzt Fenster Ohne versucht aktiv verstummt angegeben DAUER ZEIT PLATINE
SPRACHE
""".split())
WORD = re.compile(r"[A-Za-zÄÖÜäöüß]+")


def is_german(text):
    if UMLAUT.search(text):
        return True
    return any(w in GERMAN_WORDS for w in WORD.findall(text))


def unmarked(root):
    problems = []
    for top in ("src", "sim"):
        for folder, _, files in os.walk(os.path.join(root, top)):
            for name in sorted(files):
                if not name.endswith((".cpp", ".h")):
                    continue
                path = os.path.join(folder, name)
                relative = os.path.relpath(path, root).replace(os.sep, "/")
                if relative in FILE_FORMAT_SOURCES:
                    continue
                with open(path, encoding="utf-8") as f:
                    source = f.read()
                for literal in literals(source):
                    if MARKING_CALLS.intersection(literal.calls):
                        continue
                    if is_german(literal.text):
                        problems.append(f"{relative}:{literal.line}: \"{literal.text}\"")
    return problems


def main():
    problems = unmarked(sys.argv[1])
    for p in problems:
        print(p)
    if problems:
        print(f"\n{len(problems)} German texts are not marked for translation: wrap them in "
              "tr()/QCoreApplication::translate(), or in KV_FILE_TEXT() when a written file "
              "carries them as they stand.")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
