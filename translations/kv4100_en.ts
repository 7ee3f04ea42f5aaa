<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="de">
<context>
    <name>ArchiveReport</name>
    <message>
        <source>Nachweis der Kastrationen</source>
        <translation>Castration report</translation>
    </message>
    <message>
        <source>Geräte Seriennummer:</source>
        <translation>Device serial number:</translation>
    </message>
    <message>
        <source>Zeitraum:</source>
        <translation>Period:</translation>
    </message>
    <message>
        <source>%1 bis %2</source>
        <translation>%1 to %2</translation>
    </message>
    <message>
        <source>Erstellt am:</source>
        <translation>Created on:</translation>
    </message>
    <message>
        <source>Erste Aufzeichnung im Archiv:</source>
        <translation>First record in the archive:</translation>
    </message>
    <message>
        <source>Letzte Aufzeichnung im Archiv:</source>
        <translation>Last record in the archive:</translation>
    </message>
    <message>
        <source>Datum</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>Kastrationen</source>
        <translation>Castrations</translation>
    </message>
    <message>
        <source>davon links</source>
        <translation>of which left</translation>
    </message>
    <message>
        <source>davon rechts</source>
        <translation>of which right</translation>
    </message>
    <message>
        <source>Summe</source>
        <translation>Total</translation>
    </message>
    <message>
        <source>Kestrivon4100 Servicewerkzeug</source>
        <translation>Kestrivon4100 service tool</translation>
    </message>
</context>
<context>
    <name>Dialogs</name>
    <message>
        <source>Aufzeichnung sichern als</source>
        <translation>Save records as</translation>
    </message>
    <message>
        <source>Parameter sichern als</source>
        <translation>Save parameters as</translation>
    </message>
    <message>
        <source>Nachweis sichern als</source>
        <translation>Save report as</translation>
    </message>
    <message>
        <source>CAN-Verkehr aufzeichnen in</source>
        <translation>Record CAN traffic to</translation>
    </message>
    <message>
        <source>Verlauf als Bild speichern</source>
        <translation>Save trends as image</translation>
    </message>
    <message>
        <source>Parameter-Datei öffnen</source>
        <translation>Open parameter file</translation>
    </message>
</context>
<context>
    <name>ParDefs</name>
    <message>
        <source>Stückzähler 1</source>
        <translation>Piece counter 1</translation>
    </message>
    <message>
        <source>Stückzähler 2</source>
        <translation>Piece counter 2</translation>
    </message>
    <message>
        <source>Stückzähler 3</source>
        <translation>Piece counter 3</translation>
    </message>
    <message>
        <source>Stückzähler 4</source>
        <translation>Piece counter 4</translation>
    </message>
    <message>
        <source>Stückzähler 5</source>
        <translation>Piece counter 5</translation>
    </message>
    <message>
        <source>Stückzähler 6</source>
        <translation>Piece counter 6</translation>
    </message>
    <message>
        <source>Stückzähler 7</source>
        <translation>Piece counter 7</translation>
    </message>
    <message>
        <source>Stückzähler 8</source>
        <translation>Piece counter 8</translation>
    </message>
    <message>
        <source>Sollwert Temperatur für Heizung</source>
        <translation>Heater temperature set point</translation>
    </message>
    <message>
        <source>°C</source>
        <translation>°C</translation>
    </message>
    <message>
        <source>Differenz Spannung bei Gassensor für Schaltschwelle</source>
        <translation>Gas sensor voltage difference for switching threshold</translation>
    </message>
    <message>
        <source>mV</source>
        <translation>mV</translation>
    </message>
    <message>
        <source>Zeit Gesamt Begasung Max je Kanal</source>
        <translation>Maximum total gassing time per channel</translation>
    </message>
    <message>
        <source>Sec</source>
        <translation>s</translation>
    </message>
    <message>
        <source>Zeit für Anzeige Display</source>
        <translation>Display show time</translation>
    </message>
    <message>
        <source>Zeit Lüfter AUS nach letzter Begasung</source>
        <translation>Time until fan OFF after last gassing</translation>
    </message>
    <message>
        <source>Display Helligkeit 7-Segment Anzeigen</source>
        <translation>Display brightness of 7-segment digits</translation>
    </message>
    <message>
        <source>%</source>
        <translation>%</translation>
    </message>
    <message>
        <source>Display Helligkeit LED&apos;s</source>
        <translation>Display brightness of LEDs</translation>
    </message>
    <message>
        <source>Gassensor I Max Heizstrom</source>
        <translation>Gas sensor maximum heating current</translation>
    </message>
    <message>
        <source>mA</source>
        <translation>mA</translation>
    </message>
    <message>
        <source>Gassensor Anzahl Messwert überschritten</source>
        <translation>Gas sensor count of readings over limit</translation>
    </message>
    <message>
        <source>Stck</source>
        <translation>pcs</translation>
    </message>
    <message>
        <source>Gassensor Anzahl Fehler</source>
        <translation>Gas sensor error count</translation>
    </message>
    <message>
        <source>Heizung Anzahl Fehler</source>
        <translation>Heater error count</translation>
    </message>
    <message>
        <source>Zeit Verzögerung Einschalten nachdem Heiztemperatur erreicht</source>
        <translation>Switch-on delay after heating temperature reached</translation>
    </message>
    <message>
        <source>Erlauben Begasung ohne Gassensor</source>
        <translation>Allow gassing without gas sensor</translation>
    </message>
    <message>
        <source>Datum, als dieses das letzte mal gesetzt wurde</source>
        <translation>Date this was last set</translation>
    </message>
    <message>
        <source>Uhrzeit, als dieses das letzte mal gesetzt wurde</source>
        <translation>Time this was last set</translation>
    </message>
    <message>
        <source>RTC Kalibrierung RTC_CALR</source>
        <translation>RTC calibration RTC_CALR</translation>
    </message>
    <message>
        <source>Service Datum</source>
        <translation>Service date</translation>
    </message>
    <message>
        <source>Service Zählerstand</source>
        <translation>Service counter reading</translation>
    </message>
    <message>
        <source>Zeit Anzeige blinken bis Zeitanzeige auf 0</source>
        <translation>Display blink time until time display at 0</translation>
    </message>
    <message>
        <source>Aufzeichnung, Datum letze Begasug</source>
        <translation>Records, date of last gassing</translation>
    </message>
    <message>
        <source>Aufzeichnung, Nummer letzter Datensatz</source>
        <translation>Records, number of last record</translation>
    </message>
    <message>
        <source>Zeit Zähler weiterzählen</source>
        <translation>Counter advance time</translation>
    </message>
    <message>
        <source>EEPROM 1</source>
        <translation>EEPROM 1</translation>
    </message>
    <message>
        <source>Seriennummer</source>
        <translation>Serial number</translation>
    </message>
    <message>
        <source>Status Schalter (HEX)</source>
        <translation>Status switches (HEX)</translation>
    </message>
    <message>
        <source>Status Ventile (HEX)</source>
        <translation>Status valves (HEX)</translation>
    </message>
    <message>
        <source>Status Heizung (HEX)</source>
        <translation>Status heater (HEX)</translation>
    </message>
    <message>
        <source>Status Gassensor (HEX)</source>
        <translation>Status gas sensor (HEX)</translation>
    </message>
    <message>
        <source>Status Zeit Kanal 1</source>
        <translation>Status time channel 1</translation>
    </message>
    <message>
        <source>Status Zeit Kanal 2</source>
        <translation>Status time channel 2</translation>
    </message>
    <message>
        <source>Status Zeit Kanal 3</source>
        <translation>Status time channel 3</translation>
    </message>
    <message>
        <source>Status Zeit Lüfter</source>
        <translation>Status time fan</translation>
    </message>
    <message>
        <source>Temperatur Heizung</source>
        <translation>Heater temperature</translation>
    </message>
    <message>
        <source>Gassensor Messwert</source>
        <translation>Gas sensor reading</translation>
    </message>
    <message>
        <source>Gassensor Referenzspannung</source>
        <translation>Gas sensor reference voltage</translation>
    </message>
    <message>
        <source>Gassensor Strom Heizung</source>
        <translation>Gas sensor heating current</translation>
    </message>
    <message>
        <source>Gassensor Differenz</source>
        <translation>Gas sensor difference</translation>
    </message>
    <message>
        <source>Gassensor Error-Code (HEX)</source>
        <translation>Gas sensor error code (HEX)</translation>
    </message>
    <message>
        <source>Gassensor ID-Code (HEX)</source>
        <translation>Gas sensor ID code (HEX)</translation>
    </message>
    <message>
        <source>Hauptplatine Version Software (HEX)</source>
        <translation>Main board software version (HEX)</translation>
    </message>
    <message>
        <source>Hauptplatine Version Hardware (HEX)</source>
        <translation>Main board hardware version (HEX)</translation>
    </message>
    <message>
        <source>Display Version Software (HEX)</source>
        <translation>Display software version (HEX)</translation>
    </message>
    <message>
        <source>Display Version Hardware (HEX)</source>
        <translation>Display hardware version (HEX)</translation>
    </message>
    <message>
        <source>Heizung Version Software (HEX)</source>
        <translation>Heater software version (HEX)</translation>
    </message>
    <message>
        <source>Heizung Version Hardware (HEX)</source>
        <translation>Heater hardware version (HEX)</translation>
    </message>
    <message>
        <source>Gassensor Version Software (HEX)</source>
        <translation>Gas sensor software version (HEX)</translation>
    </message>
    <message>
        <source>Gassensor Version Hardware (HEX)</source>
        <translation>Gas sensor hardware version (HEX)</translation>
    </message>
    <message>
        <source>Gassensor Status-Byte (HEX)</source>
        <translation>Gas sensor status byte (HEX)</translation>
    </message>
    <message>
        <source>Heizung Status-Byte (HEX)</source>
        <translation>Heater status byte (HEX)</translation>
    </message>
    <message>
        <source>Status CAN Bus Bitcodiert (HEX)</source>
        <translation>Status CAN bus, bit-coded (HEX)</translation>
    </message>
    <message>
        <source>RTC Datum</source>
        <translation>RTC date</translation>
    </message>
    <message>
        <source>RTC Uhrzeit</source>
        <translation>RTC time</translation>
    </message>
</context>
<context>
    <name>TfrmMain</name>
    <message>
        <source>CAN Dongle</source>
        <translation>CAN dongle</translation>
    </message>
    <message>
        <source>Haupt</source>
        <translation>Main</translation>
    </message>
    <message>
        <source>Display</source>
        <translation>Display</translation>
    </message>
    <message>
        <source>Heizung</source>
        <translation>Heater</translation>
    </message>
    <message>
        <source>Gassensor</source>
        <translation>Gas sensor</translation>
    </message>
    <message>
        <source>Setze Uhrzeit in Kestrivon4100</source>
        <translation>Set the clock in the Kestrivon4100</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Zähl-Puls</source>
        <translation>Count pulse</translation>
    </message>
    <message>
        <source>Zähler Hauptp.</source>
        <translation>Main counter</translation>
    </message>
    <message>
        <source>Service Infos</source>
        <translation>Service info</translation>
    </message>
    <message>
        <source>Rest Anzahl</source>
        <translation>Remaining</translation>
    </message>
    <message>
        <source>Datum</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>Temperatur:</source>
        <translation>Temperature:</translation>
    </message>
    <message>
        <source>Heizen</source>
        <translation>Heating</translation>
    </message>
    <message>
        <source>IO</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Startphase komplett</source>
        <translation>Start phase complete</translation>
    </message>
    <message>
        <source>Startphase Temperatur</source>
        <translation>Start phase temperature</translation>
    </message>
    <message>
        <source>Startphase Zeit</source>
        <translation>Start phase time</translation>
    </message>
    <message>
        <source>Sensorspannung</source>
        <translation>Sensor voltage</translation>
    </message>
    <message>
        <source>Sensorstrom</source>
        <translation>Sensor current</translation>
    </message>
    <message>
        <source>Sensor-ID</source>
        <translation>Sensor ID</translation>
    </message>
    <message>
        <source>Sensor EIN</source>
        <translation>Sensor ON</translation>
    </message>
    <message>
        <source>Sensor IO</source>
        <translation>Sensor OK</translation>
    </message>
    <message>
        <source>Fehler Strom</source>
        <translation>Current fault</translation>
    </message>
    <message>
        <source>Fehler Messwertdifferenz</source>
        <translation>Reading difference fault</translation>
    </message>
    <message>
        <source>Fehler Analogeingang U-Ref</source>
        <translation>Analog input U-ref fault</translation>
    </message>
    <message>
        <source>Fehler Analogeingang U-Sensor</source>
        <translation>Analog input U-sensor fault</translation>
    </message>
    <message>
        <source>Aufwärmphase aktiv</source>
        <translation>Warm-up active</translation>
    </message>
    <message>
        <source>Filter eingesetzt</source>
        <translation>Filter inserted</translation>
    </message>
    <message>
        <source>Parameter</source>
        <translation>Parameters</translation>
    </message>
    <message>
        <source>Lese Parameter aus Kestrivon4100</source>
        <translation>Read the parameters from the Kestrivon4100</translation>
    </message>
    <message>
        <source>Drucken</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>Exportiere Parameter in Datei</source>
        <translation>Export the parameters to a file</translation>
    </message>
    <message>
        <source>Importiere Parameter aus Datei</source>
        <translation>Import parameters from a file</translation>
    </message>
    <message>
        <source>Nr</source>
        <translation>No</translation>
    </message>
    <message>
        <source>Bezeichnung</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Wert</source>
        <translation>Value</translation>
    </message>
    <message>
        <source>Einheit</source>
        <translation>Unit</translation>
    </message>
    <message>
        <source>Tagesaufzeichnungen</source>
        <translation>Daily records</translation>
    </message>
    <message>
        <source>Lese Aufzeichnungen aus Kestrivon4100</source>
        <translation>Read the records from the Kestrivon4100</translation>
    </message>
    <message>
        <source>Speichere Aufzeichnung in Datei</source>
        <translation>Save the records to a file</translation>
    </message>
    <message>
        <source>Tagesaufzeichnung</source>
        <translation>Daily record</translation>
    </message>
    <message>
        <source>Nummer</source>
        <translation>Number</translation>
    </message>
    <message>
        <source>Fortlaufende Nummer der Aufzeichnung</source>
        <translation>Running number of the record</translation>
    </message>
    <message>
        <source>Kastrationen / Tag</source>
        <translation>Castrations / day</translation>
    </message>
    <message>
        <source>Zählerstand bei Tagesbeginn vor der ersten Kastration</source>
        <translation>Counter reading at the start of the day, before the first castration</translation>
    </message>
    <message>
        <source>Anzahl der Kastrationen des gewählten Tages</source>
        <translation>Number of castrations on the chosen day</translation>
    </message>
    <message>
        <source>Kastrationen</source>
        <translation>Castrations</translation>
    </message>
    <message>
        <source>Lese Kastrationen aus Kestrivon4100</source>
        <translation>Read the castrations from the Kestrivon4100</translation>
    </message>
    <message>
        <source>Speichere Kastrationen in Datei</source>
        <translation>Save the castrations to a file</translation>
    </message>
    <message>
        <source>Aufzeichnung</source>
        <translation>Record</translation>
    </message>
    <message>
        <source>Kastrations Nr.</source>
        <translation>Castration no.</translation>
    </message>
    <message>
        <source>Begasung Dauer</source>
        <translation>Gassing time</translation>
    </message>
    <message>
        <source>Eingelegt Dauer</source>
        <translation>Inserted time</translation>
    </message>
    <message>
        <source>Kanal</source>
        <translation>Channel</translation>
    </message>
    <message>
        <source>Log</source>
        <translation>Log</translation>
    </message>
</context>
<context>
    <name>UiLanguage</name>
    <message>
        <source>--lang erwartet de oder en, nicht &quot;%1&quot;.</source>
        <translation>--lang expects de or en, not &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>KV4100_LANG=&quot;%1&quot; ist unbekannt; erlaubt sind de und en.</source>
        <translation>KV4100_LANG=&quot;%1&quot; is unknown; de and en are allowed.</translation>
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
        <translation>Usage: kv4100 [service] [--lang de|en]

The service tool for the Kestrivon4100.

  service     also shows the Parameters and Log pages and the gas sensor values of
              the castrations (also -service, /service)
  --lang      language of the window: de or en (default: the desktop&apos;s if German,
              otherwise English; also KV4100_LANG)
  --help      this help
  --version   version

Environment: KV4100_CAN chooses the CAN adapter (pcan, sim, PLUGIN:INTERFACE or
replay:FILE[@4x] for a recording in candump format),
KV4100_SIM the options of the simulated device (see kv4100-sim --help).
Without a window: kv4100-cli --help.
</translation>
    </message>
</context>
<context>
    <name>kv4100::ArchivePage</name>
    <message>
        <source>Nachweis als PDF</source>
        <translation>Report as PDF</translation>
    </message>
    <message>
        <source>Als CSV speichern</source>
        <translation>Save as CSV</translation>
    </message>
    <message>
        <source>Datum</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>Kastrationen</source>
        <translation>Castrations</translation>
    </message>
    <message>
        <source>davon links</source>
        <translation>of which left</translation>
    </message>
    <message>
        <source>davon rechts</source>
        <translation>of which right</translation>
    </message>
    <message>
        <source>Gerät:</source>
        <translation>Device:</translation>
    </message>
    <message>
        <source>von</source>
        <translation>from</translation>
    </message>
    <message>
        <source>bis</source>
        <translation>to</translation>
    </message>
    <message>
        <source>%1 (%2 bis %3, %4 Kastrationen)</source>
        <translation>%1 (%2 to %3, %4 castrations)</translation>
    </message>
    <message>
        <source>Summe: %1 Kastrationen (links %2, rechts %3)</source>
        <translation>Total: %1 castrations (left %2, right %3)</translation>
    </message>
    <message>
        <source>Kastrationen pro Tag, %1 bis %2</source>
        <translation>Castrations per day, %1 to %2</translation>
    </message>
</context>
<context>
    <name>kv4100::TfrmMain</name>
    <message>
        <source>Jeden empfangenen und gesendeten CAN-Frame mit seiner Zeit in eine Datei im candump-Format schreiben (für den Hersteller-Support)</source>
        <translation>Write every CAN frame received and sent, with its time, to a file in candump format (for the manufacturer&apos;s support)</translation>
    </message>
    <message>
        <source>Verlauf</source>
        <translation>Trends</translation>
    </message>
    <message>
        <source>Aufzeichnung beendet: %1</source>
        <translation>Recording stopped: %1</translation>
    </message>
    <message>
        <source>Aufzeichnung läuft: %1</source>
        <translation>Recording to %1</translation>
    </message>
    <message>
        <source>Wert ändern</source>
        <translation>Change value</translation>
    </message>
    <message>
        <source>Parameterwert ändern:</source>
        <translation>Change parameter value:</translation>
    </message>
    <message>
        <source>Archiv</source>
        <translation>Archive</translation>
    </message>
    <message>
        <source>Aufzeichnung starten</source>
        <translation>Start recording</translation>
    </message>
    <message>
        <source>Aufzeichnung beenden</source>
        <translation>Stop recording</translation>
    </message>
</context>
<context>
    <name>kv4100::TrendView</name>
    <message>
        <source>Uhrzeit</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>Heizung °C</source>
        <translation>Heater °C</translation>
    </message>
    <message>
        <source>Sollwert °C</source>
        <translation>Set point °C</translation>
    </message>
    <message>
        <source>Gassensor mV</source>
        <translation>Gas sensor mV</translation>
    </message>
    <message>
        <source>Referenz mV</source>
        <translation>Reference mV</translation>
    </message>
    <message>
        <source>Strom mA</source>
        <translation>Current mA</translation>
    </message>
    <message>
        <source>Kastrationsimpuls</source>
        <translation>Castration pulse</translation>
    </message>
    <message>
        <source>Gezeigter Zeitraum</source>
        <translation>Period shown</translation>
    </message>
    <message>
        <source>Anhalten</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Die Anzeige anhalten; die Werte werden weiter gesammelt</source>
        <translation>Pause the display; the values are still collected</translation>
    </message>
    <message>
        <source>Als PNG speichern</source>
        <translation>Save as PNG</translation>
    </message>
    <message>
        <source>Das Diagramm als Bild für einen Bericht speichern</source>
        <translation>Save the chart as an image for a report</translation>
    </message>
    <message>
        <source>%1 um %2</source>
        <translation>%1 at %2</translation>
    </message>
    <message>
        <source>%1: %2 %3 um %4</source>
        <translation>%1: %2 %3 at %4</translation>
    </message>
    <message>
        <source>Weiter</source>
        <translation>Resume</translation>
    </message>
    <message>
        <source>Bild kann nicht gespeichert werden: %1</source>
        <translation>Cannot save the image: %1</translation>
    </message>
</context>
</TS>
