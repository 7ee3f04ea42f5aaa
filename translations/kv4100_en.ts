<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="de">
<context>
    <name>TfrmMain</name>
    <message>
        <source>CAN Dongle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Haupt</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Display</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Heizung</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Gassensor</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Setze Uhrzeit in Kestrivon4100</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Status</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zähl-Puls</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zähler Hauptp.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Service Infos</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rest Anzahl</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Datum</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Temperatur:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Heizen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IO</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Startphase komplett</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Startphase Temperatur</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Startphase Zeit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sensorspannung</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sensorstrom</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sensor-ID</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sensor EIN</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sensor IO</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fehler Strom</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fehler Messwertdifferenz</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fehler Analogeingang U-Ref</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fehler Analogeingang U-Sensor</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Aufwärmphase aktiv</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Filter eingesetzt</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Parameter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lese Parameter aus Kestrivon4100</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Drucken</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exportiere Parameter in Datei</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Importiere Parameter aus Datei</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nr</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bezeichnung</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wert</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Einheit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tagesaufzeichnungen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lese Aufzeichnungen aus Kestrivon4100</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Speichere Aufzeichnung in Datei</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tagesaufzeichnung</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nummer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fortlaufende Nummer der Aufzeichnung</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Kastrationen / Tag</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zählerstand bei Tagesbeginn vor der ersten Kastration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Anzahl der Kastrationen des gewählten Tages</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Kastrationen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lese Kastrationen aus Kestrivon4100</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Speichere Kastrationen in Datei</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Aufzeichnung</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Kastrations Nr.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Begasung Dauer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Eingelegt Dauer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Kanal</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Log</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>UiLanguage</name>
    <message>
        <source>--lang erwartet de oder en, nicht &quot;%1&quot;.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>KV4100_LANG=&quot;%1&quot; ist unbekannt; erlaubt sind de und en.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>kv4100</name>
    <message>
        <source>Aufruf: kv4100 [service] [--lang de|en]

Das Servicewerkzeug für den Kestrivon4100.

  service     zeigt auch die Seiten Parameter und Log und die Gassensorwerte der
              Kastrationen (auch -service, /service)
  --lang      Sprache des Fensters: de oder en (Vorgabe: die des Desktops, sonst
              Englisch; auch KV4100_LANG)
  --help      diese Hilfe
  --version   Version

Umgebung: KV4100_CAN wählt den CAN-Adapter (pcan, sim, PLUGIN:SCHNITTSTELLE oder
replay:DATEI[@4x] für eine Aufzeichnung im candump-Format),
KV4100_SIM die Optionen des simulierten Geräts (siehe kv4100-sim --help).
Ohne Fenster: kv4100-cli --help.
</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
