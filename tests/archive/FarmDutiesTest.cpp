// The rules of the farm's and the persons' records: the doses and the medicines that stand on a
// day, the drug log's lines, when a person's next check and course are due, and when a farm's
// review of the complications log is.
#include <gtest/gtest.h>

#include "archive/DrugLog.h"
#include "archive/MedicineRules.h"
#include "archive/PersonDeadlines.h"

namespace kv4100 {
namespace {

const QLocale German(QLocale::German, QLocale::Germany);
const QLocale English(QLocale::English, QLocale::UnitedStates);

TEST(MedicineRules, TheQuantityIsTheDoseTimesThePigletsInItsUnit) {
    struct Case {
        const char* dose;
        int piglets;
        const QLocale& locale;
        const char* quantity;
    };
    const Case cases[] = {
        {"0,5 ml", 13, German, "6,5 ml"},
        {"0.5 ml", 13, German, "6,5 ml"},
        // Exact decimals: 0,1 × 3 is 0,3, and whole results lose their zeros.
        {"0,1 ml", 3, German, "0,3 ml"},
        {"0,25 ml", 4, German, "1 ml"},
        {"2ml", 1200, German, "2.400 ml"},
        {"0,005 g", 7, German, "0,035 g"},
        {"1", 9, German, "9"},
        {"0,5 ml", 3, English, "1.5 ml"},
        {"0,5 ml", 0, German, "0 ml"},
        {"", 13, German, ""},
        // A dose per weight cannot be counted per piglet, nor one without a number.
        {"2 mg/kg", 13, German, ""},
        {"ml", 13, German, ""},
        {"0,12345 ml", 2, German, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dose);
        EXPECT_EQ(DoseQuantity(QString::fromUtf8(c.dose), c.piglets, c.locale),
                  QString::fromUtf8(c.quantity));
    }
}

Medicine Entry(const QString& farm, const QString& name, QDate since, const QString& dose,
               bool inUse = true, int writtenMinute = 0) {
    Medicine m;
    m.farm = farm;
    m.name = name;
    m.since = since;
    m.dose = dose;
    m.inUse = inUse;
    m.written = QDateTime(QDate(2024, 1, 1), QTime(8, writtenMinute));
    return m;
}

// A change stands from its own day on; the entry before it stays for the days before.
TEST(MedicineRules, TheMedicinesOfADayAreTheEntriesThatStoodOnIt) {
    const QDate march(2024, 3, 1);
    const std::vector<Medicine> entries = {
        Entry("Hof A", "Isofluran", march, "1 ml"),
        Entry("Hof A", "Meloxicam", march, "0,2 ml"),
        Entry("Hof B", "Isofluran", march, "3 ml"),
        Entry("Hof A", "Meloxicam", march.addDays(10), "0,4 ml"),
        // Entered later for the same day: the later word stands.
        Entry("Hof A", "Isofluran", march, "1,5 ml", true, 30),
        Entry("Hof A", "Isofluran", march.addDays(20), "", false),
    };
    const auto doses = [&](QDate day) {
        QStringList list;
        for (const Medicine& m : MedicinesOnDay(entries, "Hof A", day)) {
            list << m.name + u' ' + m.dose;
        }
        return list.join(QStringLiteral(", "));
    };
    EXPECT_EQ(doses(march.addDays(-1)), "");
    EXPECT_EQ(doses(march), "Isofluran 1,5 ml, Meloxicam 0,2 ml");
    EXPECT_EQ(doses(march.addDays(10)), "Isofluran 1,5 ml, Meloxicam 0,4 ml");
    EXPECT_EQ(doses(march.addDays(20)), "Meloxicam 0,4 ml");

    // Now: every name's newest entry, the one no longer used among them, and one to come.
    const std::vector<Medicine> current = CurrentMedicines(entries, march.addDays(15));
    ASSERT_EQ(current.size(), 4u);
    EXPECT_EQ(current[0].dose, "1,5 ml");
    EXPECT_FALSE(current[1].inUse);
    EXPECT_EQ(current[2].dose, "0,4 ml");
    EXPECT_EQ(current[3].farm, "Hof B");
}

FarmEntry FarmAt(const QString& farm, const QDateTime& entered) {
    return {"41007", farm, entered.toUTC(), "laptop", 0, 0};
}

ArchivedDay DayOf(QDate date, int castrations, const QString& person = QString()) {
    ArchivedDay day;
    day.date = date;
    day.castrations = castrations;
    if (!person.isEmpty()) {
        day.complications = DayComplications{date, {}, person, "SK-7", "", "", {}};
    }
    return day;
}

// Each day takes the medicines of the farm the machine was at that evening; the days before the
// machine was first entered for a farm are that farm's.
TEST(DrugLog, OneLinePerDayAndMedicineOfTheFarmTheMachineWasAt) {
    const QDate march(2024, 3, 4);
    const std::vector<FarmEntry> farms = {
        FarmAt("Hof A", QDateTime(march.addDays(1), QTime(9, 0))),
        FarmAt("Hof B", QDateTime(march.addDays(2), QTime(20, 0)))};
    Medicine iso = Entry("Hof A", "Isofluran", march, "0,5 ml");
    iso.withdrawalDays = 0;
    Medicine melox = Entry("Hof A", "Meloxicam", march, "");
    melox.withdrawalDays = 5;
    const std::vector<Medicine> medicines = {iso, melox,
                                             Entry("Hof B", "Isofluran", march, "1 ml")};
    const std::vector<ArchivedDay> days = {DayOf(march, 12, "Anna Muster"),
                                           DayOf(march.addDays(1), 0), DayOf(march.addDays(2), 20),
                                           DayOf(march.addDays(3), 7)};

    const std::vector<DrugLogLine> lines =
        BuildDrugLog(days, farms, medicines, std::nullopt, German);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].farm, "Hof A");
    EXPECT_EQ(lines[0].piglets, 12);
    EXPECT_EQ(lines[0].quantity, "6 ml");
    EXPECT_EQ(lines[0].withdrawalEnd, march);
    EXPECT_EQ(lines[0].person, "Anna Muster");
    EXPECT_EQ(lines[0].certificate, "SK-7");
    EXPECT_EQ(lines[1].medicine.name, "Meloxicam");
    EXPECT_EQ(lines[1].quantity, "");
    EXPECT_EQ(lines[1].withdrawalEnd, march.addDays(5));
    // Moved to Hof B that evening.
    EXPECT_EQ(lines[2].date, march.addDays(2));
    EXPECT_EQ(lines[2].farm, "Hof B");
    EXPECT_EQ(lines[2].quantity, "20 ml");
    EXPECT_FALSE(lines[2].withdrawalEnd.isValid());
    EXPECT_EQ(lines[3].farm, "Hof B");

    // One farm's days only; a machine never entered for a farm takes the farm named.
    EXPECT_EQ(BuildDrugLog(days, farms, medicines, QString("Hof A"), German).size(), 2u);
    EXPECT_EQ(BuildDrugLog(days, {}, medicines, QString("Hof B"), German).size(), 3u);
    EXPECT_TRUE(BuildDrugLog(days, {}, medicines, std::nullopt, German).empty());
}

// The check and the course are each due three years after the certificate, then five years
// after the last one done.
TEST(PersonDeadlines, NextCheckAndCourseAreDueThreeThenFiveYearsOn) {
    struct Case {
        const char* name;
        QDate certified;
        std::vector<QDate> checks;
        std::vector<QDate> courses;
        QDate nextCheck;
        QDate nextCourse;
    };
    const QDate certified(2021, 6, 15);
    const Case cases[] = {
        {"nothing done since the certificate",
         certified,
         {},
         {},
         QDate(2024, 6, 15),
         QDate(2024, 6, 15)},
        // The period of years ends on the last day of February.
        {"certified on 29 February",
         QDate(2024, 2, 29),
         {},
         {},
         QDate(2027, 2, 28),
         QDate(2027, 2, 28)},
        {"a check done early counts from its day",
         certified,
         {QDate(2022, 1, 10)},
         {},
         QDate(2027, 1, 10),
         QDate(2024, 6, 15)},
        {"a course but no check",
         certified,
         {},
         {QDate(2024, 5, 2)},
         QDate(2024, 6, 15),
         QDate(2029, 5, 2)},
        {"the last of several, in any order",
         certified,
         {QDate(2029, 3, 1), QDate(2024, 3, 1)},
         {},
         QDate(2034, 3, 1),
         QDate(2024, 6, 15)},
        {"a check before the certificate is none",
         certified,
         {QDate(2020, 1, 1)},
         {},
         QDate(2024, 6, 15),
         QDate(2024, 6, 15)},
        {"no certificate, nothing due", QDate(), {QDate(2022, 1, 10)}, {}, QDate(), QDate()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<PersonEvent> events;
        if (c.certified.isValid()) {
            events.push_back({"Anna", PersonEventKind::Certified, c.certified, "SK-1", "", "", {}});
        }
        for (const QDate& d : c.checks) {
            events.push_back({"Anna", PersonEventKind::Check, d, "", "", "", {}});
        }
        for (const QDate& d : c.courses) {
            events.push_back({"Anna", PersonEventKind::Course, d, "", "", "", {}});
        }
        const std::vector<PersonDeadlines> persons = PersonsDeadlines(events);
        ASSERT_EQ(persons.size(), 1u);
        EXPECT_EQ(persons[0].nextCheck, c.nextCheck);
        EXPECT_EQ(persons[0].nextCourse, c.nextCourse);
    }
}

// A corrected certificate stands over the first entry; the persons come by name.
TEST(PersonDeadlines, TheLastCertificateEntryStands) {
    const std::vector<PersonEvent> events = {
        {"Ben", PersonEventKind::Certified, QDate(2022, 5, 1), "SK-9", "", "", {}},
        {"Anna", PersonEventKind::Certified, QDate(2020, 1, 1), "SK-1", "", "", {}},
        {"Anna", PersonEventKind::Certified, QDate(2021, 1, 1), "SK-2", "", "", {}}};
    const std::vector<PersonDeadlines> persons = PersonsDeadlines(events);
    ASSERT_EQ(persons.size(), 2u);
    EXPECT_EQ(persons[0].name, "Anna");
    EXPECT_EQ(persons[0].certificate, "SK-2");
    EXPECT_EQ(persons[0].NextDue(), QDate(2024, 1, 1));
    EXPECT_EQ(persons[1].NextDue(), QDate(2025, 5, 1));
}

// The day's dialog offers the persons entered and those named by earlier days, once each; the
// entered certificate wins over one typed into a day.
TEST(PersonDeadlines, ThePersonsToChooseFromAreTheEnteredAndTheNamed) {
    const std::vector<PersonEvent> events = {
        {"Ben", PersonEventKind::Certified, QDate(2022, 5, 1), "SK-9", "", "", {}},
        {"Carla", PersonEventKind::Check, QDate(2023, 5, 1), "", "", "", {}}};
    const std::vector<TrainedPerson> named = {{"Anna", "SK-1"}, {"Ben", "SK-8"}, {"Carla", "SK-3"}};
    EXPECT_EQ(PersonsToChoose(PersonsDeadlines(events), named),
              (std::vector<TrainedPerson>{{"Anna", "SK-1"}, {"Ben", "SK-9"}, {"Carla", "SK-3"}}));
}

TEST(PersonDeadlines, PassedIsRedAndWithinNinetyDaysYellow) {
    const QDate today(2024, 6, 1);
    EXPECT_EQ(DueStateOf(today.addDays(-1), today), DueState::Passed);
    EXPECT_EQ(DueStateOf(today, today), DueState::Soon);
    EXPECT_EQ(DueStateOf(today.addDays(90), today), DueState::Soon);
    EXPECT_EQ(DueStateOf(today.addDays(91), today), DueState::Later);
    EXPECT_EQ(DueStateOf(QDate(), today), DueState::Later);
}

TEST(FarmReviews, AReviewIsDueSixMonthsAfterTheLast) {
    const QDate today(2024, 9, 30);
    EXPECT_TRUE(ReviewOverdue(QDate(), today));
    EXPECT_FALSE(ReviewOverdue(QDate(2024, 3, 30), today));
    EXPECT_TRUE(ReviewOverdue(QDate(2024, 3, 29), today));
    // The end of a longer month falls on the shorter month's last day.
    EXPECT_FALSE(ReviewOverdue(QDate(2024, 8, 31), QDate(2025, 2, 28)));
}

}  // namespace
}  // namespace kv4100
