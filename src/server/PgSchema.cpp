// The server archive's schema: numbered steps that the database's administrator runs, in one
// transaction under a lock, as the owner role; the technicians' group gets to read and add.

#include <QCoreApplication>
#include <QSqlQuery>
#include <QStringList>
#include <algorithm>
#include <iterator>

#include "server/PgArchive.h"

namespace kv4100 {

namespace {

// The lock the administrator's setup takes before it changes the schema ("KV41").
constexpr qint64 SchemaLock = 0x4B563431;

struct SchemaText {
    Q_DECLARE_TR_FUNCTIONS(PgArchive)
};

// A role's or schema's name as one identifier of SQL, whatever it holds.
QString Identifier(const QString& name) {
    QString quoted = name;
    return u'"' + quoted.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

}  // namespace

bool PgArchive::ReadSchemaVersion(QSqlQuery& query, int& found) {
    // A database without the table is empty (version 0). The catalog is read as a table: a
    // name looked up before the table was created may be remembered as missing by the
    // session's cache. A role that may not use the archive's schema has no current schema: the
    // table is read where it lies, so that the server says which right is missing.
    if (!query.exec(QStringLiteral(
            "SELECT n.nspname FROM pg_catalog.pg_class AS c JOIN pg_catalog.pg_namespace AS n ON"
            " n.oid = c.relnamespace WHERE c.relname = 'kv4100_schema' AND c.relkind = 'r' AND"
            " (n.nspname = current_schema() OR current_schema() IS NULL) ORDER BY n.nspname"
            " <> 'public' LIMIT 1"))) {
        return false;
    }
    found = 0;
    if (!query.next()) {
        return true;
    }
    const QString schema = Identifier(query.value(0).toString());
    if (!query.exec(
            QStringLiteral("SELECT version, archive_id FROM %1.kv4100_schema").arg(schema)) ||
        !query.next()) {
        return false;
    }
    found = query.value(0).toInt();
    serverId_ = query.value(1).toString();
    return true;
}

ArchiveOutcome PgArchive::CheckSchema() {
    QSqlQuery query(db_);
    int found = 0;
    if (!ReadSchemaVersion(query, found)) {
        return Fail(query);
    }
    if (found > SchemaVersion) {
        return Fail(ServerProblem::SchemaNewer, QString());
    }
    if (found == 0) {
        return Fail(ServerProblem::NotSetUp, QString());
    }
    if (found < SchemaVersion) {
        return Fail(ServerProblem::SchemaOlder, QString());
    }
    return {};
}

ArchiveOutcome PgArchive::SetUp(const QString& group, int version) {
    open_ = false;
    if (const ArchiveOutcome connected = Connect(); !connected.ok) {
        return connected;
    }
    const auto failed = [this](const ArchiveOutcome& outcome) {
        db_.close();
        return outcome;
    };
    version = std::clamp(version, 1, int(SchemaVersion));
    QSqlQuery query(db_);
    sql::Statement known(db_, QStringLiteral("SELECT EXISTS (SELECT 1 FROM pg_roles WHERE"
                                             " rolname = ?), current_schema()"));
    if (!known.Bind(group).Exec() || !known.Next()) {
        return failed(Fail(known.Failed()));
    }
    const bool groupExists = known.Bool(0);
    const QString schema = Identifier(known.Text(1));
    known.Finish();
    if (!groupExists) {
        return failed(Fail(ServerProblem::Other,
                           SchemaText::tr("die Gruppe %1 gibt es auf dem Server nicht; der"
                                          " Administrator legt sie an (CREATE ROLE %1 NOLOGIN)")
                               .arg(group)));
    }
    const QString grantee = Identifier(group);
    const QString owner = Identifier(QString::fromLatin1(OwnerRole));
    sql::Transaction transaction(db_);
    if (!transaction.Begun()) {
        return failed(Fail(transaction.Failed()));
    }
    // Building or upgrading a large archive may take longer than a statement may. The owner
    // cannot log in: nobody works as it, so nobody changes the tables by their owner's right.
    // The schema and the database belong to nobody who sends to the archive, as their owners
    // could drop its tables; the tables made by earlier versions of the tool, which belonged to
    // the technicians' group, come to the owner.
    const QStringList prepare = {
        QStringLiteral("SET LOCAL statement_timeout = 0"),
        QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(SchemaLock),
        // Roles are the whole cluster's: the setup of another database may make it at once.
        QStringLiteral("DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = '%1')"
                       " THEN CREATE ROLE %2 NOLOGIN; END IF; EXCEPTION WHEN duplicate_object OR"
                       " unique_violation THEN NULL; END $$")
            .arg(QLatin1String(OwnerRole), owner),
        QStringLiteral("DO $$ BEGIN IF NOT pg_has_role('%1', 'MEMBER') THEN EXECUTE 'GRANT %2 TO"
                       " CURRENT_USER'; END IF; END $$")
            .arg(QLatin1String(OwnerRole), owner),
        QStringLiteral("DO $$ BEGIN IF pg_has_role('%1', (SELECT datdba FROM pg_database WHERE"
                       " datname = current_database()), 'MEMBER') THEN EXECUTE format('ALTER"
                       " DATABASE %I OWNER TO CURRENT_USER', current_database()); END IF; END $$")
            .arg(QString(group).replace(u'\'', QStringLiteral("''"))),
        QStringLiteral("GRANT CREATE ON DATABASE %1 TO %2")
            .arg(Identifier(db_.databaseName()), owner),
        QStringLiteral("ALTER SCHEMA %1 OWNER TO %2").arg(schema, owner),
        QStringLiteral("DO $$ DECLARE t record; BEGIN FOR t IN SELECT c.relname, c.relkind FROM"
                       " pg_class AS c WHERE c.relnamespace = current_schema()::regnamespace AND"
                       " c.relkind IN ('r', 'v') AND c.relowner <> '%1'::regrole LOOP EXECUTE"
                       " format('ALTER %s %I OWNER TO %s', CASE t.relkind WHEN 'v' THEN 'VIEW'"
                       " ELSE 'TABLE' END, t.relname, '%2'); END LOOP; END $$")
            .arg(QLatin1String(OwnerRole), owner),
        QStringLiteral("SET LOCAL ROLE %1").arg(owner),
    };
    for (const QString& statement : prepare) {
        if (!query.exec(statement)) {
            return failed(Fail(query));
        }
    }
    int found = 0;
    if (!ReadSchemaVersion(query, found)) {
        return failed(Fail(query));
    }
    if (found > SchemaVersion) {
        return failed(Fail(ServerProblem::SchemaNewer, QString()));
    }
    for (; found < version; ++found) {
        if (!StepUpFrom(found, query) ||
            !query.exec(QStringLiteral("UPDATE kv4100_schema SET version = version + 1"))) {
            return failed(Fail(query));
        }
    }
    // The group reads and adds, nothing more: no change, no deletion, no table of its own. What
    // later versions add is granted the same by the owner's default privileges.
    const QStringList grants = {
        QStringLiteral("RESET ROLE"),
        QStringLiteral("REVOKE ALL ON SCHEMA %1 FROM PUBLIC").arg(schema),
        QStringLiteral("GRANT USAGE ON SCHEMA %1 TO %2").arg(schema, grantee),
        QStringLiteral("REVOKE ALL ON ALL TABLES IN SCHEMA %1 FROM PUBLIC, %2")
            .arg(schema, grantee),
        QStringLiteral("REVOKE ALL ON ALL SEQUENCES IN SCHEMA %1 FROM PUBLIC, %2")
            .arg(schema, grantee),
        QStringLiteral("GRANT SELECT, INSERT ON ALL TABLES IN SCHEMA %1 TO %2")
            .arg(schema, grantee),
        QStringLiteral("REVOKE INSERT ON kv4100_schema FROM %1").arg(grantee),
        QStringLiteral("GRANT USAGE ON ALL SEQUENCES IN SCHEMA %1 TO %2").arg(schema, grantee),
        QStringLiteral("GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA %1 TO %2").arg(schema, grantee),
        QStringLiteral("ALTER DEFAULT PRIVILEGES FOR ROLE %1 IN SCHEMA %2 GRANT SELECT, INSERT ON"
                       " TABLES TO %3")
            .arg(owner, schema, grantee),
        QStringLiteral("ALTER DEFAULT PRIVILEGES FOR ROLE %1 IN SCHEMA %2 GRANT USAGE ON"
                       " SEQUENCES TO %3")
            .arg(owner, schema, grantee),
    };
    for (const QString& statement : grants) {
        if (!query.exec(statement)) {
            return failed(Fail(query));
        }
    }
    if (!transaction.Commit()) {
        return failed(Fail(transaction.Failed()));
    }
    open_ = found == SchemaVersion;
    return {};
}

bool PgArchive::StepUpFrom(int version, QSqlQuery& query) {
    using Step = bool (PgArchive::*)(QSqlQuery&);
    static constexpr Step Steps[] = {&PgArchive::CreateVersion1,    &PgArchive::UpgradeToVersion2,
                                     &PgArchive::UpgradeToVersion3, &PgArchive::UpgradeToVersion4,
                                     &PgArchive::UpgradeToVersion5, &PgArchive::UpgradeToVersion6};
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

// The server as the witness of what the laptops sent: nothing it holds is changed or removed,
// by anyone, while the guard stands (an administrator who must mend something disables the
// triggers knowingly). What was kept up to date in place is now added to: a chain's end is its
// newest read-out, the per-day counts and the machine list are sums of what each read-out added,
// and a daily version that comes to stand is a newer row, the one before it stays. Views under
// the old names read them as before. Read-outs and entries carry when the server took them and
// which role sent them, set by the server whatever an insert names.
bool PgArchive::UpgradeToVersion4(QSqlQuery& query) {
    const QString records = QStringLiteral(
        "serial text COLLATE \"C\" NOT NULL,"
        " datum text COLLATE \"C\" NOT NULL, readout bigint"
        " NOT NULL, nummer bigint NOT NULL, zstand bigint NOT"
        " NULL, anzahl bigint NOT NULL, anzahl_known boolean"
        " NOT NULL, body bytea NOT NULL");
    const QString dailyColumns =
        QStringLiteral("serial, datum, readout, nummer, zstand, anzahl, anzahl_known, body");
    QStringList statements = {
        QStringLiteral("DROP TABLE chains"),
        QStringLiteral("CREATE TABLE castration_day_counts (serial text COLLATE \"C\" NOT NULL,"
                       " datum text COLLATE \"C\" NOT NULL, castrations integer NOT NULL,"
                       " kanal1 integer NOT NULL, kanal2 integer NOT NULL, kanal3 integer NOT"
                       " NULL)"),
        QStringLiteral("CREATE INDEX castration_day_counts_of_day ON castration_day_counts"
                       " (serial, datum)"),
        QStringLiteral("INSERT INTO castration_day_counts SELECT serial, datum, castrations,"
                       " kanal1, kanal2, kanal3 FROM castration_days"),
        QStringLiteral("DROP TABLE castration_days"),
        QStringLiteral("CREATE VIEW castration_days AS SELECT serial, datum,"
                       " sum(castrations)::integer AS castrations, sum(kanal1)::integer AS"
                       " kanal1, sum(kanal2)::integer AS kanal2, sum(kanal3)::integer AS kanal3"
                       " FROM castration_day_counts GROUP BY serial, datum"),
        QStringLiteral("CREATE TABLE machine_counts (serial text COLLATE \"C\" NOT NULL,"
                       " first text COLLATE \"C\" NOT NULL, last text COLLATE \"C\" NOT NULL,"
                       " castrations bigint NOT NULL, daily bigint NOT NULL)"),
        QStringLiteral("CREATE INDEX machine_counts_of_machine ON machine_counts (serial)"),
        QStringLiteral("INSERT INTO machine_counts SELECT serial, first, last, castrations, daily"
                       " FROM machines"),
        QStringLiteral("DROP TABLE machines"),
        QStringLiteral("CREATE VIEW machines AS SELECT serial, coalesce(min(nullif(first, '')),"
                       " '') AS first, max(last) AS last, sum(castrations)::bigint AS"
                       " castrations, sum(daily)::bigint AS daily FROM machine_counts GROUP BY"
                       " serial"),
        QStringLiteral("CREATE TABLE daily_versions (id bigserial PRIMARY KEY, %1)").arg(records),
        QStringLiteral("CREATE INDEX daily_versions_of_day ON daily_versions (serial, datum, id)"),
        QStringLiteral("CREATE INDEX daily_versions_of_readout ON daily_versions (readout)"),
        QStringLiteral("CREATE TABLE daily_beside (%1)").arg(records),
        QStringLiteral("CREATE INDEX daily_beside_of_day ON daily_beside (serial, datum)"),
        QStringLiteral("CREATE INDEX daily_beside_of_readout ON daily_beside (readout)"),
        QStringLiteral("INSERT INTO daily_versions (%1) SELECT %1 FROM daily ORDER BY serial,"
                       " datum")
            .arg(dailyColumns),
        QStringLiteral("INSERT INTO daily_beside SELECT %1 FROM daily_replaced").arg(dailyColumns),
        QStringLiteral("DROP TABLE daily"),
        QStringLiteral("DROP TABLE daily_replaced"),
        // Anti-joins rather than DISTINCT ON, so that a read-out's or a day's rows are found by
        // their index.
        QStringLiteral("CREATE VIEW daily AS SELECT v.serial, v.datum, v.nummer, v.zstand,"
                       " v.anzahl, v.anzahl_known, v.body, v.readout FROM daily_versions AS v"
                       " WHERE NOT EXISTS (SELECT 1 FROM daily_versions AS n WHERE n.serial ="
                       " v.serial AND n.datum = v.datum AND n.id > v.id)"),
        QStringLiteral("CREATE VIEW daily_replaced AS SELECT %1 FROM daily_beside UNION ALL"
                       " SELECT v.serial, v.datum, v.readout, v.nummer, v.zstand, v.anzahl,"
                       " v.anzahl_known, v.body FROM daily_versions AS v WHERE EXISTS (SELECT 1"
                       " FROM daily_versions AS n WHERE n.serial = v.serial AND n.datum ="
                       " v.datum AND n.id > v.id)")
            .arg(dailyColumns),
        QStringLiteral("CREATE FUNCTION kv4100_keep() RETURNS trigger LANGUAGE plpgsql AS $$"
                       " BEGIN RAISE EXCEPTION 'the archive keeps what it holds: % on % refused',"
                       " TG_OP, TG_TABLE_NAME USING ERRCODE = 'insufficient_privilege'; END $$"),
        QStringLiteral("CREATE FUNCTION kv4100_received() RETURNS trigger LANGUAGE plpgsql AS $$"
                       " BEGIN NEW.received_at := now(); NEW.received_by := session_user;"
                       " RETURN NEW; END $$"),
    };
    // The entries' received time and role; those before this version have none.
    for (const char* table : {"notes", "handovers"}) {
        statements << QStringLiteral(
                          "ALTER TABLE %1 ADD COLUMN received_by text, ALTER COLUMN"
                          " received_by SET DEFAULT session_user")
                          .arg(QLatin1String(table));
    }
    for (const char* table :
         {"notes", "handovers", "farm_entries", "param_snapshots", "param_writes"}) {
        statements << QStringLiteral(
                          "ALTER TABLE %1 ADD COLUMN received_at timestamptz,"
                          " ALTER COLUMN received_at SET DEFAULT now()")
                          .arg(QLatin1String(table));
    }
    for (const char* table :
         {"readouts", "notes", "handovers", "farm_entries", "param_snapshots", "param_writes"}) {
        statements << QStringLiteral(
                          "CREATE TRIGGER received BEFORE INSERT ON %1 FOR EACH ROW"
                          " EXECUTE FUNCTION kv4100_received()")
                          .arg(QLatin1String(table));
    }
    for (const char* table :
         {"readouts", "castrations", "castration_claims", "castration_day_counts", "machine_counts",
          "daily_versions", "daily_beside", "unreadable", "notes", "handovers", "farm_entries",
          "param_snapshots", "param_values", "param_writes"}) {
        const QString name = QLatin1String(table);
        statements << QStringLiteral(
                          "CREATE TRIGGER keep BEFORE UPDATE OR DELETE ON %1 FOR EACH"
                          " ROW EXECUTE FUNCTION kv4100_keep()")
                          .arg(name)
                   << QStringLiteral(
                          "CREATE TRIGGER keep_all BEFORE TRUNCATE ON %1 FOR EACH"
                          " STATEMENT EXECUTE FUNCTION kv4100_keep()")
                          .arg(name);
    }
    for (const QString& statement : statements) {
        if (!query.exec(statement)) {
            return false;
        }
    }
    return true;
}

// The trained persons' documentation of their working days: each laptop's complications entries,
// numbered by the archive that made them. Rows are only added, as everywhere on the server: a
// correction is a newer entry of the day, which stands over the older.
bool PgArchive::UpgradeToVersion5(QSqlQuery& query) {
    const QStringList statements = {
        QStringLiteral(
            "CREATE TABLE complications (id bigserial PRIMARY KEY,"
            " serial text COLLATE \"C\" NOT NULL, datum text COLLATE \"C\" NOT NULL,"
            " awake integer NOT NULL, breathing integer NOT NULL, circulation integer NOT NULL,"
            " allergic integer NOT NULL, death integer NOT NULL, person text NOT NULL,"
            " certificate text NOT NULL, user_name text NOT NULL, computer text NOT NULL,"
            " written text NOT NULL, written_at timestamptz, origin text COLLATE \"C\" NOT NULL,"
            " origin_number bigint NOT NULL, received_by text NOT NULL DEFAULT session_user,"
            " received_at timestamptz DEFAULT now(), UNIQUE (origin, origin_number))"),
        QStringLiteral("CREATE INDEX complications_of_day ON complications (serial, datum)"),
        QStringLiteral("CREATE INDEX complications_of_origin ON complications (serial, origin,"
                       " origin_number)"),
        QStringLiteral("CREATE TRIGGER received BEFORE INSERT ON complications FOR EACH ROW"
                       " EXECUTE FUNCTION kv4100_received()"),
        QStringLiteral("CREATE TRIGGER keep BEFORE UPDATE OR DELETE ON complications FOR EACH"
                       " ROW EXECUTE FUNCTION kv4100_keep()"),
        QStringLiteral("CREATE TRIGGER keep_all BEFORE TRUNCATE ON complications FOR EACH"
                       " STATEMENT EXECUTE FUNCTION kv4100_keep()"),
    };
    for (const QString& statement : statements) {
        if (!query.exec(statement)) {
            return false;
        }
    }
    return true;
}

// The farms' and the trained persons' standing records: each farm's medicines of castration
// days, each person's certificate, checks and courses, each farm's reviews of the complications
// log with the herd vet; numbered by the archive that made them and only ever added, a change
// being a newer entry that stands over the older.
bool PgArchive::UpgradeToVersion6(QSqlQuery& query) {
    const QString kept = QStringLiteral(
        " user_name text NOT NULL, computer text NOT NULL, written text NOT NULL,"
        " written_at timestamptz, origin text COLLATE \"C\" NOT NULL, origin_number bigint NOT"
        " NULL, received_by text NOT NULL DEFAULT session_user, received_at timestamptz DEFAULT"
        " now(), UNIQUE (origin, origin_number))");
    QStringList statements = {
        QStringLiteral("CREATE TABLE medicines (id bigserial PRIMARY KEY,"
                       " farm text COLLATE \"C\" NOT NULL, name text COLLATE \"C\" NOT NULL,"
                       " since text COLLATE \"C\" NOT NULL, supplier text NOT NULL,"
                       " proof text NOT NULL, vet text NOT NULL, withdrawal integer,"
                       " dose text NOT NULL, used boolean NOT NULL,") +
            kept,
        QStringLiteral("CREATE INDEX medicines_of_farm ON medicines (farm, name)"),
        QStringLiteral("CREATE TABLE person_events (id bigserial PRIMARY KEY,"
                       " person text COLLATE \"C\" NOT NULL, event text NOT NULL,"
                       " datum text COLLATE \"C\" NOT NULL, certificate text NOT NULL,") +
            kept,
        QStringLiteral("CREATE INDEX person_events_of_person ON person_events (person)"),
        QStringLiteral("CREATE TABLE farm_reviews (id bigserial PRIMARY KEY,"
                       " farm text COLLATE \"C\" NOT NULL, datum text COLLATE \"C\" NOT NULL,"
                       " vet text NOT NULL, remark text NOT NULL,") +
            kept,
        QStringLiteral("CREATE INDEX farm_reviews_of_farm ON farm_reviews (farm, datum)"),
    };
    for (const char* table : {"medicines", "person_events", "farm_reviews"}) {
        const QString name = QLatin1String(table);
        statements << QStringLiteral(
                          "CREATE TRIGGER received BEFORE INSERT ON %1 FOR EACH ROW"
                          " EXECUTE FUNCTION kv4100_received()")
                          .arg(name)
                   << QStringLiteral(
                          "CREATE TRIGGER keep BEFORE UPDATE OR DELETE ON %1 FOR EACH"
                          " ROW EXECUTE FUNCTION kv4100_keep()")
                          .arg(name)
                   << QStringLiteral(
                          "CREATE TRIGGER keep_all BEFORE TRUNCATE ON %1 FOR EACH"
                          " STATEMENT EXECUTE FUNCTION kv4100_keep()")
                          .arg(name);
    }
    for (const QString& statement : statements) {
        if (!query.exec(statement)) {
            return false;
        }
    }
    return true;
}

}  // namespace kv4100
