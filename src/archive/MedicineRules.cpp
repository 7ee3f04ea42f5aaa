#include "archive/MedicineRules.h"

#include <QRegularExpression>
#include <algorithm>
#include <map>
#include <tuple>

namespace kv4100 {
namespace {

constexpr int MaxDecimals = 4;

// Whether `candidate` stands over `standing` for the same farm and name.
bool StandsOver(const Medicine& candidate, const Medicine& standing) {
    if (candidate.since != standing.since) {
        return candidate.since > standing.since;
    }
    // Entries without a time (none are made so) sort first; equal times: the later taken.
    return !(candidate.written < standing.written);
}

std::vector<Medicine> Standing(const std::vector<Medicine>& entries,
                               const std::optional<QString>& farm, QDate day) {
    std::map<std::pair<QString, QString>, Medicine> standing;
    for (const Medicine& m : entries) {
        if ((farm && m.farm != *farm) || m.since > day) {
            continue;
        }
        const auto key = std::make_pair(m.farm, m.name);
        const auto at = standing.find(key);
        if (at == standing.end()) {
            standing.emplace(key, m);
        } else if (StandsOver(m, at->second)) {
            at->second = m;
        }
    }
    std::vector<Medicine> result;
    for (const auto& entry : standing) {
        result.push_back(entry.second);
    }
    return result;
}

}  // namespace

std::optional<Dose> ParseDose(const QString& text) {
    static const QRegularExpression form(
        QStringLiteral("^\\s*(\\d{1,9})(?:[.,](\\d{1,%1}))?\\s*([^\\d\\s,.].*?)?\\s*$")
            .arg(MaxDecimals));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    Dose dose;
    const QString decimals = match.captured(2);
    dose.scale = int(decimals.size());
    dose.digits = (match.captured(1) + decimals).toLongLong();
    dose.unit = match.captured(3);
    if (dose.unit.contains(u'/') || (!dose.unit.isEmpty() && dose.unit.front().isDigit())) {
        return std::nullopt;
    }
    return dose;
}

QString DoseQuantity(const QString& dose, int piglets, const QLocale& locale) {
    const std::optional<Dose> parsed = ParseDose(dose);
    if (dose.trimmed().isEmpty() || !parsed || piglets < 0) {
        return QString();
    }
    // Whole numbers all the way: 0,1 ml × 3 is 0,3 ml, not 0,30000000000000004 ml.
    int64_t digits = parsed->digits * piglets;
    int scale = parsed->scale;
    while (scale > 0 && digits % 10 == 0) {
        digits /= 10;
        --scale;
    }
    int64_t divisor = 1;
    for (int i = 0; i < scale; ++i) {
        divisor *= 10;
    }
    QString number = locale.toString(qlonglong(digits / divisor));
    if (scale > 0) {
        number += locale.decimalPoint() +
                  QStringLiteral("%1").arg(qlonglong(digits % divisor), scale, 10, QChar(u'0'));
    }
    return parsed->unit.isEmpty() ? number : number + u' ' + parsed->unit;
}

std::vector<Medicine> MedicinesOnDay(const std::vector<Medicine>& entries, const QString& farm,
                                     QDate day) {
    std::vector<Medicine> standing = Standing(entries, farm, day);
    std::erase_if(standing, [](const Medicine& m) { return !m.inUse; });
    return standing;
}

std::vector<Medicine> CurrentMedicines(const std::vector<Medicine>& entries, QDate today) {
    // An entry for a day to come stands over the one of today only from its day on; both show,
    // the coming one last, so that the list says what changes.
    std::vector<Medicine> current = Standing(entries, std::nullopt, today);
    for (const Medicine& m : Standing(entries, std::nullopt, QDate(9999, 12, 31))) {
        if (m.since > today) {
            current.push_back(m);
        }
    }
    std::stable_sort(current.begin(), current.end(), [](const Medicine& a, const Medicine& b) {
        return std::tie(a.farm, a.name) < std::tie(b.farm, b.name);
    });
    return current;
}

}  // namespace kv4100
