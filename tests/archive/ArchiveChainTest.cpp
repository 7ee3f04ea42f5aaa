/*
 * Pins down the evidence chain from two sides: the exact digest ReadOutLink gives for fixed input,
 * and what CheckChain reports after the database was edited by hand. The second test builds the
 * same small archive for each case, runs the case's SQL through a separate connection and compares
 * the findings. Broken links, missing read-outs, records without a read-out and wrong counts are
 * separate findings, and one of them is enough to make Intact() false.
 */
#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "ArchiveTestSupport.h"
#include "archive/ChainCheck.h"
#include "archive/EvidenceChain.h"
#include "archive/SqliteArchive.h"

namespace kv4100 {
namespace {

using test::ArchivableDay;
using test::CastrationRun;
using test::WorkshopReadOut;

// The SQL in the cases below spells out dates that depend on this one: 2024-03-01, the day after
// it and the leap day before it. They have to change together.
const QDate FirstDay(2024, 3, 1);

// The link's bytes are fixed for good: an archive written today must verify in every later
// version and in any other store. The expected values were computed from the documented layout
// by a separate SHA-256 implementation.
TEST(EvidenceChain, LinkIsTheDocumentedBytes) {
    ReadOut r = WorkshopReadOut();
    // Given in UTC so that the digest does not depend on the time zone of the computer running the
    // test.
    r.deviceTime = QDateTime(QDate(2024, 3, 7), QTime(9, 5, 29), Qt::UTC);
    r.held = 2;
    r.added = 1;
    QByteArray body;
    for (int i = 0; i < 24; ++i) {
        body.append(char(i));
    }
    const QByteArray link =
        ReadOutLink(QByteArray(32, '\x11'), "41007", 1, r, {{"2024-03-07 08:00:00", 1, 3, body}},
                    {{"2024-03-06", 7, 100, 30, true, QByteArray(16, '\xAB')}});
    // A mismatch means that the layout has moved. Adapting the expected value would leave archives
    // already written unable to verify.
    EXPECT_EQ(link.toHex(), "7955f0e2dcd789ac9e1909ec2b651ebd5f44261d7931b65e8a78252042fe8e27");

    // A read-out that found records the device could not give readable takes them last.
    r.held = 3;
    r.added = 2;
    EXPECT_EQ(ReadOutLink(QByteArray(32, '\x11'), "41007", 1, r,
                          {{"2024-03-07 08:00:00", 1, 3, body}}, {},
                          {{"castrations", 112, "2024-03-06", QByteArray(24, '\xCD')},
                           {"daily", 5, "", QByteArray(16, '\xEF')}})
                  .toHex(),
              "354e840c6c72928d77b04af2ecb4b73aed008ced4422e8d5dedf9de0c0739ff6");

    // A read-out with little more than its defaults, a negative held and no records has a fixed
    // digest too, so empty lists and unset fields must keep their encoding.
    ReadOut bare;
    bare.log = ReadOutLog::Daily;
    bare.held = -1;
    EXPECT_EQ(ReadOutLink(FirstPreviousLink(), "5", 2, bare, {}, {}).toHex(),
              "e7bf11a50cafdb729de2fdccd4f111b436bbad4128095d5c183f9ce131d6aa19");
}

// Four read-outs of one machine: two castration rings that overlap, a daily download and the
// correction of one of its days. Then a hand on the file with SQL, as with the sqlite3 shell.
TEST(ChainCheck, NamesTheReadOutWhoseRecordsWereChangedByHand) {
    // The cases show which finding catches which change. A changed body or user name breaks only
    // the link, since the counts still agree. A changed day or machine count breaks no link and is
    // found only by counting the records.
    const struct {
        const char* what;
        QStringList sql;
        int broken;  // sequence number of the first broken read-out, 0: none
        // With read-out 2 deleted, 2 is reported missing and 3 as the first broken one, because
        // the link that 3 was built on is gone.
        int missing;
        // A castration whose readout is 0 belongs to no link. That case also raises the day and
        // machine counts to match, so this number alone gives the added record away.
        int withoutReadOut;
        // Day counts are kept per channel as well: moving number 121 to channel 2 leaves the day's
        // total right and still counts as a mismatch.
        bool miscounted;
        // Moving a castration to another day upsets the day counts but not the machine's total, so
        // this stays false there.
        bool machineMiscounted;
    } cases[] = {
        {"untouched", {}, 0, 0, 0, false, false},
        {"body changed",
         {"UPDATE castrations SET body = zeroblob(24) WHERE serial = '41007' AND nummer = 5"},
         1,
         0,
         0,
         false,
         false},
        {"channel changed",
         {"UPDATE castrations SET kanal = 2 WHERE serial = '41007' AND nummer = 121"},
         2,
         0,
         0,
         true,
         false},
        {"castration moved to another day",
         {"UPDATE castrations SET datumzeit = '2024-02-29 08:00:00' WHERE serial = '41007' AND "
          "nummer = 3"},
         1,
         0,
         0,
         true,
         false},
        {"castration removed",
         {"DELETE FROM castrations WHERE serial = '41007' AND nummer = 150"},
         2,
         0,
         0,
         true,
         true},
        {"castration added under a read-out",
         {"INSERT INTO castrations (serial, datumzeit, nummer, kanal, body, readout) SELECT"
          " serial, '2024-03-01 23:00:00', 999, kanal, body, readout FROM castrations WHERE"
          " serial = '41007' AND nummer = 10"},
         1,
         0,
         0,
         true,
         true},
        {"castration added without read-out",
         {"INSERT INTO castrations (serial, datumzeit, nummer, kanal, body, readout) SELECT"
          " serial, '2024-03-01 23:00:00', 999, kanal, body, 0 FROM castrations WHERE"
          " serial = '41007' AND nummer = 10",
          "UPDATE castration_days SET castrations = castrations + 1, kanal1 = kanal1 + 1 WHERE"
          " serial = '41007' AND datum = '2024-03-01'",
          "UPDATE machines SET castrations = castrations + 1 WHERE serial = '41007'"},
         0,
         0,
         1,
         false,
         false},
        {"daily count changed",
         {"UPDATE daily SET anzahl = 41 WHERE datum = '2024-03-02'"},
         3,
         0,
         0,
         false,
         false},
        {"replaced daily version removed", {"DELETE FROM daily_replaced"}, 3, 0, 0, false, false},
        {"read-out's user changed",
         {"UPDATE readouts SET user_name = 'mallory' WHERE serial = '41007' AND sequence = 2"},
         2,
         0,
         0,
         false,
         false},
        {"read-out and its records removed",
         {"DELETE FROM castrations WHERE serial = '41007' AND readout = 2",
          "DELETE FROM readouts WHERE serial = '41007' AND sequence = 2"},
         3,
         2,
         0,
         true,
         true},
        {"day count changed",
         {"UPDATE castration_days SET castrations = castrations + 5 WHERE serial = '41007'"},
         0,
         0,
         0,
         true,
         false},
        {"machine count changed",
         {"UPDATE machines SET castrations = 7 WHERE serial = '41007'"},
         0,
         0,
         0,
         false,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.filePath("archive.sqlite");
        SqliteArchive archive(path);
        ASSERT_TRUE(archive.Open().ok);
        // This run holds numbers 1 to 100 and the next 61 to 160. Number 5 is thus only in
        // read-out 1, and 121 and 150 only in read-out 2, which gives the sequence numbers
        // expected as broken.
        archive.MergeCastrations("41007", CastrationRun(1, 100, FirstDay, 40, 3),
                                 WorkshopReadOut());
        archive.MergeCastrations("41007", CastrationRun(61, 100, FirstDay.addDays(1), 40, 3),
                                 WorkshopReadOut());
        archive.MergeDaily("41007",
                           {ArchivableDay(1, FirstDay, 100, 0, false),
                            ArchivableDay(2, FirstDay.addDays(1), 140, 40, true)},
                           WorkshopReadOut(ReadOutLog::Daily));
        // Read-out 4 replaces the first day that read-out 3 brought. The link of 3 still covers
        // the older version, which is why emptying daily_replaced breaks 3 and not 4.
        archive.MergeDaily("41007", {ArchivableDay(1, FirstDay, 100, 40, true)},
                           WorkshopReadOut(ReadOutLog::Daily));
        archive.MergeCastrations("4712", CastrationRun(1, 10, FirstDay, 40), WorkshopReadOut());
        {
            QSqlDatabase hand = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "hand");
            hand.setDatabaseName(path);
            ASSERT_TRUE(hand.open());
            QSqlQuery query(hand);
            // A statement that matches no row also succeeds here; the case then fails below, where
            // Intact() is expected to be false.
            for (const QString& statement : c.sql) {
                ASSERT_TRUE(query.exec(statement)) << query.lastError().text().toStdString();
            }
            // The query is finished and both objects go out of scope before removeDatabase, which
            // otherwise warns that the connection is still in use.
            query.finish();
            hand.close();
        }
        QSqlDatabase::removeDatabase("hand");

        // Read through the store that was open during the edits, so the check has to see the rows
        // as they are now in the file.
        const ChainCheck check = CheckChain(archive, "41007");
        EXPECT_TRUE(check.failure.isEmpty()) << check.failure.toStdString();
        ASSERT_EQ(check.chains.size(), 1u);
        const ChainOfOrigin& chain = check.chains.front();
        EXPECT_EQ(chain.origin, archive.Origin());
        EXPECT_EQ(chain.firstBroken ? chain.firstBroken->sequence : 0, c.broken);
        EXPECT_EQ(chain.firstMissing, c.missing);
        EXPECT_EQ(check.withoutReadOut, c.withoutReadOut);
        EXPECT_EQ(!check.miscountedDays.empty(), c.miscounted);
        EXPECT_EQ(check.machineMiscounted, c.machineMiscounted);
        EXPECT_EQ(check.Intact(), c.sql.isEmpty());
        ASSERT_TRUE(chain.newest);
        // The newest read-out is still 4 when an earlier one is broken or deleted; sequence
        // numbers do not close up.
        EXPECT_EQ(chain.newest->sequence, 4);
        // The other machine's chain is its own.
        const std::vector<ChainCheck> all = CheckChains(archive);
        // Some statements name no serial, yet they touch only daily tables, and machine 4712 has
        // castrations alone. It must therefore stay intact in every case.
        ASSERT_EQ(all.size(), 2u);
        EXPECT_EQ(all[1].serial, "4712");
        EXPECT_TRUE(all[1].Intact());
    }
}

}  // namespace
}  // namespace kv4100
