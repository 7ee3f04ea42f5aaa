#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <array>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "archive/ArchiveReplica.h"
#include "archive/DailyVersions.h"
#include "archive/EvidenceChain.h"
#include "archive/ReadOut.h"
#include "records/CastrationRecord.h"
#include "records/DailyRecord.h"

// What both stores decide when they take a download or another store's read-out, over plain
// values: the stores read what they hold, hand it here, and write what comes back.
namespace kv4100 {

// A castration download made ready for a merge: the records that carry a number, each with its
// date-time key, and the span of keys they cover, so that a store reads what it holds of them
// in one range ("" for a download without a dated record).
struct CastrationMergePlan {
    struct Candidate {
        const CastrationRecord* record = nullptr;
        QString key;
    };
    std::vector<Candidate> candidates;
    QString earliest;
    QString latest;
};
CastrationMergePlan PlanCastrationMerge(const std::vector<CastrationRecord>& records);

// The records of the plan the archive does not hold (`held`: their RecordKey), each once, in the
// chain's order (date-time, number, channel), as they are stored.
std::vector<StoredCastration> NewCastrations(const CastrationMergePlan& plan, QSet<QString> held);

// The castrations of another store's read-out, against what this store holds (`held`: their
// RecordKey): those it stores, and those it holds already, which are the read-out's claims.
struct ReceivedCastrations {
    std::vector<StoredCastration> fresh;
    std::vector<StoredCastration> claims;
};
ReceivedCastrations SplitReceivedCastrations(const std::vector<StoredCastration>& records,
                                             QSet<QString> held);
// The span of date-time keys the records cover ("" for none), as a store reads what it holds.
std::pair<QString, QString> CastrationSpan(const std::vector<StoredCastration>& records);

// The castrations a store adds, counted per day and channel for the day counts, and the span of
// days they cover for the machine list.
class CastrationTally {
  public:
    void Add(const QString& datumZeit, int64_t kanal);
    void Add(const std::vector<StoredCastration>& records);
    // Per day ("2024-03-07"): all, left, right, middle; in date order.
    const std::map<QString, std::array<int, 4>>& Days() const { return days_; }
    std::vector<std::pair<QString, std::array<int, 4>>> DayRows() const;
    const QString& First() const { return first_; }
    const QString& Last() const { return last_; }
    int Count() const { return count_; }

  private:
    std::map<QString, std::array<int, 4>> days_;
    QString first_;
    QString last_;
    int count_ = 0;
};

// A daily download made ready for a merge: the records with a number and a date, and the span of
// days they cover.
struct DailyMergePlan {
    std::vector<const DailyRecord*> records;
    QString earliest;
    QString latest;
};
DailyMergePlan PlanDailyMerge(const std::vector<DailyRecord>& records);

// A day's standing version as the store holds it, with its rank.
struct HeldDaily {
    StoredDaily stored;
    DailyVersionRank rank;
};

// What a daily merge stores for a day: a version new to the archive, or one that corrects the
// held version (`stands`: it stands over it; otherwise it is kept beside it).
struct DailyChange {
    StoredDaily stored;
    bool held = false;  // the archive held a version of the day before
    bool stands = true;
};
struct DailyMerge {
    std::vector<DailyChange> changes;  // by date
    int added = 0;                     // days new to the archive
    int corrected = 0;                 // held days whose standing count this read-out changes
};
// A count becomes known, or a later download corrects it; an unknown count never replaces a
// known one. `incoming` is the rank of the merging read-out's versions (its PC time as stored).
DailyMerge MergeDailyVersions(const DailyMergePlan& plan, const std::map<QString, HeldDaily>& held,
                              const DailyVersionRank& incoming);

// Where a store puts a received daily version: a day it has no version of, over the standing
// one, or beside it.
enum class DailyPlacement { New, Stands, Beside };
DailyPlacement PlaceDaily(const DailyVersionRank& incoming,
                          const std::optional<DailyVersionRank>& standing);

// Whether a store takes another store's read-out. `endSequence` and `endLink` are the store's
// end of the read-out's chain; `heldLink` the link it holds under the read-out's number, which
// the store needs to look up only where that number is not after its end
// (NeedsHeldLink).
enum class ReceiveVerdict { Take, Held, Gap, Conflict, Mismatch };
bool NeedsHeldLink(const ReadOutEvidence& evidence, int endSequence);
ReceiveVerdict JudgeReceived(const ReadOutEvidence& evidence, int endSequence,
                             const QByteArray& endLink, const std::optional<QByteArray>& heldLink);
// The refusal a verdict is; none for Take and Held.
std::optional<Refusal> RefusalOf(ReceiveVerdict verdict);

// A merge's read-out with its link: the fields the store recorded and the records it added, in
// the chain's order, after `previousLink`.
ReadOutEvidence MergedReadOut(const QString& serial, const QString& origin, int sequence,
                              const ReadOut& readOut, const QByteArray& previousLink,
                              std::vector<StoredCastration> castrations,
                              std::vector<StoredDaily> daily,
                              std::vector<StoredUnreadable> unreadable);

// How an archive keeps origins: its own entries under an empty origin (numbered by their row),
// those of other archives under theirs; outside, every entry is named by its archive's origin.
class OriginNames {
  public:
    explicit OriginNames(QString own = QString()) : own_(std::move(own)) {}
    const QString& Own() const { return own_; }
    QString Stored(const QString& origin) const;
    QString Named(const QString& stored) const;

  private:
    QString own_;
};

}  // namespace kv4100
