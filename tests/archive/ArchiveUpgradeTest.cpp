#include <gtest/gtest.h>

#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "ArchiveTestSupport.h"
#include "archive/ArchiveDays.h"
#include "archive/ChainCheck.h"
#include "archive/SqliteArchive.h"
#include "archive/StoreKeys.h"

namespace kv4100 {
namespace {

using test::ArchivableDay;
using test::CastrationRun;
using test::WorkshopReadOut;

// Dates here are offsets from this day, so the expected day indexes hold only while the writers
// and the tests share it. `CastrationRun` packs the year as two BCD digits after subtracting 2000
// (2023 becomes 23, stored as 0x23), so the day has to lie in 2000 to 2099.
const QDate FirstDay(2023, 5, 2);

// An archive as the tool wrote it before read-outs were kept: its tables, rows and version
// number exactly as that version stored them.
void WriteVersion1Archive(const QString& path) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "v1");
    db.setDatabaseName(path);
    ASSERT_TRUE(db.open());
    {
        // The query lives in its own block so that it is destroyed before the connection is closed
        // and removed below; Qt warns about a connection that is removed while queries still use
        // it.
        QSqlQuery q(db);
        for (const char* ddl :
             {"CREATE TABLE castrations (serial TEXT NOT NULL, datumzeit TEXT NOT NULL,"
              " nummer INTEGER NOT NULL, kanal INTEGER NOT NULL, body BLOB NOT NULL,"
              " PRIMARY KEY (serial, datumzeit, nummer, kanal)) WITHOUT ROWID",
              "CREATE TABLE daily (serial TEXT NOT NULL, datum TEXT NOT NULL,"
              " nummer INTEGER NOT NULL, zstand INTEGER NOT NULL, anzahl INTEGER NOT NULL,"
              " anzahl_known INTEGER NOT NULL, body BLOB NOT NULL,"
              " PRIMARY KEY (serial, datum)) WITHOUT ROWID",
              "CREATE TABLE machines (serial TEXT PRIMARY KEY NOT NULL, first TEXT NOT NULL,"
              " last TEXT NOT NULL, castrations INTEGER NOT NULL) WITHOUT ROWID",
              "PRAGMA journal_mode=WAL"}) {
            // One query object runs every statement in turn. The switch to WAL is the last of them
            // and has to come before `db.transaction()`, since SQLite does not change into WAL
            // inside a transaction.
            ASSERT_TRUE(q.exec(QString::fromLatin1(ddl))) << q.lastError().text().toStdString();
        }
        ASSERT_TRUE(db.transaction());
        // At 100 castrations a day, 300 records fill `FirstDay` and the two days after it, while
        // 40 stay within `FirstDay`. Only the first machine gets daily records further down, so
        // the two machines differ in what the upgrade finds.
        const struct {
            QString serial;
            int count;
        } machines[] = {{"41007", 300}, {"5", 40}};
        for (const auto& m : machines) {
            for (const CastrationRecord& r : CastrationRun(1, m.count, FirstDay, 100, 3)) {
                // The values are bound by position, so their order has to be the column order of
                // the CREATE TABLE above. The date text starts with the year, so sorting it as
                // text is also sorting by time.
                q.prepare("INSERT INTO castrations VALUES (?, ?, ?, ?, ?)");
                q.addBindValue(m.serial);
                q.addBindValue(r.DatumZeit.toString("yyyy-MM-dd HH:mm:ss"));
                q.addBindValue(r.Nummer);
                q.addBindValue(r.Kanal);
                q.addBindValue(QByteArray(reinterpret_cast<const char*>(r.Body), sizeof r.Body));
                ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
            }
            // This version's `machines` row knows the castrations only: it has no column for daily
            // records, and its first day is `FirstDay` although the daily log below starts 27 days
            // earlier. The test expects both to be right after the upgrade.
            q.prepare("INSERT INTO machines VALUES (?, ?, ?, ?)");
            q.addBindValue(m.serial);
            q.addBindValue(FirstDay.toString("yyyy-MM-dd"));
            // The last record has index `count - 1`: (300 - 1) / 100 gives 2 days after
            // `FirstDay`, and (40 - 1) / 100 gives 0. Dividing the count itself would put 300
            // records one day too far.
            q.addBindValue(FirstDay.addDays((m.count - 1) / 100).toString("yyyy-MM-dd"));
            q.addBindValue(m.count);
            ASSERT_TRUE(q.exec());
        }
        // The daily log reaches back before the castration ring; one day's count is unknown.
        for (int i = 0; i < 30; ++i) {
            // The 30 days run from `FirstDay` - 27 (i = 0) to `FirstDay` + 2 (i = 29). So 27 of
            // them lie before the castrations and three overlap with them, and the unknown count
            // falls on the last overlapping day.
            const DailyRecord d = ArchivableDay(i + 1, FirstDay.addDays(i - 27), 1000 + i * 10,
                                                i == 29 ? 0 : 10, i != 29);
            q.prepare("INSERT INTO daily VALUES (?, ?, ?, ?, ?, ?, ?)");
            q.addBindValue("41007");
            q.addBindValue(d.Datum.toString("yyyy-MM-dd"));
            q.addBindValue(d.Nummer);
            q.addBindValue(d.ZStand);
            q.addBindValue(d.Anzahl);
            q.addBindValue(d.AnzahlKnown ? 1 : 0);
            // Sixteen bytes of the value `i` give each day a body of its own, so two days' bodies
            // cannot be mistaken for each other.
            q.addBindValue(QByteArray(16, char(i)));
            ASSERT_TRUE(q.exec());
        }
        ASSERT_TRUE(db.commit());
        // Set after the commit, when the tables and rows are in place. This number is what marks
        // the file as version 1.
        ASSERT_TRUE(q.exec("PRAGMA user_version = 1"));
    }
    db.close();
    // `db` is itself a handle to the connection, so it is replaced by an empty one before
    // `removeDatabase`. Removing the name also lets a later call use "v1" again.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase("v1");
}

TEST(ArchiveUpgrade, EveryRecordOfAVersion1ArchiveIsKeptAndItsChainStartsAtTheUpgrade) {
    QTemporaryDir dir;
    const QString path = dir.filePath("archive.sqlite");
    WriteVersion1Archive(path);

    SqliteArchive archive(path);
    const ArchiveOutcome opened = archive.Open();
    ASSERT_TRUE(opened.ok) << opened.message.toStdString();
    const std::vector<ArchivedMachine> machines = archive.Machines();
    // The size is asserted before the elements are read. The expected order agrees with serials
    // compared as text, where "41007" comes before "5"; as numbers they would be the other way
    // round.
    ASSERT_EQ(machines.size(), 2u);
    EXPECT_EQ(machines[0].serial, "41007");
    EXPECT_EQ(machines[0].castrations, 300);
    EXPECT_EQ(machines[0].daily, 30);
    EXPECT_EQ(machines[0].first, FirstDay.addDays(-27));  // the daily log's first day
    EXPECT_EQ(machines[0].last, FirstDay.addDays(2));
    EXPECT_EQ(machines[1].serial, "5");
    EXPECT_EQ(machines[1].castrations, 40);
    EXPECT_EQ(archive.Castrations("41007", FirstDay, FirstDay.addDays(5)).size(), 300u);
    // The first day holds records 1 to 100, one a minute from 08:00, so the last one returned for
    // that day has number 100.
    EXPECT_EQ(archive.Castrations("41007", FirstDay, FirstDay).back().Nummer, 100);

    // Every day from both logs: the daily records before the ring, and the days in it.
    const std::vector<ArchivedDay> days =
        ArchiveDays(archive, "41007", FirstDay.addDays(-30), FirstDay.addDays(5));
    // The range asked for is wider than the data on both sides, from -30 to +5 days. Days without
    // any record yield no entry, which leaves the 30 days from -27 to +2 and makes index 27
    // `FirstDay`.
    ASSERT_EQ(days.size(), 30u);
    EXPECT_EQ(days.front().source, DaySource::Daily);
    EXPECT_EQ(days.front().Counted(), 10);
    EXPECT_EQ(days[27].date, FirstDay);
    EXPECT_EQ(days[27].source, DaySource::Both);  // 100 records against a count of 10
    // Where both logs have a count, the castration records decide: 100, not the 10 of the daily
    // log.
    EXPECT_EQ(days[27].Counted(), 100);
    // Channels go round as 1, 2, 3, so the third one gets the indexes 2, 5, ... 98 of the first
    // day's 100 records, which is 33.
    EXPECT_EQ(days[27].middle, 33);
    EXPECT_FALSE(days[29].daily);  // the unknown count
    EXPECT_EQ(days[29].source, DaySource::Records);
    // The 27 days known from the daily log alone give 10 each, and the three days with castrations
    // give 100 each: 270 + 300 = 570. The daily counts of the overlapping days are not added on
    // top.
    EXPECT_EQ(SumDays(days).counted, 27 * 10 + 300);

    // One read-out per machine at the upgrade holds all it had; the chain goes on from there.
    const std::vector<ArchivedReadOut> readOuts = archive.ReadOuts("41007");
    ASSERT_EQ(readOuts.size(), 1u);
    EXPECT_EQ(readOuts[0].readOut.log, ReadOutLog::Upgrade);
    // 300 castrations and 30 daily records, the one with the unknown count included.
    EXPECT_EQ(readOuts[0].readOut.held, 330);
    EXPECT_EQ(readOuts[0].readOut.added, 330);
    EXPECT_TRUE(readOuts[0].readOut.pcTime.isValid());
    // The first 300 records of this run are the ones already stored, so only 301 to 310 are new.
    // They fall on `FirstDay` + 3, as 300 / 100 is 3.
    EXPECT_EQ(
        archive
            .MergeCastrations("41007", CastrationRun(1, 310, FirstDay, 100, 3), WorkshopReadOut())
            .added,
        10);
    EXPECT_EQ(archive.ReadOuts("41007").size(), 2u);
    for (const ChainCheck& check : CheckChains(archive)) {
        EXPECT_TRUE(check.Intact()) << check.serial.toStdString();
    }

    // The service history's tables came with the later steps: a snapshot and a write are kept.
    ParamSnapshot snapshot;
    // `raw` and `valid` are filled in pairs under the same index. The time carries 40 milliseconds
    // and an offset of one hour, so that the comparison below has more than whole seconds to work
    // on.
    snapshot.serial = "41007";
    snapshot.taken = {QDateTime(FirstDay, QTime(10, 15, 7, 40), Qt::OffsetFromUTC, 3600),
                      "werkstatt", "anna"};
    snapshot.raw[8] = 400;
    snapshot.valid[8] = true;
    ASSERT_TRUE(archive.AddParamSnapshot(snapshot).ok);
    // The last three values are the value before, the value written and the value read back.
    ASSERT_TRUE(
        archive.AddParamWrite({"41007", snapshot.taken, WriteOrigin::Entry, 8, 400, 450, 450}).ok);
    EXPECT_EQ(archive.ParamSnapshots("41007"), std::vector<ParamSnapshot>{snapshot});
    EXPECT_EQ(archive.ParamWrites("41007").size(), 1u);

    // Opened again, nothing is upgraded twice.
    SqliteArchive again(path);
    // A second upgrade would show here as a third read-out. The expected two are the one made at
    // the upgrade and the merge above, and 310 is 300 stored plus 10 merged.
    ASSERT_TRUE(again.Open().ok);
    EXPECT_EQ(again.ReadOuts("41007").size(), 2u);
    EXPECT_EQ(again.Machines()[0].castrations, 310);
}

// What an archive of the previous release (version 2: read-outs, notes, farms, handovers) and of
// the brief one after it (version 3: the service history, before origins) holds, written with
// that version's tables and rows exactly as it stored them.
struct OldArchive {
    // In order of sequence, which starts at 1, so the read-out with sequence 3 is at index 2.
    std::vector<ArchivedReadOut> readOuts;
    DayNote note;
    Handover handover;
    // This and `writes` are filled for version 3 only; for version 2 they stay as constructed, and
    // the test does not compare them.
    ParamSnapshot snapshot;
    std::vector<ParamWrite> writes;
};

// Stops at the first statement that fails and names it. It runs on the caller's query and so
// replaces whatever was prepared there: a caller has to prepare its own statement after this call,
// not before.
void ExecAll(QSqlQuery& q, const QStringList& statements) {
    for (const QString& statement : statements) {
        ASSERT_TRUE(q.exec(statement))
            << statement.toStdString() << ": " << q.lastError().text().toStdString();
    }
}

// `clockWentBack`: the PC's clock went back an hour before the read-out that corrected a day.
void WriteOldArchive(const QString& path, int version, OldArchive& old,
                     bool clockWentBack = false) {
    // The contents go out through `old` and not as a return value, because the ASSERT macros work
    // only in functions that return void.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "old");
    db.setDatabaseName(path);
    ASSERT_TRUE(db.open());
    {
        QSqlQuery q(db);
        ExecAll(q,
                {"PRAGMA journal_mode=WAL",
                 "CREATE TABLE castrations (serial TEXT NOT NULL, datumzeit TEXT NOT NULL,"
                 " nummer INTEGER NOT NULL, kanal INTEGER NOT NULL, body BLOB NOT NULL,"
                 " readout INTEGER NOT NULL DEFAULT 0,"
                 " PRIMARY KEY (serial, datumzeit, nummer, kanal)) WITHOUT ROWID",
                 "CREATE TABLE daily (serial TEXT NOT NULL, datum TEXT NOT NULL,"
                 " nummer INTEGER NOT NULL, zstand INTEGER NOT NULL, anzahl INTEGER NOT NULL,"
                 " anzahl_known INTEGER NOT NULL, body BLOB NOT NULL,"
                 " readout INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (serial, datum)) WITHOUT ROWID",
                 "CREATE TABLE daily_replaced (serial TEXT NOT NULL, datum TEXT NOT NULL,"
                 " readout INTEGER NOT NULL, nummer INTEGER NOT NULL, zstand INTEGER NOT NULL,"
                 " anzahl INTEGER NOT NULL, anzahl_known INTEGER NOT NULL, body BLOB NOT NULL,"
                 " PRIMARY KEY (serial, datum, readout)) WITHOUT ROWID",
                 "CREATE TABLE readouts (serial TEXT NOT NULL, sequence INTEGER NOT NULL,"
                 " pc_time TEXT NOT NULL, device_time TEXT NOT NULL, computer TEXT NOT NULL,"
                 " user_name TEXT NOT NULL, tool_version TEXT NOT NULL, log_kind TEXT NOT NULL,"
                 " held INTEGER NOT NULL, added INTEGER NOT NULL, corrected INTEGER NOT NULL,"
                 " link BLOB NOT NULL, PRIMARY KEY (serial, sequence)) WITHOUT ROWID",
                 "CREATE TABLE castration_days (serial TEXT NOT NULL, datum TEXT NOT NULL,"
                 " castrations INTEGER NOT NULL, kanal1 INTEGER NOT NULL, kanal2 INTEGER NOT NULL,"
                 " kanal3 INTEGER NOT NULL, PRIMARY KEY (serial, datum)) WITHOUT ROWID",
                 "CREATE TABLE machines (serial TEXT PRIMARY KEY NOT NULL, first TEXT NOT NULL,"
                 " last TEXT NOT NULL, castrations INTEGER NOT NULL, daily INTEGER NOT NULL)"
                 " WITHOUT ROWID",
                 "CREATE TABLE notes (id INTEGER PRIMARY KEY, serial TEXT NOT NULL,"
                 " datum TEXT NOT NULL, note TEXT NOT NULL, user_name TEXT NOT NULL,"
                 " computer TEXT NOT NULL, written TEXT NOT NULL)",
                 "CREATE INDEX notes_of_day ON notes (serial, datum)",
                 "CREATE TABLE farms (serial TEXT PRIMARY KEY NOT NULL, farm TEXT NOT NULL)"
                 " WITHOUT ROWID",
                 "CREATE TABLE handovers (id INTEGER PRIMARY KEY, serial TEXT NOT NULL,"
                 " farm TEXT NOT NULL, date_from TEXT NOT NULL, date_to TEXT NOT NULL,"
                 " created TEXT NOT NULL, user_name TEXT NOT NULL, computer TEXT NOT NULL,"
                 " readout INTEGER NOT NULL, link BLOB NOT NULL)"});
        // A version 2 file must not have these tables. The test adds a parameter write to both
        // versions after opening, which for version 2 works only if the upgrade created them.
        if (version >= 3) {
            ExecAll(q,
                    {"CREATE TABLE param_snapshots (id INTEGER PRIMARY KEY, serial TEXT NOT NULL,"
                     " pc_time TEXT NOT NULL, computer TEXT NOT NULL, user_name TEXT NOT NULL)",
                     "CREATE INDEX param_snapshots_of_machine ON param_snapshots (serial, id)",
                     "CREATE TABLE param_values (snapshot INTEGER NOT NULL, param INTEGER NOT"
                     " NULL, raw INTEGER NOT NULL, PRIMARY KEY (snapshot, param)) WITHOUT ROWID",
                     "CREATE TABLE param_writes (id INTEGER PRIMARY KEY, serial TEXT NOT NULL,"
                     " pc_time TEXT NOT NULL, computer TEXT NOT NULL, user_name TEXT NOT NULL,"
                     " origin TEXT NOT NULL, param INTEGER NOT NULL, value_before INTEGER,"
                     " value_written INTEGER NOT NULL, value_read_back INTEGER)",
                     "CREATE INDEX param_writes_of_machine ON param_writes (serial, id)"});
        }
        // The tables and the switch to WAL are done by now; the rows go in as one transaction,
        // committed at the end.
        ASSERT_TRUE(db.transaction());
        // Three read-outs of one machine: its castration ring, its daily log, and the daily log
        // again with the third day's count corrected.
        std::vector<StoredCastration> ring;
        // 120 castrations at 40 a day fill `FirstDay` and the two days after it. They are kept as
        // `StoredCastration` because the same values go into the link and into the table.
        for (const CastrationRecord& r : CastrationRun(1, 120, FirstDay, 40, 3)) {
            ring.push_back({r.DatumZeit.toString("yyyy-MM-dd HH:mm:ss"), r.Nummer, r.Kanal,
                            QByteArray(reinterpret_cast<const char*>(r.Body), sizeof r.Body)});
        }
        // Five days from `FirstDay` - 2 to `FirstDay` + 2. The two before the castrations count 30
        // each, the three overlapping ones 40 each, so that the daily log agrees with the
        // castrations until the correction.
        std::vector<StoredDaily> days;
        for (int i = 0; i < 5; ++i) {
            days.push_back({FirstDay.addDays(i - 2).toString("yyyy-MM-dd"), i + 1, 500 + 40 * i,
                            i < 2 ? 30 : 40, true, QByteArray(16, char(i))});
        }
        // Index 2 is `FirstDay`, whose count goes from 40 to 41. The body changes too, to bytes of
        // 9, a value none of the five days uses.
        StoredDaily corrected = days[2];
        corrected.anzahl = 41;
        corrected.body = QByteArray(16, char(9));
        const QDateTime at(FirstDay, QTime(18, 30), Qt::OffsetFromUTC, 7200);
        // `held` is set by hand since it is not the size of the lists: the third read-out brings
        // one row to store, yet its log held all five days.
        const struct {
            ReadOutLog log;
            std::vector<StoredCastration> castrations;
            std::vector<StoredDaily> daily;
            int held;
            int corrected;
        } made[] = {{ReadOutLog::Castrations, ring, {}, 120, 0},
                    {ReadOutLog::Daily, {}, days, 5, 0},
                    {ReadOutLog::Daily, {}, {corrected}, 5, 1}};
        // The first read-out has no predecessor, so its link starts from this fixed value. After
        // that each link is made from the one before it, which is why the loop has to run in order
        // of sequence.
        QByteArray previous = FirstPreviousLink();
        for (int sequence = 1; sequence <= 3; ++sequence) {
            const auto& m = made[sequence - 1];
            // The times are 18:40, 18:50 and 19:00. With `clockWentBack` the third is moved by
            // 1800 - 3600 seconds to 18:00, before the second, although its sequence is still
            // higher.
            ReadOut r = WorkshopReadOut(
                m.log, at.addSecs(600 * sequence - (clockWentBack && sequence == 3 ? 3600 : 0)));
            r.held = m.held;
            // A corrected row is not an added one. The three read-outs give 120, 5 and 1 - 1 = 0.
            r.added = int(m.castrations.size() + m.daily.size()) - m.corrected;
            r.corrected = m.corrected;
            // Made only after `held`, `added` and `corrected` are set, since `r` goes into it. The
            // rows passed here have to be the ones inserted below, or the check of the chain would
            // not find what the link was made from.
            const QByteArray link =
                ReadOutLink(previous, "41007", sequence, r, m.castrations, m.daily);
            old.readOuts.push_back({"41007", sequence, r, link, QString(), {}, {}});
            previous = link;
            q.prepare("INSERT INTO readouts VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
            for (const QVariant& v : QVariantList{"41007", sequence, ReadOutPcTimeText(r.pcTime),
                                                  ReadOutDeviceTimeText(r.deviceTime), r.computer,
                                                  r.user, r.toolVersion, ReadOutLogText(r.log),
                                                  r.held, r.added, r.corrected, link}) {
                q.addBindValue(v);
            }
            ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
            // Each row carries the sequence of the read-out that brought it, which ties it to that
            // link.
            for (const StoredCastration& c : m.castrations) {
                q.prepare("INSERT INTO castrations VALUES ('41007', ?, ?, ?, ?, ?)");
                for (const QVariant& v : QVariantList{c.datumZeit, qlonglong(c.nummer),
                                                      qlonglong(c.kanal), c.body, sequence}) {
                    q.addBindValue(v);
                }
                ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
            }
            for (const StoredDaily& d : m.daily) {
                // A correction keeps the version it replaces.
                ExecAll(q, {QStringLiteral("INSERT INTO daily_replaced SELECT serial, datum,"
                                           " readout, nummer, zstand, anzahl, anzahl_known, body"
                                           " FROM daily WHERE serial = '41007' AND datum = '%1'")
                                .arg(d.datum),
                            QStringLiteral("DELETE FROM daily WHERE serial = '41007' AND"
                                           " datum = '%1'")
                                .arg(d.datum)});
                // `ExecAll` ran on this same query, so the insert is prepared anew for each row.
                // The old row has to be gone by now, as the key is serial and day. In read-out 2
                // there was no row to move; in read-out 3 the count of 40 went to
                // `daily_replaced`, still marked with read-out 2.
                q.prepare("INSERT INTO daily VALUES ('41007', ?, ?, ?, ?, ?, ?, ?)");
                for (const QVariant& v :
                     QVariantList{d.datum, qlonglong(d.nummer), qlonglong(d.zstand),
                                  qlonglong(d.anzahl), d.anzahlKnown ? 1 : 0, d.body, sequence}) {
                    q.addBindValue(v);
                }
                ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
            }
        }
        // The summary tables are computed from the rows just stored, so they cannot disagree with
        // them. The first ten characters of `datumzeit` are the day, and a comparison in SQLite
        // yields 1 or 0, so its sum counts the matches: the 40 records of `FirstDay` split into
        // 14, 13 and 13. The machine's range comes from both logs, here `FirstDay` - 2 to
        // `FirstDay` + 2.
        ExecAll(q,
                {"INSERT INTO castration_days SELECT serial, substr(datumzeit, 1, 10), count(*),"
                 " sum(kanal = 1), sum(kanal = 2), sum(kanal = 3) FROM castrations"
                 " GROUP BY serial, substr(datumzeit, 1, 10)",
                 "INSERT INTO machines SELECT serial, min(first), max(last), sum(c), sum(d) FROM ("
                 " SELECT serial, min(datum) AS first, max(datum) AS last, sum(castrations) AS c,"
                 " 0 AS d FROM castration_days GROUP BY serial UNION ALL"
                 " SELECT serial, min(datum), max(datum), 0, count(*) FROM daily GROUP BY serial)"
                 " GROUP BY serial",
                 "INSERT INTO farms VALUES ('41007', 'Hof Lindenau')"});
        old.note = {FirstDay, "Ferkel 12 nachbeatmet", "bernd", "stall-laptop", at};
        q.prepare(
            "INSERT INTO notes (serial, datum, note, user_name, computer, written)"
            " VALUES ('41007', ?, ?, ?, ?, ?)");
        for (const QVariant& v :
             QVariantList{old.note.date.toString("yyyy-MM-dd"), old.note.text, old.note.user,
                          old.note.computer, ReadOutPcTimeText(old.note.written)}) {
            q.addBindValue(v);
        }
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
        // The handover refers to the third read-out by number and by link, so it can be filled
        // only after the loop above has made that link.
        old.handover = {"41007",
                        "Hof Lindenau",
                        FirstDay.addDays(-2),
                        FirstDay.addDays(2),
                        at,
                        "anna",
                        "werkstatt",
                        3,
                        old.readOuts[2].link,
                        QString()};
        q.prepare(
            "INSERT INTO handovers (serial, farm, date_from, date_to, created, user_name,"
            " computer, readout, link) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
        for (const QVariant& v : QVariantList{
                 "41007", old.handover.farm, old.handover.from.toString("yyyy-MM-dd"),
                 old.handover.to.toString("yyyy-MM-dd"), ReadOutPcTimeText(old.handover.created),
                 old.handover.user, old.handover.computer, 3, old.handover.link}) {
            q.addBindValue(v);
        }
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
        if (version >= 3) {
            old.snapshot.serial = "41007";
            old.snapshot.taken = {
                QDateTime(FirstDay, QTime(10, 15, 7, 40), Qt::OffsetFromUTC, 3600), "werkstatt",
                "anna"};
            // The values set here have to match the ones in the INSERT below, which writes them
            // out as literals under snapshot id 1.
            for (const int param : {8, 31}) {
                old.snapshot.raw[size_t(param)] = param == 31 ? 41007 : 400;
                old.snapshot.valid[size_t(param)] = true;
            }
            ExecAll(q, {QStringLiteral("INSERT INTO param_snapshots VALUES (1, '41007', '%1',"
                                       " 'werkstatt', 'anna')")
                            .arg(store::HistoryTimeText(old.snapshot.taken.pcTime)),
                        "INSERT INTO param_values VALUES (1, 8, 400), (1, 31, 41007)"});
            // The second write has neither a value before nor one read back, so that the empty
            // case is covered as well.
            old.writes = {
                {"41007", old.snapshot.taken, WriteOrigin::Entry, 8, 400, 450, 450},
                {"41007", old.snapshot.taken, WriteOrigin::ClockSet, 40, std::nullopt, 7, {}}};
            for (const ParamWrite& w : old.writes) {
                q.prepare(
                    "INSERT INTO param_writes (serial, pc_time, computer, user_name,"
                    " origin, param, value_before, value_written, value_read_back)"
                    " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
                // An empty optional is bound as a null variant of type int, which is stored as SQL
                // NULL. Binding 0 instead would come back as a value that was really there.
                for (const QVariant& v : QVariantList{
                         w.serial, store::HistoryTimeText(w.written.pcTime), w.written.computer,
                         w.written.user, WriteOriginText(w.origin), w.index,
                         w.before ? QVariant(*w.before) : QVariant(QMetaType(QMetaType::Int)),
                         w.value,
                         w.readBack ? QVariant(*w.readBack)
                                    : QVariant(QMetaType(QMetaType::Int))}) {
                    q.addBindValue(v);
                }
                ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
            }
        }
        ASSERT_TRUE(db.commit());
        ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA user_version = %1").arg(version)));
    }
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase("old");
}

// Archives of the versions users have open in this tool with everything they held, the chain
// checking as before and going on from where it was; what they held waits for the server.
TEST(ArchiveUpgrade, ArchivesOfTheVersionsInUseKeepEverythingAndTheirChain) {
    // Each pass has its own directory and its own `OldArchive`, so nothing carries over from
    // version 2 to version 3. The trace names the version in a failure message.
    for (const int version : {2, 3}) {
        SCOPED_TRACE(version);
        QTemporaryDir dir;
        const QString path = dir.filePath("archive.sqlite");
        OldArchive old;
        WriteOldArchive(path, version, old);

        SqliteArchive archive(path);
        const ArchiveOutcome opened = archive.Open();
        ASSERT_TRUE(opened.ok) << opened.message.toStdString();
        const std::vector<ArchivedMachine> machines = archive.Machines();
        ASSERT_EQ(machines.size(), 1u);
        EXPECT_EQ(machines[0].castrations, 120);
        EXPECT_EQ(machines[0].daily, 5);
        EXPECT_EQ(machines[0].first, FirstDay.addDays(-2));
        EXPECT_EQ(archive.Castrations("41007", FirstDay, FirstDay.addDays(5)).size(), 120u);
        EXPECT_EQ(archive.Daily("41007", FirstDay)->Anzahl, 41);  // the corrected count stands
        const std::vector<ArchivedDay> days =
            ArchiveDays(archive, "41007", FirstDay.addDays(-2), FirstDay.addDays(2));
        ASSERT_EQ(days.size(), 5u);
        // The two days before the castrations give 30 each from the daily log, the other three 40
        // each from the records. The corrected 41 of `FirstDay` does not enter the sum, since
        // records decide where both logs have the day.
        EXPECT_EQ(SumDays(days).counted, 30 + 30 + 120);

        const std::vector<ArchivedReadOut> readOuts = archive.ReadOuts("41007");
        ASSERT_EQ(readOuts.size(), old.readOuts.size());
        for (size_t i = 0; i < readOuts.size(); ++i) {
            EXPECT_EQ(readOuts[i].sequence, old.readOuts[i].sequence);
            const ReadOut& r = readOuts[i].readOut;
            const ReadOut& was = old.readOuts[i].readOut;
            EXPECT_EQ(r.pcTime, was.pcTime);
            // `QDateTime` compares equal for the same moment in different offsets, so the
            // comparison above would pass even if the stored offset had been lost.
            EXPECT_EQ(r.pcTime.offsetFromUtc(), was.pcTime.offsetFromUtc());
            EXPECT_EQ(r.deviceTime, was.deviceTime);
            EXPECT_EQ(std::tuple(r.computer, r.user, r.toolVersion, r.log),
                      std::tuple(was.computer, was.user, was.toolVersion, was.log));
            EXPECT_EQ(std::tuple(r.held, r.added, r.corrected),
                      std::tuple(was.held, was.added, was.corrected));
            // The links must come back byte for byte: each one went into the next, and the
            // handover carries a copy of the third.
            EXPECT_EQ(readOuts[i].link, old.readOuts[i].link);
        }
        const std::vector<DayNote> notes = archive.Notes("41007", FirstDay, FirstDay);
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_EQ(notes[0].text, old.note.text);
        EXPECT_EQ(notes[0].written, old.note.written);
        EXPECT_EQ(archive.Farm("41007"), "Hof Lindenau");
        const std::optional<Handover> handover = archive.LastHandover("41007", "Hof Lindenau");
        ASSERT_TRUE(handover);
        EXPECT_EQ(handover->readOut, 3);
        EXPECT_EQ(handover->link, old.handover.link);
        EXPECT_EQ(handover->from, old.handover.from);
        if (version >= 3) {
            EXPECT_EQ(archive.ParamSnapshots("41007"), std::vector<ParamSnapshot>{old.snapshot});
            EXPECT_EQ(archive.ParamWrites("41007"), old.writes);
        }
        const std::vector<ChainCheck> checks = CheckChains(archive);
        ASSERT_EQ(checks.size(), 1u);
        EXPECT_TRUE(checks[0].Intact());
        {
            // The upgrade marked the file as ours.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "check");
            db.setDatabaseName(path);
            ASSERT_TRUE(db.open());
            QSqlQuery id(db);
            ASSERT_TRUE(id.exec("PRAGMA application_id") && id.next());
            EXPECT_EQ(id.value(0).toInt(), SqliteArchive::ApplicationId);
            // Ends the statement that is still positioned on its row before the connection is
            // closed.
            id.finish();
            db.close();
        }
        // Placed after the block so that `db` and the query are destroyed first.
        QSqlDatabase::removeDatabase("check");

        // The chain goes on; new notes and history entries stand beside the old ones.
        EXPECT_EQ(archive
                      .MergeCastrations("41007", CastrationRun(1, 130, FirstDay, 40, 3),
                                        WorkshopReadOut())
                      .added,
                  10);
        ASSERT_TRUE(
            archive.AddNote("41007", {FirstDay.addDays(1), "Gerät gereinigt", "anna", "w", {}}).ok);
        const ParamWrite write{
            "41007", {FirstDay.startOfDay(), "w", "anna"}, WriteOrigin::Entry, 8, 450, 460, 460};
        ASSERT_TRUE(archive.AddParamWrite(write).ok);
        EXPECT_EQ(archive.ReadOuts("41007").size(), 4u);
        for (const ChainCheck& check : CheckChains(archive)) {
            EXPECT_TRUE(check.Intact()) << check.serial.toStdString();
        }
        PendingCount pending;
        ASSERT_TRUE(archive.Pending(pending).ok);
        // The three old read-outs and the one just merged. Entries from before the upgrade count
        // as pending together with the new ones: two notes, and for version 3 two old writes plus
        // one.
        EXPECT_EQ(pending.readOuts, 4);
        EXPECT_EQ(pending.notes, 2);
        EXPECT_EQ(pending.handovers, 1);
        EXPECT_EQ(pending.snapshots, version >= 3 ? 1 : 0);
        EXPECT_EQ(pending.writes, version >= 3 ? 3 : 1);
    }
}

// Before the rule that the version read out later by its PC's clock stands, a correction always
// replaced the day's count, also when the PC's clock had gone back. The upgrade lets the rule's
// version stand, as every other store holding both lets it, and the chain checks as before.
TEST(ArchiveUpgrade, DailyVersionsStandAsTheRuleSaysAfterTheUpgrade) {
    QTemporaryDir dir;
    const QString path = dir.filePath("archive.sqlite");
    OldArchive old;
    WriteOldArchive(path, 3, old, true);
    SqliteArchive archive(path);
    ASSERT_TRUE(archive.Open().ok);
    // The third read-out brought 41 but is dated 18:00, the second brought 40 at 18:50. The later
    // time wins, so 40 stands although the file had 41 in `daily`.
    EXPECT_EQ(archive.Daily("41007", FirstDay)->Anzahl, 40);
    const std::vector<ChainCheck> checks = CheckChains(archive);
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_TRUE(checks[0].Intact());
    // Only the standing count changes. The third read-out stays in the chain with its link as it
    // was.
    EXPECT_EQ(archive.ReadOuts("41007")[2].link, old.readOuts[2].link);
}

TEST(ArchiveUpgrade, ArchiveOfANewerVersionIsRefusedAndLeftAlone) {
    QTemporaryDir dir;
    const QString path = dir.filePath("archive.sqlite");
    {
        // A current archive with ten records is made first, so the file is valid in everything
        // except its version number.
        SqliteArchive archive(path);
        ASSERT_TRUE(archive.Open().ok);
        archive.MergeCastrations("41007", CastrationRun(1, 10, FirstDay, 100), WorkshopReadOut());
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "newer");
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        // The query is a temporary and is gone at the end of this statement, before the connection
        // is closed.
        QSqlQuery(db).exec(
            QStringLiteral("PRAGMA user_version = %1").arg(SqliteArchive::SchemaVersion + 1));
        db.close();
    }
    QSqlDatabase::removeDatabase("newer");
    SqliteArchive archive(path);
    // A new object has to open the file, as the version number was raised only after the first one
    // had opened it.
    const ArchiveOutcome opened = archive.Open();
    EXPECT_FALSE(opened.ok);
    EXPECT_EQ(opened.message,
              QStringLiteral("Das Archiv %1 stammt von einer neueren Version des Programms.")
                  .arg(QDir::toNativeSeparators(path)));
    // Records 11 to 15 would be new to this archive, so a refusal here cannot be taken for a merge
    // that had nothing to add.
    EXPECT_FALSE(
        archive.MergeCastrations("41007", CastrationRun(11, 5, FirstDay, 100), WorkshopReadOut())
            .ok);
}

}  // namespace
}  // namespace kv4100
