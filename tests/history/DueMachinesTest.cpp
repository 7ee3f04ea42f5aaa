// The machines list: which machine is due first and why, from a table of machines.
#include <gtest/gtest.h>

#include "can/ParamIndex.h"
#include "history/DueMachines.h"

namespace kv4100 {
namespace {

// Fixed, so that the dates in the tables keep their distance from it.
const QDate Today(2026, 4, 1);

MachineServiceState Machine(const char* serial, std::optional<QDate> serviceDate,
                            std::optional<int64_t> remaining, int last30Days) {
    return {QString::fromLatin1(serial), QDateTime(Today.addDays(-3), QTime(9, 0)), last30Days,
            serviceDate, remaining};
}

// The due date is the earlier of the service date and the day the remaining count runs out at the
// pace of the last 30 days. For 41001, 300 in 30 days is 10 a day, so 2000 last 200 days and the
// date of 15 March wins. With no pace the counter gives no day, unless it is already used up, as
// with 41004: then the machine is due today.
TEST(DueMachines, SortedByWhatIsDueFirstWithTheirMarks) {
    // 41008 and 41009 stand on either side of both limits: a date 30 days ahead and 499 left are
    // marked, 31 days and 500 are not.
    const struct {
        MachineServiceState machine;
        unsigned marks;
        std::optional<QDate> dueBy;
        const char* text;
    } table[] = {
        // In the order expected; given to the sort backwards.
        {Machine("41001", QDate(2026, 3, 15), 2000, 300), PastDue, QDate(2026, 3, 15),
         "überfällig"},
        {Machine("41004", std::nullopt, -20, 0), FewRemaining, Today, "Servicezähler erreicht"},
        {Machine("41010", Today, 9000, 30), DueSoon, Today, "bald fällig"},
        // 300 left at 30 a day: ten days, well before its service date.
        {Machine("41003", QDate(2026, 9, 1), 300, 900), FewRemaining, QDate(2026, 4, 11),
         "weniger als 500 übrig"},
        {Machine("41002", QDate(2026, 4, 20), 5000, 0), DueSoon, QDate(2026, 4, 20), "bald fällig"},
        {Machine("41008", Today.addDays(30), 499, 0), DueSoon | FewRemaining, Today.addDays(30),
         "bald fällig; weniger als 500 übrig"},
        {Machine("41009", Today.addDays(31), 500, 0), NotDue, Today.addDays(31), ""},
        {Machine("9000", QDate(2026, 12, 1), 50000, 30), NotDue, QDate(2026, 12, 1), ""},
        // Nothing known: last, by serial number as a number.
        {Machine("41000", std::nullopt, std::nullopt, 50), NotDue, std::nullopt, ""},
        {Machine("41006", std::nullopt, 8000, 0), NotDue, std::nullopt, ""},
    };
    std::vector<MachineServiceState> machines;
    for (auto it = std::rbegin(table); it != std::rend(table); ++it) {
        machines.push_back(it->machine);
    }
    const auto due = MachinesByDue(machines, Today);
    // table[i] is read for each machine returned, so the sizes must agree first.
    ASSERT_EQ(due.size(), std::size(table));
    const QLocale german(QLocale::German);
    for (size_t i = 0; i < due.size(); ++i) {
        const auto& expected = table[i];
        EXPECT_EQ(due[i].machine, expected.machine) << "place " << i;
        EXPECT_EQ(due[i].marks, expected.marks) << expected.machine.serial.toStdString();
        EXPECT_EQ(due[i].dueBy, expected.dueBy) << expected.machine.serial.toStdString();
        EXPECT_EQ(DueMarksText(due[i], german), QString::fromUtf8(expected.text))
            << expected.machine.serial.toStdString();
    }
}

// The date is packed BCD, two digits each for year, month and day. The remaining count is the
// service counter minus the highest piece counter: 10000 - 9700 = 300.
TEST(DueMachines, ServiceInfoOfASnapshot) {
    ParamSnapshot s;
    s.valid.fill(true);
    s.raw[Param::ServiceDate] = 0x260420;
    s.raw[Param::ServiceCounter] = 10000;
    for (int i = 0; i < Param::PieceCounterCount; ++i) {
        s.raw[size_t(i)] = 9000 + 100 * i;  // the highest: 9700
    }
    MachineServiceState state;
    TakeServiceInfo(s, state);
    EXPECT_EQ(state.serviceDate, QDate(2026, 4, 20));
    EXPECT_EQ(state.remaining, 300);

    // No date, no service counter set, a counter missing: nothing to tell.
    s.raw[Param::ServiceDate] = 0;
    s.raw[Param::ServiceCounter] = 0;
    // The same state is passed again, so the values from the earlier call must be cleared, not
    // left standing.
    TakeServiceInfo(s, state);
    EXPECT_EQ(state.serviceDate, std::nullopt);
    EXPECT_EQ(state.remaining, std::nullopt);
    s.raw[Param::ServiceDate] = 0x260231;  // no calendar date
    s.raw[Param::ServiceCounter] = 10000;
    // One unanswered counter is enough to give no count, since it might have been the highest.
    s.valid[3] = false;
    TakeServiceInfo(s, state);
    EXPECT_EQ(state.serviceDate, std::nullopt);
    EXPECT_EQ(state.remaining, std::nullopt);
}

}  // namespace
}  // namespace kv4100
