/*
 * Works out what a merge of a download or of another store's read-out changes in an archive. For a
 * download, a plan gives the key span to look up, and what the archive holds there goes into
 * NewCastrations or MergeDailyVersions. MergedReadOut then takes the records to add and computes
 * the link that chains the read-out to the one before it. On the receiving side JudgeReceived
 * recomputes that link, while SplitReceivedCastrations and PlaceDaily sort out the records. The
 * plans hold pointers into the caller's records, so those must stay alive and unmoved until the
 * merge is done.
 */
#include "archive/MergeRules.h"

#include <algorithm>

#include "archive/StoreKeys.h"

namespace kv4100 {

using store::BodyBytes;
using store::DateKey;
using store::DateTimeKey;
using store::RecordKey;
using store::Widen;

CastrationMergePlan PlanCastrationMerge(const std::vector<CastrationRecord>& records) {
    CastrationMergePlan plan;
    plan.candidates.reserve(records.size());
    for (const CastrationRecord& r : records) {
        if (r.Nummer <= 0) {
            continue;
        }
        plan.candidates.push_back({&r, DateTimeKey(r.DatumZeit)});
        const QString& key = plan.candidates.back().key;
        // A record with an empty key stays a candidate, but the empty key sorts before any other
        // and would pull `earliest` down to it. `latest` needs no such check, since an empty key
        // never wins the maximum.
        if (!key.isEmpty() && (plan.earliest.isEmpty() || key < plan.earliest)) {
            plan.earliest = key;
        }
        plan.latest = std::max(plan.latest, key);
    }
    return plan;
}

std::vector<StoredCastration> NewCastrations(const CastrationMergePlan& plan, QSet<QString> held) {
    std::vector<const CastrationMergePlan::Candidate*> archivable;
    for (const CastrationMergePlan::Candidate& c : plan.candidates) {
        // A record the download lists twice is stored once.
        const QString key = RecordKey(c.key, c.record->Nummer, c.record->Kanal);
        if (!held.contains(key)) {
            held.insert(key);
            archivable.push_back(&c);
        }
    }
    // Repeats are gone by now, so no two entries agree in all three fields and the result does not
    // depend on the order of the download. Records with an empty key come first.
    std::sort(archivable.begin(), archivable.end(), [](const auto* a, const auto* b) {
        if (a->key != b->key) {
            return a->key < b->key;
        }
        if (a->record->Nummer != b->record->Nummer) {
            return a->record->Nummer < b->record->Nummer;
        }
        return a->record->Kanal < b->record->Kanal;
    });
    std::vector<StoredCastration> stored;
    stored.reserve(archivable.size());
    for (const auto* c : archivable) {
        stored.push_back({c->key, c->record->Nummer, c->record->Kanal,
                          BodyBytes(c->record->Body, sizeof c->record->Body)});
    }
    return stored;
}

ReceivedCastrations SplitReceivedCastrations(const std::vector<StoredCastration>& records,
                                             QSet<QString> held) {
    ReceivedCastrations split;
    for (const StoredCastration& c : records) {
        const QString key = RecordKey(c.datumZeit, c.nummer, c.kanal);
        if (held.contains(key)) {
            split.claims.push_back(c);
        } else {
            // The key joins the working copy of `held`, so a new record listed twice goes to
            // `fresh` the first time and to `claims` the second.
            held.insert(key);
            split.fresh.push_back(c);
        }
    }
    return split;
}

std::pair<QString, QString> CastrationSpan(const std::vector<StoredCastration>& records) {
    QString earliest;
    QString latest;
    for (const StoredCastration& c : records) {
        if (!c.datumZeit.isEmpty() && (earliest.isEmpty() || c.datumZeit < earliest)) {
            earliest = c.datumZeit;
        }
        latest = std::max(latest, c.datumZeit);
    }
    return {earliest, latest};
}

// The total also counts castrations without a date-time, so Count() can exceed the sum over the
// days. One on 2024-03-07 at channel 1, one that day at channel 5 and one undated give a count of
// 3 and the day row {2, 1, 0, 0}.
void CastrationTally::Add(const QString& datumZeit, int64_t kanal) {
    ++count_;
    if (datumZeit.isEmpty()) {
        return;
    }
    // A day seen for the first time starts with four zeros.
    std::array<int, 4>& day = days_[datumZeit.left(10)];
    ++day[0];
    if (kanal >= 1 && kanal <= 3) {
        ++day[size_t(kanal)];
    }
    Widen(first_, last_, datumZeit);
}

void CastrationTally::Add(const std::vector<StoredCastration>& records) {
    for (const StoredCastration& c : records) {
        Add(c.datumZeit, c.kanal);
    }
}

std::vector<std::pair<QString, std::array<int, 4>>> CastrationTally::DayRows() const {
    return {days_.begin(), days_.end()};
}

DailyMergePlan PlanDailyMerge(const std::vector<DailyRecord>& records) {
    DailyMergePlan plan;
    for (const DailyRecord& r : records) {
        if (r.Nummer > 0 && r.Datum.isValid()) {
            plan.records.push_back(&r);
            Widen(plan.earliest, plan.latest, DateKey(r.Datum));
        }
    }
    return plan;
}

// Starts from the held versions and lays the download's records over them in turn, so several
// records for one day end as a single change. With 40 held for a day and 42, then 43 in the
// download, the change carries 43 and `corrected` rises by one at most.
DailyMerge MergeDailyVersions(const DailyMergePlan& plan, const std::map<QString, HeldDaily>& held,
                              const DailyVersionRank& incomingRank) {
    struct Version {
        StoredDaily stored;
        bool held = false;     // the archive's version before this read-out
        bool changed = false;  // this read-out's version, new or correcting
        DailyVersionRank heldRank;
    };
    std::map<QString, Version> byDate;
    for (const auto& entry : held) {
        byDate[entry.first] = {entry.second.stored, true, false, entry.second.rank};
    }
    DailyMerge merge;
    for (const DailyRecord* r : plan.records) {
        const StoredDaily incoming{DateKey(r->Datum), r->Nummer,
                                   r->ZStand,         r->Anzahl,
                                   r->AnzahlKnown,    BodyBytes(r->Body, sizeof r->Body)};
        // try_emplace leaves an existing entry alone. The first record of a day the archive lacks
        // is taken as it is, even with an unknown count; a further one for that day goes through
        // the comparison below.
        auto [at, isNew] = byDate.try_emplace(incoming.datum, Version{incoming, false, true, {}});
        if (isNew) {
            ++merge.added;
            continue;
        }
        Version& v = at->second;
        // A different `zstand` is enough even when the counts agree. A record equal in both to a
        // known version changes nothing.
        if (incoming.anzahlKnown && (!v.stored.anzahlKnown || v.stored.anzahl != incoming.anzahl ||
                                     v.stored.zstand != incoming.zstand)) {
            // `changed` is still false only at the first correction of a held day, so the day is
            // counted once. A version that does not stand over the held one is not counted, but is
            // still handed back, with `stands` false.
            if (v.held && !v.changed && StandsOver(incomingRank, v.heldRank)) {
                ++merge.corrected;
            }
            v.stored = incoming;
            v.stored.anzahlKnown = true;
            v.changed = true;
        }
    }
    for (const auto& entry : byDate) {
        const Version& v = entry.second;
        if (v.changed) {
            merge.changes.push_back(
                {v.stored, v.held, !v.held || StandsOver(incomingRank, v.heldRank)});
        }
    }
    return merge;
}

DailyPlacement PlaceDaily(const DailyVersionRank& incoming,
                          const std::optional<DailyVersionRank>& standing) {
    if (!standing) {
        return DailyPlacement::New;
    }
    return StandsOver(incoming, *standing) ? DailyPlacement::Stands : DailyPlacement::Beside;
}

// Must stay the same test as the first one in JudgeReceived. If it were false for a number up to
// the end, no link would be looked up and a read-out already held would be judged a gap.
bool NeedsHeldLink(const ReadOutEvidence& evidence, int endSequence) {
    return evidence.readOut.sequence <= endSequence;
}

// With the store's end at 5, number 3 is compared with the link held under 3, number 6 is checked
// as the next in the chain, and number 7 is a gap because 6 has to come first.
ReceiveVerdict JudgeReceived(const ReadOutEvidence& evidence, int endSequence,
                             const QByteArray& endLink, const std::optional<QByteArray>& heldLink) {
    const ArchivedReadOut& r = evidence.readOut;
    if (r.sequence <= endSequence) {
        if (!heldLink) {
            return ReceiveVerdict::Gap;
        }
        return *heldLink == r.link ? ReceiveVerdict::Held : ReceiveVerdict::Conflict;
    }
    if (r.sequence != endSequence + 1) {
        return ReceiveVerdict::Gap;
    }
    // The read-out before it in its chain is not the one this store holds: the chain went two
    // ways from there.
    if (evidence.previousLink != endLink) {
        return ReceiveVerdict::Conflict;
    }
    // Both sides agree on the previous link here, so a difference lies in the read-out's own
    // content or link and not in a chain that split earlier.
    if (EvidenceLink(endLink, evidence) != r.link) {
        return ReceiveVerdict::Mismatch;
    }
    return ReceiveVerdict::Take;
}

std::optional<Refusal> RefusalOf(ReceiveVerdict verdict) {
    switch (verdict) {
        case ReceiveVerdict::Gap:
            return Refusal::Gap;
        case ReceiveVerdict::Conflict:
            return Refusal::Conflict;
        case ReceiveVerdict::Mismatch:
            return Refusal::Mismatch;
        case ReceiveVerdict::Take:
        case ReceiveVerdict::Held:
            break;
    }
    return std::nullopt;
}

ReadOutEvidence MergedReadOut(const QString& serial, const QString& origin, int sequence,
                              const ReadOut& readOut, const QByteArray& previousLink,
                              std::vector<StoredCastration> castrations,
                              std::vector<StoredDaily> daily,
                              std::vector<StoredUnreadable> unreadable) {
    ReadOutEvidence evidence;
    evidence.castrations = std::move(castrations);
    evidence.daily = std::move(daily);
    evidence.unreadable = std::move(unreadable);
    evidence.previousLink = previousLink;
    ArchivedReadOut& r = evidence.readOut;
    r.serial = serial;
    r.origin = origin;
    r.sequence = sequence;
    r.readOut = readOut;
    // Computed last, once the records and the other fields are in place; a field set afterwards
    // could leave a link that JudgeReceived finds to be a mismatch.
    r.link = EvidenceLink(previousLink, evidence);
    return evidence;
}

QString OriginNames::Stored(const QString& origin) const {
    return origin == own_ ? QStringLiteral("") : origin;
}

// Reverses Stored: with "A" as the own origin, "A" is kept as empty and comes back as "A", while
// "B" passes unchanged both ways.
QString OriginNames::Named(const QString& stored) const {
    return stored.isEmpty() ? own_ : stored;
}

}  // namespace kv4100
