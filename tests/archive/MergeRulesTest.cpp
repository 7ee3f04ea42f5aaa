// What both stores decide when they take a download or another store's read-out, tested on
// plain values without a database.
#include <gtest/gtest.h>

#include "ArchiveTestSupport.h"
#include "archive/MergeRules.h"
#include "archive/StoreKeys.h"

namespace kv4100 {
namespace {

using test::ArchivableCastration;
using test::ArchivableDay;
using test::WorkshopReadOut;

const QDateTime Nine(QDate(2024, 3, 7), QTime(9, 0), Qt::OffsetFromUTC, 3600);

DailyVersionRank Rank(bool known, int minutes, const char* origin = "a", int sequence = 1) {
    return {known, Nine.addSecs(60 * minutes), {QString::fromLatin1(origin), sequence}};
}

QDateTime At(int day, int hour, int minute = 0) {
    return QDateTime(QDate(2024, 3, day), QTime(hour, minute), Qt::UTC);
}

// A download's castrations: those without a number are no records, a record the archive holds
// or the download lists twice is stored once, and the rest go in the chain's order whatever
// order the device sent them in.
TEST(MergeRules, CastrationMergeStoresWhatIsNewInTheChainsOrder) {
    std::vector<CastrationRecord> records = {
        ArchivableCastration(12, At(3, 8), 2),
        ArchivableCastration(11, At(3, 8), 1),
        ArchivableCastration(10, At(2, 9), 1),
        ArchivableCastration(11, At(3, 8), 1),  // listed twice
        ArchivableCastration(0, At(1, 7), 1),   // no number: an empty slot of the ring
        ArchivableCastration(13, At(4, 10), 3),
    };
    const CastrationMergePlan plan = PlanCastrationMerge(records);
    EXPECT_EQ(plan.candidates.size(), 5u);
    EXPECT_EQ(plan.earliest, "2024-03-02 09:00:00");
    EXPECT_EQ(plan.latest, "2024-03-04 10:00:00");

    const QSet<QString> held = {store::RecordKey("2024-03-04 10:00:00", 13, 3)};
    const std::vector<StoredCastration> fresh = NewCastrations(plan, held);
    std::vector<std::tuple<QString, int64_t, int64_t>> keys;
    for (const StoredCastration& c : fresh) {
        keys.emplace_back(c.datumZeit, c.nummer, c.kanal);
        EXPECT_EQ(c.body.size(), 24);
    }
    const std::vector<std::tuple<QString, int64_t, int64_t>> expected = {
        {"2024-03-02 09:00:00", 10, 1},
        {"2024-03-03 08:00:00", 11, 1},
        {"2024-03-03 08:00:00", 12, 2},
    };
    EXPECT_EQ(keys, expected);

    // Counted per day and channel; the undated record counts for the machine only.
    CastrationTally tally;
    tally.Add(fresh);
    tally.Add(QString(), 1);
    EXPECT_EQ(tally.Count(), 4);
    EXPECT_EQ(tally.First(), "2024-03-02");
    EXPECT_EQ(tally.Last(), "2024-03-03");
    const std::map<QString, std::array<int, 4>> days = {{"2024-03-02", {1, 1, 0, 0}},
                                                        {"2024-03-03", {2, 1, 1, 0}}};
    EXPECT_EQ(tally.Days(), days);
}

// Another store's castrations that this store holds already are the read-out's claims.
TEST(MergeRules, ReceivedCastrationsHeldAlreadyAreClaims) {
    const std::vector<StoredCastration> records = {
        {"2024-03-02 09:00:00", 10, 1, "a"}, {"2024-03-03 08:00:00", 11, 1, "b"}, {"", 12, 2, "c"}};
    const auto [earliest, latest] = CastrationSpan(records);
    EXPECT_EQ(earliest, "2024-03-02 09:00:00");
    EXPECT_EQ(latest, "2024-03-03 08:00:00");
    const ReceivedCastrations split =
        SplitReceivedCastrations(records, {store::RecordKey("2024-03-03 08:00:00", 11, 1)});
    ASSERT_EQ(split.fresh.size(), 2u);
    EXPECT_EQ(split.fresh[0].nummer, 10);
    EXPECT_EQ(split.fresh[1].nummer, 12);
    ASSERT_EQ(split.claims.size(), 1u);
    EXPECT_EQ(split.claims[0].body, "b");
}

// A daily download against the versions the archive holds: which days are new, which held
// counts it corrects and whether its version stands or is kept beside the held one.
TEST(MergeRules, DailyMergeCorrectsKnownCountsOnly) {
    const QDate day(2024, 3, 5);
    const auto held = [&](bool known, int anzahl, DailyVersionRank rank) {
        return std::map<QString, HeldDaily>{
            {store::DateKey(day), {{store::DateKey(day), 7, 100, anzahl, known, "old"}, rank}}};
    };
    const struct {
        const char* what;
        std::map<QString, HeldDaily> held;
        std::vector<DailyRecord> download;
        int added;
        int corrected;
        int changes;
        bool stands;
    } cases[] = {
        {"a day new to the archive", {}, {ArchivableDay(7, day, 100, 30, true)}, 1, 0, 1, true},
        {"the same count again",
         held(true, 30, Rank(true, -60)),
         {ArchivableDay(7, day, 100, 30, true)},
         0,
         0,
         0,
         true},
        {"a count that became known",
         held(false, 0, Rank(false, -60)),
         {ArchivableDay(7, day, 100, 30, true)},
         0,
         1,
         1,
         true},
        {"a later read-out corrects the count",
         held(true, 20, Rank(true, -60)),
         {ArchivableDay(7, day, 100, 30, true)},
         0,
         1,
         1,
         true},
        {"an unknown count never replaces a known one",
         held(true, 20, Rank(true, -60)),
         {ArchivableDay(7, day, 100, 0, false)},
         0,
         0,
         0,
         true},
        {"another laptop read the day later: kept beside",
         held(true, 20, Rank(true, 60, "b")),
         {ArchivableDay(7, day, 100, 30, true)},
         0,
         0,
         1,
         false},
        {"no number or no date: no record",
         {},
         {ArchivableDay(0, day, 100, 30, true), ArchivableDay(8, QDate(), 100, 30, true)},
         0,
         0,
         0,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const DailyMergePlan plan = PlanDailyMerge(c.download);
        const DailyMerge merge = MergeDailyVersions(plan, c.held, Rank(true, 0));
        EXPECT_EQ(merge.added, c.added);
        EXPECT_EQ(merge.corrected, c.corrected);
        ASSERT_EQ(int(merge.changes.size()), c.changes);
        if (c.changes > 0) {
            EXPECT_EQ(merge.changes[0].held, !c.held.empty());
            EXPECT_EQ(merge.changes[0].stands, c.stands);
            EXPECT_EQ(merge.changes[0].stored.anzahl, 30);
        }
    }

    // A day the download lists twice is one new day, with the known count of the two.
    const DailyMerge twice =
        MergeDailyVersions(PlanDailyMerge({ArchivableDay(7, day, 100, 0, false),
                                           ArchivableDay(7, day, 100, 30, true)}),
                           {}, Rank(true, 0));
    EXPECT_EQ(twice.added, 1);
    ASSERT_EQ(twice.changes.size(), 1u);
    EXPECT_TRUE(twice.changes[0].stored.anzahlKnown);
    EXPECT_EQ(twice.changes[0].stored.anzahl, 30);
}

TEST(MergeRules, ReceivedDailyVersionStandsOrIsKeptBeside) {
    EXPECT_EQ(PlaceDaily(Rank(false, 0), std::nullopt), DailyPlacement::New);
    EXPECT_EQ(PlaceDaily(Rank(true, 10), Rank(true, 0)), DailyPlacement::Stands);
    EXPECT_EQ(PlaceDaily(Rank(true, 0), Rank(true, 10)), DailyPlacement::Beside);
    EXPECT_EQ(PlaceDaily(Rank(false, 10), Rank(true, 0)), DailyPlacement::Beside);
}

// A store takes another store's read-out only where it follows the store's end of its chain
// and its link matches its records; one it holds with the same link is no change.
TEST(MergeRules, ReceivedReadOutIsTakenHeldOrRefused) {
    const QByteArray first = FirstPreviousLink();
    const ReadOutEvidence one =
        MergedReadOut("41007", "laptop-a", 1, WorkshopReadOut(), first,
                      {{"2024-03-02 09:00:00", 10, 1, QByteArray(24, '\1')}}, {}, {});
    const ReadOutEvidence two =
        MergedReadOut("41007", "laptop-a", 2, WorkshopReadOut(), one.readOut.link, {}, {}, {});
    ReadOutEvidence changed = one;
    changed.castrations[0].body[0] = '\2';
    ReadOutEvidence otherPast = two;
    otherPast.previousLink = QByteArray(32, '\7');
    otherPast.readOut.link = EvidenceLink(otherPast.previousLink, otherPast);

    const struct {
        const char* what;
        const ReadOutEvidence& evidence;
        int end;
        QByteArray endLink;
        std::optional<QByteArray> heldLink;
        ReceiveVerdict verdict;
    } cases[] = {
        {"the first of its chain", one, 0, first, std::nullopt, ReceiveVerdict::Take},
        {"the next of its chain", two, 1, one.readOut.link, std::nullopt, ReceiveVerdict::Take},
        {"held with the same link", one, 2, two.readOut.link, one.readOut.link,
         ReceiveVerdict::Held},
        {"another read-out under its number", one, 2, two.readOut.link, QByteArray(32, '\5'),
         ReceiveVerdict::Conflict},
        {"a number the store lacks below its end", one, 2, two.readOut.link, std::nullopt,
         ReceiveVerdict::Gap},
        {"the read-out before it is missing", two, 0, first, std::nullopt, ReceiveVerdict::Gap},
        {"its chain went another way before it", otherPast, 1, one.readOut.link, std::nullopt,
         ReceiveVerdict::Conflict},
        {"a record changed after its link", changed, 0, first, std::nullopt,
         ReceiveVerdict::Mismatch},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(NeedsHeldLink(c.evidence, c.end), c.evidence.readOut.sequence <= c.end);
        EXPECT_EQ(JudgeReceived(c.evidence, c.end, c.endLink, c.heldLink), c.verdict);
    }
    EXPECT_EQ(RefusalOf(ReceiveVerdict::Take), std::nullopt);
    EXPECT_EQ(RefusalOf(ReceiveVerdict::Held), std::nullopt);
    EXPECT_EQ(RefusalOf(ReceiveVerdict::Gap), Refusal::Gap);
    EXPECT_EQ(RefusalOf(ReceiveVerdict::Conflict), Refusal::Conflict);
    EXPECT_EQ(RefusalOf(ReceiveVerdict::Mismatch), Refusal::Mismatch);
}

// The link a merge records is the documented one over the read-out's fields and records.
TEST(MergeRules, MergedReadOutCarriesItsLink) {
    ReadOut r = WorkshopReadOut(ReadOutLog::Daily);
    r.added = 1;
    const StoredDaily day{"2024-03-06", 7, 100, 30, true, QByteArray(16, '\xAB')};
    const ReadOutEvidence e =
        MergedReadOut("41007", "laptop-a", 3, r, QByteArray(32, '\x11'), {}, {day}, {});
    EXPECT_EQ(e.readOut.link, ReadOutLink(QByteArray(32, '\x11'), "41007", 3, r, {}, {day}, {}));
    EXPECT_EQ(e.previousLink, QByteArray(32, '\x11'));
    EXPECT_EQ(e.readOut.Ref(), (ReadOutRef{"laptop-a", 3}));
}

// An archive keeps its own entries under an empty origin and names them by its own outside.
TEST(MergeRules, OwnOriginIsStoredEmpty) {
    const OriginNames names("laptop-a");
    EXPECT_EQ(names.Stored("laptop-a"), "");
    EXPECT_EQ(names.Stored("laptop-b"), "laptop-b");
    EXPECT_EQ(names.Named(""), "laptop-a");
    EXPECT_EQ(names.Named("laptop-b"), "laptop-b");
}

}  // namespace
}  // namespace kv4100
