#pragma once

#include <QLocale>
#include <QString>
#include <cstdint>

namespace kv4100 {

// Whether a write goes out although its value is not plausible or it changes the machine's
// serial number: the user confirmed it, or the command line was told --force.
enum class Implausible { Refuse, Write };

// Whether a parameter's raw value is one a person sets on purpose: inside the row's plausible
// range, a time of day up to 23:59:59, a calendar date or 00.00.00 (no date). Everything else the
// device takes too, so nothing is refused for good; a write asks once more.
bool IsPlausible(int index, int32_t raw);

// What is plausible for the parameter, e.g. "-40 bis 100 °C"; empty when anything is.
QString PlausibleText(int index, const QLocale& locale);

// "Parameter 8 „Sollwert Temperatur für Heizung“: 999,0 °C ist nicht plausibel (üblich: -40 bis
// 100 °C)." The value as the grid shows it, with the unit; the name in the installed language.
QString ImplausibleValueMessage(int index, int32_t raw, const QLocale& locale);

// "Die Seriennummer ist die Kennung des Geräts im Archiv: …": what writing `to` over the serial
// number `from` does to the archive.
QString SerialNumberChangeMessage(int32_t from, int32_t to);

}  // namespace kv4100
