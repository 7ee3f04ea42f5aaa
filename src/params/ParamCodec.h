#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace kv4100 {

// Conversion between a parameter's raw 32-bit value and the text the grid shows, the user types
// and the parameter file stores. The type code and scale come from ParDefs[index]. Only the
// decimal separator of the scaled types follows the given locale; nothing depends on the
// process's C locale.

// Nothing for a type code without a text form: the grid keeps what it shows.
std::optional<QString> FormatParamValue(int index, int32_t raw, double scaled,
                                        const QLocale& locale);

// Nothing when the type code has no text form, or the text is no valid value of its type
// (also: integers and quotients outside 32 bits, date or time groups beyond 32 bits).
std::optional<int32_t> ParseParamText(int index, const QString& text, const QLocale& locale);

// ParseParamText for what a user types or a parameter file holds, where a slip must not reach
// the device as Nein or 00.00.00: a yes/no text counts only as ja, yes, 1, nein, no or 0 (any
// letter case, blanks around it dropped), a date or time only when it holds a digit group and
// nothing but digits, the separators . : / - and blanks; a date is also taken as YYYY-MM-DD
// (years 2000 to 2099). A number with the locale's group separator ("1.200" in German) is no
// value either: it reads as 1200 and as 1,2 (AmbiguousValueText). Every other text is no value.
std::optional<int32_t> ParseEnteredParamText(int index, const QString& text, const QLocale& locale);

// The integer form the device's tools have always accepted: leading blanks and tabs, an
// optional sign, an optional base prefix ("$", "x", "0x" hex, "%" binary, "&" octal) and digits
// to the very end. Hex, binary and octal give the 32-bit pattern ("$FFFFFFFF" is -1).
std::optional<int32_t> ParseIntegerText(const QString& text);

bool HasTextForm(int32_t typeCode);

// Decimal digits of v as nibbles, units in the lowest (2024 gives 0x2024); 0 for v <= 0; digits
// beyond the eighth are lost.
uint32_t BcdDigits(int32_t v);

// The maximal runs of the digits 0 to 9, in order ("12.05.23" gives 12, 05, 23).
QStringList SplitDigitGroups(const QString& text);

// What the user has to type instead, e.g. "eine Zahl wie 25,5".
QString ExpectedValueText(int index, const QLocale& locale);
// "Ungültiger Wert für Parameter 8: erwartet wird eine Zahl wie 25,5"
QString InvalidValueMessage(int index, const QLocale& locale);
// "„1.200“ ist mehrdeutig: 1200,0 oder 1,2? Bitte ohne Tausendertrennzeichen schreiben" for a
// number written with the locale's group separator; empty for any other text.
QString AmbiguousValueText(int index, const QString& text, const QLocale& locale);
// Why ParseEnteredParamText took `text` for no value: "Parameter 12: „1.200“ ist mehrdeutig: …"
// or InvalidValueMessage.
QString RefusedValueMessage(int index, const QString& text, const QLocale& locale);

}  // namespace kv4100
