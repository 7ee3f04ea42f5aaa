#include "sim/MachineHistory.h"

#include <algorithm>
#include <span>
#include <vector>

#include "sim/GasSensorModel.h"
#include "sim/SimRandom.h"

namespace kv4100 {
namespace {

const QDate EarliestDate(2001, 1, 1);

// The random streams of the history. A record's own stream is named by its number, so that
// record k comes out the same however many records follow it.
constexpr uint64_t DayStream = 10;
constexpr uint64_t TodayStream = 13;
constexpr uint64_t WorkStream = 14;
constexpr uint64_t CastrationStreams = uint64_t(1) << 32;
constexpr uint64_t CastrationFlashStreams = uint64_t(2) << 32;
constexpr uint64_t DailyFlashStreams = uint64_t(3) << 32;

// A working day's castrations, 7:00 to 17:00.
constexpr int WorkdayStart = 7 * 3600;
constexpr int WorkdaySeconds = 10 * 3600;
// Past what the days hold, the machine worked on into the last evening.
constexpr int EveningStart = 17 * 3600;

// Days with a record, oldest first, the newest being today; mostly one day apart, with the odd
// weekend or holiday in between. Drawn from today backwards, so that a day's date does not
// depend on how many days there are before it.
std::vector<QDate> RecordDates(int days, const QDate& today, SimRandom& random) {
    std::vector<QDate> dates(static_cast<size_t>(days));
    QDate d = today;
    for (int i = days - 1; i >= 0; --i) {
        dates[size_t(i)] = std::max(d, EarliestDate);
        d = d.addDays(random.Chance(0.2) ? -random.Between(2, 3) : -1);
    }
    return dates;
}

// The castrations of each working day in turn, oldest first: day i's count depends on i only.
std::vector<int> WorkPerDay(uint64_t seed, int days) {
    SimRandom work(seed, WorkStream);
    std::vector<int> perDay(static_cast<size_t>(days));
    for (int& count : perDay) {
        count = work.Between(MinCastrationsPerDay, MaxCastrationsPerDay);
    }
    return perDay;
}

// The days before today take the castrations; with no earlier record, yesterday does.
int WorkingDays(const SimOptions& options) {
    return std::max(options.days - 1, 1);
}

GasSnapshot SnapshotOfTreatment(SimRandom& random) {
    return {uint16_t(GasSensorModel::BaselineMilliVolt + random.Between(400, 700)),
            uint16_t(2500 + random.Between(-3, 3)), uint16_t(1300 + random.Between(-15, 15)),
            GasSensorModel::SensorId, 0x83};
}

// Flash cells gone bad: a stored record with a date that is no date, decided per record.
void MaybeSpoil(std::span<uint8_t> body, uint64_t stream, const SimOptions& options) {
    SimRandom bad(options.seed, stream);
    if (bad.Chance(options.badDate)) {
        BreakDate(body.data(), int(body.size()), bad.Between(0, BrokenDateVariants - 1));
    }
}

// Stores castration `number`, done at `when` on `channel`, the rest of the treatment drawn from
// `random`.
void StoreTreatment(MachineHistory& h, int32_t number, uint8_t channel, const QDateTime& when,
                    SimRandom& random, const SimOptions& options) {
    CastrationEntry e;
    e.number = number;
    e.channel = channel;
    e.when = when;
    e.gassingTenths = uint16_t(random.Between(200, 400));
    e.insertedTenths = uint16_t(e.gassingTenths + random.Between(30, 200));
    e.gas = SnapshotOfTreatment(random);
    CastrationBody body = EncodeCastrationBody(e);
    MaybeSpoil(body, CastrationFlashStreams + uint64_t(number), options);
    h.castrations.Write(number, body);
}

}  // namespace

int CastrationsTheDaysHold(const SimOptions& options) {
    const std::vector<int> perDay = WorkPerDay(options.seed, WorkingDays(options));
    int64_t held = 0;
    for (const int count : perDay) {
        held += count;
    }
    return int(std::min<int64_t>(held, INT32_MAX));
}

MachineHistory BuildHistory(const SimOptions& options, const QDateTime& now) {
    MachineHistory h;
    SimRandom dayRandom(options.seed, DayStream);
    const QDate today = now.date();

    const std::vector<QDate> dates = RecordDates(options.days, today, dayRandom);
    const int workingDays = WorkingDays(options);
    const std::vector<int> perDay = WorkPerDay(options.seed, workingDays);

    // Record k is the machine's k-th castration: the days fill in turn at their own pace from
    // the oldest on, so that the same machine read out again with more castrations has the
    // same records 1 to k and the new ones after them. What the days do not hold came on the
    // last of them, in the evening.
    int32_t counter = 0;
    const int firstStoredCastration = options.castrations - CastrationCapacity + 1;
    const int firstStoredDay = options.days - DailyCapacity + 1;
    for (int day = 0; day < workingDays; ++day) {
        const int number = day + 1;
        const QDate date = options.days > 1 ? dates[size_t(day)] : today.addDays(-1);
        if (options.days > 1 && number >= firstStoredDay) {
            h.daily.Write(number, EncodeDailyBody({number, date, counter}));
        }
        const bool lastDay = day == workingDays - 1;
        const int planned = perDay[size_t(day)];
        const int count = lastDay ? options.castrations - counter
                                  : std::min(planned, options.castrations - counter);
        const int spacing = WorkdaySeconds / planned;
        for (int j = 0; j < count; ++j) {
            ++counter;
            SimRandom own(options.seed, CastrationStreams + uint64_t(counter));
            const auto channel = uint8_t(own.Between(1, 3));
            ++h.perChannel[size_t(channel - 1)];
            if (counter < firstStoredCastration) {
                continue;
            }
            const int second = j < planned
                                   ? WorkdayStart + j * spacing + own.Between(0, spacing / 2)
                                   : EveningStart + (j - planned);
            StoreTreatment(h, counter, channel,
                           QDateTime(date, QTime(0, 0).addSecs(std::min(second, 86399)), Qt::UTC),
                           own, options);
        }
    }
    if (options.days > 0) {
        h.newestDailyNumber = options.days;
        h.newestDailyDate = today;
        h.daily.Write(options.days, EncodeDailyBody({options.days, today, counter}));
    }
    for (int number = std::max(firstStoredDay, 1); number <= options.days; ++number) {
        MaybeSpoil(h.daily.MutableSlot(number % DailyCapacity),
                   DailyFlashStreams + uint64_t(number), options);
    }
    // Today's work since the last visit, from a random stream of its own so that the records
    // before it are those of the same options without it.
    SimRandom fresh(options.seed, TodayStream);
    for (int j = 0; j < options.newCastrations; ++j) {
        ++counter;
        const auto channel = uint8_t(fresh.Between(1, 3));
        ++h.perChannel[size_t(channel - 1)];
        StoreTreatment(h, counter, channel, QDateTime(today, QTime(6, 0).addSecs(j * 15), Qt::UTC),
                       fresh, options);
    }
    h.castrationTotal = counter;
    return h;
}

}  // namespace kv4100
