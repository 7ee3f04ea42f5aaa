#pragma once

#include <QString>
#include <array>
#include <cstdint>

#include "can/Protocol.h"

namespace kv4100 {

// What the tool knows about one device parameter; the device itself sends only the raw value.
struct TParDefRec {
    int32_t Nr;
    const char* Name;  // UTF-8, may be empty
    const char* Unit;  // UTF-8, may be empty
    double Scale;      // shown value = raw × Scale
    bool Editable;     // the edit dialog and the file import may write it
    int32_t TypeCode;  // how the raw value is shown and read (see ParamCodec.h)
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

// The four texts of the parameter grid's row for an index: number, name, value text, unit.
using ParamGridRow = std::array<QString, 4>;
ParamGridRow ParamGridTexts(int index, const QString& valueText);

}  // namespace kv4100
