#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "archive/FarmDuties.h"

namespace kv4100 {

// A dose per piglet as exact decimal: `digits` / 10^`scale` of `unit` ("0,25 ml": 25, 2, "ml").
struct Dose {
    int64_t digits = 0;
    int scale = 0;
    QString unit;
};

// The dose a person wrote: a number with a decimal comma or point, then the unit (may be empty);
// nothing when it does not start with a number, has more than four decimals, or the unit names a
// dose per weight ("mg/kg"), which cannot be counted per piglet.
std::optional<Dose> ParseDose(const QString& text);

// The dose times the piglets in the dose's unit, written in `locale` without trailing zeros
// ("0,5 ml" × 13: "6,5 ml"); empty when the dose is empty or no dose.
QString DoseQuantity(const QString& dose, int piglets, const QLocale& locale);

// The medicines of `farm` that stand on `day` and are in use, by name: of each name, the entry
// with the latest `since` up to that day, of those the one written last (then the one taken
// last, `entries` being in the order the store took them).
std::vector<Medicine> MedicinesOnDay(const std::vector<Medicine>& entries, const QString& farm,
                                     QDate day);

// The farms' medicines as they stand now, `today`, with those no longer in use: the newest
// entry of each farm and name, by farm and name.
std::vector<Medicine> CurrentMedicines(const std::vector<Medicine>& entries, QDate today);

}  // namespace kv4100
