// The contract every archive store keeps, run against the laptop's SQLite file and against the
// practice's PostgreSQL server alike: the same downloads give the same records, counts,
// read-outs, notes, farms and handovers in either.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>

#include "ArchiveTestSupport.h"
#include "PgTestServer.h"
#include "archive/ArchiveDays.h"
#include "archive/ChainCheck.h"
#include "archive/SqliteArchive.h"
#include "server/PgArchive.h"

namespace kv4100 {
namespace {

using test::ArchivableCastration;
using test::ArchivableDay;
using test::CastrationRun;
using test::PgTestServer;
using test::WorkshopReadOut;

// The tests count their dates from this day, so an expected date such as FirstDay + 103 follows
// from the number of records and the records per day.
const QDate FirstDay(2024, 3, 1);

// The laptop's archive, in a file of the test's own.
struct SqliteStore {
    static constexpr const char* Name = "Sqlite";
    bool Available(std::string*) { return dir.isValid(); }
    // Each call gives a new store object on the same file, so a second store sees what the first
    // one wrote.
    std::unique_ptr<SqliteArchive> Make() {
        return std::make_unique<SqliteArchive>(dir.filePath(QStringLiteral("archive.sqlite")));
    }
    // QTemporaryDir deletes the directory with the file when the fixture is destroyed. The stores
    // are locals of the test bodies and are gone by then, so the file is no longer in use.
    QTemporaryDir dir;
};

// The practice's server: a database of the test's own on the tests' PostgreSQL.
struct PgStore {
    static constexpr const char* Name = "Pg";
    // Must succeed before Make is called, since it also picks the database. If the server is not
    // running it hands its reason to SetUp, which fails the test with it.
    bool Available(std::string* why) {
        if (!server.Running()) {
            *why = server.Failure().toStdString();
            return false;
        }
        // The name is asked for only once, so a second store made by the same test reaches the
        // same database and not a fresh one.
        if (database.isEmpty()) {
            database = server.NewDatabase();
        }
        return true;
    }
    std::unique_ptr<PgArchive> Make() {
        return std::make_unique<PgArchive>(server.Address(database), "werkstatt-archiv");
    }
    // The server is shared between the tests; what keeps them apart is the database name, which
    // each fixture holds for itself.
    PgTestServer& server = PgTestServer::Shared();
    QString database;
};

// GoogleTest builds a new fixture for each test, and with it a new Kind, so each test starts with
// an archive of its own and cannot see the records of another.
template <typename Kind>
class ArchiveStoreContract : public ::testing::Test {
  protected:
    // A fatal failure here keeps the test body from running, so OpenArchive is not reached with a
    // store that is unavailable.
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(kind_.Available(&why)) << why;
    }
    // The store, opened; a second one opens the same archive again.
    auto OpenArchive() {
        // The result is a pointer to the concrete store, which differs between the two kinds. A
        // failed opening is only expected against, because GoogleTest's ASSERT macros cannot be
        // used in a function that returns a value.
        auto archive = kind_.Make();
        const ArchiveOutcome opened = archive->Open();
        EXPECT_TRUE(opened.ok) << opened.message.toStdString();
        return archive;
    }

    Kind kind_;
};

// Gives the test instances readable names ending in Sqlite or Pg in place of a bare index, so a
// failure shows at once which store broke the contract.
struct StoreName {
    template <typename Kind>
    static std::string GetName(int) {
        return Kind::Name;
    }
};
using Stores = ::testing::Types<SqliteStore, PgStore>;
// Each TYPED_TEST below runs once per type in Stores, so adding a store type to that list puts it
// under the whole contract. The bodies reach the fixture through this-> because its members depend
// on the type parameter.
TYPED_TEST_SUITE(ArchiveStoreContract, Stores, StoreName);

// Reads the count from the machine list. A machine that is not listed gives 0, the same as one
// that is listed without castrations.
int64_t Held(ArchiveStore& archive, const QString& serial) {
    for (const ArchivedMachine& m : archive.Machines()) {
        if (m.serial == serial) {
            return m.castrations;
        }
    }
    return 0;
}

// The device ring holds 4000 castrations; a wrap overwrites the oldest slots with new numbers.
TYPED_TEST(ArchiveStoreContract, MergeKeepsEachCastrationOncePerMachine) {
    auto archive = this->OpenArchive();
    // At 40 a day the 4000 records cover 100 days, from FirstDay to FirstDay + 99, which is why
    // the newer records below begin at FirstDay + 100.
    const auto ring = CastrationRun(1, 4000, FirstDay, 40);
    EXPECT_EQ(archive->MergeCastrations("4711", ring, WorkshopReadOut()).added, 4000);
    EXPECT_EQ(archive->MergeCastrations("4711", ring, WorkshopReadOut()).added, 0);

    // 150 new records took the slots of the 150 oldest.
    std::vector<CastrationRecord> wrapped(ring.begin() + 150, ring.end());
    const auto fresh = CastrationRun(4001, 150, FirstDay.addDays(100), 40);
    wrapped.insert(wrapped.end(), fresh.begin(), fresh.end());
    EXPECT_EQ(archive->MergeCastrations("4711", wrapped, WorkshopReadOut()).added, 150);
    // The second ring holds 3850 known records and 150 new ones. The archive keeps the 150 that
    // the ring has lost, so it reaches 4000 + 150 and not 4000.
    EXPECT_EQ(Held(*archive, "4711"), 4150);

    // Another machine with the very same records keeps its own.
    EXPECT_EQ(archive->MergeCastrations("4712", ring, WorkshopReadOut()).added, 4000);
    EXPECT_EQ(Held(*archive, "4711"), 4150);
    EXPECT_EQ(Held(*archive, "4712"), 4000);

    // Same number and time on another channel is another castration; failed records never count.
    CastrationRecord failed =
        ArchivableCastration(9000, QDateTime(FirstDay, QTime(9, 0), Qt::UTC), 1);
    // The numbers -1 and 0 both mark a record that must not be stored. Of the three records merged
    // below only the one on another channel is added, hence the 1.
    failed.Nummer = -1;
    CastrationRecord unreceived = failed;
    unreceived.Nummer = 0;
    CastrationRecord otherChannel = ring.front();
    otherChannel.Kanal = 2;
    EXPECT_EQ(
        archive->MergeCastrations("4711", {failed, unreceived, otherChannel}, WorkshopReadOut())
            .added,
        1);

    const std::vector<ArchivedMachine> machines = archive->Machines();
    ASSERT_EQ(machines.size(), 2u);
    EXPECT_EQ(machines[0].first, FirstDay);
    // The 150 newer records fill three days of 40 and a fourth of 30, beginning at FirstDay + 100,
    // so the last day is FirstDay + 103.
    EXPECT_EQ(machines[0].last, FirstDay.addDays(103));
}

TYPED_TEST(ArchiveStoreContract, PeriodQueriesCountPerDayAndChannel) {
    auto archive = this->OpenArchive();
    // 3 days of 40, channels left, right and middle in turn.
    archive->MergeCastrations("4711", CastrationRun(1, 120, FirstDay, 40, 3), WorkshopReadOut());
    // These ten fall on the second day, which then has records from two read-outs: 40 + 10 = 50.
    // The query has to add them up by date, whichever merge brought them.
    archive->MergeCastrations("4711", CastrationRun(121, 10, FirstDay.addDays(1), 40, 3),
                              WorkshopReadOut());
    const auto days = archive->CastrationDays("4711", FirstDay.addDays(1), FirstDay.addDays(5));
    // The period spans five days but only two hold records; days without any are left out instead
    // of being returned with zeros.
    ASSERT_EQ(days.size(), 2u);
    EXPECT_EQ(days[0].date, FirstDay.addDays(1));
    EXPECT_EQ(days[0].castrations, 50);
    // The second day of the first run holds numbers 41 to 80. Number 40 was a left one, so the day
    // begins with right and gets 13 left, 14 right and 13 middle. The ten added records begin with
    // left again and give 4, 3 and 3.
    EXPECT_EQ(days[0].left, 13 + 4);
    EXPECT_EQ(days[0].right, 14 + 3);
    EXPECT_EQ(days[0].middle, 13 + 3);

    // The same day as start and end yields its 40 records, so both ends of a period are inclusive.
    const auto records = archive->Castrations("4711", FirstDay.addDays(2), FirstDay.addDays(2));
    ASSERT_EQ(records.size(), 40u);
    EXPECT_EQ(records.front().Nummer, 81);
    // Number 120 is the fortieth of its day, one a minute from 8:00, hence 8:39. The time comes
    // back as UTC, which the comparison relies on since QDateTime compares instants.
    EXPECT_EQ(records.back().DatumZeit, QDateTime(FirstDay.addDays(2), QTime(8, 39), Qt::UTC));
    EXPECT_TRUE(archive->CastrationDays("4712", FirstDay, FirstDay.addDays(5)).empty());
}

TYPED_TEST(ArchiveStoreContract, DailyRecordOncePerDateWithItsCountCorrected) {
    auto archive = this->OpenArchive();
    // The last argument says whether the day's count is known. The second day is still without
    // one, and the third record has the number 0 and is not taken, so two are added.
    const std::vector<DailyRecord> first = {ArchivableDay(1, FirstDay, 100, 30, true),
                                            ArchivableDay(2, FirstDay.addDays(1), 130, 0, false),
                                            ArchivableDay(0, FirstDay.addDays(2), 0, 0, false)};
    ArchiveOutcome merged = archive->MergeDaily("4711", first, WorkshopReadOut(ReadOutLog::Daily));
    EXPECT_EQ(merged.added, 2);
    EXPECT_EQ(merged.corrected, 0);

    // The running day got its count; an unknown count never replaces a known one.
    const std::vector<DailyRecord> later = {ArchivableDay(1, FirstDay, 100, 0, false),
                                            ArchivableDay(2, FirstDay.addDays(1), 130, 55, true)};
    // Both days are offered again with the roles swapped. The first, known as 30, now arrives as
    // unknown and stays 30; the second, unknown so far, arrives as 55 and is the one correction.
    merged = archive->MergeDaily("4711", later, WorkshopReadOut(ReadOutLog::Daily));
    EXPECT_EQ(merged.added, 0);
    EXPECT_EQ(merged.corrected, 1);
    EXPECT_EQ(archive->Daily("4711", FirstDay)->Anzahl, 30);
    EXPECT_EQ(archive->Daily("4711", FirstDay.addDays(1))->Anzahl, 55);
    // The same records once more change nothing, so a repeated download is not counted as a
    // correction.
    EXPECT_EQ(archive->MergeDaily("4711", later, WorkshopReadOut(ReadOutLog::Daily)).corrected, 0);
}

TYPED_TEST(ArchiveStoreContract, ReopenedArchiveKeepsItsRecordsAndVersion) {
    // The store is a temporary that is destroyed at the end of this statement, so the first one is
    // closed before the next opens the archive.
    this->OpenArchive()->MergeCastrations("4711", CastrationRun(1, 10, FirstDay, 40),
                                          WorkshopReadOut());
    auto archive = this->OpenArchive();
    EXPECT_EQ(Held(*archive, "4711"), 10);
    // Duplicates are recognised from what was stored, not from anything the first store object
    // remembered.
    EXPECT_EQ(
        archive->MergeCastrations("4711", CastrationRun(1, 10, FirstDay, 40), WorkshopReadOut())
            .added,
        0);
}

// Every merge is a read-out with its provenance and a link to the machine's read-out before,
// whether it added anything or not.
TYPED_TEST(ArchiveStoreContract, EveryMergeIsARecordedReadOut) {
    auto archive = this->OpenArchive();
    ReadOut first = WorkshopReadOut();
    first.held = 120;
    // The outcome carries the read-out's number. Numbers run per machine and across both logs: the
    // two castration merges get 1 and 2, the daily one 3, while 4712 begins a sequence of its own.
    EXPECT_EQ(archive->MergeCastrations("4711", CastrationRun(1, 120, FirstDay, 40), first).readOut,
              1);
    ReadOut again =
        WorkshopReadOut(ReadOutLog::Castrations,
                        QDateTime(QDate(2024, 7, 1), QTime(14, 0), Qt::OffsetFromUTC, 7200));
    // Stands for a read-out that did not hear the machine's clock. The invalid time must come back
    // invalid, not as some default date.
    again.deviceTime = QDateTime();
    again.held = 120;
    EXPECT_EQ(archive->MergeCastrations("4711", CastrationRun(1, 120, FirstDay, 40), again).readOut,
              2);
    ReadOut daily = WorkshopReadOut(ReadOutLog::Daily);
    daily.held = 2;
    archive->MergeDaily("4711",
                        {ArchivableDay(1, FirstDay, 100, 30, true),
                         ArchivableDay(2, FirstDay.addDays(1), 130, 0, false)},
                        daily);
    archive->MergeCastrations("4712", CastrationRun(1, 3, FirstDay, 40), WorkshopReadOut());

    const std::vector<ArchivedReadOut> readOuts = archive->ReadOuts("4711");
    ASSERT_EQ(readOuts.size(), 3u);
    // The added counts are listed apart from the read-outs because the store fills them in: 120 at
    // first, 0 for the repeat and 2 days from the daily log.
    const struct {
        ReadOut origin;
        int added;
    } expected[] = {{first, 120}, {again, 0}, {daily, 2}};
    for (size_t i = 0; i < readOuts.size(); ++i) {
        const ReadOut& r = readOuts[i].readOut;
        const ReadOut& o = expected[i].origin;
        EXPECT_EQ(readOuts[i].serial, "4711");
        EXPECT_EQ(readOuts[i].sequence, int(i) + 1);
        EXPECT_EQ(r.pcTime, o.pcTime) << i;
        // QDateTime equality compares instants, so 14:00 at +2 h would equal 12:00 UTC. The offset
        // needs a check of its own to show that the local time was kept too.
        EXPECT_EQ(r.pcTime.offsetFromUtc(), o.pcTime.offsetFromUtc()) << i;
        EXPECT_EQ(r.deviceTime, o.deviceTime) << i;
        EXPECT_EQ(r.computer, o.computer);
        EXPECT_EQ(r.user, o.user);
        EXPECT_EQ(r.toolVersion, o.toolVersion);
        EXPECT_EQ(r.log, o.log);
        EXPECT_EQ(r.held, o.held);
        EXPECT_EQ(r.added, expected[i].added);
        EXPECT_EQ(r.corrected, 0);
        EXPECT_EQ(readOuts[i].link.size(), 32);
    }
    // The second read-out brought the same records and added none, yet its link differs from the
    // first one's.
    EXPECT_NE(readOuts[0].link, readOuts[1].link);
    EXPECT_EQ(archive->ReadOuts("4712").size(), 1u);
    // The read-outs whose records lie in a period.
    const QString self = archive->Origin();
    // Read-out 2 covered this day as well but added nothing, so it is not named. The daily
    // read-out 3 is, as one of its two days is FirstDay.
    EXPECT_EQ(archive->ReadOutsOfPeriod("4711", FirstDay, FirstDay),
              (std::vector<ReadOutRef>{{self, 1}, {self, 3}}));
    // The third day has castrations 81 to 120 from read-out 1 and no daily record, so read-out 3
    // drops out.
    EXPECT_EQ(archive->ReadOutsOfPeriod("4711", FirstDay.addDays(2), FirstDay.addDays(2)),
              (std::vector<ReadOutRef>{{self, 1}}));
}

// A correction replaces the day's count for the pages, and the version it replaced stays in the
// archive under the read-out that stored it.
TYPED_TEST(ArchiveStoreContract, CorrectedDailyRecordKeepsItsEarlierVersion) {
    auto archive = this->OpenArchive();
    archive->MergeDaily("4711", {ArchivableDay(5, FirstDay, 100, 0, false)},
                        WorkshopReadOut(ReadOutLog::Daily));
    const ArchiveOutcome corrected = archive->MergeDaily(
        "4711", {ArchivableDay(5, FirstDay, 100, 42, true)}, WorkshopReadOut(ReadOutLog::Daily));
    EXPECT_EQ(corrected.corrected, 1);
    EXPECT_EQ(archive->ReadOuts("4711")[1].readOut.corrected, 1);

    // Collects the daily versions in the order the store hands them out, with -1 standing for an
    // unknown count. In this test the replacing version is the one with a known count, so being
    // current and having a known count must agree. The other two callbacks have nothing to
    // collect.
    struct Versions final : EvidenceSink {
        void Castration(const ReadOutRef&, const StoredCastration&, bool) override {}
        void Daily(const ReadOutRef& readOut, const StoredDaily& record, bool current) override {
            seen.push_back({readOut.sequence, record.anzahlKnown ? int(record.anzahl) : -1});
            EXPECT_EQ(current, record.anzahlKnown);
        }
        void Unreadable(const ReadOutRef&, const StoredUnreadable&) override {}
        std::vector<std::pair<int, int>> seen;
    } versions;
    ASSERT_TRUE(archive->ReadEvidence("4711", versions).ok);
    // The replaced version still comes under read-out 1 and the standing one under read-out 2,
    // while the count query below gives only the standing 42.
    EXPECT_EQ(versions.seen, (std::vector<std::pair<int, int>>{{1, -1}, {2, 42}}));
    const auto counts = archive->DailyCounts("4711", FirstDay, FirstDay);
    ASSERT_EQ(counts.size(), 1u);
    EXPECT_EQ(counts[0].count, 42);
}

// The machine list spans both logs: a machine read only for its daily log is there too.
TYPED_TEST(ArchiveStoreContract, MachineListSpansBothLogs) {
    auto archive = this->OpenArchive();
    archive->MergeDaily("4711",
                        {ArchivableDay(1, FirstDay.addDays(-700), 10, 3, true),
                         ArchivableDay(2, FirstDay.addDays(-699), 13, 0, false)},
                        WorkshopReadOut(ReadOutLog::Daily));
    archive->MergeCastrations("4711", CastrationRun(1, 80, FirstDay, 40), WorkshopReadOut());
    archive->MergeDaily("4713", {ArchivableDay(1, FirstDay, 10, 3, true)},
                        WorkshopReadOut(ReadOutLog::Daily));
    const std::vector<ArchivedMachine> machines = archive->Machines();
    ASSERT_EQ(machines.size(), 2u);
    EXPECT_EQ(machines[0].serial, "4711");
    // The first day comes from the daily log, 700 days back, and the last one from the
    // castrations, whose 80 records fill FirstDay and the day after. Neither log alone gives both
    // ends.
    EXPECT_EQ(machines[0].first, FirstDay.addDays(-700));
    EXPECT_EQ(machines[0].last, FirstDay.addDays(1));
    EXPECT_EQ(machines[0].castrations, 80);
    // The day with an unknown count is a daily record like the other and is counted here.
    EXPECT_EQ(machines[0].daily, 2);
    EXPECT_EQ(machines[1].serial, "4713");
    EXPECT_EQ(machines[1].castrations, 0);
}

// Notes stand per day with who wrote them; the newest stands, an empty one takes it back. The
// farm is remembered per machine, and a handover to a farm starts the next report's period.
TYPED_TEST(ArchiveStoreContract, NotesFarmsAndHandoversPerMachine) {
    auto archive = this->OpenArchive();
    archive->MergeCastrations("4711", CastrationRun(1, 120, FirstDay, 40), WorkshopReadOut());
    const QDateTime at(QDate(2024, 3, 8), QTime(17, 0), Qt::OffsetFromUTC, 3600);
    ASSERT_TRUE(
        archive->AddNote("4711", {FirstDay, "Ferkel 12 nachbeatmet", "anna", "werkstatt", at}).ok);
    archive->AddNote(
        "4711", {FirstDay, "Ferkel 12 nachbeatmet, erholt", "bernd", "laptop", at.addSecs(60)});
    archive->AddNote("4711", {FirstDay.addDays(1), "Gerät gereinigt", "anna", "werkstatt", at});
    // Written two minutes after the note of the same day, the empty text takes it back, so the day
    // is missing from the result. That leaves two notes for the three days written about.
    archive->AddNote("4711", {FirstDay.addDays(1), "", "anna", "werkstatt", at.addSecs(120)});
    archive->AddNote("4712", {FirstDay, "anderes Gerät", "anna", "werkstatt", at});
    // Written earlier, stored later: the one written later stands.
    archive->AddNote("4711",
                     {FirstDay.addDays(2), "Klinge getauscht", "ben", "laptop", at.addSecs(60)});
    // Stored last but written a minute before the one above, so it must not win. A store that went
    // by the order of arrival would return "Klinge stumpf".
    archive->AddNote("4711", {FirstDay.addDays(2), "Klinge stumpf", "anna", "werkstatt", at});
    const std::vector<DayNote> notes = archive->Notes("4711", FirstDay, FirstDay.addDays(5));
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].date, FirstDay);
    EXPECT_EQ(notes[0].text, "Ferkel 12 nachbeatmet, erholt");
    EXPECT_EQ(notes[0].user, "bernd");
    EXPECT_EQ(notes[0].computer, "laptop");
    EXPECT_EQ(notes[0].written, at.addSecs(60));
    EXPECT_EQ(notes[1].text, "Klinge getauscht");
    EXPECT_EQ(notes[1].written, at.addSecs(60));

    // A machine without a farm gives an empty string, and setting one for 4711 leaves 4712
    // without.
    EXPECT_EQ(archive->Farm("4711"), QString());
    archive->SetFarm("4711", "Hof Sonnenwiese");
    archive->SetFarm("4711", "Hof Lindenau");
    EXPECT_EQ(archive->Farm("4711"), "Hof Lindenau");
    EXPECT_EQ(archive->Farm("4712"), QString());

    const ArchivedMachine machine = archive->Machines().front();
    // Lies far behind the handovers below, so it does not limit the start of the report in the
    // checks that use it.
    const QDate latest = FirstDay.addDays(100);
    // Before any handover the period begins with the machine's first archived day.
    EXPECT_EQ(ReportStart(*archive, machine, "Hof Lindenau", latest), FirstDay);
    // The handover names the read-out it rests on by number, link and origin, taken from the
    // archive itself. The same object is changed and added again below, so whatever is not
    // reassigned carries over.
    Handover h{"4711",
               "Hof Lindenau",
               FirstDay,
               FirstDay.addDays(1),
               at,
               "anna",
               "werkstatt",
               1,
               archive->ReadOuts("4711")[0].link,
               archive->Origin()};
    ASSERT_TRUE(archive->AddHandover(h).ok);
    h.from = FirstDay.addDays(2);
    h.to = FirstDay.addDays(2);
    archive->AddHandover(h);
    // Goes to another farm and ends much later, at FirstDay + 30. The last handover to Hof
    // Lindenau must stay the one ending at FirstDay + 2, because handovers are looked up per farm.
    h.farm = "Hof Sonnenwiese";
    h.to = FirstDay.addDays(30);
    archive->AddHandover(h);
    const auto last = archive->LastHandover("4711", "Hof Lindenau");
    ASSERT_TRUE(last);
    EXPECT_EQ(last->to, FirstDay.addDays(2));
    EXPECT_EQ(last->link, h.link);
    // The last handover to this farm ended on FirstDay + 2, so the next period begins one day
    // later. A farm without a handover starts at the machine's first day, whatever was handed over
    // elsewhere.
    EXPECT_EQ(ReportStart(*archive, machine, "Hof Lindenau", latest), FirstDay.addDays(3));
    EXPECT_EQ(ReportStart(*archive, machine, "Hof Birkenhain", latest), FirstDay);
    // A handover that ended on the latest day, or after it, leaves that day in the next period.
    EXPECT_EQ(ReportStart(*archive, machine, "Hof Lindenau", FirstDay.addDays(2)),
              FirstDay.addDays(2));
    // This farm's handover ends at FirstDay + 30, far past the latest day of FirstDay + 2, so the
    // start is held back to that day instead of moving to FirstDay + 31.
    EXPECT_EQ(ReportStart(*archive, machine, "Hof Sonnenwiese", FirstDay.addDays(2)),
              FirstDay.addDays(2));
    // A handover that names no chain rests on the store's own read-outs.
    h.farm = "Hof Eichengrund";
    h.readOutOrigin = QString();
    ASSERT_TRUE(archive->AddHandover(h).ok);
    EXPECT_EQ(archive->LastHandover("4711", "Hof Eichengrund")->readOutOrigin, archive->Origin());
}

// Fills in the same user and computer each time, so entries differ only in what the test varies.
// In the five counts the third is Circulation and the fifth Death, as the checks by kind below
// rely on.
DayComplications Entered(QDate date, std::array<int, 5> counts, const QString& person,
                         const QString& certificate, const QDateTime& written) {
    return {date, counts, person, certificate, "anna", "werkstatt", written};
}

// A day's complications entry stands until a later one of the day; every entry stays and is
// numbered for the exchange, and the persons named are the ones to pick from.
TYPED_TEST(ArchiveStoreContract, ComplicationsPerDayWithTheirPerson) {
    auto archive = this->OpenArchive();
    const QDateTime at(QDate(2024, 3, 8), QTime(17, 0), Qt::OffsetFromUTC, 3600);
    ASSERT_TRUE(archive
                    ->AddComplications(
                        "4711", Entered(FirstDay, {0, 2, 0, 0, 1}, "Anna Muster", "SK-0815", at))
                    .ok);
    // Corrected the same evening: no one died after all.
    archive->AddComplications(
        "4711", Entered(FirstDay, {0, 2, 0, 0, 0}, "Anna Muster", "", at.addSecs(600)));
    // Five zeros are an entry that states a day without complications. Such a day is returned and
    // answers None, unlike a day nobody entered, which is left out.
    archive->AddComplications(
        "4711", Entered(FirstDay.addDays(1), {}, "Ben Kraus", "SK-4711", at.addSecs(60)));
    archive->AddComplications("4712", Entered(FirstDay, {1, 0, 0, 0, 0}, "", "", at));

    const auto days = archive->Complications("4711", FirstDay, FirstDay.addDays(5));
    ASSERT_EQ(days.size(), 2u);
    EXPECT_EQ(days[0].date, FirstDay);
    EXPECT_EQ(days[0].counts, (std::array<int, 5>{0, 2, 0, 0, 0}));
    EXPECT_EQ(days[0].written, at.addSecs(600));
    EXPECT_EQ(days[0].user, "anna");
    EXPECT_EQ(days[0].computer, "werkstatt");
    EXPECT_TRUE(days[1].None());
    EXPECT_EQ(days[1].person, "Ben Kraus");
    EXPECT_EQ(days[1].certificate, "SK-4711");
    EXPECT_TRUE(archive->Complications("4711", FirstDay.addDays(2), FirstDay.addDays(5)).empty());

    // The corrected entry stays beside its correction.
    std::vector<ComplicationEntry> own;
    ASSERT_TRUE(archive->ComplicationsAfter("4711", archive->Origin(), 0, own).ok);
    // The three entries are the two for FirstDay and the one for the next day. The entry for 4712
    // is not among them, since the exchange asks per machine.
    ASSERT_EQ(own.size(), 3u);
    // The first entry still has the death that its correction took back, so a correction adds an
    // entry and does not overwrite one.
    EXPECT_EQ(own[0].complications.Count(ComplicationKind::Death), 1);
    // Only the rising order is checked, not the numbers themselves.
    EXPECT_LT(own[0].number, own[1].number);

    // An entry without a certificate keeps the person's earlier one.
    EXPECT_EQ(archive->Persons(),
              (std::vector<TrainedPerson>{{"Anna Muster", "SK-0815"}, {"Ben Kraus", "SK-4711"}}));

    // Another laptop's entries come in once, however often they are sent, and stand by their
    // time: the later one over this store's.
    const std::vector<ComplicationEntry> theirs = {
        {"4711", "laptop-b", 1,
         Entered(FirstDay, {0, 0, 3, 0, 0}, "Carla Weiß", "SK-1", at.addSecs(900))},
        {"4711", "laptop-b", 2,
         Entered(FirstDay.addDays(1), {0, 0, 0, 1, 0}, "Carla Weiß", "SK-1", at)}};
    ASSERT_TRUE(archive->ReceiveComplications(theirs).ok);
    ASSERT_TRUE(archive->ReceiveComplications(theirs).ok);
    std::vector<ComplicationEntry> received;
    ASSERT_TRUE(archive->ComplicationsAfter("4711", "laptop-b", 0, received).ok);
    // Sent twice, the two entries are still two: origin and number identify an entry that has
    // already been taken.
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[1].number, 2);
    std::vector<ExchangeEnd> ends;
    ASSERT_TRUE(archive->Ends(ExchangeKind::Complications, ends).ok);
    // Exactly one end may exist for this origin and machine, and it must carry the highest number
    // received. The search goes by content because the list may hold the ends of other origins
    // too.
    EXPECT_EQ(std::count_if(ends.begin(), ends.end(),
                            [](const ExchangeEnd& e) {
                                return e.origin == "laptop-b" && e.serial == "4711" && e.last == 2;
                            }),
              1);
    const auto standing = archive->Complications("4711", FirstDay, FirstDay.addDays(1));
    ASSERT_EQ(standing.size(), 2u);
    EXPECT_EQ(standing[0].person, "Carla Weiß");
    EXPECT_EQ(standing[1].person, "Ben Kraus");

    // The days of the archive carry them.
    archive->MergeCastrations("4711", CastrationRun(1, 80, FirstDay, 40), WorkshopReadOut());
    // The 80 records fill the two days of the period. The first day must carry the entry that
    // stands, with Carla Weiß's three, not one of the earlier local entries.
    const auto withDays = ArchiveDays(*archive, "4711", FirstDay, FirstDay.addDays(1));
    ASSERT_EQ(withDays.size(), 2u);
    ASSERT_TRUE(withDays[0].complications);
    EXPECT_EQ(withDays[0].complications->Count(ComplicationKind::Circulation), 3);
}

// A farm's medicines, the persons' entries and the farm's reviews: every entry kept as written,
// numbered for the exchange under its farm or person, another archive's taken once.
TYPED_TEST(ArchiveStoreContract, FarmsAndPersonsRecordsAreKeptEntryByEntry) {
    auto archive = this->OpenArchive();
    const QDateTime at(QDate(2024, 3, 8), QTime(17, 0), Qt::OffsetFromUTC, 3600);
    // A withdrawal of 0 days is a stated value and must come back as 0. The copy for Meloxicam
    // resets it, and that has to stay unset instead of turning into 0.
    Medicine iso{"Hof Lindenau", "Isofluran", FirstDay,    "Vet-Handel Nord",
                 "LS-2024-117",  "Dr. Vogt",  0,           "0,5 ml",
                 true,           "anna",      "werkstatt", at};
    Medicine melox = iso;
    melox.name = "Meloxicam";
    melox.withdrawalDays.reset();
    melox.dose.clear();
    Medicine elsewhere = iso;
    elsewhere.farm = "Hof Eichengrund";
    // The same medicine at the same farm, no longer in use from a later day. It must be kept
    // beside the first entry and not replace it.
    Medicine stopped = iso;
    stopped.since = FirstDay.addDays(30);
    stopped.inUse = false;
    stopped.written = at.addSecs(60);
    for (const Medicine& m : {iso, melox, elsewhere, stopped}) {
        ASSERT_TRUE(archive->AddMedicine(m).ok);
    }
    const std::vector<Medicine> lindenau = archive->Medicines("Hof Lindenau");
    // Isofluran, Meloxicam and the entry that ends Isofluran, in the order they were added; the
    // one for Hof Eichengrund is left out. Without a farm the query below returns all four.
    ASSERT_EQ(lindenau.size(), 3u);
    EXPECT_EQ(lindenau[0].supplier, "Vet-Handel Nord");
    EXPECT_EQ(lindenau[0].proof, "LS-2024-117");
    EXPECT_EQ(lindenau[0].vet, "Dr. Vogt");
    EXPECT_EQ(lindenau[0].withdrawalDays, 0);
    EXPECT_EQ(lindenau[0].dose, "0,5 ml");
    EXPECT_EQ(lindenau[0].since, FirstDay);
    EXPECT_EQ(lindenau[0].written, at);
    EXPECT_EQ(lindenau[0].user, "anna");
    EXPECT_FALSE(lindenau[1].withdrawalDays);
    EXPECT_TRUE(lindenau[1].inUse);
    EXPECT_FALSE(lindenau[2].inUse);
    EXPECT_EQ(archive->Medicines().size(), 4u);

    ASSERT_TRUE(archive
                    ->AddPersonEvent({"Anna Muster", PersonEventKind::Certified, QDate(2021, 2, 1),
                                      "SK-0815", "anna", "werkstatt", at})
                    .ok);
    ASSERT_TRUE(archive
                    ->AddPersonEvent({"Anna Muster", PersonEventKind::Course, QDate(2023, 5, 2), "",
                                      "anna", "werkstatt", at})
                    .ok);
    const std::vector<PersonEvent> events = archive->PersonEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, PersonEventKind::Certified);
    EXPECT_EQ(events[0].certificate, "SK-0815");
    EXPECT_EQ(events[1].kind, PersonEventKind::Course);
    EXPECT_EQ(events[1].date, QDate(2023, 5, 2));

    // The later review is stored first and the earlier one second, yet they must come back by
    // date, so the remark is found at index 1.
    ASSERT_TRUE(archive
                    ->AddReview({"Hof Lindenau", FirstDay.addDays(3), "Dr. Vogt",
                                 "keine Auffälligkeiten", "anna", "werkstatt", at})
                    .ok);
    ASSERT_TRUE(
        archive->AddReview({"Hof Lindenau", FirstDay, "Dr. Vogt", "", "anna", "werkstatt", at}).ok);
    const std::vector<FarmReview> reviews = archive->Reviews("Hof Lindenau");
    ASSERT_EQ(reviews.size(), 2u);
    EXPECT_EQ(reviews[0].date, FirstDay);
    EXPECT_EQ(reviews[1].remark, "keine Auffälligkeiten");
    EXPECT_TRUE(archive->Reviews("Hof Eichengrund").empty());

    // The exchange: the own entries under their farm, another archive's taken once however
    // often they come.
    std::vector<MedicineEntry> own;
    // Asking for what comes after 0 yields the origin's entries from the first on.
    ASSERT_TRUE(archive->MedicinesAfter("Hof Lindenau", archive->Origin(), 0, own).ok);
    ASSERT_EQ(own.size(), 3u);
    EXPECT_LT(own[0].number, own[1].number);
    Medicine theirs = melox;
    theirs.name = "Procain";
    // The number is the one the sending archive gave. The store takes it as it is, although
    // nothing numbered 1 to 6 has come from that origin.
    const std::vector<MedicineEntry> received = {{"laptop-b", 7, theirs}};
    ASSERT_TRUE(archive->ReceiveMedicines(received).ok);
    ASSERT_TRUE(archive->ReceiveMedicines(received).ok);
    const std::vector<PersonEventEntry> person = {
        {"laptop-b",
         3,
         {"Ben Kraus", PersonEventKind::Check, QDate(2024, 1, 9), "", "ben", "pc-b", at}}};
    ASSERT_TRUE(archive->ReceivePersonEvents(person).ok);
    ASSERT_TRUE(archive->ReceivePersonEvents(person).ok);
    const std::vector<ReviewEntry> review = {
        {"laptop-b", 4, {"Hof Eichengrund", FirstDay, "Dr. Roth", "", "ben", "pc-b", at}}};
    ASSERT_TRUE(archive->ReceiveReviews(review).ok);
    ASSERT_TRUE(archive->ReceiveReviews(review).ok);
    // Three local medicines and one received make four. Had the repeated sending been stored
    // again, this would be five, and the two counts below would be four each.
    EXPECT_EQ(archive->Medicines("Hof Lindenau").size(), 4u);
    EXPECT_EQ(archive->PersonEvents().size(), 3u);
    EXPECT_EQ(archive->Reviews().size(), 3u);
    // True when exactly one end exists for laptop-b under the key with the given last number. The
    // field called serial holds the key of the kind: the farm for medicines and reviews, the
    // person for their events.
    const auto holds = [&](ExchangeKind kind, const QString& key, int64_t last) {
        std::vector<ExchangeEnd> ends;
        EXPECT_TRUE(archive->Ends(kind, ends).ok);
        return std::count_if(ends.begin(), ends.end(), [&](const ExchangeEnd& e) {
                   return e.origin == "laptop-b" && e.serial == key && e.last == last;
               }) == 1;
    };
    EXPECT_TRUE(holds(ExchangeKind::Medicines, "Hof Lindenau", 7));
    EXPECT_TRUE(holds(ExchangeKind::PersonEvents, "Ben Kraus", 3));
    EXPECT_TRUE(holds(ExchangeKind::Reviews, "Hof Eichengrund", 4));
    std::vector<PersonEventEntry> back;
    // Entries received from another archive can be asked for by their origin again, so this store
    // can pass them on as well as its own.
    ASSERT_TRUE(archive->PersonEventsAfter("Ben Kraus", "laptop-b", 0, back).ok);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].event.kind, PersonEventKind::Check);
}

}  // namespace
}  // namespace kv4100
