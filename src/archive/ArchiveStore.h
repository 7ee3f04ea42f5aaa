#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "archive/ArchiveIntake.h"
#include "archive/ArchiveOutcome.h"
#include "archive/DayComplications.h"
#include "archive/EvidenceChain.h"
#include "archive/FarmDuties.h"
#include "archive/FarmEntries.h"
#include "archive/ReadOut.h"
#include "history/ServiceRecords.h"
#include "records/CastrationRecord.h"
#include "records/DailyRecord.h"
#include "records/FinishedDownload.h"

namespace kv4100 {

// A machine in the archive: its serial number, the span of the days its records of either log
// cover (invalid while it has none) and how many records of each log it holds.
struct ArchivedMachine {
    QString serial;
    QDate first;
    QDate last;
    int64_t castrations = 0;
    int64_t daily = 0;
};

// One day of a machine's archived castration records, per channel.
struct CastrationDay {
    QDate date;
    int castrations = 0;
    int left = 0;
    int right = 0;
    int middle = 0;
};

// One day's archived daily record: the castrations the device counted that day, when known.
struct DailyCount {
    QDate date;
    std::optional<int> count;
};

// A record the device held that could not be read, as the archive lists it: which log, its
// number and the day it is listed under (invalid: none known).
struct ArchivedUnreadable {
    ReadOutLog log = ReadOutLog::Castrations;
    int64_t nummer = 0;
    QDate day;

    friend bool operator==(const ArchivedUnreadable&, const ArchivedUnreadable&) = default;
};

// The operator's note on a machine's day ("Bemerkungen / Komplikationen"), with who wrote it
// where and when. The newest note of a day stands; an empty one takes an earlier one back.
struct DayNote {
    QDate date;
    QString text;
    QString user;
    QString computer;
    QDateTime written;
};

// A report handed to a farm: the period it covered and the newest read-out it rests on.
struct Handover {
    QString serial;
    QString farm;
    QDate from;
    QDate to;
    QDateTime created;
    QString user;
    QString computer;
    int readOut = 0;  // sequence; 0: none
    QByteArray link;
    QString readOutOrigin;  // the chain of that read-out
};

// Receives a machine's stored records in the chain's order: castrations by date-time, number and
// channel, then every version of its daily records by date, then the records that could not be
// read; each with the read-out that stored it (sequence 0: none). A castration that read-outs of
// several chains added (two laptops that read the same ring before either had the other's
// records) is held once and handed once per read-out; `held` marks the one the machine's counts
// come from, and comes before the claims of other read-outs to it. Of a day's daily versions
// `current` marks the one that stands.
class EvidenceSink {
  public:
    virtual ~EvidenceSink() = default;
    virtual void Castration(const ReadOutRef& readOut, const StoredCastration& record,
                            bool held) = 0;
    virtual void Daily(const ReadOutRef& readOut, const StoredDaily& record, bool current) = 0;
    virtual void Unreadable(const ReadOutRef& readOut, const StoredUnreadable& record) = 0;
};

// The archive of every record downloaded from any machine, kept past the device's rings.
// Records are only ever added, never deleted; a daily count may be corrected, and the version it
// replaces is kept. Each merge is all or nothing (a failed one leaves the archive as it was) and
// is recorded as a read-out whose link chains it to the machine's read-out before.
class ArchiveStore : public ArchiveIntake {
  public:
    ~ArchiveStore() override = default;

    // Where the archive lives, as the messages name it.
    virtual QString Location() const = 0;
    // Opens the archive, creating or upgrading it as needed. A failed open leaves the store
    // unusable until the next Open.
    virtual ArchiveOutcome Open() = 0;
    virtual bool IsOpen() const = 0;

    // Every machine with a read-out, by serial number.
    virtual std::vector<ArchivedMachine> Machines() = 0;
    // The days from `from` to `to` (both included) with castration records, in date order.
    virtual std::vector<CastrationDay> CastrationDays(const QString& serial, QDate from,
                                                      QDate to) = 0;
    // The days from `from` to `to` with a daily record, in date order.
    virtual std::vector<DailyCount> DailyCounts(const QString& serial, QDate from, QDate to) = 0;
    // The castration records of those days in time order, decoded from their stored bodies.
    virtual std::vector<CastrationRecord> Castrations(const QString& serial, QDate from,
                                                      QDate to) = 0;
    // The archived daily record of `date`, if any.
    virtual std::optional<DailyRecord> Daily(const QString& serial, QDate date) = 0;
    // The records the device held that could not be read and that are listed under a day from
    // `from` to `to`, each once, by day, log and number.
    virtual std::vector<ArchivedUnreadable> Unreadable(const QString& serial, QDate from,
                                                       QDate to) = 0;

    // The machine's read-outs, chain by chain, each chain oldest first.
    virtual std::vector<ArchivedReadOut> ReadOuts(const QString& serial) = 0;
    // What the practice's server said when it took the read-out (ArchivedReadOut::received and
    // receivedBy), as a laptop's archive was told by a sync; false when the store was not told.
    virtual bool ServerReceipt(const QString& serial, const ReadOutRef& readOut,
                               QDateTime& received, QString& receivedBy) {
        Q_UNUSED(serial);
        Q_UNUSED(readOut);
        Q_UNUSED(received);
        Q_UNUSED(receivedBy);
        return false;
    }
    // The read-outs that stored a record of the period, in order.
    virtual std::vector<ReadOutRef> ReadOutsOfPeriod(const QString& serial, QDate from,
                                                     QDate to) = 0;
    // Hands every stored record of the machine to `sink`, in the chain's order.
    virtual ArchiveOutcome ReadEvidence(const QString& serial, EvidenceSink& sink) = 0;

    // The day's note (an empty text takes it back), stored beside the earlier ones.
    virtual ArchiveOutcome AddNote(const QString& serial, const DayNote& note) = 0;
    // The standing notes of the period, in date order.
    virtual std::vector<DayNote> Notes(const QString& serial, QDate from, QDate to) = 0;
    // The day's complications and person, stored beside the day's earlier entries.
    virtual ArchiveOutcome AddComplications(const QString& serial,
                                            const DayComplications& complications) = 0;
    // The standing complications entry of each day of the period that has one, in date order.
    virtual std::vector<DayComplications> Complications(const QString& serial, QDate from,
                                                        QDate to) = 0;
    // Every trained person a day's entry named, of any machine, by name, with the certificate
    // the newest entry gave.
    virtual std::vector<TrainedPerson> Persons() = 0;

    // A farm's medicine, a trained person's certificate, check or course, a farm's review of
    // the complications log: each stored beside the earlier entries, which stay.
    virtual ArchiveOutcome AddMedicine(const Medicine& medicine) = 0;
    virtual ArchiveOutcome AddPersonEvent(const PersonEvent& event) = 0;
    virtual ArchiveOutcome AddReview(const FarmReview& review) = 0;
    // Every entry of the farm's medicines (of every farm for a null `farm`), in the order the
    // store took them.
    virtual std::vector<Medicine> Medicines(const QString& farm = QString()) = 0;
    // Every trained person's entries, in the order the store took them.
    virtual std::vector<PersonEvent> PersonEvents() = 0;
    // The farm's reviews (of every farm for a null `farm`), by date.
    virtual std::vector<FarmReview> Reviews(const QString& farm = QString()) = 0;
    // The machine's farm entries in the order the store took them: where it was when.
    virtual std::vector<FarmEntry> FarmHistory(const QString& serial) = 0;

    // The farm a machine's reports are for, as last entered; empty: none yet.
    virtual QString Farm(const QString& serial) = 0;
    virtual ArchiveOutcome SetFarm(const QString& serial, const QString& farm) = 0;
    virtual ArchiveOutcome AddHandover(const Handover& handover) = 0;
    // The newest handover of the machine to the farm.
    virtual std::optional<Handover> LastHandover(const QString& serial, const QString& farm) = 0;

    // A machine's snapshots and writes, in the order they were taken and sent (those of several
    // archives side by side).
    virtual std::vector<ParamSnapshot> ParamSnapshots(const QString& serial) = 0;
    virtual std::vector<ParamWrite> ParamWrites(const QString& serial) = 0;
    // The newest snapshot of every machine that has one, by serial number.
    virtual std::vector<ParamSnapshot> NewestParamSnapshots() = 0;

    // Why a read since the last call failed (a statement the store did not take, a lost
    // connection), and forgets it; empty when every read went through. The reads above give
    // what they got, nothing when they failed: a check that must tell "none" from "not
    // readable" asks here.
    virtual QString TakeReadFailure() { return QString(); }
};

// The archive file: KV4100_ARCHIVE when set, otherwise kv4100-archive.sqlite in the user's
// application data folder.
QString DefaultArchivePath();

}  // namespace kv4100
