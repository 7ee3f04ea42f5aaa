// The farms' medicines and reviews and the trained persons' entries in the SQLite archive: the
// own ones as they are made, other archives' as the exchange brings them.

#include "archive/ArchiveRows.h"
#include "archive/SqliteArchive.h"
#include "archive/StoreKeys.h"

namespace kv4100 {

// Writes three kinds of farm record to their tables through two shared templates, one for entries
// made here and one for entries of other archives. Each public method supplies only its table,
// column list, column count and a binder from rows, so both paths bind a kind's columns the same
// way. The count has to match the column list, since the placeholders are built from it. An own
// entry is a single insert that names no origin; received entries go in as one batch.
template <typename Value, typename BindRow>
ArchiveOutcome SqliteArchive::AddRecord(const QString& table, const QString& columns, int count,
                                        const Value& value, BindRow bind) {
    if (const ArchiveOutcome opened = EnsureOpen(); !opened.ok) {
        return opened;
    }
    // The own entries are numbered by their row.
    sql::Statement insert(db_, QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(table, columns) +
                                   store::ValueRows(1, count));
    bind(insert, value);
    return insert.Exec() ? ArchiveOutcome{} : Fail(insert.Failed().error);
}

template <typename Entry, typename BindEntry>
ArchiveOutcome SqliteArchive::ReceiveRecords(const QString& table, const QString& columns,
                                             int count, const std::vector<Entry>& entries,
                                             BindEntry bind) {
    // An empty batch succeeds without starting a transaction.
    if (entries.empty()) {
        return {};
    }
    return InWriteTransaction([&](sql::Failure& failure) {
        // Two placeholders are added for origin and origin_number: with a count of 5, each row has
        // 7. OR IGNORE passes over a row that breaks a uniqueness constraint, so receiving a batch
        // again is no error.
        sql::Statement insert(db_, QStringLiteral("INSERT OR IGNORE INTO %1 (%2, origin,"
                                                  " origin_number) VALUES ")
                                           .arg(table, columns) +
                                       store::ValueRows(1, count + 2));
        for (const Entry& e : entries) {
            // The own entries were written here.
            if (e.origin != origin_) {
                // Values bind in column order, so the record's own columns must come before origin
                // and number.
                bind(insert, e);
                if (!insert.BindAll(e.origin, e.number).Exec()) {
                    // Hands the statement's error to the transaction, which rolls back the entries
                    // already inserted from this batch.
                    return insert.Passed(failure);
                }
            }
        }
        return true;
    });
}

ArchiveOutcome SqliteArchive::AddMedicine(const Medicine& medicine) {
    return AddRecord(QStringLiteral("medicines"), rows::MedicineColumns, rows::MedicineColumnCount,
                     medicine, rows::BindMedicine);
}

ArchiveOutcome SqliteArchive::AddPersonEvent(const PersonEvent& event) {
    return AddRecord(QStringLiteral("person_events"), rows::PersonEventColumns,
                     rows::PersonEventColumnCount, event, rows::BindPersonEvent);
}

ArchiveOutcome SqliteArchive::AddReview(const FarmReview& review) {
    return AddRecord(QStringLiteral("farm_reviews"), rows::ReviewColumns, rows::ReviewColumnCount,
                     review, rows::BindReview);
}

// The lambda unwraps the entry for the binder that AddMedicine uses too; ReceiveRecords binds its
// origin and number.
ArchiveOutcome SqliteArchive::ReceiveMedicines(const std::vector<MedicineEntry>& entries) {
    return ReceiveRecords(
        QStringLiteral("medicines"), rows::MedicineColumns, rows::MedicineColumnCount, entries,
        [](sql::Statement& s, const MedicineEntry& e) { rows::BindMedicine(s, e.medicine); });
}

ArchiveOutcome SqliteArchive::ReceivePersonEvents(const std::vector<PersonEventEntry>& entries) {
    return ReceiveRecords(
        QStringLiteral("person_events"), rows::PersonEventColumns, rows::PersonEventColumnCount,
        entries,
        [](sql::Statement& s, const PersonEventEntry& e) { rows::BindPersonEvent(s, e.event); });
}

ArchiveOutcome SqliteArchive::ReceiveReviews(const std::vector<ReviewEntry>& entries) {
    return ReceiveRecords(
        QStringLiteral("farm_reviews"), rows::ReviewColumns, rows::ReviewColumnCount, entries,
        [](sql::Statement& s, const ReviewEntry& e) { rows::BindReview(s, e.review); });
}

}  // namespace kv4100
