// Archive files between laptops without a server: the export for a farm, another archive taken
// in, a backup restored into a new archive.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "ArchiveTestSupport.h"
#include "archive/ArchiveBackup.h"
#include "archive/ArchiveDays.h"
#include "archive/ChainCheck.h"
#include "archive/SqliteArchive.h"
#include "sync/ArchiveExport.h"
#include "sync/ArchiveImport.h"

namespace kv4100 {
namespace {

using test::ArchivableDay;
using test::CastrationRun;
using test::WorkshopReadOut;
using Result = ImportOutcome::Result;

// The dates of the fixture and the tests are counted from this day. As the first of a month,
// addMonths(1) lands on 1 April and addMonths(2) on 1 May.
const QDate FirstDay(2024, 3, 1);

// A read-out taken on `computer` at 18:00, one hour ahead of UTC, `day` days after FirstDay: day
// 12 is 13 March 2024, 17:00 UTC. The fixed offset keeps the time the same in whichever time zone
// the tests run.
ReadOut LaptopReadOut(const QString& computer, int day, ReadOutLog log = ReadOutLog::Castrations) {
    ReadOut r = WorkshopReadOut(
        log, QDateTime(FirstDay.addDays(day), QTime(18, 0), Qt::OffsetFromUTC, 3600));
    r.computer = computer;
    return r;
}

// Checks the chains of the whole store. EXPECT rather than ASSERT lets the loop go on after a
// broken one, so a failure lists the lines of each broken check together with the file it is in.
void ExpectEveryChainIntact(ArchiveStore& store) {
    for (const ChainCheck& check : CheckChains(store)) {
        EXPECT_TRUE(check.Intact())
            << store.Location().toStdString() << "\n"
            << ChainCheckLines(check, [](const QDateTime& t) { return t.toString(Qt::ISODate); })
                   .join(u'\n')
                   .toStdString();
    }
}

// The serials in the order the store gives its machines. Tests compare the list as it is, so they
// rely on that order too: "5" is expected after "41008", as text sorts and not as numbers do.
QStringList Serials(ArchiveStore& store) {
    QStringList serials;
    for (const ArchivedMachine& m : store.Machines()) {
        serials << m.serial;
    }
    return serials;
}

// The total the store keeps for a machine, not a count of its rows. A serial the store does not
// hold gives 0 as well, so 0 alone does not tell a missing machine from one without castrations.
int64_t CastrationsOf(ArchiveStore& store, const QString& serial) {
    for (const ArchivedMachine& m : store.Machines()) {
        if (m.serial == serial) {
            return m.castrations;
        }
    }
    return 0;
}

// Runs a statement on an archive file as the sqlite3 shell would.
void ByHand(const QString& path, const QString& sql) {
    {
        // The inner block ends the query and the handle before removeDatabase below; Qt warns that
        // a connection is still in use when one of them outlives it.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "by-hand");
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec(sql)) << sql.toStdString();
        db.close();
    }
    QSqlDatabase::removeDatabase("by-hand");
}

// Gives each test a fresh folder and an open, empty laptop archive in it. The other archives a
// test needs are made in the same folder through Path, and they go with it at the end.
class ArchiveFileTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(laptop_.Open().ok); }

    QString Path(const QString& name) const { return dir_.filePath(name); }

    // Machine 41007 of Hof Lindenau: its daily log of two March days, then its castrations read
    // in March, April and May, a note of each month and a handover of March; 41008 of the same
    // farm; machine 5 of another farm.
    void FillTheLaptop() {
        // The first of four read-outs of 41007, one daily and three of castrations. Tests count on
        // that number and on this order, for instance when a copy's next read-out is named as
        // number 5.
        laptop_.MergeDaily("41007",
                           {ArchivableDay(1, FirstDay, 0, 10, true),
                            ArchivableDay(2, FirstDay.addDays(1), 10, 10, true)},
                           LaptopReadOut("werkstatt", 11, ReadOutLog::Daily));
        // Ten castrations a day, so each run of 100 fills the first ten days of its month: 1 to
        // 100 in March, 101 to 200 in April, 201 to 300 in May. They are read on days 12, 42 and
        // 72, which are 13 March, 12 April and 12 May.
        for (int month = 0; month < 3; ++month) {
            const QDate start = FirstDay.addMonths(month);
            laptop_.MergeCastrations("41007", CastrationRun(1 + 100 * month, 100, start, 10, 3),
                                     LaptopReadOut("werkstatt", 30 * month + 12));
            // Dated the third of the month, within the ten days of the run, and written a day
            // later.
            laptop_.AddNote("41007",
                            {start.addDays(2), QStringLiteral("Notiz %1").arg(month + 1), "anna",
                             "werkstatt", QDateTime(start.addDays(3), QTime(9, 0), Qt::UTC)});
        }
        laptop_.SetFarm("41007", "Hof Lindenau");
        // Has to come after the merges above: the handover carries the link of a read-out, and
        // at(0) throws when there is none.
        laptop_.AddHandover({"41007", "Hof Lindenau", FirstDay, FirstDay.addDays(30),
                             QDateTime(FirstDay.addDays(31), QTime(10, 0), Qt::UTC), "anna",
                             "werkstatt", 1, laptop_.ReadOuts("41007").at(0).link, QString()});
        laptop_.MergeCastrations("41008", CastrationRun(1, 20, FirstDay, 10),
                                 LaptopReadOut("werkstatt", 5));
        laptop_.SetFarm("41008", "Hof Lindenau");
        laptop_.MergeCastrations("5", CastrationRun(1, 30, FirstDay, 10),
                                 LaptopReadOut("werkstatt", 6));
        laptop_.SetFarm("5", "Gut Birkenhain");
    }

    // Declared before laptop_, whose initializer already calls Path. Members are destroyed in
    // reverse order, so the archive is gone before its folder is removed.
    QTemporaryDir dir_;
    SqliteArchive laptop_{Path("laptop.sqlite")};
};

// Asks by serial and by farm in turn. The farm's export must leave out machine 5, which belongs to
// another farm, and both must carry the read-outs, notes and handover of 41007 in full.
TEST_F(ArchiveFileTest, AnExportHoldsTheMachinesAskedForWithEveryChainVerifying) {
    FillTheLaptop();
    const struct {
        const char* what;
        QStringList serials;
        std::optional<QString> farm;
        QStringList held;
    } cases[] = {
        {"one machine", {"41007"}, std::nullopt, {"41007"}},
        {"the machines of a farm", {}, QStringLiteral("Hof Lindenau"), {"41007", "41008"}},
    };
    for (const auto& c : cases) {
        const QString file = Path(QString::fromLatin1(c.what) + ".sqlite");
        ExportRequest request;
        request.serials = c.serials;
        request.farm = c.farm;
        const ArchiveFileOutcome outcome = ExportArchive(laptop_, request, file);
        ASSERT_TRUE(outcome.ok) << c.what << ": " << outcome.message.toStdString();
        // SQLite can keep committed data in a -wal file beside the database. An export is handed
        // on as a single file, so none may be left. The check comes before the file is opened
        // again, as opening could create one.
        EXPECT_FALSE(QFileInfo::exists(file + "-wal")) << c.what;
        SqliteArchive exported(file, SqliteArchive::DefaultBusyTimeout,
                               SqliteArchive::Use::LookOnly);
        ASSERT_TRUE(exported.Open().ok) << c.what;
        EXPECT_EQ(Serials(exported), c.held) << c.what;
        ExpectEveryChainIntact(exported);
        for (const QString& serial : c.held) {
            EXPECT_EQ(exported.Farm(serial), "Hof Lindenau");
            EXPECT_EQ(CastrationsOf(exported, serial), CastrationsOf(laptop_, serial));
        }
        // The daily read-out and the three of castrations.
        EXPECT_EQ(exported.ReadOuts("41007").size(), 4u) << c.what;
        EXPECT_EQ(exported.Notes("41007", FirstDay, FirstDay.addYears(1)).size(), 3u) << c.what;
        EXPECT_TRUE(exported.LastHandover("41007", "Hof Lindenau")) << c.what;
        // The practice's service history is not the farm's.
        EXPECT_TRUE(exported.ParamSnapshots("41007").empty());
    }
}

// A period chooses read-outs, never single records, and a chain verifies from its start only:
// March's export holds the daily read-out and March's ring; April's holds the chain up to
// April's ring, March's with it, and nothing of May.
TEST_F(ArchiveFileTest, APeriodChoosesWholeReadOutsEachChainFromItsStart) {
    FillTheLaptop();
    // The first period is 1 to 10 March, the second 1 to 10 April. March's read-outs were taken on
    // 12 and 13 March, after the first period had ended, and are still expected: the days of the
    // records decide, not the day of reading. The second case adds April's read-out to March's
    // two, which makes 3 read-outs and 200 castrations.
    const struct {
        QDate from;
        QDate to;
        size_t readOuts;
        int64_t castrations;
        size_t notes;
    } cases[] = {
        {FirstDay, FirstDay.addDays(9), 2, 100, 1},
        {FirstDay.addMonths(1), FirstDay.addMonths(1).addDays(9), 3, 200, 2},
    };
    for (const auto& c : cases) {
        const std::string period = c.from.toString(Qt::ISODate).toStdString();
        const QString file = Path(c.from.toString(Qt::ISODate) + ".sqlite");
        ExportRequest request;
        request.serials = {"41007"};
        request.from = c.from;
        request.to = c.to;
        const ArchiveFileOutcome outcome = ExportArchive(laptop_, request, file);
        ASSERT_TRUE(outcome.ok) << outcome.message.toStdString();
        SqliteArchive exported(file, SqliteArchive::DefaultBusyTimeout,
                               SqliteArchive::Use::LookOnly);
        ASSERT_TRUE(exported.Open().ok);
        ExpectEveryChainIntact(exported);
        EXPECT_EQ(exported.ReadOuts("41007").size(), c.readOuts) << period;
        EXPECT_EQ(CastrationsOf(exported, "41007"), c.castrations) << period;
        EXPECT_EQ(exported.Notes("41007", FirstDay, FirstDay.addYears(1)).size(), c.notes)
            << period;
    }
}

// A colleague's laptop read the same machine a week later, its ring overlapping this laptop's:
// after taking in the colleague's archive file this archive holds the union, each castration
// once, both chains verifying; taken in again, nothing is added.
TEST_F(ArchiveFileTest, AColleaguesArchiveComesInAsTheExactUnion) {
    // At 40 a day, castrations 1 to 1200 take 30 days, so the colleague's run from 1201 starts at
    // FirstDay plus 30. Both runs thus give the numbers they share, 1201 to 4000, the same days,
    // and those castrations can be recognised as the same.
    laptop_.MergeCastrations("41007", CastrationRun(1, 4000, FirstDay, 40, 3),
                             LaptopReadOut("laptop-a", 100));
    const QString colleague = Path("colleague.sqlite");
    {
        // The block closes the colleague's archive before the import reads its file.
        SqliteArchive other(colleague);
        ASSERT_TRUE(other.Open().ok);
        other.MergeCastrations("41007", CastrationRun(1201, 4000, FirstDay.addDays(30), 40, 3),
                               LaptopReadOut("laptop-b", 107));
        other.MergeCastrations("5", CastrationRun(1, 30, FirstDay, 30),
                               LaptopReadOut("laptop-b", 107));
        other.AddNote("41007", {FirstDay, "Ferkel 12 nachbeatmet", "ben", "laptop-b",
                                QDateTime(FirstDay.addDays(107), QTime(19, 0), Qt::UTC)});
        ParamSnapshot snapshot;
        snapshot.serial = "41007";
        snapshot.taken = {QDateTime(FirstDay.addDays(107), QTime(18, 5), Qt::UTC), "laptop-b",
                          "ben"};
        snapshot.valid.fill(true);
        ASSERT_TRUE(other.AddParamSnapshot(snapshot).ok);
    }
    const ImportOutcome taken = ImportArchive(laptop_, colleague);
    ASSERT_EQ(taken.result, Result::Done) << taken.message.toStdString();
    // One read-out each of 41007 and 5. The colleague's run ends at 5200 and this laptop's at
    // 4000, so 1200 of its 4000 castrations are new, and machine 5 adds its 30.
    EXPECT_EQ(taken.readOuts, 2);
    EXPECT_EQ(taken.castrations, 1200 + 30);
    // The number goes through QLocale because the message may group its digits, as in 1.230. The
    // two entries are the note and the parameter snapshot.
    EXPECT_EQ(taken.message, "Aus " + QDir::toNativeSeparators(colleague) +
                                 " übernommen: 2 Auslesungen mit " + QLocale().toString(1230) +
                                 " neuen Kastrationen; dazu 2 Einträge (Bemerkungen, Übergaben, "
                                 "Betriebe, Parameter).");
    EXPECT_EQ(CastrationsOf(laptop_, "41007"), 5200);
    // Counts the stored rows themselves, where the line above reads the machine's total; a shared
    // castration stored twice would show here.
    EXPECT_EQ(laptop_.Castrations("41007", FirstDay, FirstDay.addYears(1)).size(), 5200u);
    EXPECT_EQ(CastrationsOf(laptop_, "5"), 30);
    EXPECT_EQ(laptop_.Notes("41007", FirstDay, FirstDay).size(), 1u);
    EXPECT_EQ(laptop_.ParamSnapshots("41007").size(), 1u);
    const ChainCheck check = CheckChain(laptop_, "41007");
    EXPECT_TRUE(check.Intact());
    // The colleague's read-outs keep the chain they were recorded in, beside this laptop's own,
    // rather than being appended to it.
    EXPECT_EQ(check.chains.size(), 2u);

    const ImportOutcome again = ImportArchive(laptop_, colleague);
    ASSERT_EQ(again.result, Result::Done) << again.message.toStdString();
    EXPECT_EQ(again.readOuts + again.entries, 0);
    EXPECT_EQ(again.message.toStdString(), "In " +
                                               QDir::toNativeSeparators(colleague).toStdString() +
                                               " ist nichts, was dieses Archiv nicht schon hat.");
    EXPECT_EQ(CastrationsOf(laptop_, "41007"), 5200);
}

// One stored byte changed in an export: the file is refused, and nothing of it comes in.
TEST_F(ArchiveFileTest, ATamperedExportIsRefusedAndNothingTaken) {
    FillTheLaptop();
    const QString file = Path("export.sqlite");
    ExportRequest request;
    request.farm = QStringLiteral("Hof Lindenau");
    ASSERT_TRUE(ExportArchive(laptop_, request, file).ok);
    // Replaces the first byte of one castration's body with zero, as an edit outside the program
    // would. Only 41008 is touched; the chain of 41007 in the same file stays whole.
    ByHand(file,
           "UPDATE castrations SET body = zeroblob(1) || substr(body, 2) WHERE serial = '41008'"
           " AND nummer = 7");

    SqliteArchive farmer(Path("farmer.sqlite"));
    ASSERT_TRUE(farmer.Open().ok);
    const ImportOutcome refused = ImportArchive(farmer, file);
    EXPECT_EQ(refused.result, Result::Refused);
    EXPECT_EQ(refused.message.toStdString(),
              QDir::toNativeSeparators(file).toStdString() +
                  " wird nicht übernommen: eine Beweiskette darin ist nicht intakt; nichts davon "
                  "kam in dieses Archiv.");
    // An ASSERT, since the next line reads the first entry.
    ASSERT_FALSE(refused.details.isEmpty());
    EXPECT_EQ(refused.details[0], "Gerät 41008: Beweiskette gebrochen.");
    // Not even 41007 comes in, though its own chain is intact: one broken chain refuses the whole
    // file.
    EXPECT_TRUE(farmer.Machines().empty());
    EXPECT_TRUE(farmer.ReadOuts("41007").empty());
}

// The archive's own backup brings nothing new; a copy of it that recorded on elsewhere would put
// two histories under one chain and is refused whole.
TEST_F(ArchiveFileTest, ThisArchivesOwnCopyBringsNothingOrIsRefusedWhenItRecordedOn) {
    FillTheLaptop();
    const QString backup = Path("backup.sqlite");
    ASSERT_TRUE(BackupArchive(laptop_.Location(), backup, SqliteArchive::DefaultBusyTimeout).ok);
    const ImportOutcome own = ImportArchive(laptop_, backup);
    EXPECT_EQ(own.result, Result::Done) << own.message.toStdString();
    EXPECT_EQ(own.readOuts + own.entries, 0);
    // A farm entered since stays: the backup's is an entry this archive holds already.
    ASSERT_TRUE(laptop_.SetFarm("41007", "Hof Eichengrund").ok);
    const ImportOutcome again = ImportArchive(laptop_, backup);
    EXPECT_EQ(again.readOuts + again.entries, 0);
    EXPECT_EQ(laptop_.Farm("41007"), "Hof Eichengrund");

    const QString copy = Path("copy.sqlite");
    ASSERT_TRUE(QFile::copy(backup, copy));
    {
        // A copied file keeps the origin of the archive, so what is recorded here continues the
        // laptop's own chain. 41007 has four read-outs, which makes this one number 5, a place the
        // laptop may yet fill with a different read-out.
        SqliteArchive recordedOn(copy);
        ASSERT_TRUE(recordedOn.Open().ok);
        recordedOn.MergeCastrations("41007", CastrationRun(301, 50, FirstDay.addMonths(3), 10, 3),
                                    LaptopReadOut("anderer-rechner", 120));
        // A machine the laptop has never seen, to show below that a refusal holds back even what
        // would not clash.
        recordedOn.MergeCastrations("6", CastrationRun(1, 5, FirstDay, 10),
                                    LaptopReadOut("anderer-rechner", 120));
    }
    const int64_t before = CastrationsOf(laptop_, "41007");
    const ImportOutcome refused = ImportArchive(laptop_, copy);
    EXPECT_EQ(refused.result, Result::Refused);
    EXPECT_EQ(refused.details.size(), 2u);
    EXPECT_TRUE(refused.details.join(u'\n').contains(
        "setzt die Beweiskette dieses Archivs fort (Auslesung Nr. 5)"))
        << refused.details.join(u'\n').toStdString();
    EXPECT_EQ(CastrationsOf(laptop_, "41007"), before);
    // Machine 6 is missing from the list, so nothing was taken from the refused copy.
    EXPECT_EQ(Serials(laptop_), QStringList({"41007", "41008", "5"}));
}

// A backup taken into a new, empty archive gives the same archive back, under an origin of its
// own: the same machines, days, notes and farms, every chain verifying, and the restored archive
// records its next read-outs in a chain of its own.
TEST_F(ArchiveFileTest, ABackupImportedIntoANewArchiveRestoresIt) {
    FillTheLaptop();
    const QString backup = Path("backup.sqlite");
    ASSERT_TRUE(BackupArchive(laptop_.Location(), backup, SqliteArchive::DefaultBusyTimeout).ok);
    // Handed to the import without a call to Open, unlike the other target archives so far:
    // restoring has to work with an archive that is only just being made.
    SqliteArchive restored(Path("restored.sqlite"));
    const ImportOutcome taken = ImportArchive(restored, backup);
    ASSERT_EQ(taken.result, Result::Done) << taken.message.toStdString();
    // With the laptop's origin, the restored archive's next read-outs would continue the laptop's
    // chain, and the two archives could then hold different histories under one chain.
    EXPECT_NE(restored.Origin(), laptop_.Origin());
    EXPECT_EQ(Serials(restored), Serials(laptop_));
    for (const QString& serial : Serials(laptop_)) {
        EXPECT_EQ(restored.Farm(serial), laptop_.Farm(serial));
        // Turns each day into a line of date, count and note text, empty without a note. Comparing
        // the lines checks the days' content and not just their number, and a failure prints them
        // readably.
        const auto days = [&](ArchiveStore& store) {
            QStringList rows;
            for (const ArchivedDay& d :
                 ArchiveDays(store, serial, FirstDay, FirstDay.addYears(1))) {
                rows << QStringLiteral("%1 %2 %3")
                            .arg(d.date.toString(Qt::ISODate))
                            .arg(d.Counted())
                            .arg(d.note ? d.note->text : QString());
            }
            return rows;
        };
        EXPECT_EQ(days(restored), days(laptop_)) << serial.toStdString();
        EXPECT_EQ(restored.ReadOuts(serial).size(), laptop_.ReadOuts(serial).size());
    }
    EXPECT_TRUE(restored.LastHandover("41007", "Hof Lindenau"));
    // Starts at 301, right after the 300 castrations that came from the backup. It makes a second
    // chain: the backup's stays as it was, and the restored archive begins its own.
    restored.MergeCastrations("41007", CastrationRun(301, 10, FirstDay.addMonths(4), 10),
                              LaptopReadOut("neuer-rechner", 150));
    const ChainCheck check = CheckChain(restored, "41007");
    EXPECT_TRUE(check.Intact());
    EXPECT_EQ(check.chains.size(), 2u);
}

// Three files that cannot be taken: an archive with a newer schema number, a text file and a path
// where nothing exists. The first gets a result of its own, so the user can be told that a newer
// program is needed rather than that the file is unreadable.
TEST_F(ArchiveFileTest, AFileOfAnotherProgramVersionOrNoArchiveIsNotTaken) {
    FillTheLaptop();
    const QString backup = Path("backup.sqlite");
    ASSERT_TRUE(BackupArchive(laptop_.Location(), backup, SqliteArchive::DefaultBusyTimeout).ok);
    const QString newer = Path("newer.sqlite");
    ASSERT_TRUE(QFile::copy(backup, newer));
    // Only the version number is raised and the tables stay as they were, so the refusal must come
    // from that number.
    ByHand(newer, QStringLiteral("PRAGMA user_version = %1").arg(SqliteArchive::SchemaVersion + 1));
    const QString text = Path("notes.txt");
    QFile note(text);
    ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    note.write("keine Datenbank\n");
    // Closing writes out what QFile still buffers, so the import finds the text and not an empty
    // file.
    note.close();

    SqliteArchive fresh(Path("fresh.sqlite"));
    const struct {
        QString file;
        Result result;
    } cases[] = {
        {newer, Result::SchemaDiffers},
        {text, Result::Unreadable},
        {Path("missing.sqlite"), Result::Unreadable},
    };
    // The same target serves all three cases, and it must still be empty after each.
    for (const auto& c : cases) {
        const ImportOutcome outcome = ImportArchive(fresh, c.file);
        EXPECT_EQ(outcome.result, c.result) << c.file.toStdString();
        EXPECT_TRUE(fresh.Machines().empty());
    }
    // Imported once more for its wording: the message has to say that the file is newer than the
    // program, not merely different.
    EXPECT_EQ(ImportArchive(fresh, newer).message.toStdString(),
              QDir::toNativeSeparators(newer).toStdString() +
                  " stammt von einer neueren Version des Programms; nur eine neuere Version "
                  "übernimmt es.");
}

}  // namespace
}  // namespace kv4100
