/*
 * Translates between statement columns and the archive's structs, so that both stores share one
 * column order. Decoders read by position from `first`, which lets a statement select columns of
 * its own ahead of the shared list; binders hand over their values in that same order. A changed
 * column therefore has to change in the list, the decoder and the binder together. Nothing here
 * steps or runs a statement; that stays with the caller.
 */
#include "archive/ArchiveRows.h"

#include <algorithm>
#include <cstring>

#include "archive/StoreKeys.h"

namespace kv4100::rows {
namespace {

// Only a missing value becomes null, and the null still carries the type int; a value of 0 is
// bound as 0.
QVariant Optional(const std::optional<int32_t>& value) {
    return value ? QVariant(*value) : QVariant(QMetaType(QMetaType::Int));
}

}  // namespace

// The braces fill the struct by member order. Number and channel are both read as 64-bit integers,
// so swapping them would still compile.
StoredCastration Castration(const sql::Statement& row, int first) {
    return {row.Text(first), row.Int64(first + 1), row.Int64(first + 2), row.Bytes(first + 3)};
}

// The flag at `first` + 4 goes with the count before it and keeps an unknown count apart from a
// counted 0. With `first` = 2 the date is column 2 and the body column 7.
StoredDaily Daily(const sql::Statement& row, int first) {
    return {row.Text(first),      row.Int64(first + 1), row.Int64(first + 2),
            row.Int64(first + 3), row.Bool(first + 4),  row.Bytes(first + 5)};
}

StoredUnreadable Unreadable(const sql::Statement& row, int first) {
    return {row.Text(first), row.Int64(first + 1), row.Text(first + 2), row.Bytes(first + 3)};
}

// Fills only the fields named in ReadOutColumns; serial number, sequence and link are not among
// them and have to come from elsewhere in the caller's row.
ReadOut ReadOutFields(const sql::Statement& row, int first) {
    ReadOut r;
    r.pcTime = ReadOutPcTimeFromText(row.Text(first));
    r.deviceTime = ReadOutDeviceTimeFromText(row.Text(first + 1));
    r.computer = row.Text(first + 2);
    r.user = row.Text(first + 3);
    r.toolVersion = row.Text(first + 4);
    r.log = ReadOutLogFromText(row.Text(first + 5));
    r.held = row.Int(first + 6);
    r.added = row.Int(first + 7);
    r.corrected = row.Int(first + 8);
    return r;
}

// Mirrors ReadOutFields: nine values, from the laptop's time to the corrected count. Times and log
// pass through the text forms that the decoder parses again.
void BindReadOutFields(sql::Statement& statement, const ReadOut& r) {
    statement.BindText(ReadOutPcTimeText(r.pcTime)).BindText(ReadOutDeviceTimeText(r.deviceTime));
    statement.BindText(r.computer).BindText(r.user).BindText(r.toolVersion);
    statement.BindAll(ReadOutLogText(r.log), r.held, r.added, r.corrected);
}

DayNote Note(const sql::Statement& row, int first) {
    return {row.Date(first), row.Text(first + 1), row.Text(first + 2), row.Text(first + 3),
            ReadOutPcTimeFromText(row.Text(first + 4))};
}

// The date is bound as store::DateKey gives it and read back by row.Date, so the two have to agree
// on its form.
void BindNote(sql::Statement& statement, const DayNote& note) {
    statement.Bind(store::DateKey(note.date)).BindText(note.text).BindText(note.user);
    statement.BindText(note.computer).BindText(ReadOutPcTimeText(note.written));
}

DayComplications Complications(const sql::Statement& row, int first) {
    DayComplications c;
    c.date = row.Date(first);
    // The position in `counts` decides the column, so the array has to keep the order awake,
    // breathing, circulation, allergic, death.
    for (size_t k = 0; k < c.counts.size(); ++k) {
        c.counts[k] = row.Int(first + 1 + int(k));
    }
    // With five counts and `first` = 0, the counts fill columns 1 to 5 and the texts start at 6,
    // ending with the written time at 10. Another count moves the texts along by itself, but the
    // column list and ComplicationColumnCount have to grow with it.
    const int texts = first + 1 + int(c.counts.size());
    c.person = row.Text(texts);
    c.certificate = row.Text(texts + 1);
    c.user = row.Text(texts + 2);
    c.computer = row.Text(texts + 3);
    c.written = ReadOutPcTimeFromText(row.Text(texts + 4));
    return c;
}

void BindComplications(sql::Statement& statement, const DayComplications& c) {
    statement.Bind(store::DateKey(c.date));
    for (const int count : c.counts) {
        statement.Bind(count);
    }
    statement.BindText(c.person).BindText(c.certificate).BindText(c.user);
    statement.BindText(c.computer).BindText(ReadOutPcTimeText(c.written));
}

Medicine MedicineRow(const sql::Statement& row, int first) {
    Medicine m;
    m.farm = row.Text(first);
    m.name = row.Text(first + 1);
    m.since = row.Date(first + 2);
    m.supplier = row.Text(first + 3);
    m.proof = row.Text(first + 4);
    m.vet = row.Text(first + 5);
    // Empty when the column is null, so that no stated withdrawal period is not read as one of 0
    // days.
    m.withdrawalDays = row.OptionalInt(first + 6);
    m.dose = row.Text(first + 7);
    m.inUse = row.Bool(first + 8);
    m.user = row.Text(first + 9);
    m.computer = row.Text(first + 10);
    m.written = ReadOutPcTimeFromText(row.Text(first + 11));
    return m;
}

void BindMedicine(sql::Statement& statement, const Medicine& m) {
    statement.BindText(m.farm).BindText(m.name).Bind(store::DateKey(m.since));
    statement.BindText(m.supplier).BindText(m.proof).BindText(m.vet);
    // The counterpart of OptionalInt in MedicineRow: a missing period is bound as null, a period
    // of 0 days as 0.
    statement.Bind(m.withdrawalDays ? QVariant(*m.withdrawalDays) : QVariant());
    statement.BindText(m.dose).Bind(m.inUse).BindText(m.user).BindText(m.computer);
    statement.BindText(ReadOutPcTimeText(m.written));
}

PersonEvent PersonEventRow(const sql::Statement& row, int first) {
    PersonEvent e;
    e.person = row.Text(first);
    e.kind = PersonEventKindFromKey(row.Text(first + 1)).value_or(PersonEventKind::Certified);
    e.date = row.Date(first + 2);
    e.certificate = row.Text(first + 3);
    e.user = row.Text(first + 4);
    e.computer = row.Text(first + 5);
    e.written = ReadOutPcTimeFromText(row.Text(first + 6));
    return e;
}

// The kind is stored as its key rather than its enum value, so reordering the enumerators does not
// change the meaning of stored rows.
void BindPersonEvent(sql::Statement& statement, const PersonEvent& e) {
    statement.BindText(e.person).BindText(PersonEventKey(e.kind)).Bind(store::DateKey(e.date));
    statement.BindText(e.certificate).BindText(e.user).BindText(e.computer);
    statement.BindText(ReadOutPcTimeText(e.written));
}

FarmReview ReviewRow(const sql::Statement& row, int first) {
    return {row.Text(first),
            row.Date(first + 1),
            row.Text(first + 2),
            row.Text(first + 3),
            row.Text(first + 4),
            row.Text(first + 5),
            ReadOutPcTimeFromText(row.Text(first + 6))};
}

void BindReview(sql::Statement& statement, const FarmReview& r) {
    statement.BindText(r.farm).Bind(store::DateKey(r.date)).BindText(r.vet);
    statement.BindText(r.remark).BindText(r.user).BindText(r.computer);
    statement.BindText(ReadOutPcTimeText(r.written));
}

// Binds nine values without the serial number, which the caller has to bind itself. The origin
// comes from `readOutOrigin`, not from the handover's own field, because a store may keep it in
// another form.
void BindHandover(sql::Statement& statement, const Handover& h, const QString& readOutOrigin) {
    statement.BindText(h.farm).BindAll(store::DateKey(h.from), store::DateKey(h.to));
    statement.BindText(ReadOutPcTimeText(h.created)).BindText(h.user).BindText(h.computer);
    // A null byte array would be bound as SQL NULL; a handover without a link is stored with an
    // empty one instead.
    statement.BindAll(h.readOut, h.link.isNull() ? QByteArray("") : h.link).BindText(readOutOrigin);
}

// The serial number is not among HandoverColumns, so the caller passes in the one it selected by.
// The origin comes back as the store keeps it.
Handover HandoverRow(const sql::Statement& row, const QString& serial, int first) {
    return Handover{serial,
                    row.Text(first),
                    row.Date(first + 1),
                    row.Date(first + 2),
                    ReadOutPcTimeFromText(row.Text(first + 3)),
                    row.Text(first + 4),
                    row.Text(first + 5),
                    row.Int(first + 6),
                    row.Bytes(first + 7),
                    row.Text(first + 8)};
}

// Leaves the snapshot's values unfilled; the caller has to add them. The time goes through the
// history text form, not the one read-outs use.
ParamSnapshot Snapshot(const sql::Statement& row, int first) {
    ParamSnapshot s;
    s.serial = row.Text(first);
    s.taken = {store::HistoryTimeFromText(row.Text(first + 1)), row.Text(first + 2),
               row.Text(first + 3)};
    return s;
}

ParamWrite Write(const sql::Statement& row, int first) {
    ParamWrite w;
    w.serial = row.Text(first);
    w.written = {store::HistoryTimeFromText(row.Text(first + 1)), row.Text(first + 2),
                 row.Text(first + 3)};
    // Tells what kind of origin the write had, not which archive numbered it; that name belongs to
    // WriteEntry.
    w.origin = WriteOriginFromText(row.Text(first + 4));
    w.index = row.Int(first + 5);
    // The value before and the value read back may each be missing; the written value is always
    // read as a number.
    w.before = row.OptionalInt(first + 6);
    w.value = row.Int(first + 7);
    w.readBack = row.OptionalInt(first + 8);
    return w;
}

void BindWrite(sql::Statement& statement, const ParamWrite& w) {
    statement.Bind(w.serial).BindText(store::HistoryTimeText(w.written.pcTime));
    statement.BindText(w.written.computer).BindText(w.written.user);
    statement.BindAll(WriteOriginText(w.origin), w.index, Optional(w.before), w.value,
                      Optional(w.readBack));
}

// Copies the stored bytes into the record first, because DecodeAufzKBody takes its input from the
// record. The smaller of the two sizes limits the copy: a longer body is cut off at the end of
// record.Body, a shorter one fills only its beginning.
CastrationRecord DecodedCastration(const QByteArray& body) {
    CastrationRecord record;
    std::memcpy(record.Body, body.constData(),
                std::min<size_t>(sizeof record.Body, size_t(body.size())));
    DecodeAufzKBody(record);
    return record;
}

}  // namespace kv4100::rows
