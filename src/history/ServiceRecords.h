#pragma once

#include <QLocale>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

#include "can/Protocol.h"
#include "core/Provenance.h"

namespace kv4100 {

// A machine's 64 parameters as a read-all that ran to its end found them.
struct ParamSnapshot {
    QString serial;
    Provenance taken;  // when the read-all ended
    std::array<int32_t, ParamCount> raw{};
    std::array<bool, ParamCount> valid{};  // false: no reply has ever arrived for the index
    bool operator==(const ParamSnapshot&) const = default;
};

// Where a write came from: a value typed in (the edit dialog, params set), a parameter file (the
// import, params write), or the clock set.
enum class WriteOrigin { Entry, File, ClockSet };

// One write of the tool to one of a machine's parameters.
struct ParamWrite {
    QString serial;
    Provenance written;  // when it was sent
    WriteOrigin origin = WriteOrigin::Entry;
    int index = 0;
    std::optional<int32_t> before;  // the value last read before the write
    int32_t value = 0;
    std::optional<int32_t> readBack;  // nothing: the device did not answer the read-back
    bool operator==(const ParamWrite&) const = default;
};

// The value as the parameter grid's "Wert" column shows it: "85,0", "15.04.24", "Ja" in the
// installed language.
QString ParamGridText(int index, int32_t raw, const QLocale& locale);
// The same with the unit: "85,0 °C".
QString ParamValueText(int index, int32_t raw, const QLocale& locale);

// The Log page's line of a write: "Parameter 8 geschrieben (Eingabe): vorher 40,0 °C,
// geschrieben 85,0 °C, zurückgelesen 85,0 °C".
QString ParamWriteLine(const ParamWrite& write, const QLocale& locale);

// The texts the archive keeps for an origin ("entry", "file", "clock"), and back.
QString WriteOriginText(WriteOrigin origin);
WriteOrigin WriteOriginFromText(const QString& text);

}  // namespace kv4100
