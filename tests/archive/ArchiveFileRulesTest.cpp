// The rules of archive files that need no database: what an export selects, what keeps a file
// from being taken in.

#include <gtest/gtest.h>

#include "archive/ExportSelection.h"
#include "archive/ImportRules.h"

namespace kv4100 {
namespace {

// The order of this list matters, because the selections expected below come back in it. Two
// machines share a farm, one belongs to another and "6" has an empty farm, so it can be chosen by
// its number or by asking nothing, but not by a farm's name.
const std::vector<MachineOfFarm> Machines = {
    {"41007", "Hof Lindenau"}, {"41008", "Hof Lindenau"}, {"5", "Gut Birkenhain"}, {"6", ""}};

// Both conditions must hold for a machine: number "41008" with its own farm leaves "41008", while
// "5" with Hof Lindenau leaves nothing. An empty list of numbers or an unset farm narrows nothing,
// which is why the first case yields all four machines.
TEST(ExportSelection, SerialNumbersAndFarmEachNarrowTheMachines) {
    const struct {
        const char* what;
        QStringList serials;
        std::optional<QString> farm;
        QStringList chosen;
    } cases[] = {
        {"nothing asked: every machine", {}, std::nullopt, {"41007", "41008", "5", "6"}},
        {"two machines, in the archive's order", {"5", "41007"}, std::nullopt, {"41007", "5"}},
        {"a farm", {}, QStringLiteral("Hof Lindenau"), {"41007", "41008"}},
        {"a farm typed with spaces around",
         {},
         QStringLiteral(" Hof Lindenau "),
         {"41007", "41008"}},
        {"a machine of the farm", {"41008"}, QStringLiteral("Hof Lindenau"), {"41008"}},
        {"a machine of another farm", {"5"}, QStringLiteral("Hof Lindenau"), {}},
        {"a farm of no machine", {}, QStringLiteral("Hof Eichengrund"), {}},
    };
    for (const auto& c : cases) {
        ExportRequest request;
        request.serials = c.serials;
        request.farm = c.farm;
        EXPECT_EQ(MachinesToExport(Machines, request), c.chosen) << c.what;
    }
    ExportRequest unknown;
    // A number asked for twice is reported missing once, and the missing ones keep the order of
    // the request: "99" before "7", without "41007", which the archive holds.
    unknown.serials = {"41007", "99", "99", "7"};
    EXPECT_EQ(MissingSerials(Machines, unknown), QStringList({"99", "7"}));
}

// Each chain goes in from its first read-out to its newest one with a record of the period,
// whichever of its read-outs the period named.
TEST(ExportSelection, ChainsGoInFromTheirStartUpToTheirNewestReadOutOfThePeriod) {
    EXPECT_TRUE(ChainEndsToExport({}).empty());
    // laptop-a is named as 4, 7 and 5, so its highest number stands in the middle; taking the
    // first or the last mention would give 4 or 5 instead of 7.
    const std::map<QString, int> ends =
        ChainEndsToExport({{"laptop-a", 4}, {"laptop-b", 2}, {"laptop-a", 7}, {"laptop-a", 5}});
    EXPECT_EQ(ends, (std::map<QString, int>{{"laptop-a", 7}, {"laptop-b", 2}}));
}

// The answer is a single number, that of the newest entry whose span of days touches the period.
// Entry 3 lies before the quarter but still has a number below the resulting 9.
TEST(ExportSelection, NotesAndHandoversGoInUpToTheNewestAboutThePeriod) {
    ExportRequest q1;
    q1.from = QDate(2025, 1, 1);
    q1.to = QDate(2025, 3, 31);
    const std::vector<DatedEntry> entries = {
        {3, QDate(2024, 12, 1), QDate(2024, 12, 31)},  // before
        {8, QDate(2024, 12, 20), QDate(2025, 1, 10)},  // a handover over the period's start
        {9, QDate(2025, 2, 1), QDate(2025, 2, 1)},     // a note in it
        {12, QDate(2025, 4, 1), QDate(2025, 4, 1)},    // after
    };
    // Entry 8 touches the quarter with its last ten days, 9 lies inside it, and 12 begins on 1
    // April, one day after the end, so 9 is the newest that counts.
    EXPECT_EQ(EntriesEndToExport(entries, q1), 9);
    ExportRequest before = q1;
    before.from.reset();
    before.to = QDate(2024, 11, 30);
    // The earliest entry begins on 1 December, after this period's end, and 0 stands for no entry
    // at all.
    EXPECT_EQ(EntriesEndToExport(entries, before), 0);
    ExportRequest since;
    since.from = QDate(2025, 3, 1);
    // A period without an end reaches entry 12, and one without either date, as in the next check,
    // takes in the whole list.
    EXPECT_EQ(EntriesEndToExport(entries, since), 12);
    EXPECT_EQ(EntriesEndToExport(entries, ExportRequest{}), 12);
}

// The file's version is the first argument and the program's the second; swapping them would turn
// Newer into Older.
TEST(ImportRules, SchemaOfTheFileAgainstThisProgram) {
    EXPECT_EQ(FitOfSchema(4, 4), SchemaFit::Same);
    EXPECT_EQ(FitOfSchema(5, 4), SchemaFit::Newer);
    EXPECT_EQ(FitOfSchema(3, 4), SchemaFit::Older);
}

// This archive's origin is "mine"; a colleague's laptop "theirs".
TEST(ImportRules, AFileIsKeptOutByAChainThatContinuesThisArchiveOrWentTwoWays) {
    const QByteArray a(32, 'a');
    const QByteArray b(32, 'b');
    using Why = ImportObstacle::Why;
    // The two counts are the newest numbers held by the file and by this archive. Notes carry no
    // links, so their cases pass empty ones, and a chain not held here has the count 0 and an
    // empty link.
    const auto held = [](ExchangeKind kind, const char* serial, const char* origin, int64_t inFile,
                         int64_t here, const QByteArray& fileLink, const QByteArray& hereLink) {
        HeldChain chain;
        chain.kind = kind;
        chain.serial = serial;
        chain.origin = origin;
        chain.inFile = inFile;
        chain.here = here;
        chain.fileLink = fileLink;
        chain.hereLink = hereLink;
        return chain;
    };
    // Two rules decide. Differing links mean the chain went two ways, whoever its origin is.
    // Otherwise only a chain of this archive's own origin is an obstacle, and only when the file
    // is ahead: "mine" with 4 against 3 is refused, "theirs" with 5 against 2 is not.
    const struct {
        const char* what;
        HeldChain chain;
        std::optional<Why> why;
    } cases[] = {
        {"this archive's own backup",
         held(ExchangeKind::ReadOuts, "41007", "mine", 3, 3, a, a),
         {}},
        {"an older backup of it", held(ExchangeKind::ReadOuts, "41007", "mine", 2, 3, a, a), {}},
        {"a copy of it that recorded on", held(ExchangeKind::ReadOuts, "41007", "mine", 4, 3, a, a),
         Why::ContinuesThisArchive},
        {"a copy that recorded on a machine this archive never read",
         held(ExchangeKind::ReadOuts, "5", "mine", 1, 0, a, {}), Why::ContinuesThisArchive},
        {"a copy that wrote a note", held(ExchangeKind::Notes, "41007", "mine", 12, 10, {}, {}),
         Why::ContinuesThisArchive},
        {"a colleague's chain further on",
         held(ExchangeKind::ReadOuts, "41007", "theirs", 5, 2, a, a),
         {}},
        {"a colleague's chain new here",
         held(ExchangeKind::ReadOuts, "41007", "theirs", 5, 0, a, {}),
         {}},
        {"a colleague's notes further on",
         held(ExchangeKind::Notes, "41007", "theirs", 9, 4, {}, {}),
         {}},
        {"a colleague's chain another way",
         held(ExchangeKind::ReadOuts, "41007", "theirs", 5, 2, a, b), Why::WentTwoWays},
        {"this archive's chain another way",
         held(ExchangeKind::ReadOuts, "41007", "mine", 2, 3, a, b), Why::WentTwoWays},
    };
    for (const auto& c : cases) {
        const std::vector<ImportObstacle> found = ImportObstacles("mine", {c.chain});
        if (!c.why) {
            EXPECT_TRUE(found.empty()) << c.what;
            continue;
        }
        // The size is asserted, not just expected, because the next line reads the first element.
        ASSERT_EQ(found.size(), 1u) << c.what;
        EXPECT_EQ(found[0].why, *c.why) << c.what;
    }

    ImportObstacle continued{Why::ContinuesThisArchive,
                             {ExchangeKind::ReadOuts, "41007", "mine", 4, 3, a, a, "werkstatt"}};
    EXPECT_EQ(ImportObstacleText(continued, "b.sqlite"),
              "Gerät 41007: b.sqlite setzt die Beweiskette dieses Archivs fort (Auslesung Nr. 4); "
              "eine Kopie dieses Archivs wurde anderswo weitergeführt.");
    // The read-out named is No. 2, the newest one held on both sides, although the file goes on to
    // 5. This message also names the computer, the chain's last member, which the one above leaves
    // out.
    ImportObstacle forked{Why::WentTwoWays,
                          {ExchangeKind::ReadOuts, "41007", "theirs", 5, 2, a, b, "laptop-b"}};
    EXPECT_EQ(ImportObstacleText(forked, "b.sqlite"),
              "Gerät 41007: Auslesung Nr. 2 (Rechner laptop-b) ist in b.sqlite eine andere als in "
              "diesem Archiv; die Beweiskette ging zwei Wege (wurde ein Archiv kopiert?).");
}

}  // namespace
}  // namespace kv4100
