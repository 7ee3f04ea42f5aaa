// The server archive's schema: numbered steps, each in one transaction with its version number,
// taken under a lock so that two laptops meeting a new server at once build it once.

#include <QSqlQuery>
#include <QStringList>
#include <iterator>

#include "server/PgArchive.h"

namespace kv4100 {
namespace {

// The lock every laptop takes before it changes the schema ("KV41").
constexpr qint64 SchemaLock = 0x4B563431;

}  // namespace

ArchiveOutcome PgArchive::Migrate() {
    // Reads the version; a database without the table is empty (version 0). The catalog is
    // read as a table: a name looked up before another laptop created the table may be
    // remembered as missing by the session's cache.
    const auto version = [this](QSqlQuery& query, int& found) {
        if (!query.exec(QStringLiteral(
                "SELECT EXISTS (SELECT 1 FROM pg_catalog.pg_tables WHERE schemaname ="
                " current_schema() AND tablename = 'kv4100_schema')")) ||
            !query.next()) {
            return false;
        }
        found = 0;
        if (!query.value(0).toBool()) {
            return true;
        }
        if (!query.exec(QStringLiteral("SELECT version, archive_id FROM kv4100_schema")) ||
            !query.next()) {
            return false;
        }
        found = query.value(0).toInt();
        serverId_ = query.value(1).toString();
        return true;
    };
    for (;;) {
        QSqlQuery query(db_);
        int found = 0;
        if (!version(query, found)) {
            return Fail(query);
        }
        if (found > SchemaVersion) {
            return Fail(ServerProblem::SchemaNewer, QString());
        }
        if (found == SchemaVersion) {
            return {};
        }
        sql::Transaction transaction(db_);
        if (!transaction.Begun()) {
            return Fail(transaction.Failed());
        }
        // Building or upgrading a large archive may take longer than a statement may.
        const bool ok =
            query.exec(QStringLiteral("SET LOCAL statement_timeout = 0")) &&
            query.prepare(QStringLiteral("SELECT pg_advisory_xact_lock(?)")) &&
            (query.addBindValue(SchemaLock), query.exec()) && version(query, found) &&
            (found >= SchemaVersion ||
             (StepUpFrom(found, query) &&
              query.exec(QStringLiteral("UPDATE kv4100_schema SET version = version + 1"))));
        if (!ok) {
            return Fail(query);
        }
        if (!transaction.Commit()) {
            return Fail(transaction.Failed());
        }
    }
}

bool PgArchive::StepUpFrom(int version, QSqlQuery& query) {
    using Step = bool (PgArchive::*)(QSqlQuery&);
    static constexpr Step Steps[] = {&PgArchive::CreateVersion1, &PgArchive::UpgradeToVersion2,
                                     &PgArchive::UpgradeToVersion3, &PgArchive::UpgradeToVersion4};
    static_assert(std::size(Steps) == SchemaVersion, "a new schema version needs its step here");
    return version >= 0 && version < SchemaVersion && (this->*Steps[version])(query);
}

// Keys and orders are byte orders ("C"), as in the laptop's archive, whatever the database's
// locale. A read-out is numbered in its chain and known to the server by an id of its own,
// which its records name; `chains` keeps each chain's end, so that a laptop's sync reads a row
// per chain and two laptops adding to one chain take turns. A record that read-outs of two
// chains added is held once in castrations; the later chain's claim keeps its bytes in
// castration_claims. A daily version that does not stand stays in daily_replaced. The per-day
// counts and the machine list grow as records arrive.
bool PgArchive::CreateVersion1(QSqlQuery& query) {
    const QStringList statements = {
        QStringLiteral(
            "CREATE TABLE kv4100_schema (version integer NOT NULL, archive_id text NOT NULL)"),
        QStringLiteral("INSERT INTO kv4100_schema VALUES (0, gen_random_uuid()::text)"),
        QStringLiteral(
            "CREATE TABLE readouts (id bigserial PRIMARY KEY, serial text COLLATE \"C\" NOT NULL,"
            " origin text COLLATE \"C\" NOT NULL, sequence integer NOT NULL,"
            " pc_time text NOT NULL, pc_instant timestamptz, device_time text NOT NULL,"
            " computer text NOT NULL, user_name text NOT NULL, tool_version text NOT NULL,"
            " log_kind text NOT NULL, held integer NOT NULL, added integer NOT NULL,"
            " corrected integer NOT NULL, link bytea NOT NULL,"
            " received_by text NOT NULL DEFAULT session_user,"
            " received_at timestamptz NOT NULL DEFAULT now(), UNIQUE (serial, origin, sequence))"),
        QStringLiteral("CREATE TABLE chains (serial text COLLATE \"C\" NOT NULL,"
                       " origin text COLLATE \"C\" NOT NULL, sequence integer NOT NULL,"
                       " link bytea NOT NULL, PRIMARY KEY (serial, origin))"),
        QStringLiteral("CREATE TABLE castrations (serial text COLLATE \"C\" NOT NULL,"
                       " datumzeit text COLLATE \"C\" NOT NULL, nummer bigint NOT NULL,"
                       " kanal bigint NOT NULL, body bytea NOT NULL, readout bigint NOT NULL,"
                       " PRIMARY KEY (serial, datumzeit, nummer, kanal))"),
        QStringLiteral("CREATE INDEX castrations_of_readout ON castrations (readout)"),
        QStringLiteral("CREATE TABLE castration_claims (readout bigint NOT NULL,"
                       " serial text COLLATE \"C\" NOT NULL, datumzeit text COLLATE \"C\" NOT NULL,"
                       " nummer bigint NOT NULL, kanal bigint NOT NULL, body bytea NOT NULL,"
                       " PRIMARY KEY (readout, datumzeit, nummer, kanal))"),
        QStringLiteral("CREATE INDEX castration_claims_of_machine ON castration_claims (serial)"),
        QStringLiteral("CREATE TABLE castration_days (serial text COLLATE \"C\" NOT NULL,"
                       " datum text COLLATE \"C\" NOT NULL, castrations integer NOT NULL,"
                       " kanal1 integer NOT NULL, kanal2 integer NOT NULL, kanal3 integer NOT NULL,"
                       " PRIMARY KEY (serial, datum))"),
        QStringLiteral(
            "CREATE TABLE daily (serial text COLLATE \"C\" NOT NULL,"
            " datum text COLLATE \"C\" NOT NULL, nummer bigint NOT NULL, zstand bigint NOT NULL,"
            " anzahl bigint NOT NULL, anzahl_known boolean NOT NULL, body bytea NOT NULL,"
            " readout bigint NOT NULL, PRIMARY KEY (serial, datum))"),
        QStringLiteral("CREATE INDEX daily_of_readout ON daily (readout)"),
        QStringLiteral(
            "CREATE TABLE daily_replaced (serial text COLLATE \"C\" NOT NULL,"
            " datum text COLLATE \"C\" NOT NULL, readout bigint NOT NULL, nummer bigint NOT NULL,"
            " zstand bigint NOT NULL, anzahl bigint NOT NULL, anzahl_known boolean NOT NULL,"
            " body bytea NOT NULL, PRIMARY KEY (serial, datum, readout))"),
        QStringLiteral("CREATE INDEX daily_replaced_of_readout ON daily_replaced (readout)"),
        QStringLiteral("CREATE TABLE machines (serial text COLLATE \"C\" PRIMARY KEY,"
                       " first text COLLATE \"C\" NOT NULL, last text COLLATE \"C\" NOT NULL,"
                       " castrations bigint NOT NULL, daily bigint NOT NULL)"),
        QStringLiteral(
            "CREATE TABLE notes (id bigserial PRIMARY KEY, serial text COLLATE \"C\" NOT NULL,"
            " datum text COLLATE \"C\" NOT NULL, note text NOT NULL, user_name text NOT NULL,"
            " computer text NOT NULL, written text NOT NULL, written_at timestamptz,"
            " origin text COLLATE \"C\" NOT NULL, origin_number bigint NOT NULL,"
            " UNIQUE (origin, origin_number))"),
        QStringLiteral("CREATE INDEX notes_of_day ON notes (serial, datum)"),
        QStringLiteral("CREATE INDEX notes_of_origin ON notes (serial, origin, origin_number)"),
        QStringLiteral("CREATE TABLE farms (serial text COLLATE \"C\" PRIMARY KEY,"
                       " farm text NOT NULL, entered text COLLATE \"C\" NOT NULL)"),
        QStringLiteral(
            "CREATE TABLE handovers (id bigserial PRIMARY KEY, serial text COLLATE \"C\" NOT NULL,"
            " farm text NOT NULL, date_from text NOT NULL, date_to text NOT NULL,"
            " created text NOT NULL, created_at timestamptz, user_name text NOT NULL,"
            " computer text NOT NULL, readout integer NOT NULL, link bytea NOT NULL,"
            " readout_origin text COLLATE \"C\" NOT NULL, origin text COLLATE \"C\" NOT NULL,"
            " origin_number bigint NOT NULL, UNIQUE (origin, origin_number))"),
        QStringLiteral("CREATE INDEX handovers_of_farm ON handovers (serial, farm)"),
        QStringLiteral(
            "CREATE INDEX handovers_of_origin ON handovers (serial, origin, origin_number)"),
    };
    for (const QString& statement : statements) {
        if (!query.exec(statement)) {
            return false;
        }
    }
    return true;
}

// The service history: each laptop's parameter snapshots (a row per value, an index the main
// board never answered has none) and writes, numbered by the archive that made them.
// param_writes.origin says where a written value came from, archive_origin which laptop sent it.
bool PgArchive::UpgradeToVersion2(QSqlQuery& query) {
    const QStringList statements = {
        QStringLiteral(
            "CREATE TABLE param_snapshots (id bigserial PRIMARY KEY,"
            " serial text COLLATE \"C\" NOT NULL, pc_time text NOT NULL, pc_instant timestamptz,"
            " computer text NOT NULL, user_name text NOT NULL,"
            " archive_origin text COLLATE \"C\" NOT NULL, origin_number bigint NOT NULL,"
            " received_by text NOT NULL DEFAULT session_user,"
            " UNIQUE (archive_origin, origin_number))"),
        QStringLiteral("CREATE INDEX param_snapshots_of_machine ON param_snapshots (serial,"
                       " archive_origin, origin_number)"),
        QStringLiteral("CREATE TABLE param_values (snapshot bigint NOT NULL REFERENCES"
                       " param_snapshots, param integer NOT NULL, raw integer NOT NULL,"
                       " PRIMARY KEY (snapshot, param))"),
        QStringLiteral(
            "CREATE TABLE param_writes (id bigserial PRIMARY KEY,"
            " serial text COLLATE \"C\" NOT NULL, pc_time text NOT NULL, pc_instant timestamptz,"
            " computer text NOT NULL, user_name text NOT NULL, origin text NOT NULL,"
            " param integer NOT NULL, value_before integer, value_written integer NOT NULL,"
            " value_read_back integer, archive_origin text COLLATE \"C\" NOT NULL,"
            " origin_number bigint NOT NULL, received_by text NOT NULL DEFAULT session_user,"
            " UNIQUE (archive_origin, origin_number))"),
        QStringLiteral("CREATE INDEX param_writes_of_machine ON param_writes (serial,"
                       " archive_origin, origin_number)"),
    };
    for (const QString& statement : statements) {
        if (!query.exec(statement)) {
            return false;
        }
    }
    return true;
}

// A farm becomes a list of entries that the server keeps in the order it took them: its own id
// of each row, which nothing a laptop sends can set, decides which stands (a received time of
// the server's own may take its place later; it too is the server's). The farms so far become
// entries of the server's own archive id, in the order they were entered. The records a device
// held that could not be read are kept per read-out, as its records are.
bool PgArchive::UpgradeToVersion3(QSqlQuery& query) {
    const QStringList statements = {
        QStringLiteral(
            "CREATE TABLE farm_entries (id bigserial PRIMARY KEY,"
            " serial text COLLATE \"C\" NOT NULL, farm text NOT NULL,"
            " entered text COLLATE \"C\" NOT NULL, origin text COLLATE \"C\" NOT NULL,"
            " origin_number bigint NOT NULL, received_by text NOT NULL DEFAULT session_user)"),
        QStringLiteral("CREATE INDEX farm_entries_of_machine ON farm_entries (serial, id)"),
        QStringLiteral("CREATE INDEX farm_entries_of_origin ON farm_entries (serial, origin,"
                       " origin_number)"),
        QStringLiteral(
            "INSERT INTO farm_entries (serial, farm, entered, origin, origin_number)"
            " SELECT serial, farm, entered, (SELECT archive_id FROM kv4100_schema),"
            " row_number() OVER (ORDER BY entered, serial) FROM farms ORDER BY entered, serial"),
        QStringLiteral("DROP TABLE farms"),
        QStringLiteral(
            "CREATE TABLE unreadable (readout bigint NOT NULL, serial text COLLATE \"C\" NOT NULL,"
            " log_kind text COLLATE \"C\" NOT NULL, nummer bigint NOT NULL,"
            " datum text COLLATE \"C\" NOT NULL, body bytea NOT NULL,"
            " PRIMARY KEY (readout, log_kind, nummer))"),
        QStringLiteral("CREATE INDEX unreadable_of_machine ON unreadable (serial, datum)"),
        QStringLiteral(
            "CREATE INDEX unreadable_of_number ON unreadable (serial, log_kind, nummer)"),
    };
    for (const QString& statement : statements) {
        if (!query.exec(statement)) {
            return false;
        }
    }
    return true;
}

// The trained persons' documentation of their working days: each laptop's complications entries,
// numbered by the archive that made them. Rows are only added: a correction is a newer entry of
// the day, which stands over the older.
bool PgArchive::UpgradeToVersion4(QSqlQuery& query) {
    const QStringList statements = {
        QStringLiteral(
            "CREATE TABLE complications (id bigserial PRIMARY KEY,"
            " serial text COLLATE \"C\" NOT NULL, datum text COLLATE \"C\" NOT NULL,"
            " awake integer NOT NULL, breathing integer NOT NULL, circulation integer NOT NULL,"
            " allergic integer NOT NULL, death integer NOT NULL, person text NOT NULL,"
            " certificate text NOT NULL, user_name text NOT NULL, computer text NOT NULL,"
            " written text NOT NULL, written_at timestamptz, origin text COLLATE \"C\" NOT NULL,"
            " origin_number bigint NOT NULL, received_by text NOT NULL DEFAULT session_user,"
            " UNIQUE (origin, origin_number))"),
        QStringLiteral("CREATE INDEX complications_of_day ON complications (serial, datum)"),
        QStringLiteral("CREATE INDEX complications_of_origin ON complications (serial, origin,"
                       " origin_number)"),
    };
    for (const QString& statement : statements) {
        if (!query.exec(statement)) {
            return false;
        }
    }
    return true;
}

}  // namespace kv4100
