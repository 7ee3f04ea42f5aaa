/*
 * Judges whether a raw parameter value is one a person would set, and words the answer for the
 * user. The parameter's row in ParDefs decides how: packed-BCD times and dates are taken apart
 * into digit pairs, other types are scaled and held against the row's range. PlausibleText follows
 * the same choice of type, so a refusal names the rule that was applied. No state is kept and no
 * write is stopped here; that is the caller's decision.
 */
#include "params/Plausibility.h"

#include <QCoreApplication>
#include <QDate>

#include "core/Bcd.h"
#include "params/ParDefs.h"
#include "params/ParamCodec.h"

namespace kv4100 {
namespace {

// The three digit pairs of a packed-BCD date or time, highest first; nothing when the pattern
// has more than six digits or a digit above 9.
std::optional<std::array<int, 3>> BcdPairs(int32_t raw) {
    // Unsigned, so a negative raw value becomes a pattern above 0xFFFFFF and is turned away by the
    // same test.
    const auto pattern = static_cast<uint32_t>(raw);
    if (pattern > 0xFFFFFFu) {
        return std::nullopt;
    }
    std::array<int, 3> pairs{};
    for (int i = 0; i < 3; ++i) {
        // The shifts are 16, 8 and 0: 0x235959 gives 23, 59, 59.
        const auto value = BcdValue(static_cast<uint8_t>(pattern >> (16 - 8 * i)));
        if (!value) {
            return std::nullopt;
        }
        pairs[size_t(i)] = *value;
    }
    return pairs;
}

bool IsTimeOfDay(int32_t raw) {
    const auto hms = BcdPairs(raw);
    return hms && (*hms)[0] <= 23 && (*hms)[1] <= 59 && (*hms)[2] <= 59;
}

// The device keeps two-digit years; 00.00.00 is how it holds "no date".
bool IsCalendarDateOrNone(int32_t raw) {
    // Must come before the calendar test, which would refuse month 0 and day 0.
    if (raw == 0) {
        return true;
    }
    const auto ymd = BcdPairs(raw);
    // 0x240229 is 29 February 2024 and passes; 0x230229 names no real day.
    return ymd && QDate::isValid(2000 + (*ymd)[0], (*ymd)[1], (*ymd)[2]);
}

QString UnitOf(int index) {
    const char* unit = ParDefs()[size_t(index)].Unit;
    return *unit ? QCoreApplication::translate("ParDefs", unit) : QString();
}

QString WithUnit(const QString& value, int index) {
    const QString unit = UnitOf(index);
    return unit.isEmpty() ? value : value + u' ' + unit;
}

}  // namespace

bool IsPlausible(int index, int32_t raw) {
    // Keeps a foreign index away from the table; PlausibleText answers such an index with an empty
    // text.
    if (index < 0 || index >= ParamCount) {
        return true;
    }
    const TParDefRec& def = ParDefs()[size_t(index)];
    switch (def.TypeCode) {
        case TypeCode::BcdTime:
            return IsTimeOfDay(raw);
        case TypeCode::BcdDate:
            return IsCalendarDateOrNone(raw);
        default:
            break;
    }
    // The range is in displayed units, not raw ones: with a scale of 0.1, raw 9990 is compared as
    // 999.0. Both ends belong to the range.
    const double shown = raw * def.Scale;
    return shown >= def.Plausible.low && shown <= def.Plausible.high;
}

QString PlausibleText(int index, const QLocale& locale) {
    if (index < 0 || index >= ParamCount) {
        return QString();
    }
    const TParDefRec& def = ParDefs()[size_t(index)];
    switch (def.TypeCode) {
        case TypeCode::BcdTime:
            return QCoreApplication::translate("Plausibility", "eine Uhrzeit bis 23:59:59");
        case TypeCode::BcdDate:
            return QCoreApplication::translate("Plausibility", "ein Kalenderdatum oder 00.00.00");
        default:
            break;
    }
    const PlausibleRange& range = def.Plausible;
    if (!range.Bounded()) {
        return QString();
    }
    // Without an upper limit only the lower one is named: 0 reads "nicht negativ", 5 reads "ab 5"
    // and the unit.
    if (!range.Capped()) {
        return range.low == 0 ? QCoreApplication::translate("Plausibility", "nicht negativ")
                              : QCoreApplication::translate("Plausibility", "ab %1")
                                    .arg(WithUnit(locale.toString(range.low), index));
    }
    return QCoreApplication::translate("Plausibility", "%1 bis %2")
        .arg(locale.toString(range.low), WithUnit(locale.toString(range.high), index));
}

QString ImplausibleValueMessage(int index, int32_t raw, const QLocale& locale) {
    // The index must lie inside the table. IsPlausible returns true for others, so asking it first
    // keeps them out.
    const TParDefRec& def = ParDefs()[size_t(index)];
    const QString value =
        FormatParamValue(index, raw, raw * def.Scale, locale).value_or(QString::number(raw));
    const QString parameter =
        *def.Name
            ? QCoreApplication::translate("Plausibility", "Parameter %1 „%2“")
                  .arg(QString::number(index), QCoreApplication::translate("ParDefs", def.Name))
            : QCoreApplication::translate("Plausibility", "Parameter %1").arg(index);
    // One arg call fills all three places in a single pass, so a percent sign and digit inside a
    // name or value is not taken for a placeholder.
    return QCoreApplication::translate("Plausibility", "%1: %2 ist nicht plausibel (üblich: %3).")
        .arg(parameter, WithUnit(value, index), PlausibleText(index, locale));
}

QString SerialNumberChangeMessage(int32_t from, int32_t to) {
    return QCoreApplication::translate(
               "Plausibility",
               "Die Seriennummer ist die Kennung des Geräts im Archiv: seine Aufzeichnungen, "
               "Auslesungen und Einstellungen stehen dort unter ihr. Wird sie von %1 auf %2 "
               "geändert, kommt alles, was von nun an ausgelesen wird, unter %2 ins Archiv, "
               "getrennt von dem, was unter %1 steht.")
        .arg(QString::number(from), QString::number(to));
}

}  // namespace kv4100
