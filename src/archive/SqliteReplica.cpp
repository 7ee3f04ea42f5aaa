// The exchange of the SQLite archive with another store: what it holds of each chain, a
// read-out with its records for another store, another store's read-outs, notes, handovers,
// parameter snapshots, writes and farms taken in, and how far the server held the own ones at the
// last exchange.

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <algorithm>
#include <map>

#include "archive/ArchiveRows.h"
#include "archive/DailyVersions.h"
#include "archive/MergeRules.h"
#include "archive/SqliteArchive.h"
#include "archive/StoreKeys.h"

namespace kv4100 {
namespace {

using store::Widen;

// Qt tells a null string from an empty one, and a null one can reach the database as NULL. This
// makes it an empty text, so that the key column holds '' instead.
QString Text(const QString& value) {
    return value.isNull() ? QStringLiteral("") : value;
}

}  // namespace

// Names this archive in the refusals that Receive and ReceiveFarms hand to the user, with the path
// written as the platform writes it.
QString SqliteArchive::SubjectName() const {
    return QCoreApplication::translate("SqliteArchive", "das Archiv %1")
        .arg(QDir::toNativeSeparators(path_));
}

// Two passes, one for each log, fill the same map: each reads the rows sorted by read-out and
// closes a digest whenever the read-out number changes. The rows set aside in castration_claims
// and daily_replaced are read along with the standing ones, so a digest covers all that a read-out
// brought, whichever table Receive put it in.
ArchiveOutcome SqliteArchive::RecordDigests(const QString& serial, const QString& origin,
                                            std::map<int, RecordsDigest>& digests) {
    digests.clear();
    if (const ArchiveOutcome opened = EnsureOpen(); !opened.ok) {
        return opened;
    }
    const QString stored = StoredOrigin(origin);
    // Each log's bytes per read-out, in the order its link takes them (as Evidence reads them).
    const auto read = [&](const QString& statement, bool castrations) {
        sql::Statement records(db_, statement);
        // Each half of the UNION ALL has placeholders of its own, hence serial and origin twice.
        records.BindAll(serial, stored, serial, stored);
        bool ok = records.Exec();
        // No read-out has been met yet; finish() then writes nothing, so a log without rows adds
        // no entry to the map.
        int current = -1;
        QCryptographicHash hash(QCryptographicHash::Sha256);
        int64_t count = 0;
        const auto finish = [&] {
            if (current < 0) {
                return;
            }
            // Creates the entry if this log is the first to meet the read-out, else adds to the
            // one the other pass made.
            RecordsDigest& digest = digests[current];
            (castrations ? digest.castrations : digest.daily) = count;
            (castrations ? digest.castrationsSha256 : digest.dailySha256) = hash.result();
        };
        while (ok && records.Next()) {
            // Rows of read-outs 3, 3 and 5: the first row finds nothing to close, the third closes
            // read-out 3 with a count of 2 and starts afresh for 5. This works only because the
            // statement sorts by read-out first.
            if (records.Int(0) != current) {
                finish();
                current = records.Int(0);
                hash.reset();
                count = 0;
            }
            hash.addData(records.Bytes(1));
            ++count;
        }
        // The last read-out has no row after it that would close it, so it is closed here.
        finish();
        return records.Failed();
    };
    for (const sql::Failure& failure :
         {read(QStringLiteral("SELECT readout, body FROM (SELECT readout, datumzeit, nummer, kanal,"
                              " body FROM castrations WHERE serial = ? AND origin = ? UNION ALL"
                              " SELECT readout, datumzeit, nummer, kanal, body FROM"
                              " castration_claims WHERE serial = ? AND origin = ?) ORDER BY"
                              " readout, datumzeit, nummer, kanal"),
               true),
          read(QStringLiteral("SELECT readout, body FROM (SELECT readout, datum, body FROM daily"
                              " WHERE serial = ? AND origin = ? UNION ALL SELECT readout, datum,"
                              " body FROM daily_replaced WHERE serial = ? AND origin = ?) ORDER BY"
                              " readout, datum"),
               false)}) {
        // Both passes have run by now, and digests may be partly filled. A caller must look at the
        // outcome before using the map.
        if (failure.Failed()) {
            return Fail(failure.error);
        }
    }
    // A read-out with records of one log only holds the other's digest of nothing.
    const RecordsDigest none = DigestOf({});
    // A finished SHA-256 is never empty, so an empty one marks the log in which the read-out had
    // no rows. The counts need no such care, but the digest must equal what DigestOf gives for an
    // empty list. Read-outs without a row in either log stay out of the map.
    for (auto& entry : digests) {
        RecordsDigest& digest = entry.second;
        if (digest.castrationsSha256.isEmpty()) {
            digest.castrationsSha256 = none.castrationsSha256;
        }
        if (digest.dailySha256.isEmpty()) {
            digest.dailySha256 = none.dailySha256;
        }
    }
    return {};
}

// Collects what another store needs to take in one read-out: its row with its link, the link
// before it in the chain, and its records. Receive is the counterpart that judges such evidence
// and stores it.
ArchiveOutcome SqliteArchive::Evidence(const QString& serial, const ReadOutRef& ref,
                                       ReadOutEvidence& evidence) {
    evidence = {};
    if (const ArchiveOutcome opened = EnsureOpen(); !opened.ok) {
        return opened;
    }
    const QString origin = StoredOrigin(ref.origin);
    sql::Statement readOut(db_, QStringLiteral("SELECT link, ") + rows::ReadOutColumns +
                                    QStringLiteral(" FROM readouts WHERE serial = ? AND"
                                                   " origin = ? AND sequence = ?"));
    if (!readOut.BindAll(serial, origin, ref.sequence).Exec()) {
        return Fail(readOut.Failed().error);
    }
    // A read-out that is not here is a failure with a message for the user, not an empty evidence.
    if (!readOut.Next()) {
        return Fail(QString(), QCoreApplication::translate(
                                   "SqliteArchive", "Auslesung Nr. %1 von Gerät %2 fehlt im Archiv")
                                   .arg(QString::number(ref.sequence), serial));
    }
    evidence.readOut = ReadOutRow(readOut, serial, ref, 0);
    readOut.Finish();
    if (const sql::Failure failure =
            PreviousLink(serial, origin, ref.sequence, evidence.previousLink);
        failure.Failed()) {
        return Fail(failure.error);
    }
    const sql::Failure failure =
        ReadOutRecords(QStringLiteral("serial = ? AND origin = ? AND readout = ?"),
                       {serial, origin, ref.sequence}, evidence);
    return failure.Failed() ? Fail(failure.error) : ArchiveOutcome{};
}

// Takes in one read-out of another store, wholly or not at all: the evidence is judged against the
// end of its chain here, then castrations, daily records, the machine's totals and the read-out
// itself are written in one transaction. Nothing is written before the verdict, and each failure
// returns before the commit.
ArchiveOutcome SqliteArchive::Receive(const ReadOutEvidence& evidence) {
    if (const ArchiveOutcome opened = EnsureOpen(); !opened.ok) {
        return opened;
    }
    const ArchivedReadOut& r = evidence.readOut;
    const QString origin = StoredOrigin(r.origin);
    // The write lock is taken at once, before the chain's end is read. No other connection can
    // then lengthen the chain between the verdict and the insert that rests on it.
    sql::Transaction transaction(db_, QStringLiteral("BEGIN IMMEDIATE"));
    if (!transaction.Begun()) {
        return Fail(transaction.Failed().error);
    }
    sql::Failure failure;
    int end = 0;
    QByteArray endLink;
    if (!ChainEnd(failure, r.serial, origin, end, endLink)) {
        return Fail(failure.error);
    }
    std::optional<QByteArray> heldLink;
    // The link held under this number is looked up only when the verdict depends on it. It stays
    // unset if there is no such row, which JudgeReceived can tell from a link that differs.
    if (NeedsHeldLink(evidence, end)) {
        sql::Statement held(db_, QStringLiteral("SELECT link FROM readouts WHERE serial = ? AND"
                                                " origin = ? AND sequence = ?"));
        if (!held.BindAll(r.serial, origin, r.sequence).Exec()) {
            return Fail(held.Failed().error);
        }
        if (held.Next()) {
            heldLink = held.Bytes(0);
        }
    }
    const ReceiveVerdict verdict = JudgeReceived(evidence, end, endLink, heldLink);
    // The same read-out delivered again is a success that adds nothing, so an exchange that broke
    // off can be repeated.
    if (verdict == ReceiveVerdict::Held) {
        return {};
    }
    if (const std::optional<Refusal> refusal = RefusalOf(verdict)) {
        return Refused(*refusal, r, SubjectName());
    }

    // Castrations this archive holds already are the read-out's claims; the others it stores.
    const auto [earliest, latest] = CastrationSpan(evidence.castrations);
    // The lookup goes by serial and time span and is given no origin: a castration counts as held
    // whichever archive's read-out brought it. The span keeps the lookup to the times this
    // evidence covers.
    QSet<QString> held;
    if (!HeldCastrations(failure, r.serial, earliest, latest, held)) {
        return Fail(failure.error);
    }
    const ReceivedCastrations castrations = SplitReceivedCastrations(evidence.castrations, held);
    if (!InsertCastrations(failure, r.serial, origin, r.sequence, castrations.fresh)) {
        return Fail(failure.error);
    }
    // The claim keeps the body too, not just a pointer to the castration held, since RecordDigests
    // hashes the claims' bodies along with the others.
    for (const StoredCastration& c : castrations.claims) {
        if (!Run(failure,
                 QStringLiteral("INSERT INTO castration_claims (serial, origin, readout, datumzeit,"
                                " nummer, kanal, body) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                 r.serial, origin, r.sequence, Text(c.datumZeit), c.nummer, c.kanal, c.body)) {
            return Fail(failure.error);
        }
    }

    // Each daily version stands or stays beside the one that does.
    QString newFirst;
    // Both ends stay empty unless a day is new to this archive.
    QString newLast;
    int newDays = 0;
    for (const StoredDaily& d : evidence.daily) {
        // Stays unset if the machine has no record for this day yet. Otherwise it holds what
        // PlaceDaily weighs: whether the count is known, the computer's time at the read-out, and
        // which read-out it was.
        std::optional<DailyVersionRank> standing;
        {
            // The LEFT JOIN still finds the standing record if its read-out has no row; only the
            // time is missing then. The inner block ends the statement before the row it has read
            // may be deleted below.
            sql::Statement current(
                db_, QStringLiteral("SELECT d.anzahl_known, d.origin, d.readout, r.pc_time FROM"
                                    " daily AS d LEFT JOIN readouts AS r ON r.serial = d.serial"
                                    " AND r.origin = d.origin AND r.sequence = d.readout WHERE"
                                    " d.serial = ? AND d.datum = ?"));
            if (!current.BindAll(r.serial, d.datum).Exec()) {
                return Fail(current.Failed().error);
            }
            if (current.Next()) {
                standing = DailyVersionRank{current.Bool(0),
                                            ReadOutPcTimeFromText(current.Text(3)),
                                            {NamedOrigin(current.Text(1)), current.Int(2)}};
            }
        }
        const DailyPlacement placement =
            PlaceDaily({d.anzahlKnown, r.readOut.pcTime, r.Ref()}, standing);
        // With Stands the received version wins: the old one is copied to daily_replaced, then
        // deleted, then the new one takes its place, and the order matters because the copy reads
        // the row the delete removes. With the other placements the move is skipped and only the
        // insert runs, into daily_replaced for Beside and into daily for New.
        const bool ok =
            (placement != DailyPlacement::Stands ||
             (Run(failure,
                  QStringLiteral("INSERT INTO daily_replaced (serial, datum, origin, readout,"
                                 " nummer, zstand, anzahl, anzahl_known, body) SELECT serial,"
                                 " datum, origin, readout, nummer, zstand, anzahl, anzahl_known,"
                                 " body FROM daily WHERE serial = ? AND datum = ?"),
                  r.serial, d.datum) &&
              Run(failure, QStringLiteral("DELETE FROM daily WHERE serial = ? AND datum = ?"),
                  r.serial, d.datum))) &&
            Run(failure,
                QStringLiteral("INSERT INTO %1 (serial, datum, nummer, zstand, anzahl,"
                               " anzahl_known, body, origin, readout)"
                               " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")
                    .arg(placement == DailyPlacement::Beside ? QStringLiteral("daily_replaced")
                                                             : QStringLiteral("daily")),
                r.serial, d.datum, d.nummer, d.zstand, d.anzahl, d.anzahlKnown ? 1 : 0, d.body,
                origin, r.sequence);
        if (!ok) {
            return Fail(failure.error);
        }
        // Only a day not held before counts. Of three days, one new, one that replaces the
        // standing version and one put beside it, newDays ends at 1, as the machine had the other
        // two already.
        if (placement == DailyPlacement::New) {
            ++newDays;
            Widen(newFirst, newLast, d.datum);
        }
    }
    // Still within the transaction, so the machine's totals and the read-out's row cannot get out
    // of step with the records above. The read-out is stored with the link it came with.
    if (!AddToMachine(failure, r.serial, newFirst, newLast, 0, newDays) ||
        !InsertUnreadable(failure, r.serial, origin, r.sequence, evidence.unreadable) ||
        !InsertReadOut(failure, r.serial, origin, r.sequence, r.readOut, r.link)) {
        return Fail(failure.error);
    }
    if (!transaction.Commit()) {
        return Fail(transaction.Failed().error);
    }
    Checkpoint();
    ArchiveOutcome outcome;
    // Counts what is new here, not what was sent: with 10 castrations, 4 of them held already, and
    // 3 days, 1 of them new, added is 6 + 1 = 7.
    outcome.added = int(castrations.fresh.size()) + newDays;
    outcome.readOut = r.sequence;
    return outcome;
}

// Stores other archives' notes under the origin and number they have there. One prepared insert
// serves the whole list in one transaction, and a failed row ends it with an error. OR IGNORE
// passes over a row that breaks a uniqueness rule, without an error.
ArchiveOutcome SqliteArchive::ReceiveNotes(const std::vector<NoteEntry>& notes) {
    if (notes.empty()) {
        return {};
    }
    return InWriteTransaction([&](sql::Failure& failure) {
        // The 8 placeholders are the serial, the columns in rows::NoteColumns and the two of the
        // origin. A column added to that list needs this number raised as well.
        sql::Statement insert(db_, QStringLiteral("INSERT OR IGNORE INTO notes (serial, %1, origin,"
                                                  " origin_number) VALUES ")
                                           .arg(rows::NoteColumns) +
                                       store::ValueRows(1, 8));
        for (const NoteEntry& n : notes) {
            // The own notes are numbered by their id here and were written here.
            if (n.origin != origin_) {
                // Values are bound by position, so the order must follow the column list: serial,
                // note, origin, number.
                rows::BindNote(insert.Bind(n.serial), n.note);
                if (!insert.BindAll(n.origin, n.number).Exec()) {
                    return insert.Passed(failure);
                }
            }
        }
        return true;
    });
}

// Works as ReceiveNotes does, for complications.
ArchiveOutcome SqliteArchive::ReceiveComplications(const std::vector<ComplicationEntry>& entries) {
    if (entries.empty()) {
        return {};
    }
    return InWriteTransaction([&](sql::Failure& failure) {
        // The 3 added to the column count are the serial, the origin and the origin's number,
        // which stand outside rows::ComplicationColumns.
        sql::Statement insert(db_, QStringLiteral("INSERT OR IGNORE INTO complications (serial, %1,"
                                                  " origin, origin_number) VALUES ")
                                           .arg(rows::ComplicationColumns) +
                                       store::ValueRows(1, rows::ComplicationColumnCount + 3));
        for (const ComplicationEntry& c : entries) {
            // The own entries are numbered by their id here and were written here.
            if (c.origin != origin_) {
                rows::BindComplications(insert.Bind(c.serial), c.complications);
                if (!insert.BindAll(c.origin, c.number).Exec()) {
                    return insert.Passed(failure);
                }
            }
        }
        return true;
    });
}

// Works as ReceiveNotes does, for handovers, but two origins are in play: that of the handover
// entry and that of the read-out it refers to.
ArchiveOutcome SqliteArchive::ReceiveHandovers(const std::vector<HandoverEntry>& handovers) {
    if (handovers.empty()) {
        return {};
    }
    return InWriteTransaction([&](sql::Failure& failure) {
        sql::Statement insert(db_, QStringLiteral("INSERT OR IGNORE INTO handovers (serial, %1,"
                                                  " origin, origin_number) VALUES ")
                                           .arg(rows::HandoverColumns) +
                                       store::ValueRows(1, 12));
        for (const HandoverEntry& e : handovers) {
            // The own handovers are numbered by their id here and were written here.
            if (e.origin != origin_) {
                // The read-out referred to may be this archive's own even if the handover is not,
                // so its origin goes through StoredOrigin. The entry's origin is known to be
                // another archive's here and is bound as it is.
                rows::BindHandover(insert.Bind(e.handover.serial), e.handover,
                                   StoredOrigin(e.handover.readOutOrigin));
                if (!insert.BindAll(e.origin, e.number).Exec()) {
                    return insert.Passed(failure);
                }
            }
        }
        return true;
    });
}

// Each snapshot is a row in param_snapshots with its parameter values stored under that row's id.
// Both are written in one transaction, so no snapshot is left without its values.
ArchiveOutcome SqliteArchive::ReceiveSnapshots(const std::vector<SnapshotEntry>& snapshots) {
    if (snapshots.empty()) {
        return {};
    }
    return InWriteTransaction([&](sql::Failure& failure) {
        sql::Statement insert(db_, QStringLiteral("INSERT OR IGNORE INTO param_snapshots (serial,"
                                                  " pc_time, computer, user_name, archive_origin,"
                                                  " origin_number) VALUES (?, ?, ?, ?, ?, ?)"));
        for (const SnapshotEntry& e : snapshots) {
            // The own snapshots are numbered by their id here and were taken here.
            if (e.origin == origin_) {
                continue;
            }
            const ParamSnapshot& p = e.snapshot;
            // The time is stored with its milliseconds, as HistoryTimeText writes it.
            insert.Bind(p.serial).BindText(store::HistoryTimeText(p.taken.pcTime));
            insert.BindText(p.taken.computer).BindText(p.taken.user).BindAll(e.origin, e.number);
            if (!insert.Exec()) {
                return insert.Passed(failure);
            }
            // Held already: its values came with it.
            if (insert.RowsAffected() == 1 &&
                !InsertParamValues(failure, insert.LastInsertId().toLongLong(), p)) {
                return false;
            }
        }
        return true;
    });
}

// Works as ReceiveNotes does, for parameter writes. The serial is not bound apart, since BindWrite
// fills all the columns that rows::WriteColumns names.
ArchiveOutcome SqliteArchive::ReceiveWrites(const std::vector<WriteEntry>& writes) {
    if (writes.empty()) {
        return {};
    }
    return InWriteTransaction([&](sql::Failure& failure) {
        sql::Statement insert(db_, QStringLiteral("INSERT OR IGNORE INTO param_writes (%1,"
                                                  " archive_origin, origin_number) VALUES ")
                                           .arg(rows::WriteColumns) +
                                       store::ValueRows(1, 11));
        for (const WriteEntry& e : writes) {
            // The own writes are numbered by their id here and were sent from here.
            if (e.origin != origin_) {
                rows::BindWrite(insert, e.write);
                if (!insert.BindAll(e.origin, e.number).Exec()) {
                    return insert.Passed(failure);
                }
            }
        }
        return true;
    });
}

// Takes each farm entry by comparing it with those held for the same machine. A refused entry does
// not stop the others: its message is appended to refused, which is not cleared here, and the
// transaction goes on. Only a database failure ends it.
ArchiveOutcome SqliteArchive::ReceiveFarms(const std::vector<FarmEntry>& farms,
                                           QStringList& refused) {
    if (farms.empty()) {
        return {};
    }
    return InWriteTransaction([&](sql::Failure& failure) {
        // One time for the whole list, so that entries are not judged by different clocks within
        // one exchange.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (const FarmEntry& f : farms) {
            // Read anew for each entry, so that an entry taken earlier from the same list counts
            // when the next one for that machine is judged.
            std::vector<FarmEntry> held;
            bool ok = ReadFarmEntries(failure, f.serial, held);
            // Runs even if the read failed, but its answer is used only when ok holds. Any answer
            // other than Refuse or Take leaves the entry out without a message.
            const FarmTaking taking = TakeFarmEntry(held, f, now);
            if (ok && taking == FarmTaking::Refuse) {
                refused << FarmEntryRefusedMessage(f, SubjectName());
            } else if (ok && taking == FarmTaking::Take) {
                ok = InsertFarmEntry(failure, f);
            }
            if (!ok) {
                return false;
            }
        }
        return true;
    });
}

// Records up to which number the server holds the own entries of one kind and serial; Pending
// counts what lies above. The mark is written as given and not compared with the one before. The
// server's name is noted as well, because Pending finds the marks through it.
ArchiveOutcome SqliteArchive::NoteServerHolds(const QString& server, ExchangeKind kind,
                                              const QString& serial, int64_t last) {
    if (const ArchiveOutcome opened = EnsureOpen(); !opened.ok) {
        return opened;
    }
    sql::Failure failure;
    const bool ok =
        Run(failure,
            QStringLiteral("INSERT OR REPLACE INTO server_marks (server, kind, serial, mark)"
                           " VALUES (?, ?, ?, ?)"),
            server, ExchangeKindText(kind), serial, last) &&
        Run(failure,
            QStringLiteral("INSERT OR REPLACE INTO archive_info (key, value) VALUES ('server', ?)"),
            server);
    return ok ? ArchiveOutcome{} : Fail(failure.error);
}

// Notes which server the archive last exchanged with, by name and identity, or, with whole set,
// that the server of this identity holds the other archives' entries too. Pending reads these
// notes to decide what may count as held.
ArchiveOutcome SqliteArchive::NoteExchange(const QString& server, const QString& identity,
                                           bool whole) {
    if (const ArchiveOutcome opened = EnsureOpen(); !opened.ok) {
        return opened;
    }
    sql::Failure failure;
    const auto note = [&](const char* key, const QString& value) {
        return Run(failure,
                   QStringLiteral("INSERT OR REPLACE INTO archive_info (key, value) VALUES (?, ?)"),
                   QString::fromLatin1(key), value);
    };
    // The two cases write different keys, so noting a whole exchange leaves the name and identity
    // as they are. A caller that wants both makes two calls.
    const bool ok = whole ? note("server_whole", identity)
                          : note("server", server) && note("server_identity", identity);
    return ok ? ArchiveOutcome{} : Fail(failure.error);
}

// Counts what the server with this identity may still lack. Own entries are those with an empty
// origin and are measured against the marks from NoteServerHolds; entries of other archives have
// no marks and count either not at all or in full.
ArchiveOutcome SqliteArchive::Pending(PendingCount& pending, const QString& identity) {
    pending = {};
    // Goes by open_ and not by the outcome of Open(): the count goes on whenever the archive is
    // open afterwards.
    if (!open_) {
        if (const ArchiveOutcome opened = Open(); !open_) {
            return opened;
        }
    }
    // A key that was never written gives a null string, which equals no identity given, so an
    // archive without an exchange counts everything as pending.
    const auto info = [&](const char* key) {
        sql::Statement query(db_, QStringLiteral("SELECT value FROM archive_info WHERE key = ?"));
        const bool ok = query.Bind(QString::fromLatin1(key)).Exec() && query.Next();
        return ok ? query.Text(0) : QString();
    };
    // The marks are of the server of the last exchange; what another server holds is not
    // known, and the read-outs of other archives that came from one server may lack on another.
    const bool sameServer = identity.isEmpty() || info("server_identity") == identity;
    // An empty identity asks about no particular server: the marks are then used as they stand and
    // other archives' entries are left out.
    const bool othersHeld = identity.isEmpty() || info("server_whole") == identity;
    sql::Failure failure;
    const auto count = [&](const QString& statement, ExchangeKind kind, int64_t& into) {
        sql::Statement query(db_, statement);
        // The placeholder for the kind is in the condition only when the marks are used. Binding
        // it otherwise would give the statement a value it has no place for.
        if (sameServer) {
            query.Bind(ExchangeKindText(kind));
        }
        const bool ok = query.Exec() && query.Next();
        into = ok ? query.Int64(0) : 0;
        return query.Passed(failure) && ok;
    };
    // Builds the WHERE condition for one table, whose alias must be t. The column names are pasted
    // into the text, so they may only be literals like those below.
    const auto after = [&](const char* originColumn, const char* numberColumn,
                           const char* keyColumn = "serial") {
        const QString origin = QString::fromLatin1(originColumn);
        // With a mark of 7 and own read-outs 1 to 9, numbers 8 and 9 are pending. Without a mark
        // coalesce gives 0, and all numbers from 1 count. For another server the condition is just
        // 1, so every own entry counts.
        const QString own =
            sameServer
                ? QString::fromLatin1(numberColumn) +
                      QStringLiteral(
                          " > coalesce((SELECT mark FROM server_marks AS m WHERE m.server ="
                          " coalesce((SELECT value FROM archive_info WHERE key = 'server'), '')"
                          " AND m.kind = ? AND m.serial = t.%1), 0)")
                          .arg(QLatin1String(keyColumn))
                : QStringLiteral("1");
        // The OR stands outside the parentheses, at the end of the WHERE. A further condition
        // appended with AND would bind to its last part only.
        return QStringLiteral("(") + origin + QStringLiteral(" = '' AND ") + own +
               QStringLiteral(")") +
               (othersHeld ? QString()
                           : QStringLiteral(" OR ") + origin + QStringLiteral(" <> ''"));
    };
    // The chain stops at the first count that fails; the counts after it keep their 0 and the
    // failure is returned.
    const bool ok =
        count(QStringLiteral("SELECT count(*) FROM readouts AS t WHERE ") +
                  after("origin", "sequence"),
              ExchangeKind::ReadOuts, pending.readOuts) &&
        count(QStringLiteral("SELECT count(*) FROM notes AS t WHERE ") + after("origin", "id"),
              ExchangeKind::Notes, pending.notes) &&
        count(QStringLiteral("SELECT count(*) FROM complications AS t WHERE ") +
                  after("origin", "id"),
              ExchangeKind::Complications, pending.complications) &&
        count(QStringLiteral("SELECT count(*) FROM handovers AS t WHERE ") + after("origin", "id"),
              ExchangeKind::Handovers, pending.handovers) &&
        count(QStringLiteral("SELECT count(*) FROM param_snapshots AS t WHERE ") +
                  after("archive_origin", "id"),
              ExchangeKind::Snapshots, pending.snapshots) &&
        count(QStringLiteral("SELECT count(*) FROM param_writes AS t WHERE ") +
                  after("archive_origin", "id"),
              ExchangeKind::Writes, pending.writes);
    // The farms' and persons' records are few; they count together.
    int64_t medicines = 0;
    // For these tables the serial column of server_marks holds the farm or the person, which is
    // why after() is given that column as the key.
    int64_t persons = 0;
    int64_t reviews = 0;
    const bool farmRecords =
        ok &&
        count(QStringLiteral("SELECT count(*) FROM medicines AS t WHERE ") +
                  after("origin", "id", "farm"),
              ExchangeKind::Medicines, medicines) &&
        count(QStringLiteral("SELECT count(*) FROM person_events AS t WHERE ") +
                  after("origin", "id", "person"),
              ExchangeKind::PersonEvents, persons) &&
        count(QStringLiteral("SELECT count(*) FROM farm_reviews AS t WHERE ") +
                  after("origin", "id", "farm"),
              ExchangeKind::Reviews, reviews);
    // Set even after a failure, from whatever was counted by then, so the numbers mean something
    // only with an ok outcome.
    pending.farmRecords = medicines + persons + reviews;
    return farmRecords ? ArchiveOutcome{} : Fail(failure.error);
}

}  // namespace kv4100
