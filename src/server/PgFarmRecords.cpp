// The farms' medicines and reviews and the trained persons' entries on the server: the own ones
// numbered under the store's origin, other archives' as the exchange brings them; rows are only
// added.

#include "archive/ArchiveRows.h"
#include "archive/StoreKeys.h"
#include "server/PgArchive.h"

namespace kv4100 {
namespace {

// An invalid time becomes a null QVariant and so is stored as NULL, not as some made-up instant.
QVariant Instant(const QDateTime& written) {
    return written.isValid() ? QVariant(written) : QVariant();
}

// The entry's value as the row binders take it.
const Medicine& Value(const MedicineEntry& e) {
    return e.medicine;
}
const PersonEvent& Value(const PersonEventEntry& e) {
    return e.event;
}
const FarmReview& Value(const ReviewEntry& e) {
    return e.review;
}

}  // namespace

// Binds in the order of the column list: the time, then the `count` columns through `bind`, then
// origin and number, which makes `count` + 3 placeholders; with 5 columns that is 8. A binder that
// binds more or fewer than `count` values shifts origin and number. `stored` is added to, not
// reset, so callers start it at 0.
template <typename Entry, typename BindRow>
bool PgArchive::InsertRecords(sql::Failure& failure, const QString& table, const QString& columns,
                              int count, const std::vector<Entry>& entries, BindRow bind,
                              int& stored) {
    sql::Statement insert(db_,
                          QStringLiteral("INSERT INTO %1 (written_at, %2, origin,"
                                         " origin_number) VALUES ")
                                  .arg(table, columns) +
                              store::ValueRows(1, count + 3) +
                              QStringLiteral(" ON CONFLICT (origin, origin_number) DO NOTHING"));
    // One statement serves all entries and is executed once per entry.
    for (const Entry& e : entries) {
        insert.Bind(Instant(Value(e).written));
        bind(insert, Value(e));
        // An origin and number already stored affects 0 rows and the earlier entry stays, so
        // sending the same entries again adds nothing.
        if (!insert.BindAll(e.origin, e.number).Exec()) {
            return insert.Passed(failure);
        }
        stored += insert.RowsAffected();
    }
    return true;
}

// Takes the entry by value because its origin and number are filled in here. AddOwn picks the
// number and may run the insert twice, with a number read afresh each time.
template <typename Entry, typename BindRow>
ArchiveOutcome PgArchive::AddRecord(const QString& table, const QString& columns, int count,
                                    Entry entry, BindRow bind) {
    if (const ArchiveOutcome ready = NeedsOrigin(); !ready.ok) {
        return ready;
    }
    entry.origin = origin_;
    return AddOwn(table, QStringLiteral("origin"),
                  [&](sql::Failure& failure, int64_t number, int& stored) {
                      entry.number = number;
                      // The number of rows stored goes back to AddOwn, which treats anything but 1
                      // as a failure.
                      return InsertRecords(failure, table, columns, count,
                                           std::vector<Entry>{entry}, bind, stored);
                  });
}

// Entries keep the origin and number their own archive gave them, so the store needs no origin
// here. They share one transaction: a failure at the last entry takes back the ones before it.
template <typename Entry, typename BindRow>
ArchiveOutcome PgArchive::ReceiveRecords(const QString& table, const QString& columns, int count,
                                         const std::vector<Entry>& entries, BindRow bind) {
    if (entries.empty()) {
        return {};
    }
    // InsertRecords needs the counter; entries skipped as already held are a success here and are
    // not reported.
    int stored = 0;
    return InOneTransaction([&](sql::Failure& failure) {
        return InsertRecords(failure, table, columns, count, entries, bind, stored);
    });
}

// The empty origin and the 0 are placeholders that AddRecord and AddOwn replace before the insert.
ArchiveOutcome PgArchive::AddMedicine(const Medicine& medicine) {
    return AddRecord(QStringLiteral("medicines"), rows::MedicineColumns, rows::MedicineColumnCount,
                     MedicineEntry{{}, 0, medicine}, rows::BindMedicine);
}

ArchiveOutcome PgArchive::AddPersonEvent(const PersonEvent& event) {
    return AddRecord(QStringLiteral("person_events"), rows::PersonEventColumns,
                     rows::PersonEventColumnCount, PersonEventEntry{{}, 0, event},
                     rows::BindPersonEvent);
}

ArchiveOutcome PgArchive::AddReview(const FarmReview& review) {
    return AddRecord(QStringLiteral("farm_reviews"), rows::ReviewColumns, rows::ReviewColumnCount,
                     ReviewEntry{{}, 0, review}, rows::BindReview);
}

// Table, columns, count and binder must be the same set as in AddMedicine, so that own and
// received entries land alike.
ArchiveOutcome PgArchive::ReceiveMedicines(const std::vector<MedicineEntry>& entries) {
    return ReceiveRecords(QStringLiteral("medicines"), rows::MedicineColumns,
                          rows::MedicineColumnCount, entries, rows::BindMedicine);
}

ArchiveOutcome PgArchive::ReceivePersonEvents(const std::vector<PersonEventEntry>& entries) {
    return ReceiveRecords(QStringLiteral("person_events"), rows::PersonEventColumns,
                          rows::PersonEventColumnCount, entries, rows::BindPersonEvent);
}

ArchiveOutcome PgArchive::ReceiveReviews(const std::vector<ReviewEntry>& entries) {
    return ReceiveRecords(QStringLiteral("farm_reviews"), rows::ReviewColumns,
                          rows::ReviewColumnCount, entries, rows::BindReview);
}

}  // namespace kv4100
