#pragma once

#include <QString>

#include "archive/ArchiveStore.h"
#include "archive/EvidenceChain.h"
#include "archive/FarmDuties.h"
#include "archive/ReadOut.h"
#include "archive/SqlStatement.h"
#include "history/ServiceRecords.h"
#include "records/CastrationRecord.h"

// The rows both stores read, decoded once. Each decoder reads its columns from `first` on, in
// the order its column list names them; the stores' statements select them so.
namespace kv4100::rows {

// datumzeit, nummer, kanal, body
inline const QString CastrationColumns = QStringLiteral("datumzeit, nummer, kanal, body");
StoredCastration Castration(const sql::Statement& row, int first = 0);

// datum, nummer, zstand, anzahl, anzahl_known, body
inline const QString DailyColumns =
    QStringLiteral("datum, nummer, zstand, anzahl, anzahl_known, body");
StoredDaily Daily(const sql::Statement& row, int first = 0);

// log_kind, nummer, datum, body
inline const QString UnreadableColumns = QStringLiteral("log_kind, nummer, datum, body");
StoredUnreadable Unreadable(const sql::Statement& row, int first = 0);

// pc_time, device_time, computer, user_name, tool_version, log_kind, held, added, corrected
inline const QString ReadOutColumns = QStringLiteral(
    "pc_time, device_time, computer, user_name, tool_version, log_kind, held,"
    " added, corrected");
ReadOut ReadOutFields(const sql::Statement& row, int first = 0);
// Binds the read-out's fields in the order of ReadOutColumns, empty texts as texts.
void BindReadOutFields(sql::Statement& statement, const ReadOut& readOut);

// datum, note, user_name, computer, written
inline const QString NoteColumns = QStringLiteral("datum, note, user_name, computer, written");
DayNote Note(const sql::Statement& row, int first = 0);
void BindNote(sql::Statement& statement, const DayNote& note);

// datum, awake, breathing, circulation, allergic, death, person, certificate, user_name,
// computer, written
inline const QString ComplicationColumns = QStringLiteral(
    "datum, awake, breathing, circulation, allergic, death, person, certificate, user_name,"
    " computer, written");
inline constexpr int ComplicationColumnCount = 11;
DayComplications Complications(const sql::Statement& row, int first = 0);
void BindComplications(sql::Statement& statement, const DayComplications& complications);

// farm, name, since, supplier, proof, vet, withdrawal, dose, used, user_name, computer, written
inline const QString MedicineColumns = QStringLiteral(
    "farm, name, since, supplier, proof, vet, withdrawal, dose, used, user_name, computer,"
    " written");
inline constexpr int MedicineColumnCount = 12;
Medicine MedicineRow(const sql::Statement& row, int first = 0);
void BindMedicine(sql::Statement& statement, const Medicine& medicine);

// person, event, datum, certificate, user_name, computer, written
inline const QString PersonEventColumns =
    QStringLiteral("person, event, datum, certificate, user_name, computer, written");
inline constexpr int PersonEventColumnCount = 7;
PersonEvent PersonEventRow(const sql::Statement& row, int first = 0);
void BindPersonEvent(sql::Statement& statement, const PersonEvent& event);

// farm, datum, vet, remark, user_name, computer, written
inline const QString ReviewColumns =
    QStringLiteral("farm, datum, vet, remark, user_name, computer, written");
inline constexpr int ReviewColumnCount = 7;
FarmReview ReviewRow(const sql::Statement& row, int first = 0);
void BindReview(sql::Statement& statement, const FarmReview& review);

// farm, date_from, date_to, created, user_name, computer, readout, link, readout_origin; the
// origin of the read-out as the store keeps it.
inline const QString HandoverColumns = QStringLiteral(
    "farm, date_from, date_to, created, user_name, computer, readout, link,"
    " readout_origin");
Handover HandoverRow(const sql::Statement& row, const QString& serial, int first = 0);
// `readOutOrigin`: the chain of the read-out it rests on, as the store keeps it.
void BindHandover(sql::Statement& statement, const Handover& handover,
                  const QString& readOutOrigin);

// serial, pc_time, computer, user_name: a snapshot without its values
inline const QString SnapshotColumns = QStringLiteral("serial, pc_time, computer, user_name");
ParamSnapshot Snapshot(const sql::Statement& row, int first = 0);

// serial, pc_time, computer, user_name, origin, param, value_before, value_written,
// value_read_back
inline const QString WriteColumns = QStringLiteral(
    "serial, pc_time, computer, user_name, origin, param, value_before,"
    " value_written, value_read_back");
ParamWrite Write(const sql::Statement& row, int first = 0);
void BindWrite(sql::Statement& statement, const ParamWrite& write);

// A castration record decoded from its stored body.
CastrationRecord DecodedCastration(const QByteArray& body);

}  // namespace kv4100::rows
