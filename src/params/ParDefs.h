#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <limits>

#include "can/Protocol.h"

namespace kv4100 {

// The shown values (raw × Scale) a person sets on purpose. The device takes others too; a write
// outside the range is asked about once more, or refused unless forced.
struct PlausibleRange {
    double low = -std::numeric_limits<double>::infinity();
    double high = std::numeric_limits<double>::infinity();
    bool Bounded() const { return low > -std::numeric_limits<double>::infinity() || Capped(); }
    bool Capped() const { return high < std::numeric_limits<double>::infinity(); }
};

// What the tool knows about one device parameter; the device itself sends only the raw value.
struct TParDefRec {
    int32_t Nr;
    const char* Name;  // UTF-8, may be empty
    const char* Unit;  // UTF-8, may be empty
    double Scale;      // shown value = raw × Scale
    bool Editable;     // the edit dialog and the file import may write it
    int32_t TypeCode;  // how the raw value is shown and read (see ParamCodec.h)
    // Times of day and dates have their own plausible values (see Plausibility.h).
    PlausibleRange Plausible = {};
};

namespace TypeCode {
inline constexpr int32_t Integer = 0;
inline constexpr int32_t Hex = 1;
inline constexpr int32_t YesNo = 2;
inline constexpr int32_t BcdDate = 3;
inline constexpr int32_t BcdTime = 4;
inline constexpr int32_t ScaledFirst = 10;  // 10 + number of decimal places
inline constexpr int32_t ScaledLast = 19;
// A scaled value shown with `places` decimal places (0 to 9).
constexpr int32_t Decimals(int32_t places) {
    return ScaledFirst + places;
}
}  // namespace TypeCode

// Indexed by the parameter index 0 to 63; row i has Nr i. Constant for the whole run.
const std::array<TParDefRec, ParamCount>& ParDefs();

// A value someone sets, on the machine or with the tool, as opposed to what the machine counts,
// measures or keeps for itself. The service history follows these.
bool IsSetting(int index);

// The four texts of the parameter grid's row for an index: number, name, value text, unit.
using ParamGridRow = std::array<QString, 4>;
ParamGridRow ParamGridTexts(int index, const QString& valueText);

}  // namespace kv4100
