#include "sim/MachineHistory.h"

#include <algorithm>
#include <vector>

#include "sim/GasSensorModel.h"
#include "sim/SimRandom.h"

namespace kv4100 {
namespace {

const QDate EarliestDate(2001, 1, 1);

// Days with a record, oldest first, the newest being today; mostly one day apart, with the odd
// weekend or holiday in between.
std::vector<QDate> RecordDates(int days, const QDate& today, SimRandom& random) {
    std::vector<QDate> dates(static_cast<size_t>(days));
    QDate d = today;
    for (int i = days - 1; i >= 0; --i) {
        dates[size_t(i)] = std::max(d, EarliestDate);
        d = d.addDays(random.Chance(0.2) ? -random.Between(2, 3) : -1);
    }
    return dates;
}

// Splits total over the buckets in proportion to seeded weights.
std::vector<int> Share(int total, int buckets, SimRandom& random) {
    std::vector<int> weights(static_cast<size_t>(buckets));
    int64_t sum = 0;
    for (auto& w : weights) {
        w = random.Between(20, 180);
        sum += w;
    }
    std::vector<int> counts(static_cast<size_t>(buckets));
    int given = 0;
    for (size_t i = 0; i < counts.size(); ++i) {
        counts[i] = int(int64_t(total) * weights[i] / sum);
        given += counts[i];
    }
    for (size_t i = 0; given < total; i = (i + 1) % counts.size(), ++given) {
        ++counts[i];
    }
    return counts;
}

GasSnapshot SnapshotOfTreatment(SimRandom& random) {
    return {uint16_t(GasSensorModel::BaselineMilliVolt + random.Between(400, 700)),
            uint16_t(2500 + random.Between(-3, 3)), uint16_t(1300 + random.Between(-15, 15)),
            GasSensorModel::SensorId, 0x83};
}

}  // namespace

MachineHistory BuildHistory(const SimOptions& options, const QDateTime& now) {
    MachineHistory h;
    SimRandom dayRandom(options.seed, 10);
    SimRandom treatment(options.seed, 11);
    const QDate today = now.date();

    const std::vector<QDate> dates = RecordDates(options.days, today, dayRandom);
    // The castrations fall on the days before today; with no earlier record, on yesterday.
    const int pastDays = std::max(options.days - 1, 1);
    const std::vector<int> perDay = Share(options.castrations, pastDays, dayRandom);

    int32_t counter = 0;
    const int firstStoredCastration = options.castrations - CastrationCapacity + 1;
    const int firstStoredDay = options.days - DailyCapacity + 1;
    for (int day = 0; day < pastDays; ++day) {
        const int number = day + 1;
        const QDate date = options.days > 1 ? dates[size_t(day)] : today.addDays(-1);
        if (options.days > 1 && number >= firstStoredDay) {
            h.daily.Write(number, EncodeDailyBody({number, date, counter}));
        }
        const int count = perDay[size_t(day)];
        const int spacing = 36000 / std::max(count, 1);  // seconds of a ten-hour working day
        for (int j = 0; j < count; ++j) {
            ++counter;
            const auto channel = uint8_t(treatment.Between(1, 3));
            ++h.perChannel[size_t(channel - 1)];
            if (counter < firstStoredCastration) {
                continue;
            }
            CastrationEntry e;
            e.number = counter;
            e.channel = channel;
            const int second = 7 * 3600 + j * spacing + treatment.Between(0, spacing / 2);
            e.when = QDateTime(date, QTime(0, 0).addSecs(std::min(second, 86399)), Qt::UTC);
            e.gassingTenths = uint16_t(treatment.Between(200, 400));
            e.insertedTenths = uint16_t(e.gassingTenths + treatment.Between(30, 200));
            e.gas = SnapshotOfTreatment(treatment);
            h.castrations.Write(counter, EncodeCastrationBody(e));
        }
    }
    if (options.days > 0) {
        h.newestDailyNumber = options.days;
        h.newestDailyDate = today;
        h.daily.Write(options.days, EncodeDailyBody({options.days, today, counter}));
    }
    // Today's work since the last visit, from a random stream of its own so that the records
    // before it are those of the same options without it.
    SimRandom fresh(options.seed, 13);
    for (int j = 0; j < options.newCastrations; ++j) {
        ++counter;
        CastrationEntry e;
        e.number = counter;
        e.channel = uint8_t(fresh.Between(1, 3));
        ++h.perChannel[size_t(e.channel - 1)];
        e.when = QDateTime(today, QTime(6, 0).addSecs(j * 15), Qt::UTC);
        e.gassingTenths = uint16_t(fresh.Between(200, 400));
        e.insertedTenths = uint16_t(e.gassingTenths + fresh.Between(30, 200));
        e.gas = SnapshotOfTreatment(fresh);
        h.castrations.Write(counter, EncodeCastrationBody(e));
    }
    h.castrationTotal = counter;

    // Flash cells gone bad: a few stored records with a date that is no date.
    SimRandom bad(options.seed, 12);
    auto spoil = [&](RecordLog& log) {
        for (int slot = 0; slot < log.Capacity(); ++slot) {
            auto body = log.MutableSlot(slot);
            if (body[0] == 0xFF && body[3] == 0xFF) {
                continue;  // erased
            }
            if (bad.Chance(options.badDate)) {
                BreakDate(body.data(), log.BodySize(), bad.Between(0, BrokenDateVariants - 1));
            }
        }
    };
    spoil(h.daily);
    spoil(h.castrations);
    return h;
}

}  // namespace kv4100
