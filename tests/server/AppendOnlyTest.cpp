/*
 * Runs plain SQL against an archive database on a PostgreSQL test server and checks what the
 * server itself refuses or overrides, without the archive class in between. SetUp fills a database
 * through PgArchive; the tests then log in through Connection as a technician or as the
 * administrator and send their statements. What the tables hold afterwards is read through
 * server_, apart from the connection under test. The expected counts rest on the 30 castrations
 * that SetUp merges.
 */
#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include "ArchiveTestSupport.h"
#include "PgTestServer.h"
#include "server/PgArchive.h"

namespace kv4100 {
namespace {

using test::CastrationRun;
using test::PgTestServer;
using test::WorkshopReadOut;

const QDate FirstDay(2024, 3, 1);

// A plain SQL connection to the server, as psql would open one with a technician's password.
class Connection {
  public:
    // Qt finds connections by name and replaces one whose name is added again, so role and
    // database are both part of it. A failed login is not reported here; callers must check
    // Opened().
    Connection(const PgTestServer& server, const QString& database, const QString& role)
        : name_(QStringLiteral("plain-%1-%2").arg(role, database)) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name_);
        db.setHostName(QStringLiteral("127.0.0.1"));
        db.setPort(server.Port());
        db.setDatabaseName(database);
        db.setUserName(role);
        db.setConnectOptions(server.Address(database, role).DriverOptions());
        opened_ = db.open();
    }
    ~Connection() {
        // With false, a connection that is not open is not opened just to be closed. The handle is
        // a temporary and gone by the next line, as removeDatabase() wants no handle still in use.
        QSqlDatabase::database(name_, false).close();
        QSqlDatabase::removeDatabase(name_);
    }
    bool Opened() const { return opened_; }
    // The error of the statement; empty when it ran.
    QString Run(const QString& statement) const {
        QSqlQuery query(QSqlDatabase::database(name_, false));
        return query.exec(statement) ? QString() : query.lastError().text();
    }
    // The first column of the first row. An error and an empty result both give an invalid
    // QVariant, which toInt() turns into 0.
    QVariant Value(const QString& statement) const {
        QSqlQuery query(QSqlDatabase::database(name_, false));
        return query.exec(statement) && query.next() ? query.value(0) : QVariant();
    }

  private:
    QString name_;
    bool opened_ = false;
};

class AppendOnlyTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server_.Running()) << server_.Failure().toStdString();
        // The server is shared between the tests, so each takes a database of its own; otherwise
        // the row deleted in one would upset the counts of another.
        database_ = server_.NewDatabase();
        // Logs in with the default role, which the last test finds as "anna" in received_by. The
        // second argument is stored as the origin of the rows sent from here.
        PgArchive laptop(server_.Address(database_), "werkstatt-archiv");
        const ArchiveOutcome opened = laptop.Open();
        ASSERT_TRUE(opened.ok) << opened.message.toStdString();
        ASSERT_TRUE(
            laptop
                .MergeCastrations("41007", CastrationRun(1, 30, FirstDay, 40, 3), WorkshopReadOut())
                .ok);
        ASSERT_TRUE(laptop.SetFarm("41007", "Hof Lindenau").ok);
        // The farm's and the persons' records, so that each table holds a row to refuse.
        const QDateTime now = QDateTime::currentDateTime();
        Medicine medicine;
        medicine.farm = "Hof Lindenau";
        medicine.name = "Isofluran";
        medicine.since = FirstDay;
        medicine.written = now;
        ASSERT_TRUE(laptop.AddMedicine(medicine).ok);
        ASSERT_TRUE(laptop
                        .AddPersonEvent({"Anna Muster", PersonEventKind::Check, FirstDay, "",
                                         "anna", "pc", now})
                        .ok);
        ASSERT_TRUE(
            laptop.AddReview({"Hof Lindenau", FirstDay, "Dr. Vogt", "", "anna", "pc", now}).ok);
    }

    // Asks the server for the tables instead of listing them, so a new table is covered without a
    // change here. Value() returns a single field, hence the joined string. With no tables the
    // split still gives one empty name.
    QStringList Tables() const {
        return server_
            .Value(database_,
                   "SELECT string_agg(tablename, ',' ORDER BY tablename) FROM pg_tables"
                   " WHERE schemaname = 'public'")
            .toString()
            .split(u',');
    }

    PgTestServer& server_ = PgTestServer::Shared();
    QString database_;
};

// Whatever a technician's password opens, psql included, can change or remove nothing the
// server holds, nor make a table of its own beside the archive.
TEST_F(AppendOnlyTest, TechnicianCanNeitherChangeNorRemoveAnything) {
    const Connection anna(server_, database_, QStringLiteral("anna"));
    ASSERT_TRUE(anna.Opened());
    const QStringList tables = Tables();
    // Guards the loop below: with a short or empty list it would pass without having tried much.
    ASSERT_GE(tables.size(), 14);
    for (const QString& table : tables) {
        SCOPED_TRACE(table.toStdString());
        // UPDATE needs a column that exists, or PostgreSQL would reject the statement for the
        // unknown name before it looks at the rights. The table's first column will do, as it is
        // set to itself.
        const QString column =
            server_
                .Value(database_,
                       QStringLiteral("SELECT column_name FROM information_schema.columns"
                                      " WHERE table_name = '%1' ORDER BY ordinal_position"
                                      " LIMIT 1")
                           .arg(table))
                .toString();
        for (const QString& statement :
             {QStringLiteral("UPDATE %1 SET %2 = %2").arg(table, column),
              QStringLiteral("DELETE FROM %1").arg(table), QStringLiteral("TRUNCATE %1").arg(table),
              QStringLiteral("DROP TABLE %1").arg(table)}) {
            // 42501: the role lacks the right.
            EXPECT_TRUE(anna.Run(statement).contains("(42501)"))
                << statement.toStdString() << ": " << anna.Run(statement).toStdString();
        }
    }
    EXPECT_FALSE(anna.Run("CREATE TABLE castrations_copy (x int)").isEmpty());
    // Counted through the server's own access, so the result does not depend on what anna may
    // read.
    EXPECT_EQ(server_.Value(database_, "SELECT count(*) FROM castrations").toInt(), 30);
}

// The guard holds for the tables' owner and the administrator too, until it is disabled
// knowingly.
TEST_F(AppendOnlyTest, GuardRefusesTheOwnerAndTheAdministrator) {
    for (const bool asOwner : {true, false}) {
        // Opened anew in each round, so the SET ROLE of the first does not carry over into the
        // administrator's.
        const Connection admin(server_, database_, QStringLiteral("admin"));
        ASSERT_TRUE(admin.Opened());
        // In the administrator's round nothing is run and two empty strings are compared.
        ASSERT_EQ(asOwner ? admin.Run("SET ROLE kv4100_owner") : QString(), QString());
        for (const QString& table : Tables()) {
            if (table == u"kv4100_schema") {
                continue;
            }
            SCOPED_TRACE(table.toStdString() + (asOwner ? " as owner" : " as administrator"));
            // Without CASCADE, PostgreSQL refuses to truncate a table that others reference, and
            // that error would hide whether the guard works. Unlike DELETE, this is tried on empty
            // tables too.
            QStringList changes = {QStringLiteral("TRUNCATE %1 CASCADE").arg(table)};
            // A row of its own: a deletion that finds no row has nothing to refuse.
            if (admin.Value(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt() > 0) {
                changes << QStringLiteral("DELETE FROM %1").arg(table);
            }
            for (const QString& change : changes) {
                // The text tells the guard's refusal from one for lack of rights. On a failure
                // Run() is called again for the message and so repeats the change.
                EXPECT_TRUE(admin.Run(change).contains("the archive keeps what it holds"))
                    << change.toStdString() << ": " << admin.Run(change).toStdString();
            }
        }
    }
    EXPECT_EQ(server_.Value(database_, "SELECT count(*) FROM castrations").toInt(), 30);
    // Going from 30 to 29 shows that the deletion works once the guard is passed, and that the
    // count above would have noticed one.
    ASSERT_TRUE(server_.SqlPastGuard(database_, "DELETE FROM castrations WHERE nummer = 1"));
    EXPECT_EQ(server_.Value(database_, "SELECT count(*) FROM castrations").toInt(), 29);
}

// The received time and the sending role are the server's, whatever an insert names.
TEST_F(AppendOnlyTest, ReceivedTimeAndRoleComeFromTheServer) {
    const Connection ben(server_, database_, QStringLiteral("ben"));
    ASSERT_TRUE(ben.Opened());
    // The common end of the inserts: it names anna as the sender and a time in 2001, while ben is
    // logged in. %1 takes the values of the columns before these two.
    const QString forged = QStringLiteral(
        ", received_by, received_at) VALUES (%1, 'anna',"
        " '2001-01-01T00:00:00Z')");
    // The origin 'psql' marks these rows, so the check below can tell them from those SetUp sent.
    for (const QString& insert :
         {QStringLiteral("INSERT INTO notes (serial, datum, note, user_name, computer, written,"
                         " origin, origin_number") +
              forged.arg("'41007', '2024-03-01', 'x', 'ben', 'pc', '', 'psql', 1"),
          QStringLiteral("INSERT INTO farm_entries (serial, farm, entered, origin, origin_number") +
              forged.arg("'41007', 'Hof', '2024-03-01T00:00:00Z', 'psql', 1"),
          QStringLiteral("INSERT INTO medicines (farm, name, since, supplier, proof, vet, dose,"
                         " used, user_name, computer, written, origin, origin_number") +
              forged.arg("'Hof', 'Isofluran', '2024-03-01', '', '', '', '', true, 'ben', 'pc',"
                         " '', 'psql', 1"),
          QStringLiteral("INSERT INTO person_events (person, event, datum, certificate,"
                         " user_name, computer, written, origin, origin_number") +
              forged.arg("'Ben', 'check', '2024-03-01', '', 'ben', 'pc', '', 'psql', 1"),
          QStringLiteral("INSERT INTO farm_reviews (farm, datum, vet, remark, user_name,"
                         " computer, written, origin, origin_number") +
              forged.arg("'Hof', '2024-03-01', 'Dr. Vogt', '', 'ben', 'pc', '', 'psql', 1"),
          QStringLiteral("INSERT INTO readouts (serial, origin, sequence, pc_time, device_time,"
                         " computer, user_name, tool_version, log_kind, held, added, corrected,"
                         " link") +
              forged.arg("'41007', 'psql', 1, '', '', 'pc', 'ben', '1', 'castrations', 0, 0, 0,"
                         " ''::bytea")}) {
        // The insert has to succeed: the false sender and time are replaced, not refused.
        ASSERT_EQ(ben.Run(insert), QString()) << insert.toStdString();
    }
    for (const char* table :
         {"notes", "farm_entries", "readouts", "medicines", "person_events", "farm_reviews"}) {
        SCOPED_TRACE(table);
        // Joins both checks into one string, as Value() returns one field. The time from 2001
        // would give "ben false", the claimed sender "anna".
        EXPECT_EQ(server_
                      .Value(database_, QStringLiteral("SELECT received_by || ' ' ||"
                                                       " (now() - received_at < interval '1 hour')"
                                                       " FROM %1 WHERE origin = 'psql'")
                                            .arg(QLatin1String(table)))
                      .toString(),
                  "ben true");
    }
    // The read-out from SetUp bears the other role, so received_by follows the login and is not a
    // fixed name.
    EXPECT_EQ(server_
                  .Value(database_,
                         "SELECT received_by FROM readouts WHERE origin ="
                         " 'werkstatt-archiv'")
                  .toString(),
              "anna");
}

}  // namespace
}  // namespace kv4100
