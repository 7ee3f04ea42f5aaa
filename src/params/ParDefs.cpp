#include "ParDefs.h"

namespace kv4100 {
namespace {

constexpr std::array<TParDefRec, ParamCount> Table = {{
    {0, "Stückzähler 1", "", 1, false, 0},
    {1, "Stückzähler 2", "", 1, false, 0},
    {2, "Stückzähler 3", "", 1, false, 0},
    {3, "Stückzähler 4", "", 1, false, 0},
    {4, "Stückzähler 5", "", 1, false, 0},
    {5, "Stückzähler 6", "", 1, false, 0},
    {6, "Stückzähler 7", "", 1, false, 0},
    {7, "Stückzähler 8", "", 1, false, 0},
    {8, "Sollwert Temperatur für Heizung", "°C", 0.1, true, 11},
    {9, "Differenz Spannung bei Gassensor für Schaltschwelle", "mV", 1, true, 0},
    {10, "Zeit Gesamt Begasung Max je Kanal", "Sec", 0.1, true, 11},
    {11, "Zeit für Anzeige Display", "Sec", 0.1, true, 11},
    {12, "Zeit Lüfter AUS nach letzter Begasung", "Sec", 0.1, true, 11},
    {13, "Display Helligkeit 7-Segment Anzeigen", "%", 1, true, 0},
    {14, "Display Helligkeit LED's", "%", 1, true, 0},
    {15, "Gassensor I Max Heizstrom", "mA", 0.1, true, 11},
    {16, "Gassensor Anzahl Messwert überschritten", "Stck", 1, false, 0},
    {17, "Gassensor Anzahl Fehler", "Stck", 1, false, 0},
    {18, "Heizung Anzahl Fehler", "Stck", 1, false, 0},
    // Whole seconds shown with one decimal place: scale 1 with the one-decimal type.
    {19, "Zeit Verzögerung Einschalten nachdem Heiztemperatur erreicht", "Sec", 1, true, 11},
    {20, "Erlauben Begasung ohne Gassensor", "", 1, true, 2},
    {21, "Datum, als dieses das letzte mal gesetzt wurde", "", 1, false, 3},
    {22, "Uhrzeit, als dieses das letzte mal gesetzt wurde", "", 1, false, 4},
    {23, "RTC Kalibrierung RTC_CALR", "", 1, true, 1},
    {24, "Service Datum", "", 1, true, 3},
    {25, "Service Zählerstand", "", 1, true, 0},
    {26, "Zeit Anzeige blinken bis Zeitanzeige auf 0", "Sec", 0.1, true, 11},
    {27, "Aufzeichnung, Datum letze Begasug", "", 1, true, 3},
    {28, "Aufzeichnung, Nummer letzter Datensatz", "", 1, true, 0},
    {29, "Zeit Zähler weiterzählen", "Sec", 0.1, true, 11},
    {30, "EEPROM 1", "", 1, true, 0},
    {31, "Seriennummer", "", 1, true, 0},
    {32, "Status Schalter (HEX)", "", 1, false, 1},
    {33, "Status Ventile (HEX)", "", 1, false, 1},
    {34, "Status Heizung (HEX)", "", 1, false, 1},
    {35, "Status Gassensor (HEX)", "", 1, false, 1},
    {36, "Status Zeit Kanal 1", "Sec", 0.1, false, 11},
    {37, "Status Zeit Kanal 2", "Sec", 0.1, false, 11},
    {38, "Status Zeit Kanal 3", "Sec", 0.1, false, 11},
    {39, "Status Zeit Lüfter", "Sec", 0.1, false, 11},
    {40, "Temperatur Heizung", "°C", 0.1, false, 11},
    {41, "Gassensor Messwert", "mV", 1, false, 0},
    {42, "Gassensor Referenzspannung", "mV", 1, false, 0},
    {43, "Gassensor Strom Heizung", "mA", 0.1, false, 11},
    {44, "Gassensor Differenz", "mV", 1, false, 0},
    {45, "Gassensor Error-Code (HEX)", "", 1, false, 1},
    {46, "Gassensor ID-Code (HEX)", "", 1, false, 1},
    {47, "Hauptplatine Version Software (HEX)", "", 1, false, 1},
    {48, "Hauptplatine Version Hardware (HEX)", "", 1, false, 1},
    {49, "Display Version Software (HEX)", "", 1, false, 1},
    {50, "Display Version Hardware (HEX)", "", 1, false, 1},
    {51, "Heizung Version Software (HEX)", "", 1, false, 1},
    {52, "Heizung Version Hardware (HEX)", "", 1, false, 1},
    {53, "Gassensor Version Software (HEX)", "", 1, false, 1},
    {54, "Gassensor Version Hardware (HEX)", "", 1, false, 1},
    {55, "Gassensor Status-Byte (HEX)", "", 1, false, 1},
    {56, "Heizung Status-Byte (HEX)", "", 1, false, 1},
    {57, "Status CAN Bus Bitcodiert (HEX)", "", 1, false, 1},
    // The device's real-time clock; written only by the clock set.
    {58, "RTC Datum", "", 1, false, 3},
    {59, "RTC Uhrzeit", "", 1, false, 4},
    {60, "", "", 1, false, 0},
    {61, "", "", 1, false, 0},
    {62, "", "", 1, false, 0},
    {63, "", "", 1, false, 0},
}};

}  // namespace

const std::array<TParDefRec, ParamCount>& ParDefs() {
    return Table;
}

ParamGridRow ParamGridTexts(int index, const QString& valueText) {
    const TParDefRec& def = Table[index];
    return {QString::number(def.Nr), QString::fromUtf8(def.Name), valueText,
            QString::fromUtf8(def.Unit)};
}

}  // namespace kv4100
