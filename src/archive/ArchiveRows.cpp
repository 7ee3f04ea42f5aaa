#include "archive/ArchiveRows.h"

#include <algorithm>
#include <cstring>

#include "archive/StoreKeys.h"

namespace kv4100::rows {
namespace {

// Empty texts are bound as texts: a null would read back the same but is no stored byte.
QString Text(const QString& value) {
    return value.isNull() ? QStringLiteral("") : value;
}

QVariant Optional(const std::optional<int32_t>& value) {
    return value ? QVariant(*value) : QVariant(QMetaType(QMetaType::Int));
}

}  // namespace

StoredCastration Castration(const sql::Statement& row, int first) {
    return {row.Text(first), row.Int64(first + 1), row.Int64(first + 2), row.Bytes(first + 3)};
}

StoredDaily Daily(const sql::Statement& row, int first) {
    return {row.Text(first),      row.Int64(first + 1), row.Int64(first + 2),
            row.Int64(first + 3), row.Bool(first + 4),  row.Bytes(first + 5)};
}

StoredUnreadable Unreadable(const sql::Statement& row, int first) {
    return {row.Text(first), row.Int64(first + 1), row.Text(first + 2), row.Bytes(first + 3)};
}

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

void BindReadOutFields(QSqlQuery& query, const ReadOut& r) {
    query.addBindValue(Text(ReadOutPcTimeText(r.pcTime)));
    query.addBindValue(Text(ReadOutDeviceTimeText(r.deviceTime)));
    query.addBindValue(Text(r.computer));
    query.addBindValue(Text(r.user));
    query.addBindValue(Text(r.toolVersion));
    query.addBindValue(ReadOutLogText(r.log));
    query.addBindValue(r.held);
    query.addBindValue(r.added);
    query.addBindValue(r.corrected);
}

DayNote Note(const sql::Statement& row, int first) {
    return {row.Date(first), row.Text(first + 1), row.Text(first + 2), row.Text(first + 3),
            ReadOutPcTimeFromText(row.Text(first + 4))};
}

void BindNote(QSqlQuery& query, const DayNote& note) {
    query.addBindValue(store::DateKey(note.date));
    query.addBindValue(Text(note.text));
    query.addBindValue(Text(note.user));
    query.addBindValue(Text(note.computer));
    query.addBindValue(Text(ReadOutPcTimeText(note.written)));
}

void BindHandover(QSqlQuery& query, const Handover& h, const QString& readOutOrigin) {
    query.addBindValue(Text(h.farm));
    query.addBindValue(store::DateKey(h.from));
    query.addBindValue(store::DateKey(h.to));
    query.addBindValue(Text(ReadOutPcTimeText(h.created)));
    query.addBindValue(Text(h.user));
    query.addBindValue(Text(h.computer));
    query.addBindValue(h.readOut);
    query.addBindValue(h.link.isNull() ? QByteArray("") : h.link);
    query.addBindValue(Text(readOutOrigin));
}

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
    w.origin = WriteOriginFromText(row.Text(first + 4));
    w.index = row.Int(first + 5);
    w.before = row.OptionalInt(first + 6);
    w.value = row.Int(first + 7);
    w.readBack = row.OptionalInt(first + 8);
    return w;
}

void BindWrite(QSqlQuery& query, const ParamWrite& w) {
    query.addBindValue(w.serial);
    query.addBindValue(Text(store::HistoryTimeText(w.written.pcTime)));
    query.addBindValue(Text(w.written.computer));
    query.addBindValue(Text(w.written.user));
    query.addBindValue(WriteOriginText(w.origin));
    query.addBindValue(w.index);
    query.addBindValue(Optional(w.before));
    query.addBindValue(w.value);
    query.addBindValue(Optional(w.readBack));
}

CastrationRecord DecodedCastration(const QByteArray& body) {
    CastrationRecord record;
    std::memcpy(record.Body, body.constData(),
                std::min<size_t>(sizeof record.Body, size_t(body.size())));
    DecodeAufzKBody(record);
    return record;
}

}  // namespace kv4100::rows
