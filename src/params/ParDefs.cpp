/*
 * Holds the constant table that describes the device parameters and answers lookups from it. Other
 * code finds a row by its position, while the number in the row is only shown, so the two must
 * agree and rows must stay in order. The type code tells the codec how to format and parse, and
 * the scale links the raw value to the shown one. A row left out at the end would be filled with
 * zeros, giving null names and units that readers of the table dereference.
 */
#include "params/ParDefs.h"

#include <QCoreApplication>

#include "can/ParamIndex.h"

namespace kv4100 {
namespace {

// The names and units are German in the parameter file and the printed report under every
// language; the window shows their translation (context "ParDefs").

// The table's columns by name: number, name, unit, scale, whether it may be written, type.
constexpr double Units = 1;  // the raw value as it is
// For a raw value that counts tenths: raw 853 shows as 85.3, and parsing divides by the same
// factor to get 853 back. Each row with this scale has the one-decimal type, so the tenth is not
// lost in the text. As 0.1 has no exact binary form, the product can be off in its last bits;
// formatting to one place and rounding on the way back absorb that.
constexpr double Tenths = 0.1;
// IsSetting starts from this flag too, so making a row editable also makes it a setting, unless
// that function excludes its index.
constexpr bool Editable = true;
// Rows with this flag leave out the plausible range and get the unbounded default.
constexpr bool ReadOnly = false;
// The codec prints and reads the raw number for this type and ignores the scale, so such rows keep
// scale 1.
constexpr int32_t Integer = TypeCode::Integer;
// Shown as 0x and eight digits: raw 26 becomes 0x0000001A. Negative raw values show their 32-bit
// pattern.
constexpr int32_t Hex = TypeCode::Hex;
// Raw 0 shows as no and any other value as yes, while parsing gives only 0 or 1. Raw 5 therefore
// comes back as 1 after a trip through text.
constexpr int32_t YesNo = TypeCode::YesNo;
// Two decimal digits per byte with the day lowest and the year highest: 15.04.24 is 0x240415.
constexpr int32_t Date = TypeCode::BcdDate;
// Packed like a date but with the hour highest, so the bytes are in the order they are shown:
// 14:30:07 is 0x143007.
constexpr int32_t Time = TypeCode::BcdTime;
// This is code 11, from which the codec gets the one decimal place by subtracting 10. The type
// sets only the number of places, and the scale sets the value: raw 30 shows as 3.0 in row 10 with
// tenths, but as 30.0 in row 19 with scale 1.
constexpr int32_t OneDecimal = TypeCode::Decimals(1);
// Plausible values by unit.
constexpr double Unbounded = std::numeric_limits<double>::infinity();
constexpr PlausibleRange Celsius = {-40, 100};
// Used on rows with scale 1, where raw and shown values are the same number.
constexpr PlausibleRange Percent = {0, 100};
// With only a lower limit, Bounded() is true and Capped() false, so code that needs an upper limit
// must ask Capped().
constexpr PlausibleRange NotNegative = {0, Unbounded};  // counts, durations, currents
// Only the rows a write may change need a range.

constexpr std::array<TParDefRec, ParamCount> Table = {{
    {0, QT_TRANSLATE_NOOP("ParDefs", "Stückzähler 1"), "", Units, ReadOnly, Integer},
    {1, QT_TRANSLATE_NOOP("ParDefs", "Stückzähler 2"), "", Units, ReadOnly, Integer},
    {2, QT_TRANSLATE_NOOP("ParDefs", "Stückzähler 3"), "", Units, ReadOnly, Integer},
    {3, QT_TRANSLATE_NOOP("ParDefs", "Stückzähler 4"), "", Units, ReadOnly, Integer},
    {4, QT_TRANSLATE_NOOP("ParDefs", "Stückzähler 5"), "", Units, ReadOnly, Integer},
    {5, QT_TRANSLATE_NOOP("ParDefs", "Stückzähler 6"), "", Units, ReadOnly, Integer},
    {6, QT_TRANSLATE_NOOP("ParDefs", "Stückzähler 7"), "", Units, ReadOnly, Integer},
    {7, QT_TRANSLATE_NOOP("ParDefs", "Stückzähler 8"), "", Units, ReadOnly, Integer},
    {8, QT_TRANSLATE_NOOP("ParDefs", "Sollwert Temperatur für Heizung"),
     QT_TRANSLATE_NOOP("ParDefs", "°C"), Tenths, Editable, OneDecimal, Celsius},
    {9, QT_TRANSLATE_NOOP("ParDefs", "Differenz Spannung bei Gassensor für Schaltschwelle"),
     QT_TRANSLATE_NOOP("ParDefs", "mV"), Units, Editable, Integer},
    {10, QT_TRANSLATE_NOOP("ParDefs", "Zeit Gesamt Begasung Max je Kanal"),
     QT_TRANSLATE_NOOP("ParDefs", "Sec"), Tenths, Editable, OneDecimal, NotNegative},
    {11, QT_TRANSLATE_NOOP("ParDefs", "Zeit für Anzeige Display"),
     QT_TRANSLATE_NOOP("ParDefs", "Sec"), Tenths, Editable, OneDecimal, NotNegative},
    {12, QT_TRANSLATE_NOOP("ParDefs", "Zeit Lüfter AUS nach letzter Begasung"),
     QT_TRANSLATE_NOOP("ParDefs", "Sec"), Tenths, Editable, OneDecimal, NotNegative},
    {13, QT_TRANSLATE_NOOP("ParDefs", "Display Helligkeit 7-Segment Anzeigen"),
     QT_TRANSLATE_NOOP("ParDefs", "%"), Units, Editable, Integer, Percent},
    {14, QT_TRANSLATE_NOOP("ParDefs", "Display Helligkeit LED's"),
     QT_TRANSLATE_NOOP("ParDefs", "%"), Units, Editable, Integer, Percent},
    {15, QT_TRANSLATE_NOOP("ParDefs", "Gassensor I Max Heizstrom"),
     QT_TRANSLATE_NOOP("ParDefs", "mA"), Tenths, Editable, OneDecimal, NotNegative},
    {16, QT_TRANSLATE_NOOP("ParDefs", "Gassensor Anzahl Messwert überschritten"),
     QT_TRANSLATE_NOOP("ParDefs", "Stck"), Units, ReadOnly, Integer},
    {17, QT_TRANSLATE_NOOP("ParDefs", "Gassensor Anzahl Fehler"),
     QT_TRANSLATE_NOOP("ParDefs", "Stck"), Units, ReadOnly, Integer},
    {18, QT_TRANSLATE_NOOP("ParDefs", "Heizung Anzahl Fehler"),
     QT_TRANSLATE_NOOP("ParDefs", "Stck"), Units, ReadOnly, Integer},
    // Whole seconds shown with one decimal place: scale 1 with the one-decimal type.
    {19,
     QT_TRANSLATE_NOOP("ParDefs", "Zeit Verzögerung Einschalten nachdem Heiztemperatur erreicht"),
     QT_TRANSLATE_NOOP("ParDefs", "Sec"), Units, Editable, OneDecimal, NotNegative},
    {20, QT_TRANSLATE_NOOP("ParDefs", "Erlauben Begasung ohne Gassensor"), "", Units, Editable,
     YesNo},
    {21, QT_TRANSLATE_NOOP("ParDefs", "Datum, als dieses das letzte mal gesetzt wurde"), "", Units,
     ReadOnly, Date},
    {22, QT_TRANSLATE_NOOP("ParDefs", "Uhrzeit, als dieses das letzte mal gesetzt wurde"), "",
     Units, ReadOnly, Time},
    {23, QT_TRANSLATE_NOOP("ParDefs", "RTC Kalibrierung RTC_CALR"), "", Units, Editable, Hex},
    {24, QT_TRANSLATE_NOOP("ParDefs", "Service Datum"), "", Units, Editable, Date},
    {25, QT_TRANSLATE_NOOP("ParDefs", "Service Zählerstand"), "", Units, Editable, Integer,
     NotNegative},
    {26, QT_TRANSLATE_NOOP("ParDefs", "Zeit Anzeige blinken bis Zeitanzeige auf 0"),
     QT_TRANSLATE_NOOP("ParDefs", "Sec"), Tenths, Editable, OneDecimal, NotNegative},
    {27, QT_TRANSLATE_NOOP("ParDefs", "Aufzeichnung, Datum letze Begasug"), "", Units, Editable,
     Date},
    {28, QT_TRANSLATE_NOOP("ParDefs", "Aufzeichnung, Nummer letzter Datensatz"), "", Units,
     Editable, Integer, NotNegative},
    {29, QT_TRANSLATE_NOOP("ParDefs", "Zeit Zähler weiterzählen"),
     QT_TRANSLATE_NOOP("ParDefs", "Sec"), Tenths, Editable, OneDecimal, NotNegative},
    {30, QT_TRANSLATE_NOOP("ParDefs", "EEPROM 1"), "", Units, Editable, Integer},
    {31, QT_TRANSLATE_NOOP("ParDefs", "Seriennummer"), "", Units, Editable, Integer},
    {32, QT_TRANSLATE_NOOP("ParDefs", "Status Schalter (HEX)"), "", Units, ReadOnly, Hex},
    {33, QT_TRANSLATE_NOOP("ParDefs", "Status Ventile (HEX)"), "", Units, ReadOnly, Hex},
    {34, QT_TRANSLATE_NOOP("ParDefs", "Status Heizung (HEX)"), "", Units, ReadOnly, Hex},
    {35, QT_TRANSLATE_NOOP("ParDefs", "Status Gassensor (HEX)"), "", Units, ReadOnly, Hex},
    {36, QT_TRANSLATE_NOOP("ParDefs", "Status Zeit Kanal 1"), QT_TRANSLATE_NOOP("ParDefs", "Sec"),
     Tenths, ReadOnly, OneDecimal},
    {37, QT_TRANSLATE_NOOP("ParDefs", "Status Zeit Kanal 2"), QT_TRANSLATE_NOOP("ParDefs", "Sec"),
     Tenths, ReadOnly, OneDecimal},
    {38, QT_TRANSLATE_NOOP("ParDefs", "Status Zeit Kanal 3"), QT_TRANSLATE_NOOP("ParDefs", "Sec"),
     Tenths, ReadOnly, OneDecimal},
    {39, QT_TRANSLATE_NOOP("ParDefs", "Status Zeit Lüfter"), QT_TRANSLATE_NOOP("ParDefs", "Sec"),
     Tenths, ReadOnly, OneDecimal},
    {40, QT_TRANSLATE_NOOP("ParDefs", "Temperatur Heizung"), QT_TRANSLATE_NOOP("ParDefs", "°C"),
     Tenths, ReadOnly, OneDecimal},
    {41, QT_TRANSLATE_NOOP("ParDefs", "Gassensor Messwert"), QT_TRANSLATE_NOOP("ParDefs", "mV"),
     Units, ReadOnly, Integer},
    {42, QT_TRANSLATE_NOOP("ParDefs", "Gassensor Referenzspannung"),
     QT_TRANSLATE_NOOP("ParDefs", "mV"), Units, ReadOnly, Integer},
    {43, QT_TRANSLATE_NOOP("ParDefs", "Gassensor Strom Heizung"),
     QT_TRANSLATE_NOOP("ParDefs", "mA"), Tenths, ReadOnly, OneDecimal},
    {44, QT_TRANSLATE_NOOP("ParDefs", "Gassensor Differenz"), QT_TRANSLATE_NOOP("ParDefs", "mV"),
     Units, ReadOnly, Integer},
    {45, QT_TRANSLATE_NOOP("ParDefs", "Gassensor Error-Code (HEX)"), "", Units, ReadOnly, Hex},
    {46, QT_TRANSLATE_NOOP("ParDefs", "Gassensor ID-Code (HEX)"), "", Units, ReadOnly, Hex},
    {47, QT_TRANSLATE_NOOP("ParDefs", "Hauptplatine Version Software (HEX)"), "", Units, ReadOnly,
     Hex},
    {48, QT_TRANSLATE_NOOP("ParDefs", "Hauptplatine Version Hardware (HEX)"), "", Units, ReadOnly,
     Hex},
    {49, QT_TRANSLATE_NOOP("ParDefs", "Display Version Software (HEX)"), "", Units, ReadOnly, Hex},
    {50, QT_TRANSLATE_NOOP("ParDefs", "Display Version Hardware (HEX)"), "", Units, ReadOnly, Hex},
    {51, QT_TRANSLATE_NOOP("ParDefs", "Heizung Version Software (HEX)"), "", Units, ReadOnly, Hex},
    {52, QT_TRANSLATE_NOOP("ParDefs", "Heizung Version Hardware (HEX)"), "", Units, ReadOnly, Hex},
    {53, QT_TRANSLATE_NOOP("ParDefs", "Gassensor Version Software (HEX)"), "", Units, ReadOnly,
     Hex},
    {54, QT_TRANSLATE_NOOP("ParDefs", "Gassensor Version Hardware (HEX)"), "", Units, ReadOnly,
     Hex},
    {55, QT_TRANSLATE_NOOP("ParDefs", "Gassensor Status-Byte (HEX)"), "", Units, ReadOnly, Hex},
    {56, QT_TRANSLATE_NOOP("ParDefs", "Heizung Status-Byte (HEX)"), "", Units, ReadOnly, Hex},
    {57, QT_TRANSLATE_NOOP("ParDefs", "Status CAN Bus Bitcodiert (HEX)"), "", Units, ReadOnly, Hex},
    // The device's real-time clock; written only by the clock set.
    {58, QT_TRANSLATE_NOOP("ParDefs", "RTC Datum"), "", Units, ReadOnly, Date},
    {59, QT_TRANSLATE_NOOP("ParDefs", "RTC Uhrzeit"), "", Units, ReadOnly, Time},
    {60, "", "", Units, ReadOnly, Integer},
    {61, "", "", Units, ReadOnly, Integer},
    {62, "", "", Units, ReadOnly, Integer},
    {63, "", "", Units, ReadOnly, Integer},
}};

}  // namespace

// Indexing the array does not check bounds. A negative index cast to size_t turns into a huge
// position, so a bad index must be stopped before the lookup.
const std::array<TParDefRec, ParamCount>& ParDefs() {
    return Table;
}

// The bounds are tested before the table is read, so an index such as -1 or 64 gives false instead
// of a read outside the array. Index 8 is editable and counts as a setting; index 40, a measured
// temperature, does not.
bool IsSetting(int index) {
    // The newest daily record's date and number are the device's bookkeeping of its log, editable
    // only to repair it.
    return index >= 0 && index < ParamCount && Table[size_t(index)].Editable &&
           index != Param::NewestDailyDate && index != Param::NewestDailyRecord;
}

// Name and unit come back in German, as the table holds them, so a caller that shows another
// language translates them itself. The value text is passed through unchanged and must already be
// formatted. The index must be 0 to 63.
ParamGridRow ParamGridTexts(int index, const QString& valueText) {
    const TParDefRec& def = Table[index];
    // The table's strings are UTF-8 with umlauts and degree signs, so they need decoding as such.
    return {QString::number(def.Nr), QString::fromUtf8(def.Name), valueText,
            QString::fromUtf8(def.Unit)};
}

}  // namespace kv4100
