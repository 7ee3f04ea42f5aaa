<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="de">
<context>
    <name>AdapterFactory</name>
    <message>
        <source>KV4100_CAN=&quot;%1&quot;: erwartet replay:DATEI oder replay:DATEI@4x (vierfach schnell).</source>
        <translation>KV4100_CAN=&quot;%1&quot;: expected replay:FILE or replay:FILE@4x (four times as fast).</translation>
    </message>
    <message>
        <source>KV4100_CAN=&quot;%1&quot; ist unbekannt. Erlaubt sind: pcan (Vorgabe, PCAN-Basic), sim (simuliertes Gerät), replay:DATEI (aufgezeichneter Verkehr) oder PLUGIN:SCHNITTSTELLE, z. B. socketcan:can0, peakcan:usb0, virtualcan:can0.</source>
        <translation>KV4100_CAN=&quot;%1&quot; is unknown. Allowed are: pcan (default, PCAN-Basic), sim (simulated device), replay:FILE (recorded traffic) or PLUGIN:INTERFACE, e.g. socketcan:can0, peakcan:usb0, virtualcan:can0.</translation>
    </message>
</context>
<context>
    <name>ArchiveBackup</name>
    <message>
        <source>1 Gerät</source>
        <translation>1 device</translation>
    </message>
    <message>
        <source>%1 Geräte</source>
        <translation>%1 devices</translation>
    </message>
    <message>
        <source>1 Kastration</source>
        <translation>1 castration</translation>
    </message>
    <message>
        <source>%1 Kastrationen</source>
        <translation>%1 castrations</translation>
    </message>
    <message>
        <source>Der Ordner %1 nimmt keine neue Datei an.</source>
        <translation>The folder %1 takes no new file.</translation>
    </message>
    <message>
        <source>Den Ordner %1 gibt es nicht.</source>
        <translation>The folder %1 does not exist.</translation>
    </message>
    <message>
        <source>Die Sicherung %1 ist nicht geschrieben</source>
        <translation>The backup %1 was not written</translation>
    </message>
    <message>
        <source>Der Export %1 ist nicht geschrieben</source>
        <translation>The export %1 was not written</translation>
    </message>
    <message>
        <source>Auf dem Datenträger ist kein Platz mehr.</source>
        <translation>There is no space left on the drive.</translation>
    </message>
    <message>
        <source>Die Datei kann dort nicht geschrieben werden.</source>
        <translation>The file cannot be written there.</translation>
    </message>
    <message>
        <source>Die Kopie besteht die Prüfung ihrer Seiten und Indizes nicht.</source>
        <translation>The copy fails the check of its pages and indexes.</translation>
    </message>
    <message>
        <source>In der Kopie ist eine Beweiskette nicht intakt.</source>
        <translation>A chain of evidence in the copy is not intact.</translation>
    </message>
    <message>
        <source>Die Datei kann dort nicht an ihren Platz gelegt werden.</source>
        <translation>The file cannot be put in its place there.</translation>
    </message>
    <message>
        <source>Das Archiv %1 gibt es nicht.</source>
        <translation>The archive %1 does not exist.</translation>
    </message>
    <message>
        <source>Das Archiv %1 kann nicht gelesen werden: %2</source>
        <translation>The archive %1 cannot be read: %2</translation>
    </message>
    <message>
        <source>Das Archiv %1 ist von einem anderen Programm gesperrt.</source>
        <translation>The archive %1 is locked by another program.</translation>
    </message>
    <message>
        <source>Archiv gesichert in %1 (%2); die Kopie ist geprüft.</source>
        <translation>Archive backed up to %1 (%2); the copy has been checked.</translation>
    </message>
</context>
<context>
    <name>ArchiveChart</name>
    <message>
        <source>%1 bis %2</source>
        <translation>%1 to %2</translation>
    </message>
    <message>
        <source>Kastrationen pro Tag, %1</source>
        <translation>Castrations per day, %1</translation>
    </message>
    <message>
        <source>Kastrationen pro Woche, %1</source>
        <translation>Castrations per week, %1</translation>
    </message>
    <message>
        <source>Kastrationen pro Monat, %1</source>
        <translation>Castrations per month, %1</translation>
    </message>
    <message>
        <source>Keine Aufzeichnungen von %1 bis %2</source>
        <translation>No records from %1 to %2</translation>
    </message>
    <message>
        <source>Einzelaufzeichnungen</source>
        <translation>Castration records</translation>
    </message>
    <message>
        <source>Tageszähler</source>
        <translation>Daily counter</translation>
    </message>
</context>
<context>
    <name>ArchiveDays</name>
    <message>
        <source>Einzelaufzeichnungen</source>
        <translation>Castration records</translation>
    </message>
    <message>
        <source>Tageszähler</source>
        <translation>Daily counter</translation>
    </message>
    <message>
        <source>beide, abweichend</source>
        <translation>both, differing</translation>
    </message>
</context>
<context>
    <name>ArchiveExport</name>
    <message>
        <source>Das Gerät %1 ist nicht im Archiv %2.</source>
        <translation>Device %1 is not in the archive %2.</translation>
    </message>
    <message>
        <source>Im Archiv %1 ist kein Gerät des Betriebs „%2“.</source>
        <translation>The archive %1 holds no device of the farm “%2”.</translation>
    </message>
    <message>
        <source>Im Archiv %1 ist kein Gerät.</source>
        <translation>The archive %1 holds no device.</translation>
    </message>
    <message>
        <source>Die gewählten Geräte haben keine Aufzeichnung von %1 bis %2.</source>
        <translation>The chosen devices have no record from %1 to %2.</translation>
    </message>
    <message>
        <source>Exportiert nach %1 (%2); die Datei ist geprüft.</source>
        <translation>Exported to %1 (%2); the file has been checked.</translation>
    </message>
    <message>
        <source>Das Archiv, aus dem exportiert wird, nimmt nichts auf.</source>
        <translation>The archive an export is made from takes nothing in.</translation>
    </message>
</context>
<context>
    <name>ArchiveFiles</name>
    <message>
        <source>Die Datei %1 gehört zum Archiv %2 und wird nicht überschrieben.</source>
        <translation>The file %1 belongs to the archive %2 and is not overwritten.</translation>
    </message>
</context>
<context>
    <name>ArchiveImport</name>
    <message>
        <source>1 Auslesung</source>
        <translation>1 read-out</translation>
    </message>
    <message>
        <source>%1 Auslesungen</source>
        <translation>%1 read-outs</translation>
    </message>
    <message>
        <source>1 Eintrag</source>
        <translation>1 entry</translation>
    </message>
    <message>
        <source>%1 Einträge</source>
        <translation>%1 entries</translation>
    </message>
    <message>
        <source>Die Datei %1 gibt es nicht.</source>
        <translation>The file %1 does not exist.</translation>
    </message>
    <message>
        <source>%1 ist kein Archiv dieses Programms.</source>
        <translation>%1 is no archive of this program.</translation>
    </message>
    <message>
        <source>%1 stammt von einer neueren Version des Programms; nur eine neuere Version übernimmt es.</source>
        <translation>%1 comes from a newer version of the program; only a newer version takes it in.</translation>
    </message>
    <message>
        <source>%1 stammt von einer älteren Version des Programms und muss erst umgestellt werden: einmal mit diesem Programm als Archiv öffnen (KV4100_ARCHIVE=%1 kv4100-cli archive verify), dann übernehmen.</source>
        <translation>%1 comes from an older version of the program and must be brought up first: open it once as the archive with this program (KV4100_ARCHIVE=%1 kv4100-cli archive verify), then take it in.</translation>
    </message>
    <message>
        <source>%1 wird nicht übernommen; nichts davon kam in dieses Archiv.</source>
        <translation>%1 is not taken in; nothing of it came into this archive.</translation>
    </message>
    <message>
        <source>%1 wird nicht übernommen: eine Beweiskette darin ist nicht intakt; nichts davon kam in dieses Archiv.</source>
        <translation>%1 is not taken in: a chain of evidence in it is not intact; nothing of it came into this archive.</translation>
    </message>
    <message>
        <source>%1 ist nicht ganz übernommen; was kam, bleibt, und ein neuer Versuch holt den Rest: %2</source>
        <translation>%1 was not taken in entirely; what came stays, and another try brings the rest: %2</translation>
    </message>
    <message>
        <source>In %1 ist nichts, was dieses Archiv nicht schon hat.</source>
        <translation>%1 holds nothing this archive does not have already.</translation>
    </message>
    <message>
        <source>%1 mit %2 neuen Kastrationen</source>
        <translation>%1 with %2 new castrations</translation>
    </message>
    <message>
        <source>Aus %1 übernommen: %2.</source>
        <translation>Taken in from %1: %2.</translation>
    </message>
    <message>
        <source>Aus %1 übernommen: %2; dazu %3 (Bemerkungen, Übergaben, Betriebe, Parameter).</source>
        <translation>Taken in from %1: %2; also %3 (notes, handovers, farms, parameters).</translation>
    </message>
</context>
<context>
    <name>ArchiveReplica</name>
    <message>
        <source>Auslesung Nr. %1 von Gerät %2 (Rechner %3)</source>
        <translation>Read-out no. %1 of device %2 (computer %3)</translation>
    </message>
    <message>
        <source>%1 hat unter dieser Nummer schon eine andere Auslesung desselben Archivs; wurde ein Archiv auf einen anderen Rechner kopiert?</source>
        <translation>%1 already holds another read-out of the same archive under this number; was an archive copied to another computer?</translation>
    </message>
    <message>
        <source>%1 hat die Auslesung davor nicht.</source>
        <translation>%1 lacks the read-out before it.</translation>
    </message>
    <message>
        <source>ihre Aufzeichnungen oder Angaben passen nicht zu ihrer Prüfsumme.</source>
        <translation>its records or details do not match its checksum.</translation>
    </message>
    <message>
        <source>%1 nicht übernommen: %2</source>
        <translation>%1 not taken: %2</translation>
    </message>
</context>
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
        <source>Datum</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>Kastrationen</source>
        <translation>Castrations</translation>
    </message>
    <message>
        <source>Summe</source>
        <translation>Total</translation>
    </message>
    <message>
        <source>unbekannt</source>
        <translation>unknown</translation>
    </message>
    <message>
        <source>Nachweis der Kastrationen, Gerät %1, %2 bis %3</source>
        <translation>Castration report, device %1, %2 to %3</translation>
    </message>
    <message>
        <source>Betrieb: %1</source>
        <translation>Farm: %1</translation>
    </message>
    <message numerus="yes">
        <source>Summe: %1 Kastrationen an %2 Tagen</source>
        <translation>
            <numerusform>Total: %1 castration on %2 days</numerusform>
            <numerusform>Total: %1 castrations on %2 days</numerusform>
        </translation>
    </message>
    <message>
        <source>links %1, rechts %2, Mitte %3</source>
        <translation>left %1, right %2, middle %3</translation>
    </message>
    <message>
        <source>ohne Kanal %1</source>
        <translation>without channel %1</translation>
    </message>
    <message>
        <source>%1: %2 aus Einzelaufzeichnungen (%3), %4 aus Tageszählern</source>
        <translation>%1: %2 from castration records (%3), %4 from daily counters</translation>
    </message>
    <message>
        <source>Betrieb:</source>
        <translation>Farm:</translation>
    </message>
    <message>
        <source>Erstellt:</source>
        <translation>Created:</translation>
    </message>
    <message>
        <source>%1 auf %2 von %3</source>
        <translation>%1 on %2 by %3</translation>
    </message>
    <message>
        <source>Aufzeichnungen im Archiv:</source>
        <translation>Records in the archive:</translation>
    </message>
    <message>
        <source>links</source>
        <translation>left</translation>
    </message>
    <message>
        <source>rechts</source>
        <translation>right</translation>
    </message>
    <message>
        <source>Mitte</source>
        <translation>middle</translation>
    </message>
    <message>
        <source>Tageszähler</source>
        <translation>Daily counter</translation>
    </message>
    <message>
        <source>Quelle</source>
        <translation>Source</translation>
    </message>
    <message>
        <source>ganzer Zeitraum</source>
        <translation>whole period</translation>
    </message>
    <message>
        <source>Auslesungen, auf denen der Nachweis beruht</source>
        <translation>Read-outs this report rests on</translation>
    </message>
    <message>
        <source>Keine.</source>
        <translation>None.</translation>
    </message>
    <message>
        <source>Nr.</source>
        <translation>No.</translation>
    </message>
    <message>
        <source>Ausgelesen am</source>
        <translation>Read out on</translation>
    </message>
    <message>
        <source>Geräteuhr</source>
        <translation>Device clock</translation>
    </message>
    <message>
        <source>Aufzeichnungen</source>
        <translation>Records</translation>
    </message>
    <message>
        <source>im Gerät</source>
        <translation>in the device</translation>
    </message>
    <message>
        <source>neu</source>
        <translation>new</translation>
    </message>
    <message>
        <source>berichtigt</source>
        <translation>corrected</translation>
    </message>
    <message>
        <source>Rechner, Benutzer</source>
        <translation>Computer, user</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>Prüfsumme (SHA-256) der Auslesung Nr. %1:</source>
        <translation>Checksum (SHA-256) of read-out no. %1:</translation>
    </message>
    <message>
        <source>Die Prüfsumme verkettet diese Auslesung mit ihren Aufzeichnungen und allen früheren Auslesungen des Geräts. &quot;kv4100-cli archive verify %1&quot; prüft das Archiv; &quot;kv4100-cli archive readouts %1&quot; zeigt die Prüfsummen zum Vergleich.</source>
        <translation>The checksum chains this read-out to its records and to every earlier read-out of the device. &quot;kv4100-cli archive verify %1&quot; checks the archive; &quot;kv4100-cli archive readouts %1&quot; shows the checksums for comparison.</translation>
    </message>
    <message>
        <source>Ort, Datum, Unterschrift des Anwenders</source>
        <translation>Place, date, signature of the operator</translation>
    </message>
    <message>
        <source>Ort, Datum, Unterschrift des Betriebsinhabers</source>
        <translation>Place, date, signature of the farm owner</translation>
    </message>
    <message>
        <source>Der Nachweis ist gespeichert, die Übergabe an den Betrieb ist aber nicht im Archiv vermerkt: %1</source>
        <translation>The report is saved, but its handover to the farm is not noted in the archive: %1</translation>
    </message>
    <message>
        <source>Prüfsummen (SHA-256) der neuesten Auslesung jedes Rechners:</source>
        <translation>Checksums (SHA-256) of each computer&apos;s newest read-out:</translation>
    </message>
    <message>
        <source>Nr. %1, Rechner %2, Benutzer %3:</source>
        <translation>No. %1, computer %2, user %3:</translation>
    </message>
    <message>
        <source>Beweiskette gebrochen, kein Nachweis</source>
        <translation>Chain of evidence broken, no proof</translation>
    </message>
    <message>
        <source>Nr. %1</source>
        <translation>No. %1</translation>
    </message>
    <message>
        <source>Tagesaufzeichnung Nr. %1</source>
        <translation>daily record no. %1</translation>
    </message>
    <message>
        <source>nicht lesbar: %1</source>
        <translation>unreadable: %1</translation>
    </message>
    <message numerus="yes">
        <source>dazu %1 nicht lesbare Aufzeichnungen des Geräts</source>
        <translation>
            <numerusform>and %1 unreadable record of the device</numerusform>
            <numerusform>and %1 unreadable records of the device</numerusform>
        </translation>
    </message>
    <message>
        <source>Beweiskette gebrochen: Das Archiv wurde nachträglich geändert. Dieser Bericht ist kein Nachweis und keine Übergabe an den Betrieb; &quot;kv4100-cli archive verify %1&quot; nennt, was nicht stimmt.</source>
        <translation>Chain of evidence broken: the archive was changed after the fact. This report is no proof and no handover to the farm; &quot;kv4100-cli archive verify %1&quot; names what does not match.</translation>
    </message>
    <message>
        <source>Im Zeitraum %1 bis %2 liegen keine Aufzeichnungen; der Bericht ist keine Übergabe an den Betrieb.</source>
        <translation>There are no records from %1 to %2; the report is no handover to the farm.</translation>
    </message>
    <message>
        <source>offen</source>
        <translation>open</translation>
    </message>
    <message>
        <source>%1 (Nachweis %2)</source>
        <translation>%1 (certificate %2)</translation>
    </message>
    <message>
        <source>Offene Tage</source>
        <translation>Open days</translation>
    </message>
    <message>
        <source>Keiner: Jeder Tag mit Kastrationen hat seine Komplikationen und wurde am Tag ausgelesen.</source>
        <translation>None: every day with castrations has its complications and was read out on the day.</translation>
    </message>
    <message>
        <source>Für diese Tage fehlen die Komplikationen oder die Auslesung am selben Tag:</source>
        <translation>These days lack their complications or a read-out on the same day:</translation>
    </message>
    <message>
        <source>Jede Kastration des Zeitraums</source>
        <translation>Every castration of the period</translation>
    </message>
    <message>
        <source>Zeit</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>Kanal</source>
        <translation>Channel</translation>
    </message>
    <message>
        <source>Begasung (s)</source>
        <translation>Gassing (s)</translation>
    </message>
    <message>
        <source>in der Maske (s)</source>
        <translation>In the mask (s)</translation>
    </message>
    <message>
        <source>Gassensor: Warnungen und Fehler</source>
        <translation>Gas sensor: warnings and errors</translation>
    </message>
    <message>
        <source>keine</source>
        <translation>none</translation>
    </message>
    <message>
        <source>Bemerkungen / Komplikationen</source>
        <translation>Remarks / complications</translation>
    </message>
    <message>
        <source>Besprechung der Komplikationen mit dem Tierarzt</source>
        <translation>Review of the complications with the vet</translation>
    </message>
    <message>
        <source>Zuletzt am %1 mit %2</source>
        <translation>Last on %1 with %2</translation>
    </message>
    <message>
        <source>Keine eingetragen.</source>
        <translation>None recorded.</translation>
    </message>
    <message>
        <source>Fällig: Die Besprechung ist halbjährlich, die letzte liegt mehr als sechs Monate zurück.</source>
        <translation>Due: the review is half-yearly, and the last one is more than six months ago.</translation>
    </message>
    <message>
        <source>Auslesung Nr. %1: beim Archiv-Server eingegangen am %2 (Rolle %3)</source>
        <translation>Read-out no. %1: received by the archive server on %2 (role %3)</translation>
    </message>
</context>
<context>
    <name>ArchiveSource</name>
    <message>
        <source>Kein Archiv-Server eingestellt.</source>
        <translation>No archive server set.</translation>
    </message>
</context>
<context>
    <name>ArchiveSync</name>
    <message>
        <source>Nicht übernommen: %1</source>
        <translation>Not taken: %1</translation>
    </message>
</context>
<context>
    <name>BackupReminder</name>
    <message>
        <source>Das Archiv ist noch nie gesichert worden; es ist der einzige Nachweis der Kastrationen. „Archiv sichern …“ legt eine geprüfte Kopie ab, etwa auf einem USB-Stick.</source>
        <translation>The archive has never been backed up; it is the only proof of the castrations. “Back up archive …” stores a checked copy, on a USB stick for instance.</translation>
    </message>
    <message>
        <source>Das Archiv ist seit %1 Tagen nicht gesichert worden (zuletzt am %2). „Archiv sichern …“ legt eine geprüfte Kopie ab.</source>
        <translation>The archive has not been backed up for %1 days (last on %2). “Back up archive …” stores a checked copy.</translation>
    </message>
</context>
<context>
    <name>BoardNames</name>
    <message>
        <source>Hauptplatine</source>
        <translation>Main board</translation>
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
        <source>aktiv</source>
        <translation>active</translation>
    </message>
    <message>
        <source>verstummt</source>
        <translation>silent</translation>
    </message>
    <message>
        <source>getrennt</source>
        <translation>disconnected</translation>
    </message>
    <message>
        <source>nicht gesehen</source>
        <translation>not seen</translation>
    </message>
</context>
<context>
    <name>CanLink</name>
    <message>
        <source>CAN-Adapter kann nicht geöffnet werden: %1</source>
        <translation>CAN adapter cannot be opened: %1</translation>
    </message>
    <message>
        <source>CAN-Adapter nicht mehr verfügbar: %1</source>
        <translation>CAN adapter no longer available: %1</translation>
    </message>
</context>
<context>
    <name>CastrationTexts</name>
    <message>
        <source>Links</source>
        <translation>Left</translation>
    </message>
    <message>
        <source>Rechts</source>
        <translation>Right</translation>
    </message>
    <message>
        <source>Mitte</source>
        <translation>Middle</translation>
    </message>
    <message>
        <source>Sensor aus</source>
        <translation>Sensor off</translation>
    </message>
    <message>
        <source>Sensor nicht IO</source>
        <translation>Sensor not OK</translation>
    </message>
    <message>
        <source>Fehler Strom</source>
        <translation>Current fault</translation>
    </message>
    <message>
        <source>Fehler Messwertdifferenz</source>
        <translation>Measurement difference fault</translation>
    </message>
    <message>
        <source>Fehler Analogeingang U-Ref</source>
        <translation>Analog input U-Ref fault</translation>
    </message>
    <message>
        <source>Fehler Analogeingang U-Sensor</source>
        <translation>Analog input U-Sensor fault</translation>
    </message>
    <message>
        <source>Aufwärmphase aktiv</source>
        <translation>Warm-up active</translation>
    </message>
</context>
<context>
    <name>ChainCheck</name>
    <message>
        <source>Gerät %1: %2</source>
        <translation>Device %1: %2</translation>
    </message>
    <message>
        <source>Gerät %1: keine Auslesungen.</source>
        <translation>Device %1: no read-outs.</translation>
    </message>
    <message>
        <source>Gerät %1: Beweiskette intakt bis Auslesung Nr. %2 vom %3, Prüfsumme %4.</source>
        <translation>Device %1: chain of evidence intact up to read-out no. %2 of %3, checksum %4.</translation>
    </message>
    <message>
        <source>Gerät %1: Beweiskette gebrochen.</source>
        <translation>Device %1: chain of evidence broken.</translation>
    </message>
    <message>
        <source>Auslesung Nr. %1 vom %2 (%3, Rechner %4, Benutzer %5): ihre Aufzeichnungen oder Angaben wurden nachträglich geändert, entfernt oder hinzugefügt.</source>
        <translation>Read-out no. %1 of %2 (%3, computer %4, user %5): its records or details were changed, removed or added afterwards.</translation>
    </message>
    <message>
        <source>Auslesung Nr. %1 fehlt.</source>
        <translation>Read-out no. %1 is missing.</translation>
    </message>
    <message>
        <source>Aufzeichnungen ohne Auslesung: %1.</source>
        <translation>Records without a read-out: %1.</translation>
    </message>
    <message>
        <source>Tagessummen, die nicht zu ihren Aufzeichnungen passen: %1, die erste vom %2.</source>
        <translation>Day totals that do not match their records: %1, the first of %2.</translation>
    </message>
    <message>
        <source>Die Zahl der Kastrationen in der Geräteliste stimmt nicht mit den Aufzeichnungen überein.</source>
        <translation>The number of castrations in the device list does not match the records.</translation>
    </message>
    <message>
        <source>Rechner %1, Benutzer %2</source>
        <translation>computer %1, user %2</translation>
    </message>
    <message>
        <source>Gerät %1: %2 Beweisketten intakt.</source>
        <translation>Device %1: %2 chains of evidence intact.</translation>
    </message>
    <message>
        <source>%1: bis Auslesung Nr. %2 vom %3, Prüfsumme %4.</source>
        <translation>%1: up to read-out no. %2 of %3, checksum %4.</translation>
    </message>
    <message>
        <source>Auslesung Nr. %1 (%2) fehlt.</source>
        <translation>Read-out no. %1 (%2) is missing.</translation>
    </message>
    <message>
        <source>Kastrationen, die nur noch als Kopie einer weiteren Auslesung vorliegen, nicht als Aufzeichnung: %1.</source>
        <translation>Castrations held only as another read-out&apos;s copy, not as a record: %1.</translation>
    </message>
    <message>
        <source>Tage, deren geltende Tagesaufzeichnung fehlt oder gegen eine ersetzte vertauscht wurde: %1, der erste vom %2.</source>
        <translation>Days whose standing daily record is missing or was swapped with a replaced one: %1, the first on %2.</translation>
    </message>
    <message>
        <source>Zeitraum oder Zahl der Tagesaufzeichnungen in der Geräteliste stimmen nicht mit den Aufzeichnungen überein.</source>
        <translation>The span or the number of daily records in the device list does not match the records.</translation>
    </message>
</context>
<context>
    <name>CliArchive</name>
    <message>
        <source>Kein Archiv angegeben.</source>
        <translation>No archive given.</translation>
    </message>
    <message>
        <source>Das Archiv %1 gibt es nicht.</source>
        <translation>The archive %1 does not exist.</translation>
    </message>
    <message>
        <source>Das Gerät %1 ist nicht im Archiv %2.</source>
        <translation>The device %1 is not in the archive %2.</translation>
    </message>
    <message>
        <source>Gerät</source>
        <translation>Device</translation>
    </message>
    <message>
        <source>erster Tag</source>
        <translation>first day</translation>
    </message>
    <message>
        <source>letzter Tag</source>
        <translation>last day</translation>
    </message>
    <message>
        <source>Kastrationen</source>
        <translation>Castrations</translation>
    </message>
    <message>
        <source>Tagesaufzeichnungen</source>
        <translation>Daily records</translation>
    </message>
    <message>
        <source>Betrieb</source>
        <translation>Farm</translation>
    </message>
    <message>
        <source>Datum</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>links</source>
        <translation>left</translation>
    </message>
    <message>
        <source>rechts</source>
        <translation>right</translation>
    </message>
    <message>
        <source>Mitte</source>
        <translation>middle</translation>
    </message>
    <message>
        <source>Tageszähler</source>
        <translation>Daily counter</translation>
    </message>
    <message>
        <source>Quelle</source>
        <translation>Source</translation>
    </message>
    <message>
        <source>Nr.</source>
        <translation>No.</translation>
    </message>
    <message>
        <source>Ausgelesen am</source>
        <translation>Read out on</translation>
    </message>
    <message>
        <source>Geräteuhr</source>
        <translation>Device clock</translation>
    </message>
    <message>
        <source>Aufzeichnungen</source>
        <translation>Records</translation>
    </message>
    <message>
        <source>im Gerät</source>
        <translation>in the device</translation>
    </message>
    <message>
        <source>neu</source>
        <translation>new</translation>
    </message>
    <message>
        <source>berichtigt</source>
        <translation>corrected</translation>
    </message>
    <message>
        <source>Rechner</source>
        <translation>Computer</translation>
    </message>
    <message>
        <source>Benutzer</source>
        <translation>User</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>Prüfsumme (SHA-256)</source>
        <translation>Checksum (SHA-256)</translation>
    </message>
    <message>
        <source>Der Zeitraum %1 bis %2 ist leer.</source>
        <translation>The period %1 to %2 is empty.</translation>
    </message>
    <message>
        <source>zuletzt ausgelesen</source>
        <translation>last read out</translation>
    </message>
    <message>
        <source>Kastrationen 30 Tage</source>
        <translation>castrations 30 days</translation>
    </message>
    <message>
        <source>Service-Datum</source>
        <translation>service date</translation>
    </message>
    <message>
        <source>bis zum Service</source>
        <translation>until service</translation>
    </message>
    <message>
        <source>fällig etwa</source>
        <translation>due about</translation>
    </message>
    <message>
        <source>Hinweis</source>
        <translation>note</translation>
    </message>
    <message>
        <source>Zeit</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>Parameter</source>
        <translation>Parameter</translation>
    </message>
    <message>
        <source>alt</source>
        <translation>old</translation>
    </message>
    <message>
        <source>durch</source>
        <translation>by</translation>
    </message>
    <message>
        <source>Werkzeug</source>
        <translation>tool</translation>
    </message>
    <message>
        <source>Maschine</source>
        <translation>machine</translation>
    </message>
    <message>
        <source>Kein Archiv-Server eingestellt: KV4100_ARCHIVE_SERVER=postgresql://BENUTZER@RECHNER/DATENBANK oder im Fenster unter Einstellungen.</source>
        <translation>No archive server set: KV4100_ARCHIVE_SERVER=postgresql://USER@HOST/DATABASE or in the window.</translation>
    </message>
    <message>
        <source>1 Auslesung</source>
        <translation>1 read-out</translation>
    </message>
    <message>
        <source>%1 Auslesungen</source>
        <translation>%1 read-outs</translation>
    </message>
    <message>
        <source>1 Eintrag</source>
        <translation>1 entry</translation>
    </message>
    <message>
        <source>%1 Einträge</source>
        <translation>%1 entries</translation>
    </message>
    <message>
        <source>Gesendet: %1, %2; empfangen: %3, %4.</source>
        <translation>Sent: %1, %2; received: %3, %4.</translation>
    </message>
    <message>
        <source>Keine Geräte im Archiv %1.</source>
        <translation>No devices in the archive %1.</translation>
    </message>
    <message>
        <source>--to %1 liegt nach heute (%2): Ein Nachweis reicht höchstens bis heute.</source>
        <translation>--to %1 is after today (%2): a report reaches up to today at most.</translation>
    </message>
    <message>
        <source>Archiv-Server %1 eingerichtet (Version %2): die Gruppe %3 liest und fügt hinzu, ändern und löschen kann sie nichts.</source>
        <translation>Archive server %1 set up (version %2): the group %3 reads and adds, it can change or delete nothing.</translation>
    </message>
    <message>
        <source>Archiv-Server weicht ab: %1</source>
        <translation>Archive server differs: %1</translation>
    </message>
    <message>
        <source>Komplikationen</source>
        <translation>Complications</translation>
    </message>
    <message>
        <source>Bemerkungen</source>
        <translation>Remarks</translation>
    </message>
    <message>
        <source>%1 liegt nach heute: Komplikationen werden für einen Arbeitstag eingetragen, der war.</source>
        <translation>%1 is after today: complications are entered for a working day that has been.</translation>
    </message>
    <message>
        <source>%1, Gerät %2: %3</source>
        <translation>%1, device %2: %3</translation>
    </message>
    <message>
        <source>; sachkundige Person: %1</source>
        <translation>; trained person: %1</translation>
    </message>
    <message>
        <source>%1 (Nachweis %2)</source>
        <translation>%1 (certificate %2)</translation>
    </message>
    <message>
        <source>Gerät %1: von %2 bis %3 ist kein Tag offen.</source>
        <translation>Device %1: no day from %2 to %3 is open.</translation>
    </message>
    <message>
        <source>offen</source>
        <translation>open</translation>
    </message>
    <message>
        <source>1 Tag offen</source>
        <translation>1 day open</translation>
    </message>
    <message>
        <source>%1 Tage offen</source>
        <translation>%1 days open</translation>
    </message>
</context>
<context>
    <name>CliArchiveFile</name>
    <message>
        <source>Auslesungen</source>
        <translation>Read-outs</translation>
    </message>
</context>
<context>
    <name>CliFarmRecords</name>
    <message>
        <source>überfällig</source>
        <translation>past due</translation>
    </message>
    <message>
        <source>in 90 Tagen fällig</source>
        <translation>due within 90 days</translation>
    </message>
    <message>
        <source>Betrieb</source>
        <translation>Farm</translation>
    </message>
    <message>
        <source>Arzneimittel</source>
        <translation>Medicine</translation>
    </message>
    <message>
        <source>ab</source>
        <translation>from</translation>
    </message>
    <message>
        <source>Menge je Ferkel</source>
        <translation>Dose per piglet</translation>
    </message>
    <message>
        <source>Wartezeit (Tage)</source>
        <translation>Withdrawal (days)</translation>
    </message>
    <message>
        <source>Lieferant</source>
        <translation>Supplier</translation>
    </message>
    <message>
        <source>Beleg</source>
        <translation>Proof</translation>
    </message>
    <message>
        <source>Tierarzt</source>
        <translation>Vet</translation>
    </message>
    <message>
        <source>Hinweis</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>nicht mehr verwendet</source>
        <translation>no longer used</translation>
    </message>
    <message>
        <source>Betrieb %1: %2 ab %3 eingetragen.</source>
        <translation>Farm %1: %2 entered from %3.</translation>
    </message>
    <message>
        <source>Betrieb %1: %2 ab %3 nicht mehr verwendet.</source>
        <translation>Farm %1: %2 no longer used from %3.</translation>
    </message>
    <message>
        <source>Der Arzneimittelnachweis hat keine Zeile: von %1 bis %2 gibt es keinen Tag mit Kastrationen an einem Betrieb mit eingetragenen Arzneimitteln.</source>
        <translation>The drug log has no line: from %1 to %2 there is no day with castrations at a farm with medicines entered.</translation>
    </message>
    <message>
        <source>%1 liegt nach heute: eingetragen wird, was getan ist.</source>
        <translation>%1 is after today: what is entered is what has been done.</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Nachweis-Nr.</source>
        <translation>Certificate no.</translation>
    </message>
    <message>
        <source>Sachkunde seit</source>
        <translation>Certified since</translation>
    </message>
    <message>
        <source>letzte Überprüfung</source>
        <translation>last check</translation>
    </message>
    <message>
        <source>nächste Überprüfung</source>
        <translation>next check</translation>
    </message>
    <message>
        <source>letzte Fortbildung</source>
        <translation>last course</translation>
    </message>
    <message>
        <source>nächste Fortbildung</source>
        <translation>next course</translation>
    </message>
    <message>
        <source>kein Sachkundenachweis eingetragen</source>
        <translation>no certificate entered</translation>
    </message>
    <message>
        <source>Betrieb %1: Besprechung am %2 mit %3 eingetragen.</source>
        <translation>Farm %1: review on %2 with %3 entered.</translation>
    </message>
    <message>
        <source>Datum</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>Bemerkung</source>
        <translation>Remark</translation>
    </message>
    <message>
        <source>Betrieb %1: keine Besprechung mit dem Tierarzt in den letzten sechs Monaten.</source>
        <translation>Farm %1: no review with the vet in the last six months.</translation>
    </message>
</context>
<context>
    <name>CliOptions</name>
    <message>
        <source>Option %1 braucht einen Wert.</source>
        <translation>Option %1 needs a value.</translation>
    </message>
    <message>
        <source>--timeout erwartet Sekunden zwischen 0 und 86400, nicht &quot;%1&quot;.</source>
        <translation>--timeout expects seconds between 0 and 86400, not &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>Unbekannte Option: %1</source>
        <translation>Unknown option: %1</translation>
    </message>
    <message>
        <source>Kein Befehl angegeben.</source>
        <translation>No command given.</translation>
    </message>
    <message>
        <source>Unbekannter Befehl: %1</source>
        <translation>Unknown command: %1</translation>
    </message>
    <message>
        <source>%1 oder %2</source>
        <translation>%1 or %2</translation>
    </message>
    <message>
        <source>Unvollständiger Befehl: %1 (%2)</source>
        <translation>Incomplete command: %1 (%2)</translation>
    </message>
    <message>
        <source>Unbekannter Befehl: %1 (%2)</source>
        <translation>Unknown command: %1 (%2)</translation>
    </message>
    <message>
        <source>Zu wenige Angaben für &quot;%1&quot;.</source>
        <translation>Too few arguments for &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>Unerwartetes Argument: %1</source>
        <translation>Unexpected argument: %1</translation>
    </message>
    <message>
        <source>Parameter &quot;%1&quot; gibt es nicht: erlaubt sind die Nummern 0 bis %2.</source>
        <translation>Parameter &quot;%1&quot; does not exist: allowed are the numbers 0 to %2.</translation>
    </message>
    <message>
        <source>Hilfe: kv4100-cli --help</source>
        <translation>Help: kv4100-cli --help</translation>
    </message>
    <message>
        <source>%1 erwartet ein Datum als JJJJ-MM-TT, nicht &quot;%2&quot;.</source>
        <translation>%1 expects a date as YYYY-MM-DD, not &quot;%2&quot;.</translation>
    </message>
    <message>
        <source>--from liegt nach --to.</source>
        <translation>--from is after --to.</translation>
    </message>
    <message>
        <source>archive report braucht -o DATEI.pdf.</source>
        <translation>archive report needs -o FILE.pdf.</translation>
    </message>
    <message>
        <source>service report braucht -o DATEI.pdf.</source>
        <translation>service report needs -o FILE.pdf.</translation>
    </message>
    <message>
        <source>service report braucht das Archiv (ohne --no-archive).</source>
        <translation>service report needs the archive (without --no-archive).</translation>
    </message>
    <message>
        <source>--all-machines gilt für archive sync.</source>
        <translation>--all-machines applies to archive sync.</translation>
    </message>
    <message>
        <source>archive export braucht -o DATEI.</source>
        <translation>archive export needs -o FILE.</translation>
    </message>
    <message>
        <source>--serial gilt für archive export; die anderen Befehle nennen das Gerät ohne Option.</source>
        <translation>--serial applies to archive export; the other commands name the device without an option.</translation>
    </message>
    <message>
        <source>--strict gilt für records castrations und records daily.</source>
        <translation>--strict applies to records castrations and records daily.</translation>
    </message>
    <message>
        <source>--repair gilt für archive sync.</source>
        <translation>--repair applies to archive sync.</translation>
    </message>
    <message>
        <source>--group gilt für archive server setup.</source>
        <translation>--group applies to archive server setup.</translation>
    </message>
    <message>
        <source>archive complications erwartet ein Datum als JJJJ-MM-TT, nicht &quot;%1&quot;.</source>
        <translation>archive complications expects a date as YYYY-MM-DD, not &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>archive complications braucht &quot;none&quot; oder ART=ANZAHL mit den Arten awake, breathing, circulation, allergic, death.</source>
        <translation>archive complications needs &quot;none&quot; or KIND=COUNT with the kinds awake, breathing, circulation, allergic, death.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; ist keine Komplikation mit Anzahl. %2</source>
        <translation>&quot;%1&quot; is no complication with a count. %2</translation>
    </message>
    <message>
        <source>%1 ist zweimal angegeben.</source>
        <translation>%1 is given twice.</translation>
    </message>
    <message>
        <source>--server gilt für archive machines, days, duties, readouts, csv, verify und params.</source>
        <translation>--server applies to archive machines, days, duties, readouts, csv, verify and params.</translation>
    </message>
    <message>
        <source>--detail gilt für archive report.</source>
        <translation>--detail applies to archive report.</translation>
    </message>
    <message>
        <source>--name, --supplier, --proof, --withdrawal, --dose, --since und --discontinued gelten für archive medicine add.</source>
        <translation>--name, --supplier, --proof, --withdrawal, --dose, --since and --discontinued apply to archive medicine add.</translation>
    </message>
    <message>
        <source>--vet gilt für archive medicine add und archive review add.</source>
        <translation>--vet applies to archive medicine add and archive review add.</translation>
    </message>
    <message>
        <source>--certified gilt für archive persons add.</source>
        <translation>--certified applies to archive persons add.</translation>
    </message>
    <message>
        <source>--certificate gilt für archive complications und archive persons add.</source>
        <translation>--certificate applies to archive complications and archive persons add.</translation>
    </message>
    <message>
        <source>--note gilt für archive complications und archive review add.</source>
        <translation>--note applies to archive complications and archive review add.</translation>
    </message>
    <message>
        <source>archive medicine add braucht --farm NAME und --name TEXT.</source>
        <translation>archive medicine add needs --farm NAME and --name TEXT.</translation>
    </message>
    <message>
        <source>archive persons check und course brauchen NAME und DATUM.</source>
        <translation>archive persons check and course need NAME and DATE.</translation>
    </message>
    <message>
        <source>archive persons add braucht NAME, --certificate NR und --certified DATUM.</source>
        <translation>archive persons add needs NAME, --certificate NO and --certified DATE.</translation>
    </message>
    <message>
        <source>archive review add braucht DATUM, --farm NAME und --vet NAME.</source>
        <translation>archive review add needs DATE, --farm NAME and --vet NAME.</translation>
    </message>
    <message>
        <source>--withdrawal erwartet die Wartezeit in Tagen (0 bis 3650), nicht &quot;%1&quot;.</source>
        <translation>--withdrawal expects the withdrawal period in days (0 to 3650), not &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>--dose erwartet die Menge je Ferkel als Zahl mit Einheit, etwa &quot;0,5 ml&quot;, nicht &quot;%1&quot;.</source>
        <translation>--dose expects the amount per piglet as a number with a unit, such as &quot;0,5 ml&quot;, not &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>--person gilt für archive complications.</source>
        <translation>--person applies to archive complications.</translation>
    </message>
    <message>
        <source>archive druglog braucht -o DATEI.csv oder -o DATEI.pdf.</source>
        <translation>archive druglog needs -o FILE.csv or -o FILE.pdf.</translation>
    </message>
    <message>
        <source>--json gilt für status, archive machines, days, duties, readouts, params, medicine list, persons und review list.</source>
        <translation>--json applies to status, archive machines, days, duties, readouts, params, medicine list, persons and review list.</translation>
    </message>
    <message>
        <source>Aufruf: kv4100-cli [Optionen] BEFEHL

Servicearbeiten am Kestrivon4100 ohne Fenster.

Befehle:
  status                     Zustand der Platinen, Seriennummer, Geräteuhr, Heizung
                             und Gassensor
  params read [-o DATEI]     alle Parameter lesen und als Parameterdatei schreiben
                             (ohne -o auf die Standardausgabe)
  params write DATEI [--force]
                             Parameterdatei ins Gerät schreiben
  params set N WERT [--force]
                             Parameter N (0 bis 63) ändern und zurücklesen
                             (auch negativ: params set 8 -40; ein Datum auch als
                             JJJJ-MM-TT; die Seriennummer nur mit --force)
  clock set                  Geräteuhr auf die Uhrzeit des Rechners stellen
  service report -o DATEI.pdf [--technician NAME]
                             Servicebericht des Besuchs: liest die Parameter, lädt die
                             Kastrationen ins Archiv und schreibt den Bericht
                             (der Name des Technikers bleibt gemerkt)
  records castrations [-o DATEI.csv] [--service] [--strict]
                             Kastrationen laden und als CSV schreiben
                             (--service: mit den Gassensorwerten)
  records daily [-o DATEI.csv] [--strict]
                             Tagesaufzeichnungen laden und als CSV schreiben

Archiv (ohne Gerät; Datum als JJJJ-MM-TT):
  archive machines [--due] [--json]
                             die Geräte im Archiv; --due: nach Fälligkeit des Service
                             mit Service-Datum, Reststück und Hinweis
  archive days SERIENNR [--from DATUM] [--to DATUM] [--json]
                             Kastrationen pro Tag aus beiden Aufzeichnungen
  archive complications SERIENNR DATUM none|ART=N... [--person NAME]
                 [--certificate NR] [--note TEXT]
                             Komplikationen des Tages eintragen (ART: awake,
                             breathing, circulation, allergic, death) mit der
                             sachkundigen Person; eine spätere Eintragung steht über
                             der früheren, die bleibt
  archive duties SERIENNR [--from DATUM] [--to DATUM] [--json]
                             offene Tage: Kastrationen ohne Komplikationen oder ohne
                             Auslesung am selben Tag
  archive medicine add --farm NAME --name TEXT [--supplier TEXT] [--proof TEXT]
                 [--vet NAME] [--withdrawal TAGE] [--dose MENGE] [--since DATUM]
                 [--discontinued]
                             Arzneimittel des Betriebs für Kastrationstage eintragen
                             (Menge je Ferkel als Zahl mit Einheit, etwa &quot;0,5 ml&quot;);
                             ab --since (Vorgabe heute) steht der Eintrag über dem
                             früheren gleichen Namens, der bleibt; --discontinued: ab
                             dann nicht mehr verwendet
  archive medicine list [--farm NAME] [--json]
                             die Arzneimittel der Betriebe, wie sie heute stehen
  archive druglog SERIENNR [--from DATUM] [--to DATUM] [--farm NAME]
                 -o DATEI.csv|DATEI.pdf
                             Arzneimittelnachweis: je Tag mit Kastrationen und
                             Arzneimittel des Betriebs eine Zeile mit Menge,
                             Wartezeit und sachkundiger Person
  archive persons [--due] [--json]
                             die sachkundigen Personen mit der nächsten Überprüfung
                             und Fortbildung (--due: nur fällige und in 90 Tagen)
  archive persons add NAME --certificate NR --certified DATUM
  archive persons check NAME DATUM
  archive persons course NAME DATUM
                             Sachkundenachweis, Überprüfung der praktischen
                             Fähigkeiten, Fortbildungsschulung eintragen
  archive review add DATUM --farm NAME --vet NAME [--note TEXT]
  archive review list [--farm NAME] [--json]
                             halbjährliche Besprechung der Komplikationen mit dem
                             Betreuungstierarzt
  archive readouts SERIENNR [--json]
                             die Auslesungen des Geräts mit ihren Prüfsummen (mit
                             --server: wann der Server sie annahm und von wem)
  archive report SERIENNR [--from DATUM] [--to DATUM] [--farm NAME] [--detail]
                 -o DATEI.pdf
                             Nachweis als PDF, zugleich die Übergabe an den Betrieb
                             (Vorgabe: seit der letzten Übergabe an ihn); --detail:
                             mit jeder Kastration, ihren Zeiten und dem Gassensor
  archive csv SERIENNR [--from DATUM] [--to DATUM] [-o DATEI.csv] [--service]
                             die Kastrationen des Zeitraums als CSV
  archive verify [SERIENNR]  Beweiskette jedes Geräts nachrechnen
  archive params SERIENNR [--json]
                             geänderte Einstellungen des Geräts: alt, neu, wann,
                             ob mit dem Werkzeug oder an der Maschine
  archive sync [--all-machines] [--repair]
                             mit dem Archiv-Server abgleichen: schickt, was ihm fehlt,
                             und holt, was andere Rechner zu den Geräten dieses Archivs
                             brachten (--all-machines: zu allen Geräten); vergleicht,
                             was der Server von den Auslesungen dieses Rechners hält
                             (--repair: schickt erneut, was ihm davon fehlt)
  archive server setup [--group ROLLE]
                             für den Administrator der Datenbank: richtet das Archiv
                             auf dem Server ein oder bringt es auf den Stand dieser
                             Version; die Gruppe der Techniker (Vorgabe kv4100) darf
                             lesen und hinzufügen, nichts ändern
  archive backup DATEI       geprüfte Kopie des Archivs, auch während andere Programme
                             hineinschreiben
  archive export -o DATEI [--serial SERIENNR]... [--farm NAME] [--from DATUM]
                 [--to DATUM]
                             Archivdatei für den Betrieb: nur diese Geräte (oder die
                             des Betriebs) mit Auslesungen, Beweisketten, Bemerkungen
                             und Übergaben; ein Zeitraum wählt ganze Auslesungen
  archive import DATEI       übernimmt, was DATEI hält und das Archiv nicht (Archiv
                             eines anderen Rechners, Export, Sicherung); in ein neues
                             Archiv: die Sicherung wiederherstellen

Optionen:
  --can WERT        CAN-Adapter wie KV4100_CAN: pcan, sim, PLUGIN:SCHNITTSTELLE
                    oder replay:DATEI[@4x] (aufgezeichneter Verkehr)
  --timeout S       Sekunden, die auf die Hauptplatine gewartet wird (Vorgabe 10)
  --json            status, archive machines, days, duties, readouts, params,
                    medicine list, persons und review list in maschinenlesbarer
                    Form
  -o DATEI          Ergebnis in DATEI statt auf die Standardausgabe
  --no-archive      records, params, clock: nichts ins Archiv übernehmen
  --strict          records: mit 6 enden, wenn das Gerät Aufzeichnungen hält, die
                    nicht lesbar sind (sonst 0: Datei und Archiv halten alles
                    Lesbare, die übrigen sind mit Nummer benannt und archiviert)
  --force           params: auch Werte schreiben, die nicht plausibel sind
                    (etwa über 100 °C oder eine negative Anzahl), und eine neue
                    Seriennummer
  --server          archive machines, days, duties, readouts, csv, verify, params:
                    das Archiv auf dem Archiv-Server (alle Rechner) statt der
                    Datei
  --lang de|en      Sprache der Meldungen (Vorgabe: die des Desktops, sonst Englisch)
  --help            diese Hilfe
  --version         Version

Umgebung: KV4100_CAN wählt den Adapter, KV4100_SIM die Optionen des simulierten
Geräts (siehe kv4100-sim --help), KV4100_ARCHIVE die Archivdatei, KV4100_LANG die
Sprache, KV4100_ARCHIVE_SERVER den Archiv-Server (postgresql://BENUTZER@RECHNER:5432/
DATENBANK; das Kennwort aus ~/.pgpass oder PGPASSWORD), KV4100_ARCHIVE_WAIT die
Sekunden, die ein Befehl auf ein anderes Programm wartet, das ins Archiv schreibt
(Vorgabe 60), KV4100_SERVER_WAIT die Sekunden, die eine Anweisung auf den
Archiv-Server wartet (Vorgabe 60).

Rückgabewert: 0 erledigt; 1 Adapter nicht geöffnet, Hauptplatine antwortet nicht oder
verstummt; 2 falscher Aufruf, Datei oder Archiv nicht lesbar, Datei oder
Standardausgabe nicht schreibbar; 3 erledigt, aber Zeilen oder Parameter ausgelassen,
oder keine Parameterdatei; 4 erledigt, aber Aufzeichnungen, Parameter,
Schreibvorgänge oder die Übergabe eines Nachweises nicht archiviert, oder archive
verify konnte das Archiv nicht wie erwartet lesen; 5 Beweiskette des Archivs gebrochen
(archive verify; archive report: Nachweis als ungültig gekennzeichnet); 6 erledigt,
aber das Gerät hält nicht lesbare Aufzeichnungen (nur mit --strict).
archive duties: 0 nichts offen; 6 mindestens ein Tag offen.
archive persons --due: 0 nichts fällig; 6 mindestens eine Person fällig.
archive sync: 0 abgeglichen; 1 Archiv-Server nicht erreichbar oder ohne Antwort;
4 vom Server abgelehnt (Anmeldung, Datenbank, Version, nicht eingerichtet) oder
Auslesungen nicht übernommen; 5 der Server hält von Auslesungen dieses Archivs
anderes als das Archiv.
archive backup, export: 0 geschrieben und geprüft; 4 nicht geschrieben oder Prüfung
nicht bestanden (keine Datei bleibt zurück, eine frühere bleibt, wie sie war).
archive import: 0 übernommen (auch wenn nichts neu war); 2 Datei fehlt oder ist kein
Archiv; 4 Archiv einer anderen Programmversion oder nicht ganz übernommen; 5 eine
Beweiskette der Datei nicht intakt oder sie setzt dieses Archiv fort: nichts übernommen.
</source>
        <translation>Usage: kv4100-cli [options] COMMAND

Service work on the Kestrivon4100 without a window.

Commands:
  status                     state of the boards, serial number, device clock, heater
                             and gas sensor
  params read [-o FILE]      read all parameters and write them as a parameter file
                             (without -o to standard output)
  params write FILE [--force]
                             write a parameter file into the device
  params set N VALUE [--force]
                             change parameter N (0 to 63) and read it back
                             (also below zero: params set 8 -40; a date also as
                             YYYY-MM-DD; the serial number only with --force)
  clock set                  set the device clock to the computer&apos;s time
  service report -o FILE.pdf [--technician NAME]
                             service report of the visit: reads the parameters,
                             downloads the castrations into the archive and writes
                             the report (the technician&apos;s name is remembered)
  records castrations [-o FILE.csv] [--service] [--strict]
                             download the castrations and write them as CSV
                             (--service: with the gas sensor values)
  records daily [-o FILE.csv] [--strict]
                             download the daily records and write them as CSV

Archive (no device needed; dates as YYYY-MM-DD):
  archive machines [--due] [--json]
                             the devices in the archive; --due: by when their
                             service is due, with service date, count left and note
  archive days SERIAL [--from DATE] [--to DATE] [--json]
                             castrations per day from both logs
  archive complications SERIAL DATE none|KIND=N... [--person NAME]
                 [--certificate NO] [--note TEXT]
                             enter the day&apos;s complications (KIND: awake,
                             breathing, circulation, allergic, death) with the
                             trained person; a later entry stands over the
                             earlier one, which stays
  archive duties SERIAL [--from DATE] [--to DATE] [--json]
                             open days: castrations without complications or
                             without a read-out on the same day
  archive medicine add --farm NAME --name TEXT [--supplier TEXT] [--proof TEXT]
                 [--vet NAME] [--withdrawal DAYS] [--dose AMOUNT] [--since DATE]
                 [--discontinued]
                             enter a medicine the farm uses on castration days
                             (amount per piglet as a number with a unit, such as
                             &quot;0,5 ml&quot;); from --since (default today) the entry stands
                             over the earlier one of the same name, which stays;
                             --discontinued: no longer used from then
  archive medicine list [--farm NAME] [--json]
                             the farms&apos; medicines as they stand today
  archive druglog SERIAL [--from DATE] [--to DATE] [--farm NAME]
                 -o FILE.csv|FILE.pdf
                             drug log: a line per day with castrations and medicine
                             of the farm, with quantity, withdrawal period and the
                             trained person
  archive persons [--due] [--json]
                             the trained persons with their next practical check
                             and refresher course (--due: only those due, also
                             within 90 days)
  archive persons add NAME --certificate NO --certified DATE
  archive persons check NAME DATE
  archive persons course NAME DATE
                             enter a certificate, a check of the practical skills,
                             a refresher course
  archive review add DATE --farm NAME --vet NAME [--note TEXT]
  archive review list [--farm NAME] [--json]
                             half-yearly review of the complications with the
                             herd vet
  archive readouts SERIAL [--json]
                             the device&apos;s read-outs with their checksums (with
                             --server: when the server took them and from whom)
  archive report SERIAL [--from DATE] [--to DATE] [--farm NAME] [--detail]
                 -o FILE.pdf
                             report as PDF, which is also the handover to the farm
                             (default: since the last handover to it); --detail:
                             with every castration, its times and the gas sensor
  archive csv SERIAL [--from DATE] [--to DATE] [-o FILE.csv] [--service]
                             the period&apos;s castrations as CSV
  archive verify [SERIAL]    recompute every device&apos;s chain of evidence
  archive params SERIAL [--json]
                             the device&apos;s changed settings: old, new, when, and
                             whether with the tool or at the machine
  archive sync [--all-machines] [--repair]
                             sync with the archive server: sends what it lacks and
                             brings what other computers added for this archive&apos;s
                             devices (--all-machines: for every device); compares
                             what the server holds of this computer&apos;s read-outs
                             (--repair: sends again what it lacks of them)
  archive server setup [--group ROLE]
                             for the database&apos;s administrator: sets up the archive
                             on the server or brings it up to this version; the
                             technicians&apos; group (default kv4100) may read and add,
                             change nothing
  archive backup FILE        checked copy of the archive, also while other programs
                             write to it
  archive export -o FILE [--serial SERIAL]... [--farm NAME] [--from DATE]
                 [--to DATE]
                             archive file for the farm: only these devices (or those
                             of the farm) with read-outs, chains of evidence, notes
                             and handovers; a period chooses whole read-outs
  archive import FILE        takes in what FILE holds and the archive lacks (another
                             computer&apos;s archive, an export, a backup); into a new
                             archive: restores the backup

Options:
  --can VALUE       CAN adapter as in KV4100_CAN: pcan, sim, PLUGIN:INTERFACE
                    or replay:FILE[@4x] (recorded traffic)
  --timeout S       seconds to wait for the main board (default 10)
  --json            status, archive machines, days, duties, readouts, params,
                    medicine list, persons and review list in machine-readable
                    form
  -o FILE           result into FILE instead of standard output
  --no-archive      records, params, clock: take nothing into the archive
  --strict          records: end with 6 when the device holds records that cannot
                    be read (otherwise 0: file and archive hold all that is readable,
                    the others are named by number and archived)
  --force           params: write values that are not plausible too
                    (such as above 100 °C or a negative count), and a new
                    serial number
  --server          archive machines, days, duties, readouts, csv, verify, params:
                    the archive on the archive server (all computers) instead of the
                    file
  --lang de|en      language of the messages (default: the desktop&apos;s, else English)
  --help            this help
  --version         version

Environment: KV4100_CAN chooses the adapter, KV4100_SIM the options of the simulated
device (see kv4100-sim --help), KV4100_ARCHIVE the archive file, KV4100_LANG the
language, KV4100_ARCHIVE_SERVER the archive server (postgresql://USER@HOST:5432/
DATABASE; the password from ~/.pgpass or PGPASSWORD), KV4100_ARCHIVE_WAIT the seconds
a command waits for another program writing to the archive (default 60),
KV4100_SERVER_WAIT the seconds a statement waits for the archive server (default 60).

Exit status: 0 done; 1 adapter not opened, main board does not answer or fell
silent; 2 wrong usage, file or archive not readable, file or standard output not
writable; 3 done, but lines or parameters left out, or no parameter file; 4 done,
but records, parameters, writes or a report&apos;s handover not archived, or archive
verify could not read the archive as expected; 5 the archive&apos;s chain of evidence
is broken (archive verify; archive report: the report is marked as no proof); 6 done,
but the device holds unreadable records (with --strict only).
archive duties: 0 nothing open; 6 at least one day open.
archive persons --due: 0 nothing due; 6 at least one person due.
archive sync: 0 synced; 1 archive server not reachable or not answering; 4 refused
by the server (login, database, version, not set up) or read-outs not taken; 5 the
server holds other records of this archive&apos;s read-outs than the archive.
archive backup, export: 0 written and checked; 4 not written or the check failed
(no file is left behind, an earlier one stays as it was).
archive import: 0 taken in (also when nothing was new); 2 file missing or no
archive; 4 archive of another program version or not entirely taken in; 5 a chain
of evidence in the file is not intact or it continues this archive: nothing taken.</translation>
    </message>
</context>
<context>
    <name>CliRunner</name>
    <message>
        <source>CAN-Adapter kann nicht geöffnet werden</source>
        <translation>CAN adapter cannot be opened</translation>
    </message>
    <message>
        <source>%1 (%2 s versucht).</source>
        <translation>%1 (tried for %2 s).</translation>
    </message>
    <message>
        <source>Die Hauptplatine antwortet nicht (%1 s gewartet).</source>
        <translation>The main board does not answer (waited %1 s).</translation>
    </message>
    <message>
        <source>Die Hauptplatine ist während der Arbeit verstummt.</source>
        <translation>The main board fell silent during the work.</translation>
    </message>
    <message>
        <source>Parameter</source>
        <translation>Parameters</translation>
    </message>
    <message>
        <source>Parameter %1 wird nicht beantwortet.</source>
        <translation>Parameter %1 is not answered.</translation>
    </message>
    <message>
        <source>Parameter %1 kann nicht geändert werden.</source>
        <translation>Parameter %1 cannot be changed.</translation>
    </message>
    <message>
        <source>Die Geräteuhr wurde gestellt, aber das Gerät sendet seine Uhrzeit nicht.</source>
        <translation>The device clock was set, but the device does not send its time.</translation>
    </message>
    <message>
        <source>Kastrationen</source>
        <translation>Castrations</translation>
    </message>
    <message>
        <source>Tagesaufzeichnungen</source>
        <translation>Daily records</translation>
    </message>
    <message>
        <source>Die Standardausgabe kann nicht geschrieben werden.</source>
        <translation>Standard output cannot be written.</translation>
    </message>
    <message numerus="yes">
        <source>%1 Parameter auf der Standardausgabe</source>
        <translation>
            <numerusform>%1 parameter to standard output</numerusform>
            <numerusform>%1 parameters to standard output</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 Parameter in %2</source>
        <translation>
            <numerusform>%1 parameter in %2</numerusform>
            <numerusform>%1 parameters in %2</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 Kastrationen auf der Standardausgabe</source>
        <translation>
            <numerusform>%1 castration to standard output</numerusform>
            <numerusform>%1 castrations to standard output</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 Tagesaufzeichnungen auf der Standardausgabe</source>
        <translation>
            <numerusform>%1 daily record to standard output</numerusform>
            <numerusform>%1 daily records to standard output</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 Kastrationen in %2</source>
        <translation>
            <numerusform>%1 castration in %2</numerusform>
            <numerusform>%1 castrations in %2</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 Tagesaufzeichnungen in %2</source>
        <translation>
            <numerusform>%1 daily record in %2</numerusform>
            <numerusform>%1 daily records in %2</numerusform>
        </translation>
    </message>
    <message>
        <source>Nicht geschrieben; mit --force wird er geschrieben.</source>
        <translation>Not written; with --force it is written.</translation>
    </message>
    <message>
        <source>Kein Archiv angegeben.</source>
        <translation>No archive given.</translation>
    </message>
    <message>
        <source>Die Seriennummer (Parameter 31) ist nicht lesbar; kein Servicebericht.</source>
        <translation>The serial number (parameter 31) cannot be read; no service report.</translation>
    </message>
    <message>
        <source>Servicebericht des Geräts %1 in %2</source>
        <translation>Service report of device %1 in %2</translation>
    </message>
    <message>
        <source>%1. Die Arbeit ist nicht fertig geworden.</source>
        <translation>%1. The work was not finished.</translation>
    </message>
    <message>
        <source>Nicht geschrieben; mit --force wird sie geschrieben.</source>
        <translation>Not written; with --force it is written.</translation>
    </message>
</context>
<context>
    <name>DayComplications</name>
    <message>
        <source>Wachzustand während der Narkose</source>
        <translation>awake during the anaesthesia</translation>
    </message>
    <message>
        <source>Störung der Atmung</source>
        <translation>breathing disorder</translation>
    </message>
    <message>
        <source>Herz-Kreislauf-Störung</source>
        <translation>cardiovascular disorder</translation>
    </message>
    <message>
        <source>allergische Reaktion</source>
        <translation>allergic reaction</translation>
    </message>
    <message>
        <source>Tod während oder unmittelbar nach der Narkose</source>
        <translation>death during or right after the anaesthesia</translation>
    </message>
    <message>
        <source>keine Komplikationen</source>
        <translation>no complications</translation>
    </message>
</context>
<context>
    <name>DayDuties</name>
    <message>
        <source>Komplikationen</source>
        <translation>complications</translation>
    </message>
    <message>
        <source>Auslesung am Tag</source>
        <translation>read-out on the day</translation>
    </message>
</context>
<context>
    <name>DeviceSession</name>
    <message>
        <source>Die Aufzeichnungen sind nicht archiviert; der nächste Download versucht es erneut.</source>
        <translation>The records are not archived; the next download tries again.</translation>
    </message>
    <message>
        <source>Archiv: Die Seriennummer (Parameter 31) ist nicht lesbar, die Aufzeichnungen werden nicht archiviert.</source>
        <translation>Archive: The serial number (parameter 31) cannot be read, the records are not archived.</translation>
    </message>
    <message numerus="yes">
        <source>Archiv: %1 neue Kastrationen des Geräts %2 gespeichert.</source>
        <translation>
            <numerusform>Archive: %1 new castration of device %2 stored.</numerusform>
            <numerusform>Archive: %1 new castrations of device %2 stored.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Archiv: %1 neue Tageswerte des Geräts %2 gespeichert, %3 berichtigt.</source>
        <translation>
            <numerusform>Archive: %1 new daily value of device %2 stored, %3 corrected.</numerusform>
            <numerusform>Archive: %1 new daily values of device %2 stored, %3 corrected.</numerusform>
        </translation>
    </message>
    <message>
        <source>Archiv: Die Seriennummer (Parameter 31) ist nicht lesbar, die gelesenen Parameter werden nicht archiviert.</source>
        <translation>Archive: The serial number (parameter 31) cannot be read, the parameters read are not archived.</translation>
    </message>
    <message>
        <source>Die gelesenen Parameter sind nicht archiviert.</source>
        <translation>The parameters read are not archived.</translation>
    </message>
    <message>
        <source>Archiv: Die Seriennummer (Parameter 31) ist nicht lesbar, das Schreiben von Parameter %1 wird nicht archiviert.</source>
        <translation>Archive: The serial number (parameter 31) cannot be read, the write of parameter %1 is not archived.</translation>
    </message>
    <message>
        <source>Das Schreiben von Parameter %1 ist nicht archiviert.</source>
        <translation>The write of parameter %1 is not archived.</translation>
    </message>
    <message>
        <source>Archiv: Die Seriennummer (Parameter 31) ist 0, also nicht gesetzt; die gelesenen Parameter werden nicht archiviert.</source>
        <translation>Archive: the serial number (parameter 31) is 0, that is not set; the parameters read are not archived.</translation>
    </message>
    <message>
        <source>Archiv: Die Seriennummer (Parameter 31) ist 0, also nicht gesetzt; das Schreiben von Parameter %1 wird nicht archiviert.</source>
        <translation>Archive: the serial number (parameter 31) is 0, that is not set; the write of parameter %1 is not archived.</translation>
    </message>
    <message>
        <source>Archiv: Die Seriennummer (Parameter 31) ist 0, also nicht gesetzt; die Aufzeichnungen werden nicht archiviert.</source>
        <translation>Archive: the serial number (parameter 31) is 0, that is not set; the records are not archived.</translation>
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
    <message>
        <source>Servicebericht sichern als</source>
        <translation>Save service report as</translation>
    </message>
    <message>
        <source>Archiv sichern als</source>
        <translation>Back up archive as</translation>
    </message>
    <message>
        <source>Archivdatei für den Betrieb speichern als</source>
        <translation>Save archive file for the farm as</translation>
    </message>
    <message>
        <source>Archiv zum Ansehen öffnen</source>
        <translation>Open archive for viewing</translation>
    </message>
    <message>
        <source>Archiv übernehmen aus</source>
        <translation>Take in archive from</translation>
    </message>
    <message>
        <source>Arzneimittelnachweis sichern als</source>
        <translation>Save drug log as</translation>
    </message>
</context>
<context>
    <name>DrugLogFiles</name>
    <message>
        <source>Arzneimittelnachweis Gerät %1, %2 bis %3</source>
        <translation>Drug log of device %1, %2 to %3</translation>
    </message>
    <message>
        <source>Datum</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>Betrieb</source>
        <translation>Farm</translation>
    </message>
    <message>
        <source>Ferkel</source>
        <translation>Piglets</translation>
    </message>
    <message>
        <source>Arzneimittel</source>
        <translation>Medicine</translation>
    </message>
    <message>
        <source>Menge</source>
        <translation>Quantity</translation>
    </message>
    <message>
        <source>Lieferant</source>
        <translation>Supplier</translation>
    </message>
    <message>
        <source>Beleg</source>
        <translation>Proof</translation>
    </message>
    <message>
        <source>Tierarzt</source>
        <translation>Vet</translation>
    </message>
    <message>
        <source>Wartezeit (Tage)</source>
        <translation>Withdrawal (days)</translation>
    </message>
    <message>
        <source>Wartezeit endet</source>
        <translation>Withdrawal ends</translation>
    </message>
    <message>
        <source>Sachkundige Person</source>
        <translation>Trained person</translation>
    </message>
    <message>
        <source>Nachweis-Nr.</source>
        <translation>Certificate no.</translation>
    </message>
    <message>
        <source>Im Zeitraum gibt es keinen Tag mit Kastrationen an einem Betrieb mit eingetragenen Arzneimitteln.</source>
        <translation>The period has no day with castrations at a farm with medicines entered.</translation>
    </message>
</context>
<context>
    <name>DueMachines</name>
    <message>
        <source>überfällig</source>
        <translation>past due</translation>
    </message>
    <message>
        <source>bald fällig</source>
        <translation>due soon</translation>
    </message>
    <message>
        <source>Servicezähler erreicht</source>
        <translation>service count reached</translation>
    </message>
    <message>
        <source>weniger als %1 übrig</source>
        <translation>fewer than %1 left</translation>
    </message>
</context>
<context>
    <name>FarmEntries</name>
    <message>
        <source>Betrieb &quot;%1&quot; für Gerät %2 nicht übernommen: eingetragen am %3 UTC; %4 nimmt keinen Eintrag an, der nach seiner Uhrzeit liegt.</source>
        <translation>Farm &quot;%1&quot; for device %2 not taken: entered on %3 UTC; %4 takes no entry dated after its own clock.</translation>
    </message>
</context>
<context>
    <name>FinishedDownload</name>
    <message numerus="yes">
        <source>%1 Aufzeichnungen im Gerät beschädigt: Nr. %2</source>
        <translation>
            <numerusform>%1 record damaged in the device: no. %2</numerusform>
            <numerusform>%1 records damaged in the device: nos. %2</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source> und %1 weitere</source>
        <translation>
            <numerusform> and %1 more</numerusform>
            <numerusform> and %1 more</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>FormAccessibility</name>
    <message>
        <source>Display links</source>
        <translation>Display left</translation>
    </message>
    <message>
        <source>Display Mitte</source>
        <translation>Display middle</translation>
    </message>
    <message>
        <source>Display rechts</source>
        <translation>Display right</translation>
    </message>
</context>
<context>
    <name>ImportRules</name>
    <message>
        <source>Gerät %1: Auslesung Nr. %2 (Rechner %3) ist in %4 eine andere als in diesem Archiv; die Beweiskette ging zwei Wege (wurde ein Archiv kopiert?).</source>
        <translation>Device %1: read-out no. %2 (computer %3) is another one in %4 than in this archive; the chain of evidence went two ways (was an archive copied?).</translation>
    </message>
    <message>
        <source>Auslesung Nr. %1</source>
        <translation>read-out no. %1</translation>
    </message>
    <message>
        <source>Auslesungen Nr. %1 bis %2</source>
        <translation>read-outs no. %1 to %2</translation>
    </message>
    <message>
        <source>Gerät %1: %2 setzt die Beweiskette dieses Archivs fort (%3); eine Kopie dieses Archivs wurde anderswo weitergeführt.</source>
        <translation>Device %1: %2 continues the chain of evidence of this archive (%3); a copy of this archive was carried on elsewhere.</translation>
    </message>
    <message>
        <source>Gerät %1: %2 hält Einträge dieses Archivs (Bemerkungen, Übergaben oder Parameter), die es selbst nicht hat; eine Kopie dieses Archivs wurde anderswo weitergeführt.</source>
        <translation>Device %1: %2 holds entries of this archive (notes, handovers or parameters) that it does not have itself; a copy of this archive was carried on elsewhere.</translation>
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
    <name>ParamCodec</name>
    <message>
        <source>eine ganze Zahl wie 42</source>
        <translation>a whole number like 42</translation>
    </message>
    <message>
        <source>ein Hexadezimalwert wie 0x0000001A</source>
        <translation>a hexadecimal value like 0x0000001A</translation>
    </message>
    <message>
        <source>Ja oder Nein</source>
        <translation>Yes or No</translation>
    </message>
    <message>
        <source>ein Datum wie 15.04.24</source>
        <translation>a date like 15.04.24</translation>
    </message>
    <message>
        <source>eine Uhrzeit wie 14:30:07</source>
        <translation>a time like 14:30:07</translation>
    </message>
    <message>
        <source>eine Zahl wie %1</source>
        <translation>a number like %1</translation>
    </message>
    <message>
        <source>kein Wert (dieser Parameter kann nicht geschrieben werden)</source>
        <translation>no value (this parameter cannot be written)</translation>
    </message>
    <message>
        <source>Ungültiger Wert für Parameter %1: erwartet wird %2</source>
        <translation>Invalid value for parameter %1: expected %2</translation>
    </message>
    <message>
        <source>„%1“ ist mehrdeutig: %2 oder %3? Bitte ohne Tausendertrennzeichen schreiben</source>
        <translation>“%1” is ambiguous: %2 or %3? Please write it without a thousands separator</translation>
    </message>
    <message>
        <source>Parameter %1: %2.</source>
        <translation>Parameter %1: %2.</translation>
    </message>
</context>
<context>
    <name>ParamFile</name>
    <message>
        <source>%1, Zeile %2: zu wenige Felder</source>
        <translation>%1, line %2: too few fields</translation>
    </message>
    <message>
        <source>Nicht in das Gerät geschrieben aus %1:</source>
        <translation>Not written to the device from %1:</translation>
    </message>
    <message>
        <source>kein Wert</source>
        <translation>no value</translation>
    </message>
    <message>
        <source>„%1“ ist ungültig, erwartet wird %2</source>
        <translation>“%1” is invalid, expected %2</translation>
    </message>
    <message>
        <source>Zeile %1, Parameter %2: %3</source>
        <translation>Line %1, parameter %2: %3</translation>
    </message>
    <message>
        <source>„%1“ ist nicht plausibel, üblich ist %2</source>
        <translation>“%1” is not plausible, usual is %2</translation>
    </message>
    <message>
        <source>„%1“ würde die Seriennummer des Geräts ändern, seine Kennung im Archiv</source>
        <translation>“%1” would change the device&apos;s serial number, its name in the archive</translation>
    </message>
    <message>
        <source>%1 ist keine Parameterdatei: keine Zeile nennt einen Parameter.</source>
        <translation>%1 is no parameter file: no line names a parameter.</translation>
    </message>
</context>
<context>
    <name>ParamTransfer</name>
    <message>
        <source>Keine Antwort vom Gerät für Parameter %1</source>
        <translation>No answer from the device for parameter %1</translation>
    </message>
</context>
<context>
    <name>ParamValue</name>
    <message>
        <source>Nein</source>
        <translation>No</translation>
    </message>
    <message>
        <source>Ja</source>
        <translation>Yes</translation>
    </message>
</context>
<context>
    <name>PcanBasicDriver</name>
    <message>
        <source>PCAN-Basic-Bibliothek nicht verfügbar: %1</source>
        <translation>PCAN-Basic library not available: %1</translation>
    </message>
    <message>
        <source>%1 fehlt in %2</source>
        <translation>%1 missing in %2</translation>
    </message>
    <message>
        <source>PCAN-USB-Adapter nicht gefunden oder nicht nutzbar (PCAN-Basic-Status 0x1400)</source>
        <translation>PCAN-USB adapter not found or not usable (PCAN-Basic status 0x1400)</translation>
    </message>
    <message>
        <source>PCAN-Basic-Status 0x%1</source>
        <translation>PCAN-Basic status 0x%1</translation>
    </message>
    <message>
        <source>%1 nicht gefunden in %2</source>
        <translation>%1 not found in %2</translation>
    </message>
</context>
<context>
    <name>PgArchive</name>
    <message>
        <source>Archiv-Server %1: %2</source>
        <translation>Archive server %1: %2</translation>
    </message>
    <message>
        <source>ohne Herkunft nimmt der Server nur das Archiv eines Rechners an</source>
        <translation>without an origin the server only takes a computer&apos;s archive</translation>
    </message>
    <message>
        <source>der Archiv-Server %1</source>
        <translation>the archive server %1</translation>
    </message>
    <message>
        <source>Auslesung Nr. %1 von Gerät %2 fehlt auf dem Server</source>
        <translation>read-out no. %1 of device %2 is missing on the server</translation>
    </message>
    <message>
        <source>der Eintrag Nr. %1 wurde nicht gespeichert, die Nummer ist schon vergeben</source>
        <translation>entry no. %1 was not stored: its number is taken already</translation>
    </message>
    <message>
        <source>Kastration Nr. %1 hält der Server mit anderen Bytes; sie bleibt, wie sie ist</source>
        <translation>the server holds castration no. %1 with other bytes; it stays as it is</translation>
    </message>
    <message>
        <source>die Tagesaufzeichnung vom %1 hält der Server mit anderen Bytes; sie bleibt, wie sie ist</source>
        <translation>the server holds the daily record of %1 with other bytes; it stays as it is</translation>
    </message>
    <message>
        <source>die Gruppe %1 gibt es auf dem Server nicht; der Administrator legt sie an (CREATE ROLE %1 NOLOGIN)</source>
        <translation>the server has no group %1; the administrator creates it (CREATE ROLE %1 NOLOGIN)</translation>
    </message>
</context>
<context>
    <name>Plausibility</name>
    <message>
        <source>eine Uhrzeit bis 23:59:59</source>
        <translation>a time of day up to 23:59:59</translation>
    </message>
    <message>
        <source>ein Kalenderdatum oder 00.00.00</source>
        <translation>a calendar date or 00.00.00</translation>
    </message>
    <message>
        <source>nicht negativ</source>
        <translation>not negative</translation>
    </message>
    <message>
        <source>ab %1</source>
        <translation>from %1</translation>
    </message>
    <message>
        <source>%1 bis %2</source>
        <translation>%1 to %2</translation>
    </message>
    <message>
        <source>Parameter %1 „%2“</source>
        <translation>Parameter %1 “%2”</translation>
    </message>
    <message>
        <source>Parameter %1</source>
        <translation>Parameter %1</translation>
    </message>
    <message>
        <source>%1: %2 ist nicht plausibel (üblich: %3).</source>
        <translation>%1: %2 is not plausible (usual: %3).</translation>
    </message>
    <message>
        <source>Die Seriennummer ist die Kennung des Geräts im Archiv: seine Aufzeichnungen, Auslesungen und Einstellungen stehen dort unter ihr. Wird sie von %1 auf %2 geändert, kommt alles, was von nun an ausgelesen wird, unter %2 ins Archiv, getrennt von dem, was unter %1 steht.</source>
        <translation>The serial number is the device&apos;s name in the archive: its records, read-outs and settings are kept there under it. If it is changed from %1 to %2, everything read out from now on goes into the archive under %2, apart from what is kept under %1.</translation>
    </message>
</context>
<context>
    <name>PrivateFiles</name>
    <message>
        <source>Das Archiv %1 war auch für andere Benutzer dieses Rechners lesbar; jetzt liest es nur noch sein Besitzer (Modus 600).</source>
        <translation>The archive %1 was readable by other users of this computer too; now only its owner reads it (mode 600).</translation>
    </message>
</context>
<context>
    <name>ProgressMeter</name>
    <message>
        <source>noch %1 s</source>
        <translation>%1 s left</translation>
    </message>
    <message>
        <source>%1: %2 von %3</source>
        <translation>%1: %2 of %3</translation>
    </message>
</context>
<context>
    <name>QtCanBusDriver</name>
    <message>
        <source>Ungültige CAN-Schnittstelle „%1“ (erwartet PLUGIN:SCHNITTSTELLE)</source>
        <translation>Invalid CAN interface “%1” (expected PLUGIN:INTERFACE)</translation>
    </message>
    <message>
        <source>CAN-Plugin %1 nicht verfügbar: %2</source>
        <translation>CAN plugin %1 not available: %2</translation>
    </message>
    <message>
        <source>CAN-Schnittstelle %1:%2 unbekannt: %3</source>
        <translation>CAN interface %1:%2 unknown: %3</translation>
    </message>
    <message>
        <source>CAN-Schnittstelle %1:%2 lässt sich nicht öffnen: %3</source>
        <translation>CAN interface %1:%2 cannot be opened: %3</translation>
    </message>
    <message>
        <source>CAN-Plugin „%1“ nicht vorhanden; %2</source>
        <translation>CAN plugin “%1” not present; %2</translation>
    </message>
    <message>
        <source>keine</source>
        <translation>none</translation>
    </message>
    <message>
        <source>auch als tcp://HOST:PORT/canN</source>
        <translation>also as tcp://HOST:PORT/canN</translation>
    </message>
    <message>
        <source>CAN-Schnittstelle „%1“ gibt es bei %2 nicht (vorhanden: %3)</source>
        <translation>CAN interface “%1” is not offered by %2 (present: %3)</translation>
    </message>
    <message>
        <source>CAN-Schnittstelle %1:%2 getrennt</source>
        <translation>CAN interface %1:%2 disconnected</translation>
    </message>
    <message>
        <source>CAN-Schnittstelle %1:%2 verbindet sich nicht</source>
        <translation>CAN interface %1:%2 does not connect</translation>
    </message>
    <message>
        <source>Keine Qt-CAN-Plugins gefunden</source>
        <translation>No Qt CAN plugins found</translation>
    </message>
    <message>
        <source>Qt-CAN-Plugins: %1</source>
        <translation>Qt CAN plugins: %1</translation>
    </message>
</context>
<context>
    <name>ReadOut</name>
    <message>
        <source>Kastrationen</source>
        <translation>Castrations</translation>
    </message>
    <message>
        <source>Tagesaufzeichnungen</source>
        <translation>Daily records</translation>
    </message>
    <message>
        <source>übernommen aus dem älteren Archiv</source>
        <translation>taken over from the older archive</translation>
    </message>
</context>
<context>
    <name>ReplayAdapter</name>
    <message numerus="yes">
        <source>Wiedergabe beendet: %1 Frames aus %2</source>
        <translation>
            <numerusform>Replay finished: %1 frame from %2</numerusform>
            <numerusform>Replay finished: %1 frames from %2</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 fehlerhafte Zeilen übersprungen</source>
        <translation>
            <numerusform>%1 bad line skipped</numerusform>
            <numerusform>%1 bad lines skipped</numerusform>
        </translation>
    </message>
    <message>
        <source>Aufzeichnung kann nicht gelesen werden: %1 (%2)</source>
        <translation>Recording cannot be read: %1 (%2)</translation>
    </message>
    <message>
        <source>Aufzeichnung %1 enthält keinen CAN-Frame</source>
        <translation>Recording %1 holds no CAN frame</translation>
    </message>
    <message numerus="yes">
        <source>%1 fehlerhafte Zeilen</source>
        <translation>
            <numerusform>%1 bad line</numerusform>
            <numerusform>%1 bad lines</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ReportPages</name>
    <message>
        <source>Erstellt am %1 mit Kestrivon4100 Servicewerkzeug %2</source>
        <translation>Created on %1 with the Kestrivon4100 service tool %2</translation>
    </message>
    <message>
        <source>Kestrivon4100 Servicewerkzeug</source>
        <translation>Kestrivon4100 service tool</translation>
    </message>
    <message>
        <source>Seite %1 von %2</source>
        <translation>Page %1 of %2</translation>
    </message>
</context>
<context>
    <name>SerialNumber</name>
    <message>
        <source>&quot;%1&quot; ist keine Seriennummer (nur Ziffern wie 41007).</source>
        <translation>&quot;%1&quot; is no serial number (digits only, such as 41007).</translation>
    </message>
</context>
<context>
    <name>ServerAddress</name>
    <message>
        <source>Die Adresse des Archiv-Servers ist keine Adresse der Form postgresql://benutzer@rechner:5432/datenbank.</source>
        <translation>The archive server&apos;s address is not of the form postgresql://user@host:5432/database.</translation>
    </message>
    <message>
        <source>Die Adresse des Archiv-Servers enthält ein Kennwort. Das Kennwort gehört in ~/.pgpass oder PGPASSWORD, nicht in die Adresse.</source>
        <translation>The archive server&apos;s address holds a password. The password belongs in ~/.pgpass or PGPASSWORD, not in the address.</translation>
    </message>
    <message>
        <source>In der Adresse des Archiv-Servers fehlt der Rechner, oder sie nennt mehrere.</source>
        <translation>The archive server&apos;s address names no host, or several.</translation>
    </message>
    <message>
        <source>In der Adresse des Archiv-Servers fehlt die Datenbank (…/kv4100).</source>
        <translation>The archive server&apos;s address lacks the database (…/kv4100).</translation>
    </message>
    <message>
        <source>Die Adresse des Archiv-Servers endet mit einem #-Teil, den das Programm nicht kennt.</source>
        <translation>The archive server&apos;s address ends with a # part the program does not know.</translation>
    </message>
    <message>
        <source>Die Adresse des Archiv-Servers setzt %1; das gibt das Programm nicht an den Server weiter.</source>
        <translation>The archive server&apos;s address sets %1; the program does not pass that on to the server.</translation>
    </message>
    <message>
        <source>Die Adresse des Archiv-Servers setzt %1 doppelt oder mit einem Wert, den das Programm nicht weitergeben kann.</source>
        <translation>The archive server&apos;s address sets %1 twice or to a value the program cannot pass on.</translation>
    </message>
</context>
<context>
    <name>ServerComparison</name>
    <message>
        <source>1 Kastration fehlt dort</source>
        <translation>1 castration missing there</translation>
    </message>
    <message>
        <source>1 Tagesaufzeichnung fehlt dort</source>
        <translation>1 daily record missing there</translation>
    </message>
    <message>
        <source>%1 Kastrationen fehlen dort</source>
        <translation>%1 castrations missing there</translation>
    </message>
    <message>
        <source>%1 Tagesaufzeichnungen fehlen dort</source>
        <translation>%1 daily records missing there</translation>
    </message>
    <message>
        <source>dort %1 Kastrationen mehr als hier</source>
        <translation>%1 castrations more there than here</translation>
    </message>
    <message>
        <source>dort %1 Tagesaufzeichnungen mehr als hier</source>
        <translation>%1 daily records more there than here</translation>
    </message>
    <message>
        <source>die Kastrationen weichen ab</source>
        <translation>the castrations differ</translation>
    </message>
    <message>
        <source>die Tagesaufzeichnungen weichen ab</source>
        <translation>the daily records differ</translation>
    </message>
    <message>
        <source>Gerät %1, Auslesung Nr. %2</source>
        <translation>device %1, read-out no. %2</translation>
    </message>
    <message>
        <source>die Auslesung fehlt dort</source>
        <translation>the read-out is missing there</translation>
    </message>
</context>
<context>
    <name>ServerProblem</name>
    <message>
        <source>den Anmeldenamen</source>
        <translation>the login name</translation>
    </message>
    <message>
        <source>der PostgreSQL-Treiber von Qt (qsqlpsql) fehlt</source>
        <translation>Qt&apos;s PostgreSQL driver (qsqlpsql) is missing</translation>
    </message>
    <message>
        <source>den Rechner %1 gibt es im Netz nicht</source>
        <translation>there is no host %1 on the network</translation>
    </message>
    <message>
        <source>auf %1, Port %2 läuft kein Datenbankserver</source>
        <translation>no database server runs on %1, port %2</translation>
    </message>
    <message>
        <source>%1 antwortet nicht (kein Netz?)</source>
        <translation>%1 does not answer (no network?)</translation>
    </message>
    <message>
        <source>die Verbindung zu %1 ist abgebrochen</source>
        <translation>the connection to %1 broke off</translation>
    </message>
    <message>
        <source>kein Kennwort für %1 in ~/.pgpass oder PGPASSWORD</source>
        <translation>no password for %1 in ~/.pgpass or PGPASSWORD</translation>
    </message>
    <message>
        <source>falsches Kennwort für %1</source>
        <translation>wrong password for %1</translation>
    </message>
    <message>
        <source>den Benutzer %1 gibt es auf dem Server nicht</source>
        <translation>the server has no user %1</translation>
    </message>
    <message>
        <source>die Datenbank %1 gibt es auf %2 nicht</source>
        <translation>there is no database %1 on %2</translation>
    </message>
    <message>
        <source>der Server lässt %1 nicht an die Datenbank %2 (pg_hba.conf oder fehlende Rechte)</source>
        <translation>the server does not let %1 into the database %2 (pg_hba.conf or missing rights)</translation>
    </message>
    <message>
        <source>das Archiv auf dem Server stammt von einer neueren Version des Programms</source>
        <translation>the archive on the server comes from a newer version of the program</translation>
    </message>
    <message>
        <source>%1 hat %2 s lang nicht geantwortet: eine andere Verbindung hält eine Tabelle des Archivs gesperrt, oder der Server ist überlastet</source>
        <translation>%1 did not answer for %2 s: another connection holds a table of the archive locked, or the server is overloaded</translation>
    </message>
    <message>
        <source>der Rolle %1 fehlen Rechte an der Datenbank %2</source>
        <translation>the role %1 lacks rights on the database %2</translation>
    </message>
    <message>
        <source>das Zertifikat des Archiv-Servers ist nicht vertrauenswürdig</source>
        <translation>the archive server&apos;s certificate is not trusted</translation>
    </message>
    <message>
        <source>der Server nimmt nur verschlüsselte Verbindungen an, die Adresse verlangt keine (sslmode=verify-full)</source>
        <translation>the server takes encrypted connections only, the address asks for none (sslmode=verify-full)</translation>
    </message>
    <message>
        <source>Der Archiv-Server ist nicht eingerichtet: der Administrator führt einmal `kv4100-cli archive server setup` aus.</source>
        <translation>The archive server is not set up: the administrator runs `kv4100-cli archive server setup` once.</translation>
    </message>
    <message>
        <source>Das Archiv auf dem Archiv-Server ist für eine ältere Version des Programms eingerichtet: der Administrator führt einmal `kv4100-cli archive server setup` aus.</source>
        <translation>The archive on the archive server is set up for an older version of the program: the administrator runs `kv4100-cli archive server setup` once.</translation>
    </message>
</context>
<context>
    <name>ServerSync</name>
    <message>
        <source>1 Auslesung wartet</source>
        <translation>1 read-out waiting</translation>
    </message>
    <message>
        <source>%1 Auslesungen warten</source>
        <translation>%1 read-outs waiting</translation>
    </message>
    <message>
        <source>1 Eintrag wartet</source>
        <translation>1 entry waiting</translation>
    </message>
    <message>
        <source>%1 Einträge warten</source>
        <translation>%1 entries waiting</translation>
    </message>
    <message>
        <source>nichts ausstehend</source>
        <translation>nothing waiting</translation>
    </message>
    <message>
        <source>Archiv-Server: verbunden, 1 Auslesung nicht übernommen</source>
        <translation>Archive server: connected, 1 read-out not taken</translation>
    </message>
    <message>
        <source>Archiv-Server: verbunden, %1 Auslesungen nicht übernommen</source>
        <translation>Archive server: connected, %1 read-outs not taken</translation>
    </message>
    <message>
        <source>Archiv-Server: verbunden, %1</source>
        <translation>Archive server: connected, %1</translation>
    </message>
    <message>
        <source>Archiv-Server nicht abgeglichen: %1</source>
        <translation>Archive server not synced: %1</translation>
    </message>
    <message>
        <source>Archiv-Server nicht erreichbar: %1 (%2)</source>
        <translation>Archive server not reachable: %1 (%2)</translation>
    </message>
    <message>
        <source>Archiv-Server nicht abgeglichen: %1 (%2)</source>
        <translation>Archive server not synced: %1 (%2)</translation>
    </message>
    <message>
        <source>Archiv-Server weicht ab: %1</source>
        <translation>Archive server differs: %1</translation>
    </message>
    <message>
        <source>%1 (und 1 weitere Auslesung)</source>
        <translation>%1 (and 1 more read-out)</translation>
    </message>
    <message>
        <source>%1 (und %2 weitere Auslesungen)</source>
        <translation>%1 (and %2 more read-outs)</translation>
    </message>
</context>
<context>
    <name>ServiceRecords</name>
    <message>
        <source>Eingabe</source>
        <translation>entry</translation>
    </message>
    <message>
        <source>Parameterdatei</source>
        <translation>parameter file</translation>
    </message>
    <message>
        <source>Uhr stellen</source>
        <translation>clock set</translation>
    </message>
    <message>
        <source>unbekannt</source>
        <translation>unknown</translation>
    </message>
    <message>
        <source>keine Antwort</source>
        <translation>no reply</translation>
    </message>
    <message>
        <source>Parameter %1 geschrieben (%2): vorher %3, geschrieben %4, zurückgelesen %5</source>
        <translation>Parameter %1 written (%2): before %3, written %4, read back %5</translation>
    </message>
</context>
<context>
    <name>ServiceReport</name>
    <message>
        <source>mit dem Werkzeug, %1, %2</source>
        <translation>with the tool, %1, %2</translation>
    </message>
    <message>
        <source>an der Maschine, gesehen %1</source>
        <translation>at the machine, seen %1</translation>
    </message>
    <message>
        <source>%1 → %2 (%3)</source>
        <translation>%1 → %2 (%3)</translation>
    </message>
    <message>
        <source>Service-Datum %1</source>
        <translation>Service date %1</translation>
    </message>
    <message>
        <source>kein Service-Datum</source>
        <translation>no service date</translation>
    </message>
    <message>
        <source>noch %1 Kastrationen bis zum Service</source>
        <translation>%1 castrations left until the service</translation>
    </message>
    <message>
        <source>kein Servicezählerstand</source>
        <translation>no service count</translation>
    </message>
    <message>
        <source>Servicebericht</source>
        <translation>Service report</translation>
    </message>
    <message>
        <source>Geräte Seriennummer:</source>
        <translation>Device serial number:</translation>
    </message>
    <message>
        <source>Datum:</source>
        <translation>Date:</translation>
    </message>
    <message>
        <source>Techniker:</source>
        <translation>Technician:</translation>
    </message>
    <message>
        <source>Rechner:</source>
        <translation>Computer:</translation>
    </message>
    <message>
        <source>Letzter Besuch:</source>
        <translation>Last visit:</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>keiner im Archiv</source>
        <translation>none in the archive</translation>
    </message>
    <message>
        <source>Service:</source>
        <translation>Service:</translation>
    </message>
    <message>
        <source>Zustand der Platinen und Messwerte</source>
        <translation>State of the boards and measured values</translation>
    </message>
    <message>
        <source>Platine</source>
        <translation>Board</translation>
    </message>
    <message>
        <source>Zustand</source>
        <translation>State</translation>
    </message>
    <message>
        <source>Messwerte</source>
        <translation>Measured values</translation>
    </message>
    <message>
        <source>Temperatur %1 °C</source>
        <translation>Temperature %1 °C</translation>
    </message>
    <message>
        <source>Sensorspannung %1 mV, VRef %2 mV, Sensorstrom %3 mA, Sensor-ID %4</source>
        <translation>Sensor voltage %1 mV, VRef %2 mV, sensor current %3 mA, sensor ID %4</translation>
    </message>
    <message>
        <source>Parameter, Änderungen seit dem letzten Besuch hervorgehoben</source>
        <translation>Parameters, changes since the last visit marked</translation>
    </message>
    <message>
        <source>Parameter, Änderungen hervorgehoben</source>
        <translation>Parameters, changes marked</translation>
    </message>
    <message>
        <source>Nr.</source>
        <translation>No.</translation>
    </message>
    <message>
        <source>Parameter</source>
        <translation>Parameter</translation>
    </message>
    <message>
        <source>Wert</source>
        <translation>Value</translation>
    </message>
    <message>
        <source>Änderung</source>
        <translation>Change</translation>
    </message>
    <message>
        <source>keine Antwort</source>
        <translation>no reply</translation>
    </message>
    <message>
        <source>Keine Einstellung geändert.</source>
        <translation>No setting changed.</translation>
    </message>
    <message>
        <source>Kastrationen seit dem letzten Besuch (%1 bis %2)</source>
        <translation>Castrations since the last visit (%1 to %2)</translation>
    </message>
    <message>
        <source>Kastrationen der letzten %1 Tage (%2 bis %3)</source>
        <translation>Castrations of the last %1 days (%2 to %3)</translation>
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
        <source>links</source>
        <translation>left</translation>
    </message>
    <message>
        <source>rechts</source>
        <translation>right</translation>
    </message>
    <message>
        <source>Mitte</source>
        <translation>middle</translation>
    </message>
    <message>
        <source>Quelle</source>
        <translation>Source</translation>
    </message>
    <message>
        <source>Ort, Datum, Unterschrift des Technikers</source>
        <translation>Place, date, signature of the technician</translation>
    </message>
    <message>
        <source>Ort, Datum, Unterschrift des Betreibers</source>
        <translation>Place, date, signature of the operator</translation>
    </message>
    <message>
        <source>Servicebericht, Gerät %1, %2</source>
        <translation>Service report, device %1, %2</translation>
    </message>
    <message>
        <source>Werte aus dem Lesen aller Parameter am %1</source>
        <translation>Values from reading all parameters on %1</translation>
    </message>
    <message>
        <source>; danach geschrieben, Wert wie vom Gerät zurückgelesen: Parameter %1</source>
        <translation>; written after it, value as the device read it back: parameter %1</translation>
    </message>
    <message>
        <source>; danach geschrieben, vom Gerät nicht zurückgelesen, Wert wie zuvor gelesen: Parameter %1</source>
        <translation>; written after it, not read back by the device, value as read before: parameter %1</translation>
    </message>
    <message>
        <source>Die Kastrationen wurden bei diesem Besuch nicht aus dem Gerät geladen: Tage und Summe zeigen nur, was das Archiv von früheren Auslesungen hält.</source>
        <translation>The castrations were not downloaded from the device on this visit: the days and the total show only what the archive holds from earlier read-outs.</translation>
    </message>
</context>
<context>
    <name>SimBusRunner</name>
    <message>
        <source>CAN-Bus %1:%2 nicht verfügbar: %3</source>
        <translation>CAN bus %1:%2 not available: %3</translation>
    </message>
    <message>
        <source>CAN-Bus %1:%2 lässt sich nicht öffnen: %3</source>
        <translation>CAN bus %1:%2 cannot be opened: %3</translation>
    </message>
    <message>
        <source>Verbindung beendet</source>
        <translation>Connection ended</translation>
    </message>
    <message>
        <source>CAN-Bus %1:%2 wieder verbunden</source>
        <translation>CAN bus %1:%2 connected again</translation>
    </message>
    <message>
        <source>CAN-Bus %1:%2 weiter nicht erreichbar: %3</source>
        <translation>CAN bus %1:%2 still not reachable: %3</translation>
    </message>
    <message>
        <source>CAN-Bus %1:%2 getrennt: %3; neuer Versuch jede Sekunde</source>
        <translation>CAN bus %1:%2 disconnected: %3; trying again every second</translation>
    </message>
</context>
<context>
    <name>SimCommandLine</name>
    <message>
        <source>Simulierte Kestrivon4100: vier Platinen mit Statusverkehr, Parametern und beiden
Aufzeichnungsspeichern auf einem Qt-CAN-Bus, etwa für das Servicewerkzeug mit
KV4100_CAN=virtualcan:can0 in einem zweiten Prozess.

Raten P sind Wahrscheinlichkeiten von 0 bis 1. ZEIT und DAUER: 10s, 500ms, 2m oder eine
Zahl in Sekunden; Zeiten zählen ab dem Programmstart. Alle Fehler sind mit --seed
wiederholbar. Dieselben Angaben gelten als Text in KV4100_SIM für den Treiber im
Werkzeug (KV4100_CAN=sim), etwa &quot;seed=7,loss=0.05,wrap,silent=heater@10s&quot;.
Im Programm trennt unplug/plugin die Maschine vom Bus (nichts wird gesendet oder
gelesen).</source>
        <translation>Simulated Kestrivon4100: four boards with status traffic, parameters and both
record memories on a Qt CAN bus, e.g. for the service tool with
KV4100_CAN=virtualcan:can0 in a second process.

Rates P are probabilities from 0 to 1. TIME and DURATION: 10s, 500ms, 2m or a
number of seconds; times count from the program&apos;s start. Every fault can be
repeated with --seed. The same settings work as text in KV4100_SIM for the driver
in the tool (KV4100_CAN=sim), e.g. &quot;seed=7,loss=0.05,wrap,silent=heater@10s&quot;.
In the program unplug/plugin cut the machine off the bus (nothing is sent or
read).</translation>
    </message>
    <message>
        <source>Diese Hilfe zeigen.</source>
        <translation>Show this help.</translation>
    </message>
    <message>
        <source>Qt-CAN-Bus als PLUGIN:SCHNITTSTELLE (Vorgabe virtualcan:can0).</source>
        <translation>Qt CAN bus as PLUGIN:INTERFACE (default virtualcan:can0).</translation>
    </message>
    <message>
        <source>PLUGIN:SCHNITTSTELLE</source>
        <translation>PLUGIN:INTERFACE</translation>
    </message>
    <message>
        <source>Nach SEKUNDEN beenden.</source>
        <translation>Quit after SECONDS.</translation>
    </message>
    <message>
        <source>SEKUNDEN</source>
        <translation>SECONDS</translation>
    </message>
    <message>
        <source>Optionen als Text wie in KV4100_SIM.</source>
        <translation>Options as text as in KV4100_SIM.</translation>
    </message>
    <message>
        <source>Jeden Frame auf dem Bus mit Zeit in DATEI schreiben (candump-Format).</source>
        <translation>Write every frame on the bus with its time to FILE (candump format).</translation>
    </message>
    <message>
        <source>DATEI</source>
        <translation>FILE</translation>
    </message>
    <message>
        <source>Sprache der Meldungen: de oder en (auch KV4100_LANG).</source>
        <translation>Language of the messages: de or en (also KV4100_LANG).</translation>
    </message>
    <message>
        <source>SPRACHE</source>
        <translation>LANGUAGE</translation>
    </message>
    <message>
        <source>--%1 erwartet %2, nicht die Option &quot;%3&quot;.</source>
        <translation>--%1 expects %2, not the option &quot;%3&quot;.</translation>
    </message>
    <message>
        <source>Unerwartetes Argument: &quot;%1&quot;.</source>
        <translation>Unexpected argument: &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>--bus erwartet PLUGIN:SCHNITTSTELLE, nicht &quot;%1&quot;.</source>
        <translation>--bus expects PLUGIN:INTERFACE, not &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>--quit-after erwartet Sekunden, nicht &quot;%1&quot;.</source>
        <translation>--quit-after expects seconds, not &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>--quit-after erlaubt höchstens %1 Sekunden (gut 24 Tage), nicht &quot;%2&quot;.</source>
        <translation>--quit-after allows at most %1 seconds (just over 24 days), not &quot;%2&quot;.</translation>
    </message>
    <message>
        <source>Die Version zeigen.</source>
        <translation>Show the version.</translation>
    </message>
</context>
<context>
    <name>SimOptions</name>
    <message>
        <source>Startwert aller Zufallsfolgen; gleicher Wert, gleiche Fehler</source>
        <translation>Start value of every random sequence; same value, same faults</translation>
    </message>
    <message>
        <source>Verlustrate der Antworten an das Werkzeug: Aufzeichnungs-Frames und Parameter-Antworten (0 bis 1)</source>
        <translation>Loss rate of the answers to the tool: record frames and parameter replies (0 to 1)</translation>
    </message>
    <message>
        <source>Verlustrate der Statusframes der Platinen und der Uhrzeit (0 bis 1)</source>
        <translation>Loss rate of the boards&apos; status frames and the clock (0 to 1)</translation>
    </message>
    <message>
        <source>Anteil der gesendeten Aufzeichnungen mit falscher CRC (0 bis 1)</source>
        <translation>Share of the records sent with a wrong CRC (0 to 1)</translation>
    </message>
    <message>
        <source>Anteil der Aufzeichnungsteile, die doppelt kommen (0 bis 1)</source>
        <translation>Share of the record pieces that come twice (0 to 1)</translation>
    </message>
    <message>
        <source>Anteil der Aufzeichnungen, deren Teile vertauscht kommen (0 bis 1)</source>
        <translation>Share of the records whose pieces come out of order (0 to 1)</translation>
    </message>
    <message>
        <source>Anteil der gespeicherten Aufzeichnungen mit ungültigem Datum (0 bis 1)</source>
        <translation>Share of the stored records with an invalid date (0 to 1)</translation>
    </message>
    <message>
        <source>Tagesaufzeichnungen seit Inbetriebnahme (Nummern 1 bis N; der Ring hält 1500)</source>
        <translation>Daily records since commissioning (numbers 1 to N; the ring holds 1500)</translation>
    </message>
    <message>
        <source>N Kastrationen heute seit dem letzten Besuch, nach denselben Aufzeichnungen; sie überschreiben die ältesten im Ring (0 bis 4000)</source>
        <translation>N castrations today since the last visit, after the same records; they overwrite the oldest in the ring (0 to 4000)</translation>
    </message>
    <message>
        <source>Seriennummer des Geräts, Parameter 31 (Vorgabe 41007)</source>
        <translation>Serial number of the device, parameter 31 (default 41007)</translation>
    </message>
    <message>
        <source>Beide Ringe übergelaufen: days=2000 und castrations=10000, wenn nicht angegeben</source>
        <translation>Both rings overflowed: days=2000 and castrations=10000 unless given</translation>
    </message>
    <message>
        <source>Ohne Buszeit senden (sonst wie ein 250-kbit/s-Bus getaktet)</source>
        <translation>Send without bus time (otherwise paced like a 250 kbit/s bus)</translation>
    </message>
    <message>
        <source>DAUER</source>
        <translation>DURATION</translation>
    </message>
    <message>
        <source>Mittlere Pause zwischen zwei Kastrationen im Betrieb; 0 = keine</source>
        <translation>Mean pause between two castrations in operation; 0 = none</translation>
    </message>
    <message>
        <source>PLATINE@ZEIT</source>
        <translation>BOARD@TIME</translation>
    </message>
    <message>
        <source>Platine (main, display, heater, gas) verstummt zur Zeit nach dem Start</source>
        <translation>Board (main, display, heater, gas) falls silent TIME after the start</translation>
    </message>
    <message>
        <source>Dauer der Stille; ohne Angabe bleibt die Platine stumm</source>
        <translation>Duration of the silence; without it the board stays silent</translation>
    </message>
    <message>
        <source>Parameter N (0 bis 63) wird nie beantwortet, weder einzeln noch beim Lesen aller Parameter</source>
        <translation>Parameter N (0 to 63) is never answered, neither alone nor when all parameters are read</translation>
    </message>
    <message>
        <source>ZEIT</source>
        <translation>TIME</translation>
    </message>
    <message>
        <source>Adapter wird zur Zeit nach dem Start abgezogen</source>
        <translation>Adapter is pulled TIME after the start</translation>
    </message>
    <message>
        <source>Adapter wird zur Zeit nach dem Start wieder eingesteckt</source>
        <translation>Adapter is plugged in again TIME after the start</translation>
    </message>
    <message>
        <source>Ungültiger Wert für %1: &quot;%2&quot; (%3).</source>
        <translation>Invalid value for %1: &quot;%2&quot; (%3).</translation>
    </message>
    <message>
        <source>erwartet eine ganze Zahl ab 0</source>
        <translation>expects a whole number from 0</translation>
    </message>
    <message>
        <source>erwartet eine Zahl von 0 bis 1</source>
        <translation>expects a number from 0 to 1</translation>
    </message>
    <message>
        <source>erwartet eine ganze Zahl von 0 bis %1</source>
        <translation>expects a whole number from 0 to %1</translation>
    </message>
    <message>
        <source>erwartet eine Parameternummer von 0 bis %1</source>
        <translation>expects a parameter number from 0 to %1</translation>
    </message>
    <message>
        <source>erwartet PLATINE@ZEIT, etwa heater@10s</source>
        <translation>expects BOARD@TIME, e.g. heater@10s</translation>
    </message>
    <message>
        <source>erwartet eine Dauer wie 10s, 500ms oder 2m</source>
        <translation>expects a duration like 10s, 500ms or 2m</translation>
    </message>
    <message>
        <source>Unbekannte Option: &quot;%1&quot;.</source>
        <translation>Unknown option: &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>Option %1 braucht einen Wert (%1=%2).</source>
        <translation>Option %1 needs a value (%1=%2).</translation>
    </message>
    <message>
        <source>Option %1 hat keinen Wert.</source>
        <translation>Option %1 takes no value.</translation>
    </message>
    <message>
        <source>silentfor ohne silent: welche Platine soll verstummen?</source>
        <translation>silentfor without silent: which board should fall silent?</translation>
    </message>
    <message>
        <source>plugin braucht ein früheres unplug.</source>
        <translation>plugin needs an earlier unplug.</translation>
    </message>
    <message>
        <source>Die Hauptplatine hält ihre Statusframes und Antworten zurück, solange sie Aufzeichnungen sendet (eine Sendewarteschlange der Reihe nach)</source>
        <translation>The main board holds back its status frames and replies while it sends records (one transmit queue, first in, first out)</translation>
    </message>
    <message>
        <source>N:ROHWERT</source>
        <translation>N:RAW</translation>
    </message>
    <message>
        <source>Einstellung N (8 bis 31) wurde an der Maschine auf den Rohwert gesetzt, etwa set=8:450 für 45,0 °C; mehrfach möglich</source>
        <translation>Setting N (8 to 31) was set at the machine to the raw value, e.g. set=8:450 for 45.0 °C; may be given more than once</translation>
    </message>
    <message>
        <source>erwartet N:ROHWERT mit einer Einstellung N, etwa 8:450</source>
        <translation>expects N:RAW with a setting N, e.g. 8:450</translation>
    </message>
    <message>
        <source>Kastrationen seit Inbetriebnahme (Nummern 1 bis N; der Ring hält 4000); die Tage vor heute nehmen sie der Reihe nach auf, 4 bis 20 am Tag, so dass Kastration k bei jedem N dieselbe ist (Vorgabe 2500, höchstens so viele, wie die Tage fassen)</source>
        <translation>Castrations since commissioning (numbers 1 to N; the ring holds 4000); the days before today take them in turn, 4 to 20 a day, so that castration k is the same for every N (default 2500, at most as many as the days hold)</translation>
    </message>
    <message>
        <source>castrations=%1 ist mehr, als die Tage vor heute fassen: bei days=%2 höchstens %3 (%4 bis %5 Kastrationen am Tag); mehr Tage fassen mehr.</source>
        <translation>castrations=%1 is more than the days before today hold: with days=%2 at most %3 (%4 to %5 castrations a day); more days hold more.</translation>
    </message>
</context>
<context>
    <name>SimProgram</name>
    <message>
        <source>Hilfe: kv4100-sim --help</source>
        <translation>Help: kv4100-sim --help</translation>
    </message>
    <message>
        <source>Kestrivon4100 %1 auf %2:%3</source>
        <translation>Kestrivon4100 %1 on %2:%3</translation>
    </message>
</context>
<context>
    <name>SqliteArchive</name>
    <message>
        <source>Das Archiv %1 ist von einem anderen Programm gesperrt.</source>
        <translation>The archive %1 is locked by another program.</translation>
    </message>
    <message>
        <source>Das Archiv %1 ist schreibgeschützt.</source>
        <translation>The archive %1 is read-only.</translation>
    </message>
    <message>
        <source>Das Archiv %1 ist beschädigt.</source>
        <translation>The archive %1 is damaged.</translation>
    </message>
    <message>
        <source>Das Archiv %1 kann nicht geöffnet werden.</source>
        <translation>The archive %1 cannot be opened.</translation>
    </message>
    <message>
        <source>Fehler im Archiv %1: %2</source>
        <translation>Error in the archive %1: %2</translation>
    </message>
    <message>
        <source>der SQLite-Treiber von Qt fehlt</source>
        <translation>Qt&apos;s SQLite driver is missing</translation>
    </message>
    <message>
        <source>Das Archiv %1 stammt von einer neueren Version des Programms.</source>
        <translation>The archive %1 comes from a newer version of the program.</translation>
    </message>
    <message>
        <source>Das Archiv %1 kann nicht geschrieben werden: Auf dem Datenträger ist kein Platz mehr.</source>
        <translation>The archive %1 cannot be written: there is no space left on the disk.</translation>
    </message>
    <message>
        <source>das Archiv %1</source>
        <translation>the archive %1</translation>
    </message>
    <message>
        <source>Auslesung Nr. %1 von Gerät %2 fehlt im Archiv</source>
        <translation>read-out no. %1 of device %2 is missing in the archive</translation>
    </message>
    <message>
        <source>Das Archiv %1 stammt von einer älteren Version des Programms und muss erst umgestellt werden: einmal mit diesem Programm als Archiv öffnen (KV4100_ARCHIVE=%1 kv4100-cli archive verify).</source>
        <translation>The archive %1 comes from an older version of the program and must be brought up first: open it once as the archive with this program (KV4100_ARCHIVE=%1 kv4100-cli archive verify).</translation>
    </message>
    <message>
        <source>Das Archiv &quot;%1&quot; ist keine Datei; KV4100_ARCHIVE muss eine Datei nennen.</source>
        <translation>The archive &quot;%1&quot; is no file; KV4100_ARCHIVE must name a file.</translation>
    </message>
    <message>
        <source>Die Datei %1 ist kein Archiv dieses Programms; sie bleibt, wie sie ist.</source>
        <translation>The file %1 is no archive of this program; it is left as it is.</translation>
    </message>
</context>
<context>
    <name>StatusReport</name>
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
        <translation>Measurement difference fault</translation>
    </message>
    <message>
        <source>Fehler Analogeingang U-Ref</source>
        <translation>Analog input U-Ref fault</translation>
    </message>
    <message>
        <source>Fehler Analogeingang U-Sensor</source>
        <translation>Analog input U-Sensor fault</translation>
    </message>
    <message>
        <source>Aufwärmphase aktiv</source>
        <translation>Warm-up active</translation>
    </message>
    <message>
        <source>Filter eingesetzt</source>
        <translation>Filter fitted</translation>
    </message>
    <message>
        <source>Geräteuhr: %1 %2</source>
        <translation>Device clock: %1 %2</translation>
    </message>
    <message>
        <source>Heizung Temperatur: %1 °C</source>
        <translation>Heater temperature: %1 °C</translation>
    </message>
    <message>
        <source>Heizung Status: %1</source>
        <translation>Heater status: %1</translation>
    </message>
    <message>
        <source>Gassensor Sensorspannung: %1 mV</source>
        <translation>Gas sensor voltage: %1 mV</translation>
    </message>
    <message>
        <source>Gassensor VRef: %1 mV</source>
        <translation>Gas sensor VRef: %1 mV</translation>
    </message>
    <message>
        <source>Gassensor Sensorstrom: %1 mA</source>
        <translation>Gas sensor current: %1 mA</translation>
    </message>
    <message>
        <source>Gassensor Sensor-ID: %1</source>
        <translation>Gas sensor ID: %1</translation>
    </message>
    <message>
        <source>Gassensor Status: %1</source>
        <translation>Gas sensor status: %1</translation>
    </message>
    <message>
        <source>Seriennummer: %1</source>
        <translation>Serial number: %1</translation>
    </message>
</context>
<context>
    <name>SyncWatch</name>
    <message>
        <source>Archiv-Server %1: seit %2 s keine Antwort auf die Anmeldung.</source>
        <translation>Archive server %1: no answer to the login for %2 s.</translation>
    </message>
    <message>
        <source>Archiv-Server %1: seit %2 s keine Antwort beim Abgleich; vielleicht hält eine andere Verbindung eine Tabelle des Archivs gesperrt. Aufgegeben wird nach %3 s.</source>
        <translation>Archive server %1: no answer to the sync for %2 s; perhaps another connection holds a table of the archive locked. Giving up after %3 s.</translation>
    </message>
</context>
<context>
    <name>TextFile</name>
    <message>
        <source>Datei kann nicht gelesen werden: %1</source>
        <translation>File cannot be read: %1</translation>
    </message>
    <message>
        <source>Datei kann nicht geschrieben werden: %1</source>
        <translation>File cannot be written: %1</translation>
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
        <translation>Measurement difference fault</translation>
    </message>
    <message>
        <source>Fehler Analogeingang U-Ref</source>
        <translation>Analog input U-Ref fault</translation>
    </message>
    <message>
        <source>Fehler Analogeingang U-Sensor</source>
        <translation>Analog input U-Sensor fault</translation>
    </message>
    <message>
        <source>Aufwärmphase aktiv</source>
        <translation>Warm-up active</translation>
    </message>
    <message>
        <source>Filter eingesetzt</source>
        <translation>Filter fitted</translation>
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
    <message>
        <source>&amp;Uhr stellen</source>
        <translation>Set &amp;clock</translation>
    </message>
    <message>
        <source>Parameter &amp;lesen</source>
        <translation>&amp;Read parameters</translation>
    </message>
    <message>
        <source>&amp;Drucken</source>
        <translation>&amp;Print</translation>
    </message>
    <message>
        <source>Parameter &amp;exportieren</source>
        <translation>&amp;Export parameters</translation>
    </message>
    <message>
        <source>Parameter &amp;importieren</source>
        <translation>&amp;Import parameters</translation>
    </message>
    <message>
        <source>Uhr stellen</source>
        <translation>Set clock</translation>
    </message>
    <message>
        <source>Aufzeichnungen &amp;lesen</source>
        <translation>&amp;Read records</translation>
    </message>
    <message>
        <source>Aufzeichnungen &amp;speichern</source>
        <translation>&amp;Save records</translation>
    </message>
    <message>
        <source>Kastrationen &amp;lesen</source>
        <translation>&amp;Read castrations</translation>
    </message>
    <message>
        <source>Kastrationen &amp;speichern</source>
        <translation>&amp;Save castrations</translation>
    </message>
</context>
<context>
    <name>TraceWriter</name>
    <message>
        <source>Aufzeichnung kann nicht angelegt werden: %1 (%2)</source>
        <translation>Recording cannot be created: %1 (%2)</translation>
    </message>
    <message>
        <source>Aufzeichnung beendet: %1 ist nicht mehr vorhanden.</source>
        <translation>Recording ended: %1 no longer exists.</translation>
    </message>
    <message>
        <source>Aufzeichnung beendet: %1 kann nicht geschrieben werden (%2). Die Frames bis dahin sind gespeichert.</source>
        <translation>Recording ended: %1 cannot be written (%2). The frames up to then are saved.</translation>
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
       kv4100 --archive DATEI [--lang de|en]

Das Servicewerkzeug für den Kestrivon4100.

  service     zeigt auch die Seiten Parameter und Log und die Gassensorwerte der
              Kastrationen (auch -service, /service)
  --archive DATEI
              öffnet eine Archivdatei (eine Sicherung, den Export für einen Betrieb)
              nur zum Ansehen und Drucken, in einem Fenster ohne Gerät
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
       kv4100 --archive FILE [--lang de|en]

The service tool for the Kestrivon4100.

  service     also shows the Parameters and Log pages and the gas sensor values of
              the castrations (also -service, /service)
  --archive FILE
              opens an archive file (a backup, the export for a farm) only for
              looking and printing, in a window without a device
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
    <message>
        <source>--archive braucht den Namen einer Archivdatei.</source>
        <translation>--archive needs the name of an archive file.</translation>
    </message>
</context>
<context>
    <name>kv4100::ArchiveDayModel</name>
    <message>
        <source>?</source>
        <translation>?</translation>
    </message>
    <message>
        <source>Eingetragen von %1 auf %2 am %3</source>
        <translation>Entered by %1 on %2 at %3</translation>
    </message>
    <message>
        <source>Der Tageszähler dieses Tages ist unbekannt.</source>
        <translation>This day&apos;s daily counter is unknown.</translation>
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
        <source>links</source>
        <translation>left</translation>
    </message>
    <message>
        <source>rechts</source>
        <translation>right</translation>
    </message>
    <message>
        <source>Mitte</source>
        <translation>middle</translation>
    </message>
    <message>
        <source>Tageszähler</source>
        <translation>Daily counter</translation>
    </message>
    <message>
        <source>Quelle</source>
        <translation>Source</translation>
    </message>
    <message>
        <source>offen</source>
        <translation>open</translation>
    </message>
    <message>
        <source>Offen: %1</source>
        <translation>Open: %1</translation>
    </message>
    <message>
        <source>%1 (Nachweis %2)</source>
        <translation>%1 (certificate %2)</translation>
    </message>
    <message>
        <source>Sachkundige Person: %1
Eingetragen von %2 auf %3 am %4</source>
        <translation>Trained person: %1
Entered by %2 on %3 on %4</translation>
    </message>
    <message>
        <source>nicht angegeben</source>
        <translation>not given</translation>
    </message>
    <message>
        <source>Komplikationen</source>
        <translation>Complications</translation>
    </message>
    <message>
        <source>Bemerkungen</source>
        <translation>Remarks</translation>
    </message>
</context>
<context>
    <name>kv4100::ArchiveFileActions</name>
    <message>
        <source>Jetzt &amp;sichern …</source>
        <translation>Back &amp;up now …</translation>
    </message>
    <message>
        <source>Eine Archivdatei wird noch geschrieben oder übernommen; bitte warten.</source>
        <translation>An archive file is still being written or taken in; please wait.</translation>
    </message>
    <message>
        <source>Archivsicherung</source>
        <comment>file name</comment>
        <translation>Archive-backup</translation>
    </message>
    <message>
        <source>Das Archiv wird gesichert nach %1 …</source>
        <translation>Backing up the archive to %1 …</translation>
    </message>
    <message>
        <source>Die Archivdatei für den Betrieb wird geschrieben: %1 …</source>
        <translation>Writing the archive file for the farm: %1 …</translation>
    </message>
    <message>
        <source>%1 wird übernommen …</source>
        <translation>Taking in %1 …</translation>
    </message>
    <message>
        <source>Archiv %1 in einem eigenen Fenster geöffnet, nur zum Ansehen.</source>
        <translation>Archive %1 opened in a window of its own, for viewing only.</translation>
    </message>
</context>
<context>
    <name>kv4100::ArchivePage</name>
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
    <message numerus="yes">
        <source>%1 (%2 bis %3, %4 Kastrationen)</source>
        <translation>
            <numerusform>%1 (%2 to %3, %4 castration)</numerusform>
            <numerusform>%1 (%2 to %3, %4 castrations)</numerusform>
        </translation>
    </message>
    <message>
        <source>Nachweis als &amp;PDF</source>
        <translation>Report as &amp;PDF</translation>
    </message>
    <message>
        <source>Als &amp;CSV speichern</source>
        <translation>Save as CS&amp;V</translation>
    </message>
    <message>
        <source>Kastrationen pro Tag</source>
        <translation>Castrations per day</translation>
    </message>
    <message>
        <source>Kastrationsnachweis</source>
        <comment>file name</comment>
        <translation>Castration-report</translation>
    </message>
    <message>
        <source>Kastrationen</source>
        <comment>file name</comment>
        <translation>Castrations</translation>
    </message>
    <message>
        <source>Name und Anschrift des Betriebs</source>
        <translation>Name and address of the farm</translation>
    </message>
    <message>
        <source>Nr.</source>
        <translation>No.</translation>
    </message>
    <message>
        <source>Ausgelesen am</source>
        <translation>Read out on</translation>
    </message>
    <message>
        <source>Geräteuhr</source>
        <translation>Device clock</translation>
    </message>
    <message>
        <source>Aufzeichnungen</source>
        <translation>Records</translation>
    </message>
    <message>
        <source>im Gerät</source>
        <translation>in the device</translation>
    </message>
    <message>
        <source>neu</source>
        <translation>new</translation>
    </message>
    <message>
        <source>berichtigt</source>
        <translation>corrected</translation>
    </message>
    <message>
        <source>Rechner</source>
        <translation>Computer</translation>
    </message>
    <message>
        <source>Benutzer</source>
        <translation>User</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>Prüfsumme (SHA-256)</source>
        <translation>Checksum (SHA-256)</translation>
    </message>
    <message>
        <source>Betrieb:</source>
        <translation>Farm:</translation>
    </message>
    <message>
        <source>Tage</source>
        <translation>Days</translation>
    </message>
    <message>
        <source>Auslesungen</source>
        <translation>Read-outs</translation>
    </message>
    <message>
        <source>&amp;Beweiskette prüfen</source>
        <translation>&amp;Verify the chain of evidence</translation>
    </message>
    <message>
        <source>dieser Rechner</source>
        <translation>this computer</translation>
    </message>
    <message>
        <source>alle Rechner</source>
        <translation>all computers</translation>
    </message>
    <message>
        <source>Archiv</source>
        <translation>Archive</translation>
    </message>
    <message>
        <source>Archiv-Server wird gelesen …</source>
        <translation>Reading the archive server …</translation>
    </message>
    <message>
        <source>Archiv-Server nicht erreichbar: %1</source>
        <translation>Archive server not reachable: %1</translation>
    </message>
    <message>
        <source>Archiv-Server nicht erreichbar: die Verbindung brach beim Lesen ab</source>
        <translation>Archive server not reachable: the connection broke off while reading</translation>
    </message>
    <message>
        <source>Alle Rechner, wie sie der Archiv-Server hält; hier nur zum Ansehen. Betrieb, Bemerkungen und Nachweise entstehen im Archiv dieses Rechners und kommen mit dem Abgleich auf den Server.</source>
        <translation>All computers as the archive server holds them; for viewing only here. Farms, notes and reports are made in this computer&apos;s archive and reach the server with the sync.</translation>
    </message>
    <message>
        <source>Archiv&amp;datei …</source>
        <translation>Archive &amp;file …</translation>
    </message>
    <message>
        <source>Archiv sichern …</source>
        <translation>Back up archive …</translation>
    </message>
    <message>
        <source>Für den Betrieb exportieren …</source>
        <translation>Export for the farm …</translation>
    </message>
    <message>
        <source>Archiv übernehmen …</source>
        <translation>Take in archive …</translation>
    </message>
    <message>
        <source>Archiv öffnen …</source>
        <translation>Open archive …</translation>
    </message>
    <message>
        <source>Archiv</source>
        <comment>file name</comment>
        <translation>Archive</translation>
    </message>
    <message>
        <source>beim Archiv-Server eingegangen</source>
        <translation>received by the archive server</translation>
    </message>
    <message>
        <source>%1 (Rolle %2)</source>
        <translation>%1 (role %2)</translation>
    </message>
    <message>
        <source>Der Nachweis führt jede Kastration des Zeitraums mit Zeit, Kanal, Begasung, Zeit in der Maske und den Meldungen des Gassensors auf (Österreich).</source>
        <translation>The report lists every castration of the period with its time, channel, gassing, time in the mask and the gas sensor&apos;s messages (Austria).</translation>
    </message>
    <message>
        <source>&amp;Komplikationen eintragen …</source>
        <translation>&amp;Enter complications …</translation>
    </message>
    <message>
        <source>1 Tag offen: Komplikationen oder Auslesung am Tag fehlen.</source>
        <translation>1 day open: complications or a read-out on the day missing.</translation>
    </message>
    <message>
        <source>%1 Tage offen: Komplikationen oder Auslesung am Tag fehlen.</source>
        <translation>%1 days open: complications or a read-out on the day missing.</translation>
    </message>
    <message>
        <source>Bitte zuerst einen Tag in der Tabelle wählen.</source>
        <translation>Please choose a day in the table first.</translation>
    </message>
    <message>
        <source>Gerät %1, %2</source>
        <translation>Device %1, %2</translation>
    </message>
    <message>
        <source>Nachweis &amp;mit jeder Kastration</source>
        <translation>Report &amp;with every castration</translation>
    </message>
    <message>
        <source>&amp;Arzneimittel …</source>
        <translation>Me&amp;dicines …</translation>
    </message>
    <message>
        <source>Die Arzneimittel der Kastrationstage und die Besprechungen mit dem Tierarzt des Betriebs</source>
        <translation>The farm&apos;s medicines of castration days and its reviews with the vet</translation>
    </message>
    <message>
        <source>Arzneimittelnachwe&amp;is …</source>
        <translation>Dr&amp;ug log …</translation>
    </message>
    <message>
        <source>Arzneimittelnachweis</source>
        <comment>file name</comment>
        <translation>DrugLog</translation>
    </message>
    <message>
        <source>Der Arzneimittelnachweis hat keine Zeile: kein Tag mit Kastrationen an einem Betrieb mit eingetragenen Arzneimitteln.</source>
        <translation>The drug log has no line: no day with castrations at a farm with medicines entered.</translation>
    </message>
</context>
<context>
    <name>kv4100::ArchiveViewer</name>
    <message>
        <source>Archiv %1 – nur zum Ansehen – Kestrivon4100</source>
        <translation>Archive %1 – for viewing only – Kestrivon4100</translation>
    </message>
    <message>
        <source>Gespeichert: %1</source>
        <translation>Saved: %1</translation>
    </message>
    <message>
        <source>Archiv %1, nur zum Ansehen: hier ändert sich nichts, keine Auslesung kommt hinein, und ein Nachweis als PDF wird gedruckt, ohne als Übergabe vermerkt zu werden.</source>
        <translation>Archive %1, for viewing only: nothing changes here, no read-out goes into it, and a report as PDF is printed without being noted as a handover.</translation>
    </message>
    <message>
        <source>Archiv %1 nur zum Ansehen geöffnet.</source>
        <translation>Archive %1 opened for viewing only.</translation>
    </message>
</context>
<context>
    <name>kv4100::ComplicationsDialog</name>
    <message>
        <source>Komplikationen des Tages</source>
        <translation>The day&apos;s complications</translation>
    </message>
    <message>
        <source>&amp;keine Komplikationen</source>
        <translation>&amp;no complications</translation>
    </message>
    <message>
        <source>Sachkundige Person</source>
        <translation>Trained person</translation>
    </message>
    <message>
        <source>Nr. des Sachkundenachweises</source>
        <translation>Certificate number</translation>
    </message>
    <message>
        <source>Bemerkungen</source>
        <translation>Remarks</translation>
    </message>
    <message>
        <source>Sachkundige &amp;Person:</source>
        <translation>Trained &amp;person:</translation>
    </message>
    <message>
        <source>Nr. des &amp;Sachkundenachweises:</source>
        <translation>&amp;Certificate number:</translation>
    </message>
    <message>
        <source>&amp;Bemerkungen:</source>
        <translation>&amp;Remarks:</translation>
    </message>
</context>
<context>
    <name>kv4100::DateField</name>
    <message>
        <source>Kalender</source>
        <translation>Calendar</translation>
    </message>
    <message>
        <source>„%1“ ist kein Datum von %2 bis %3 (wie %4 oder %5); es bleibt %4.</source>
        <translation>“%1” is no date from %2 to %3 (such as %4 or %5); it stays %4.</translation>
    </message>
</context>
<context>
    <name>kv4100::DayChart</name>
    <message>
        <source>Einzelaufzeichnungen</source>
        <translation>Castration records</translation>
    </message>
    <message>
        <source>Tageszähler</source>
        <translation>Daily counter</translation>
    </message>
</context>
<context>
    <name>kv4100::FarmRecordsDialog</name>
    <message>
        <source>Betrieb %1</source>
        <translation>Farm %1</translation>
    </message>
    <message>
        <source>Arzneimittel</source>
        <translation>Medicine</translation>
    </message>
    <message>
        <source>ab</source>
        <translation>from</translation>
    </message>
    <message>
        <source>Menge je Ferkel</source>
        <translation>Dose per piglet</translation>
    </message>
    <message>
        <source>Wartezeit (Tage)</source>
        <translation>Withdrawal (days)</translation>
    </message>
    <message>
        <source>Lieferant</source>
        <translation>Supplier</translation>
    </message>
    <message>
        <source>Beleg</source>
        <translation>Proof</translation>
    </message>
    <message>
        <source>Tierarzt</source>
        <translation>Vet</translation>
    </message>
    <message>
        <source>Hinweis</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>Arzneimittel des Betriebs</source>
        <translation>The farm&apos;s medicines</translation>
    </message>
    <message>
        <source>nicht angegeben</source>
        <translation>not given</translation>
    </message>
    <message>
        <source>z. B. 0,5 ml</source>
        <translation>e.g. 0,5 ml</translation>
    </message>
    <message>
        <source>Arzneimittel &amp;eintragen</source>
        <translation>Enter &amp;medicine</translation>
    </message>
    <message>
        <source>&amp;Name:</source>
        <translation>&amp;Name:</translation>
    </message>
    <message>
        <source>&amp;Lieferant:</source>
        <translation>&amp;Supplier:</translation>
    </message>
    <message>
        <source>&amp;Beleg oder Nr. des Tierarzts:</source>
        <translation>&amp;Proof of purchase or vet&apos;s voucher no.:</translation>
    </message>
    <message>
        <source>&amp;Tierarzt:</source>
        <translation>Prescribing v&amp;et:</translation>
    </message>
    <message>
        <source>&amp;Wartezeit (Tage):</source>
        <translation>&amp;Withdrawal (days):</translation>
    </message>
    <message>
        <source>&amp;Menge je Ferkel:</source>
        <translation>&amp;Dose per piglet:</translation>
    </message>
    <message>
        <source>&amp;gilt ab:</source>
        <translation>&amp;applies from:</translation>
    </message>
    <message>
        <source>Datum</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>Bemerkung</source>
        <translation>Remark</translation>
    </message>
    <message>
        <source>Besprechungen der Komplikationen</source>
        <translation>Reviews of the complications</translation>
    </message>
    <message>
        <source>Besprechung e&amp;intragen</source>
        <translation>E&amp;nter review</translation>
    </message>
    <message>
        <source>&amp;Datum:</source>
        <translation>&amp;Date:</translation>
    </message>
    <message>
        <source>Betreuungs&amp;tierarzt:</source>
        <translation>Herd &amp;vet:</translation>
    </message>
    <message>
        <source>Be&amp;merkung:</source>
        <translation>&amp;Remark:</translation>
    </message>
    <message>
        <source>Die Komplikationen werden halbjährlich mit dem Betreuungstierarzt besprochen.</source>
        <translation>The complications are reviewed with the herd vet every six months.</translation>
    </message>
    <message>
        <source>Besprechungen</source>
        <translation>Reviews</translation>
    </message>
    <message>
        <source>nicht mehr verwendet</source>
        <translation>no longer used</translation>
    </message>
    <message>
        <source>Die Menge je Ferkel ist eine Zahl mit Einheit, etwa &quot;0,5 ml&quot;; &quot;%1&quot; ist keine.</source>
        <translation>The dose per piglet is a number with a unit, such as &quot;0,5 ml&quot;; &quot;%1&quot; is none.</translation>
    </message>
    <message>
        <source>ab dann nicht mehr &amp;verwendet</source>
        <translation>no &amp;longer used from then</translation>
    </message>
</context>
<context>
    <name>kv4100::PersonEventDialog</name>
    <message>
        <source>Sachkundenachweis eintragen</source>
        <translation>Enter certificate</translation>
    </message>
    <message>
        <source>Überprüfung der praktischen Fähigkeiten eintragen</source>
        <translation>Enter check of the practical skills</translation>
    </message>
    <message>
        <source>Fortbildungsschulung eintragen</source>
        <translation>Enter refresher course</translation>
    </message>
    <message>
        <source>Sachkundige Person</source>
        <translation>Trained person</translation>
    </message>
    <message>
        <source>Sachkundige &amp;Person:</source>
        <translation>Trained &amp;person:</translation>
    </message>
    <message>
        <source>Nr. des Sachkundenachweises</source>
        <translation>Certificate number</translation>
    </message>
    <message>
        <source>Nr. des &amp;Sachkundenachweises:</source>
        <translation>&amp;Certificate number:</translation>
    </message>
    <message>
        <source>&amp;ausgestellt am:</source>
        <translation>&amp;issued on:</translation>
    </message>
    <message>
        <source>&amp;am:</source>
        <translation>&amp;on:</translation>
    </message>
</context>
<context>
    <name>kv4100::PersonsPanel</name>
    <message>
        <source>Sachkundige Personen</source>
        <translation>Trained persons</translation>
    </message>
    <message>
        <source>Sachkundige Person</source>
        <translation>Trained person</translation>
    </message>
    <message>
        <source>Nachweis-Nr.</source>
        <translation>Certificate no.</translation>
    </message>
    <message>
        <source>Sachkunde seit</source>
        <translation>Certified since</translation>
    </message>
    <message>
        <source>nächste Überprüfung</source>
        <translation>next check</translation>
    </message>
    <message>
        <source>nächste Fortbildung</source>
        <translation>next course</translation>
    </message>
    <message>
        <source>Sachkundige &amp;Personen:</source>
        <translation>Trained &amp;persons:</translation>
    </message>
    <message>
        <source>Sach&amp;kundenachweis …</source>
        <translation>Cer&amp;tificate …</translation>
    </message>
    <message>
        <source>Über&amp;prüfung …</source>
        <translation>Practical chec&amp;k …</translation>
    </message>
    <message>
        <source>&amp;Fortbildung …</source>
        <translation>Refresher co&amp;urse …</translation>
    </message>
    <message>
        <source>überfällig</source>
        <translation>past due</translation>
    </message>
    <message>
        <source>in 90 Tagen fällig</source>
        <translation>due within 90 days</translation>
    </message>
</context>
<context>
    <name>kv4100::ServerSettingsDialog</name>
    <message>
        <source>Archiv-Server</source>
        <translation>Archive server</translation>
    </message>
    <message>
        <source>&amp;Adresse des Archiv-Servers der Praxis:</source>
        <translation>&amp;Address of the practice&apos;s archive server:</translation>
    </message>
    <message>
        <source>Die Umgebungsvariable KV4100_ARCHIVE_SERVER legt die Adresse fest.</source>
        <translation>The environment variable KV4100_ARCHIVE_SERVER sets the address.</translation>
    </message>
    <message>
        <source>Leer lassen, wenn dieser Rechner nur sein eigenes Archiv führt. Das Kennwort steht in ~/.pgpass (Windows: %APPDATA%\postgresql\pgpass.conf) oder in PGPASSWORD, nie hier.</source>
        <translation>Leave empty when this computer keeps only its own archive. The password goes in ~/.pgpass (Windows: %APPDATA%\postgresql\pgpass.conf) or in PGPASSWORD, never here.</translation>
    </message>
</context>
<context>
    <name>kv4100::ServicePage</name>
    <message>
        <source>Gerät</source>
        <translation>Device</translation>
    </message>
    <message>
        <source>zuletzt ausgelesen</source>
        <translation>Last read out</translation>
    </message>
    <message>
        <source>Kastrationen 30 Tage</source>
        <translation>Castrations 30 days</translation>
    </message>
    <message>
        <source>Service-Datum</source>
        <translation>Service date</translation>
    </message>
    <message>
        <source>bis zum Service</source>
        <translation>Until service</translation>
    </message>
    <message>
        <source>fällig etwa</source>
        <translation>Due about</translation>
    </message>
    <message>
        <source>Hinweis</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>Geräte nach Fälligkeit</source>
        <translation>Devices by when due</translation>
    </message>
    <message>
        <source>Zeit</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>Nr.</source>
        <translation>No.</translation>
    </message>
    <message>
        <source>Parameter</source>
        <translation>Parameter</translation>
    </message>
    <message>
        <source>alt</source>
        <translation>Old</translation>
    </message>
    <message>
        <source>neu</source>
        <translation>New</translation>
    </message>
    <message>
        <source>durch</source>
        <translation>By</translation>
    </message>
    <message>
        <source>Rechner</source>
        <translation>Computer</translation>
    </message>
    <message>
        <source>Benutzer</source>
        <translation>User</translation>
    </message>
    <message>
        <source>Parameterverlauf</source>
        <translation>Parameter history</translation>
    </message>
    <message>
        <source>Service&amp;bericht als PDF</source>
        <translation>Service &amp;report as PDF</translation>
    </message>
    <message>
        <source>Erst nach dem Lesen aller Parameter des Geräts</source>
        <translation>Only after all parameters of the device have been read</translation>
    </message>
    <message>
        <source>&amp;Geräte nach Fälligkeit des Service:</source>
        <translation>&amp;Devices by when their service is due:</translation>
    </message>
    <message>
        <source>&amp;Techniker:</source>
        <translation>&amp;Technician:</translation>
    </message>
    <message>
        <source>Techniker</source>
        <translation>Technician</translation>
    </message>
    <message>
        <source>&amp;Parameterverlauf</source>
        <translation>&amp;Parameter history</translation>
    </message>
    <message>
        <source>&amp;Parameterverlauf des Geräts %1 (Einstellungen, die sich geändert haben)</source>
        <translation>&amp;Parameter history of device %1 (settings that have changed)</translation>
    </message>
    <message>
        <source>Werkzeug</source>
        <translation>tool</translation>
    </message>
    <message>
        <source>Maschine</source>
        <translation>machine</translation>
    </message>
    <message>
        <source>Servicebericht</source>
        <comment>file name</comment>
        <translation>Service-report</translation>
    </message>
    <message>
        <source>Die Kastrationen des Geräts %1 sind bei diesem Besuch noch nicht heruntergeladen: der Servicebericht zählt nur, was das Archiv von früheren Auslesungen hält.</source>
        <translation>The castrations of device %1 have not been downloaded on this visit yet: the service report counts only what the archive holds from earlier read-outs.</translation>
    </message>
</context>
<context>
    <name>kv4100::Shape</name>
    <message>
        <source>aktiv</source>
        <translation>active</translation>
    </message>
    <message>
        <source>aus</source>
        <translation>off</translation>
    </message>
    <message>
        <source>Fehler</source>
        <translation>fault</translation>
    </message>
    <message>
        <source>getrennt</source>
        <translation>disconnected</translation>
    </message>
    <message>
        <source>gelb</source>
        <translation>yellow</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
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
        <source>&amp;Aufzeichnung starten</source>
        <translation>Start &amp;recording</translation>
    </message>
    <message>
        <source>&amp;Aufzeichnung beenden</source>
        <translation>Stop &amp;recording</translation>
    </message>
    <message>
        <source>Verlauf</source>
        <comment>file name</comment>
        <translation>Trends</translation>
    </message>
    <message>
        <source>CAN-Aufzeichnung</source>
        <comment>file name</comment>
        <translation>CAN-trace</translation>
    </message>
    <message>
        <source>Uhr nicht gestellt: CAN-Adapter nicht verbunden</source>
        <translation>Clock not set: CAN adapter not connected</translation>
    </message>
    <message>
        <source>Parameter</source>
        <comment>file name</comment>
        <translation>Parameters</translation>
    </message>
    <message>
        <source>Gespeichert: %1</source>
        <translation>Saved: %1</translation>
    </message>
    <message>
        <source>Tagesaufzeichnungen</source>
        <comment>file name</comment>
        <translation>Daily-records</translation>
    </message>
    <message>
        <source>Kastrationen</source>
        <comment>file name</comment>
        <translation>Castrations</translation>
    </message>
    <message>
        <source>Trotzdem in das Gerät schreiben?</source>
        <translation>Write it into the device anyway?</translation>
    </message>
    <message>
        <source>Service</source>
        <translation>Service</translation>
    </message>
    <message>
        <source>Archiv-Server: Abgleich …</source>
        <translation>Archive server: syncing …</translation>
    </message>
    <message>
        <source>Archiv-Ser&amp;ver …</source>
        <translation>Arc&amp;hive server …</translation>
    </message>
    <message>
        <source>Seriennummer trotzdem ändern?</source>
        <translation>Change the serial number all the same?</translation>
    </message>
    <message>
        <source>Komplikationen des Tages eintragen</source>
        <translation>Enter the day&apos;s complications</translation>
    </message>
    <message numerus="yes">
        <source>%1 Kastrationen heute: Komplikationen ei&amp;ntragen …</source>
        <translation>
            <numerusform>%1 castration today: enter co&amp;mplications …</numerusform>
            <numerusform>%1 castrations today: enter co&amp;mplications …</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 Kastrationen am %2: Komplikationen ei&amp;ntragen …</source>
        <translation>
            <numerusform>%1 castration on %2: enter co&amp;mplications …</numerusform>
            <numerusform>%1 castrations on %2: enter co&amp;mplications …</numerusform>
        </translation>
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
        <source>Die Anzeige anhalten; die Werte werden weiter gesammelt</source>
        <translation>Pause the display; the values are still collected</translation>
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
        <source>Bild kann nicht gespeichert werden: %1</source>
        <translation>Cannot save the image: %1</translation>
    </message>
    <message>
        <source>Verlauf</source>
        <translation>Trends</translation>
    </message>
    <message>
        <source>&amp;Anhalten</source>
        <translation>&amp;Pause</translation>
    </message>
    <message>
        <source>Als &amp;PNG speichern</source>
        <translation>Save as P&amp;NG</translation>
    </message>
    <message>
        <source>&amp;Weiter</source>
        <translation>Res&amp;ume</translation>
    </message>
</context>
</TS>
