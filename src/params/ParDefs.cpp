#include "params/ParDefs.h"

namespace kv4100 {
namespace {

// The table's columns by name: number, name, unit, scale, whether it may be written, type.
constexpr double Units = 1;  // the raw value as it is
constexpr double Tenths = 0.1;
constexpr bool Editable = true;
constexpr bool ReadOnly = false;
constexpr int32_t Integer = TypeCode::Integer;
constexpr int32_t Hex = TypeCode::Hex;
constexpr int32_t YesNo = TypeCode::YesNo;
constexpr int32_t Date = TypeCode::BcdDate;
constexpr int32_t Time = TypeCode::BcdTime;
constexpr int32_t OneDecimal = TypeCode::Decimals(1);

constexpr std::array<TParDefRec, ParamCount> Table = {{
    {0, "Stückzähler 1", "", Units, ReadOnly, Integer},
    {1, "Stückzähler 2", "", Units, ReadOnly, Integer},
    {2, "Stückzähler 3", "", Units, ReadOnly, Integer},
    {3, "Stückzähler 4", "", Units, ReadOnly, Integer},
    {4, "Stückzähler 5", "", Units, ReadOnly, Integer},
    {5, "Stückzähler 6", "", Units, ReadOnly, Integer},
    {6, "Stückzähler 7", "", Units, ReadOnly, Integer},
    {7, "Stückzähler 8", "", Units, ReadOnly, Integer},
    {8, "Sollwert Temperatur für Heizung", "°C", Tenths, Editable, OneDecimal},
    {9, "Differenz Spannung bei Gassensor für Schaltschwelle", "mV", Units, Editable, Integer},
    {10, "Zeit Gesamt Begasung Max je Kanal", "Sec", Tenths, Editable, OneDecimal},
    {11, "Zeit für Anzeige Display", "Sec", Tenths, Editable, OneDecimal},
    {12, "Zeit Lüfter AUS nach letzter Begasung", "Sec", Tenths, Editable, OneDecimal},
    {13, "Display Helligkeit 7-Segment Anzeigen", "%", Units, Editable, Integer},
    {14, "Display Helligkeit LED's", "%", Units, Editable, Integer},
    {15, "Gassensor I Max Heizstrom", "mA", Tenths, Editable, OneDecimal},
    {16, "Gassensor Anzahl Messwert überschritten", "Stck", Units, ReadOnly, Integer},
    {17, "Gassensor Anzahl Fehler", "Stck", Units, ReadOnly, Integer},
    {18, "Heizung Anzahl Fehler", "Stck", Units, ReadOnly, Integer},
    // Whole seconds shown with one decimal place: scale 1 with the one-decimal type.
    {19, "Zeit Verzögerung Einschalten nachdem Heiztemperatur erreicht", "Sec", Units, Editable,
     OneDecimal},
    {20, "Erlauben Begasung ohne Gassensor", "", Units, Editable, YesNo},
    {21, "Datum, als dieses das letzte mal gesetzt wurde", "", Units, ReadOnly, Date},
    {22, "Uhrzeit, als dieses das letzte mal gesetzt wurde", "", Units, ReadOnly, Time},
    {23, "RTC Kalibrierung RTC_CALR", "", Units, Editable, Hex},
    {24, "Service Datum", "", Units, Editable, Date},
    {25, "Service Zählerstand", "", Units, Editable, Integer},
    {26, "Zeit Anzeige blinken bis Zeitanzeige auf 0", "Sec", Tenths, Editable, OneDecimal},
    {27, "Aufzeichnung, Datum letze Begasug", "", Units, Editable, Date},
    {28, "Aufzeichnung, Nummer letzter Datensatz", "", Units, Editable, Integer},
    {29, "Zeit Zähler weiterzählen", "Sec", Tenths, Editable, OneDecimal},
    {30, "EEPROM 1", "", Units, Editable, Integer},
    {31, "Seriennummer", "", Units, Editable, Integer},
    {32, "Status Schalter (HEX)", "", Units, ReadOnly, Hex},
    {33, "Status Ventile (HEX)", "", Units, ReadOnly, Hex},
    {34, "Status Heizung (HEX)", "", Units, ReadOnly, Hex},
    {35, "Status Gassensor (HEX)", "", Units, ReadOnly, Hex},
    {36, "Status Zeit Kanal 1", "Sec", Tenths, ReadOnly, OneDecimal},
    {37, "Status Zeit Kanal 2", "Sec", Tenths, ReadOnly, OneDecimal},
    {38, "Status Zeit Kanal 3", "Sec", Tenths, ReadOnly, OneDecimal},
    {39, "Status Zeit Lüfter", "Sec", Tenths, ReadOnly, OneDecimal},
    {40, "Temperatur Heizung", "°C", Tenths, ReadOnly, OneDecimal},
    {41, "Gassensor Messwert", "mV", Units, ReadOnly, Integer},
    {42, "Gassensor Referenzspannung", "mV", Units, ReadOnly, Integer},
    {43, "Gassensor Strom Heizung", "mA", Tenths, ReadOnly, OneDecimal},
    {44, "Gassensor Differenz", "mV", Units, ReadOnly, Integer},
    {45, "Gassensor Error-Code (HEX)", "", Units, ReadOnly, Hex},
    {46, "Gassensor ID-Code (HEX)", "", Units, ReadOnly, Hex},
    {47, "Hauptplatine Version Software (HEX)", "", Units, ReadOnly, Hex},
    {48, "Hauptplatine Version Hardware (HEX)", "", Units, ReadOnly, Hex},
    {49, "Display Version Software (HEX)", "", Units, ReadOnly, Hex},
    {50, "Display Version Hardware (HEX)", "", Units, ReadOnly, Hex},
    {51, "Heizung Version Software (HEX)", "", Units, ReadOnly, Hex},
    {52, "Heizung Version Hardware (HEX)", "", Units, ReadOnly, Hex},
    {53, "Gassensor Version Software (HEX)", "", Units, ReadOnly, Hex},
    {54, "Gassensor Version Hardware (HEX)", "", Units, ReadOnly, Hex},
    {55, "Gassensor Status-Byte (HEX)", "", Units, ReadOnly, Hex},
    {56, "Heizung Status-Byte (HEX)", "", Units, ReadOnly, Hex},
    {57, "Status CAN Bus Bitcodiert (HEX)", "", Units, ReadOnly, Hex},
    // The device's real-time clock; written only by the clock set.
    {58, "RTC Datum", "", Units, ReadOnly, Date},
    {59, "RTC Uhrzeit", "", Units, ReadOnly, Time},
    {60, "", "", Units, ReadOnly, Integer},
    {61, "", "", Units, ReadOnly, Integer},
    {62, "", "", Units, ReadOnly, Integer},
    {63, "", "", Units, ReadOnly, Integer},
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
