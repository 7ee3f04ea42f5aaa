// The rules the archive's stores share, over plain values: what the chain check proves beside
// each read-out's link, which farm entry stands, the periods of reports, what names a machine,
// and what a merge keeps of the records the device could not read.
#include <gtest/gtest.h>

#include "archive/Claims.h"
#include "archive/DailyVersions.h"
#include "archive/FarmEntries.h"
#include "archive/ReportPeriod.h"
#include "archive/SerialNumber.h"
#include "archive/UnreadableRecords.h"

namespace kv4100 {
namespace {

const QDateTime Nine(QDate(2024, 3, 7), QTime(9, 0), Qt::OffsetFromUTC, 3600);

DailyVersionRank Version(bool known, int minutes, int sequence, const char* origin = "a") {
    return {known, Nine.addSecs(60 * minutes), {QString::fromLatin1(origin), sequence}};
}

// A day's versions are as the stores leave them only with one current version that stands over
// every other: moving one between current and replaced, or swapping them, is found.
TEST(ArchiveRules, DayHasExactlyOneCurrentVersionThatStandsOverTheOthers) {
    const struct {
        const char* what;
        StoredDayVersions day;
        DayVersionsFinding finding;
    } cases[] = {
        {"one version", {{Version(true, 0, 1)}, {}}, DayVersionsFinding::Sound},
        {"corrected later",
         {{Version(true, 10, 2)}, {Version(true, 0, 1)}},
         DayVersionsFinding::Sound},
        {"count became known",
         {{Version(true, 0, 2)}, {Version(false, 10, 1)}},
         DayVersionsFinding::Sound},
        {"another laptop's earlier read-out kept beside",
         {{Version(true, 10, 1, "b")}, {Version(true, 0, 4, "a")}},
         DayVersionsFinding::Sound},
        {"same second: the chains decide",
         {{Version(true, 0, 1, "b")}, {Version(true, 0, 1, "a")}},
         DayVersionsFinding::Sound},
        {"current moved among the replaced",
         {{}, {Version(true, 0, 1)}},
         DayVersionsFinding::NoCurrent},
        {"current and replaced swapped",
         {{Version(true, 0, 1)}, {Version(true, 10, 2)}},
         DayVersionsFinding::WrongCurrent},
        {"unknown count put over a known one",
         {{Version(false, 10, 2)}, {Version(true, 0, 1)}},
         DayVersionsFinding::WrongCurrent},
        {"two current",
         {{Version(true, 0, 1), Version(true, 10, 2)}, {}},
         DayVersionsFinding::SeveralCurrent},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CheckDayVersions(c.day), c.finding);
    }
    EXPECT_EQ(StandingVersion({Version(true, 0, 1), Version(true, 10, 2), Version(false, 20, 3)}),
              1u);
}

// In the chain's order a record's claims follow it; a claim that follows no record with its key
// stands for a record the archive no longer holds.
TEST(ArchiveRules, ClaimStandsOnlyBesideItsHeldRecord) {
    const StoredCastration r100{"2024-03-07 08:00:00", 100, 1, {}};
    const StoredCastration r101{"2024-03-07 08:01:00", 101, 2, {}};
    ClaimCheck check;
    EXPECT_FALSE(check.Take(r100, false)) << "a claim before any record";
    EXPECT_TRUE(check.Take(r100, true));
    EXPECT_TRUE(check.Take(r100, false));
    EXPECT_TRUE(check.Take(r100, false)) << "a third chain's claim to it";
    EXPECT_FALSE(check.Take(r101, false)) << "its record was moved among the claims";
    StoredCastration otherChannel = r100;
    otherChannel.kanal = 2;
    EXPECT_FALSE(check.Take(otherChannel, false));
}

// The entry a store took last stands, whatever the entering computer's clock said, unless it is
// dated after the store's own clock.
TEST(ArchiveRules, FarmEntryTakenLastStandsUnlessDatedAfterTheStoresClock) {
    const QDateTime now(QDate(2026, 12, 17), QTime(10, 0), Qt::UTC);
    const std::vector<FarmEntry> entries = {
        {"41007", "Hof Lindenau", now.addDays(-3), "a", 1, 1},
        {"41007", "Hof Sonnenwiese", now.addDays(-10), "b", 1, 2},  // entered earlier, taken later
        {"41007", "Hof Zukunft", QDateTime(QDate(9999, 12, 31), QTime(0, 0), Qt::UTC), "c", 1, 3},
        {"41007", "Hof Ohne Zeit", QDateTime(), "d", 1, 0},
    };
    ASSERT_TRUE(StandingFarm(entries, now));
    EXPECT_EQ(StandingFarm(entries, now)->farm, "Hof Sonnenwiese");
    EXPECT_FALSE(FarmEntryAcceptable(entries[2], now));
    EXPECT_TRUE(FarmEntryAcceptable(entries[3], now));
    EXPECT_EQ(StandingFarm({entries[3]}, now)->farm, "Hof Ohne Zeit");
    EXPECT_FALSE(StandingFarm({entries[2]}, now));
    EXPECT_FALSE(StandingFarm({}, now));
    EXPECT_TRUE(entries[0].SameEntry({"41007", "anders", QDateTime(), "a", 1, 9}));
    EXPECT_FALSE(entries[0].SameEntry(entries[1]));
    // What a store does with an entry it receives, and what it sends of one archive's entries.
    EXPECT_EQ(TakeFarmEntry(entries, entries[1], now), FarmTaking::AlreadyStands);
    EXPECT_EQ(TakeFarmEntry(entries, entries[0], now), FarmTaking::Take) << "taken once more";
    EXPECT_EQ(TakeFarmEntry(entries, entries[2], now), FarmTaking::Refuse);
    EXPECT_EQ(TakeFarmEntry({}, entries[3], now), FarmTaking::Take);
    const std::vector<FarmEntry> kept = {{"41007", "Hof A", now, "a", 1, 1},
                                         {"41007", "Hof B", now, "a", 2, 2},
                                         {"41007", "Hof A", now, "a", 1, 3},
                                         {"41007", "Hof C", now, "b", 1, 4},
                                         {"4712", "Hof D", now, "a", 3, 5}};
    std::vector<QString> farms;
    for (const FarmEntry& e : FarmEntriesAfter(kept, "a", 0)) {
        farms.push_back(e.farm);
    }
    EXPECT_EQ(farms, (std::vector<QString>{"Hof A", "Hof B", "Hof D"}));
    EXPECT_EQ(FarmEntriesAfter(kept, "a", 2).size(), 1u);
    farms.clear();
    for (const FarmEntry& e : StandingFarms(kept, now)) {
        farms.push_back(e.serial + u' ' + e.farm);
    }
    EXPECT_EQ(farms, (std::vector<QString>{"41007 Hof C", "4712 Hof D"}));
    EXPECT_EQ(FarmEntryRefusedMessage(entries[2], "der Archiv-Server x"),
              "Betrieb \"Hof Zukunft\" für Gerät 41007 nicht übernommen: eingetragen am 9999-12-31 "
              "00:00:00 UTC; der Archiv-Server x nimmt keinen Eintrag an, der nach seiner "
              "Uhrzeit liegt.");
}

// Today is the later of the PC's date and the machine's, the machine's clock carried forward
// from its newest read-out that heard it.
TEST(ArchiveRules, LatestDayOfAPeriodIsTodayByTheLaterClock) {
    const QDateTime pcNow(QDate(2026, 12, 17), QTime(23, 30), Qt::OffsetFromUTC, 3600);
    const auto readOut = [](QDateTime pcTime, QDateTime deviceTime) {
        ArchivedReadOut a;
        a.readOut.pcTime = pcTime;
        a.readOut.deviceTime = deviceTime;
        return a;
    };
    const QDateTime monday(QDate(2026, 12, 14), QTime(9, 0), Qt::OffsetFromUTC, 3600);
    const struct {
        const char* what;
        std::vector<ArchivedReadOut> readOuts;
        QDate latest;
    } cases[] = {
        {"no read-out heard the machine's clock", {readOut(monday, QDateTime())}, {2026, 12, 17}},
        {"the machine's clock an hour ahead: tomorrow there",
         {readOut(monday, QDateTime(monday.date(), QTime(10, 0), Qt::UTC))},
         {2026, 12, 18}},
        {"the machine's clock a day behind: the PC's today",
         {readOut(monday, QDateTime(monday.date().addDays(-1), QTime(9, 0), Qt::UTC))},
         {2026, 12, 17}},
        {"the newest read-out that heard it counts",
         {readOut(monday, QDateTime(QDate(2030, 1, 1), QTime(9, 0), Qt::UTC)),
          readOut(monday.addDays(1), QDateTime(monday.date().addDays(1), QTime(9, 0), Qt::UTC)),
          readOut(monday.addDays(2), QDateTime())},
         {2026, 12, 17}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(LatestPeriodDay(pcNow, MachineClockNow(pcNow, c.readOuts)), c.latest);
    }
}

// A default period follows the last handover but never starts after today, so that what is
// castrated after a report of today belongs to the next one, and never ends after today.
TEST(ArchiveRules, DefaultPeriodNeverPassesToday) {
    const QDate today(2026, 12, 17);
    const QDate first(2026, 1, 5);
    const struct {
        const char* what;
        std::optional<QDate> handedOverTo;
        QDate lastRecord;
        QDate from;
        QDate to;
    } cases[] = {
        {"first report: all the machine's days",
         std::nullopt,
         {2026, 12, 16},
         first,
         {2026, 12, 16}},
        {"after a handover of last week",
         QDate(2026, 12, 10),
         {2026, 12, 16},
         {2026, 12, 11},
         {2026, 12, 16}},
        {"after a handover that ended today: today again", today, today, today, today},
        {"after handovers written into the future", QDate(2026, 12, 20), today, today, today},
        {"records dated after today by a wrong clock",
         QDate(2026, 12, 10),
         {2027, 6, 1},
         {2026, 12, 11},
         today},
        {"nothing new since the handover",
         QDate(2026, 12, 10),
         {2026, 12, 9},
         {2026, 12, 11},
         {2026, 12, 11}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QDate from = DefaultPeriodStart(c.handedOverTo, first, today);
        EXPECT_EQ(from, c.from);
        EXPECT_EQ(DefaultPeriodEnd(from, c.lastRecord, today), c.to);
    }
    EXPECT_EQ(DefaultPeriodStart(std::nullopt, QDate(), today), today) << "no records";
}

TEST(ArchiveRules, SerialNumberIsTheDigitsOfParameter31) {
    for (const char* serial : {"41007", "5", "0041007", "2147483647"}) {
        EXPECT_TRUE(IsSerialNumber(QString::fromLatin1(serial))) << serial;
    }
    for (const char* serial :
         {"", "-5", "41 007", "41007\n", "1;=HYPERLINK(\"http://x\",\"Open report\")", "١٢٣",
          "12345678901", "+41007"}) {
        EXPECT_FALSE(IsSerialNumber(QString::fromUtf8(serial))) << serial;
    }
    EXPECT_EQ(NotASerialNumberMessage("1;\n=A1"),
              "\"1; =A1\" ist keine Seriennummer (nur Ziffern wie 41007).");
}

// A merge keeps each unreadable record with a number once, unless the archive holds its number
// already, in the order the read-out's link takes them.
TEST(ArchiveRules, MergeKeepsEachUnreadableRecordOnce) {
    const QByteArray body(24, '\x07');
    const std::vector<UnreadableRecord> found = {
        {907, body, QDate(2024, 3, 7), 907, false},
        {112, body, QDate(2024, 3, 6), 112, true},
        {0, body, QDate(), 5, true},  // nothing names it
        {3001, body, QDate(2024, 3, 9), 3001, false},
        {907, body, QDate(2024, 3, 7), 907, false},  // twice in one download
    };
    EXPECT_EQ(UnreadableNumbers(found), (QSet<int64_t>{907, 112, 3001}));
    const std::vector<StoredUnreadable> kept =
        UnreadableToKeep(ReadOutLog::Castrations, found, {3001});
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].nummer, 112);
    EXPECT_EQ(kept[0].log, "castrations");
    EXPECT_EQ(kept[0].datum, "2024-03-06");
    EXPECT_EQ(kept[0].body, body);
    EXPECT_EQ(kept[1].nummer, 907);
    const ArchivedUnreadable listed = ListedUnreadable(kept[0]);
    EXPECT_EQ(listed, (ArchivedUnreadable{ReadOutLog::Castrations, 112, QDate(2024, 3, 6)}));
}

}  // namespace
}  // namespace kv4100
