/*
 * Writes a selection of an archive's machines and period into a new archive file. ExportArchive
 * settles which machines go in, ExportSource works out how far each chain of entries goes, and
 * TakeIn then copies from that filtered view into a fresh SqliteArchive as if it were exchanging
 * with another archive. ExportSource::Prepare must succeed before the view is read, since Ends and
 * the reading methods answer from what it collected. The file is built at a pending path and goes
 * to the target only through the final check.
 */
#include "sync/ArchiveExport.h"

#include <QCoreApplication>
#include <QDir>
#include <QSet>
#include <algorithm>
#include <map>

#include "archive/SqliteFile.h"
#include "sync/ArchiveFileExchange.h"

namespace kv4100 {
namespace {

struct Text {
    Q_DECLARE_TR_FUNCTIONS(ArchiveExport)
};

using ChainKey = std::pair<QString, QString>;  // serial, origin

// An open end of a period; the day after the latest still has four digits, as the keys do.
const QDate EarliestDay(1900, 1, 1);
const QDate LatestDay(9998, 12, 31);

// The archive as the export shows it to the exchange: only the machines chosen, each chain up to
// its newest read-out of the period, the notes and handovers up to the newest of the period,
// their farms; no parameter history, which is the practice's, not the farm's. Only read.
class ExportSource final : public ArchiveReplica {
  public:
    ExportSource(SqliteArchive& source, QStringList machines, ExportRequest request)
        : source_(source), machines_(std::move(machines)), request_(std::move(request)) {}

    // Reads what goes in.
    ArchiveOutcome Prepare() {
        // The order matters: ChooseEntries takes only machines that already have an end in
        // readOutEnds_, so run first it would find none and the export would hold no notes,
        // complications or handovers.
        for (const QString& serial : machines_) {
            if (const ArchiveOutcome chosen = ChooseReadOuts(serial); !chosen.ok) {
                return chosen;
            }
        }
        for (const ExchangeKind kind :
             {ExchangeKind::Notes, ExchangeKind::Complications, ExchangeKind::Handovers}) {
            if (const ArchiveOutcome chosen = ChooseEntries(kind); !chosen.ok) {
                return chosen;
            }
        }
        return ChooseFarmRecords();
    }

    // Judged by read-outs alone. Notes or handovers cannot make up for it, because they are chosen
    // only for machines with a read-out end.
    bool Empty() const { return readOutEnds_.empty(); }

    QString Origin() const override { return source_.Origin(); }
    QString SubjectName() const override { return source_.SubjectName(); }

    ArchiveOutcome Ends(ExchangeKind kind, std::vector<ExchangeEnd>& ends) override {
        ends.clear();
        if (kind == ExchangeKind::ReadOuts) {
            ends = readOutEnds_;
        } else if (!OfMachine(kind)) {
            // For these kinds the serial field of an end holds the key of a farm or a person, so
            // it is checked against the sets from ChooseFarmRecords. Their chains are not
            // shortened to the period.
            const ArchiveOutcome read = source_.Ends(kind, ends);
            std::erase_if(ends, [&](const ExchangeEnd& e) { return !Exported(kind, e.serial); });
            // A machine kind that ChooseEntries does not collect has no place in entryEnds_. It
            // reports no ends and still succeeds.
            return read;
        } else if (const auto at = entryEnds_.find(kind); at != entryEnds_.end()) {
            for (const auto& [key, last] : at->second) {
                ends.push_back({key.first, key.second, last, {}});
            }
        }
        return {};
    }
    ArchiveOutcome Evidence(const QString& serial, const ReadOutRef& readOut,
                            ReadOutEvidence& evidence) override {
        return source_.Evidence(serial, readOut, evidence);
    }
    ArchiveOutcome NotesAfter(const QString& serial, const QString& origin, int64_t after,
                              std::vector<NoteEntry>& notes) override {
        // The source returns everything after `after`, also past the period, so Cut has to follow.
        // Without it the entries would reach further than the end that Ends gave for the same
        // chain.
        const ArchiveOutcome read = source_.NotesAfter(serial, origin, after, notes);
        Cut(notes, ExchangeKind::Notes, serial, origin);
        return read;
    }
    ArchiveOutcome ComplicationsAfter(const QString& serial, const QString& origin, int64_t after,
                                      std::vector<ComplicationEntry>& entries) override {
        const ArchiveOutcome read = source_.ComplicationsAfter(serial, origin, after, entries);
        Cut(entries, ExchangeKind::Complications, serial, origin);
        return read;
    }
    ArchiveOutcome HandoversAfter(const QString& serial, const QString& origin, int64_t after,
                                  std::vector<HandoverEntry>& handovers) override {
        const ArchiveOutcome read = source_.HandoversAfter(serial, origin, after, handovers);
        Cut(handovers, ExchangeKind::Handovers, serial, origin);
        return read;
    }
    ArchiveOutcome MedicinesAfter(const QString& farm, const QString& origin, int64_t after,
                                  std::vector<MedicineEntry>& entries) override {
        // Cleared here because the source is not asked at all for a farm outside the export;
        // otherwise the caller would read what an earlier call left in the vector.
        entries.clear();
        return Exported(ExchangeKind::Medicines, farm)
                   ? source_.MedicinesAfter(farm, origin, after, entries)
                   : ArchiveOutcome{};
    }
    ArchiveOutcome PersonEventsAfter(const QString& person, const QString& origin, int64_t after,
                                     std::vector<PersonEventEntry>& entries) override {
        entries.clear();
        return Exported(ExchangeKind::PersonEvents, person)
                   ? source_.PersonEventsAfter(person, origin, after, entries)
                   : ArchiveOutcome{};
    }
    ArchiveOutcome ReviewsAfter(const QString& farm, const QString& origin, int64_t after,
                                std::vector<ReviewEntry>& entries) override {
        entries.clear();
        return Exported(ExchangeKind::Reviews, farm)
                   ? source_.ReviewsAfter(farm, origin, after, entries)
                   : ArchiveOutcome{};
    }
    ArchiveOutcome SnapshotsAfter(const QString&, const QString&, int64_t,
                                  std::vector<SnapshotEntry>& snapshots) override {
        snapshots.clear();
        return {};
    }
    ArchiveOutcome WritesAfter(const QString&, const QString&, int64_t,
                               std::vector<WriteEntry>& writes) override {
        writes.clear();
        return {};
    }
    ArchiveOutcome FarmsAfter(const QString& serial, const QString& origin, int64_t after,
                              std::vector<FarmEntry>& farms) override {
        // Checked against the machines, not against farms_, since these entries are keyed by
        // serial number.
        farms.clear();
        return machines_.contains(serial) ? source_.FarmsAfter(serial, origin, after, farms)
                                          : ArchiveOutcome{};
    }
    ArchiveOutcome Farms(std::vector<FarmEntry>& farms) override {
        const ArchiveOutcome read = source_.Farms(farms);
        std::erase_if(farms, [this](const FarmEntry& f) { return !machines_.contains(f.serial); });
        return read;
    }

    // The archive the export is made from takes nothing.
    ArchiveOutcome Receive(const ReadOutEvidence&) override { return NotTaken(); }
    ArchiveOutcome ReceiveNotes(const std::vector<NoteEntry>& e) override { return None(e); }
    ArchiveOutcome ReceiveComplications(const std::vector<ComplicationEntry>& e) override {
        return None(e);
    }
    ArchiveOutcome ReceiveHandovers(const std::vector<HandoverEntry>& e) override {
        return None(e);
    }
    ArchiveOutcome ReceiveSnapshots(const std::vector<SnapshotEntry>& e) override {
        return None(e);
    }
    ArchiveOutcome ReceiveWrites(const std::vector<WriteEntry>& e) override { return None(e); }
    ArchiveOutcome ReceiveMedicines(const std::vector<MedicineEntry>& e) override {
        return None(e);
    }
    ArchiveOutcome ReceivePersonEvents(const std::vector<PersonEventEntry>& e) override {
        return None(e);
    }
    ArchiveOutcome ReceiveReviews(const std::vector<ReviewEntry>& e) override { return None(e); }
    ArchiveOutcome ReceiveFarms(const std::vector<FarmEntry>& e, QStringList&) override {
        return None(e);
    }

  private:
    static ArchiveOutcome NotTaken() {
        return {false, Text::tr("Das Archiv, aus dem exportiert wird, nimmt nichts auf."), 0, 0, 0};
    }
    template <typename Entry>
    static ArchiveOutcome None(const std::vector<Entry>& entries) {
        // An empty batch asks for nothing to be stored and so succeeds; a single entry is enough
        // for a refusal.
        return entries.empty() ? ArchiveOutcome{} : NotTaken();
    }

    ArchiveOutcome ChooseReadOuts(const QString& serial) {
        // The reads below return plain lists and report trouble only through TakeReadFailure.
        // Taking it here first discards an older failure, so that the one checked after the reads
        // belongs to them.
        source_.TakeReadFailure();
        const std::vector<ArchivedReadOut> readOuts = source_.ReadOuts(serial);
        std::vector<ReadOutRef> chosen;
        if (request_.WholeTime()) {
            for (const ArchivedReadOut& r : readOuts) {
                chosen.push_back(r.Ref());
            }
        } else {
            // An open side is filled with the outermost day: a request from 2024-03-01 with no end
            // asks for 2024-03-01 to 9998-12-31.
            chosen = source_.ReadOutsOfPeriod(serial, request_.from.value_or(EarliestDay),
                                              request_.to.value_or(LatestDay));
        }
        if (const QString failure = source_.TakeReadFailure(); !failure.isEmpty()) {
            return {false, failure, 0, 0, 0};
        }
        for (const auto& end : ChainEndsToExport(chosen)) {
            const auto& origin = end.first;
            const auto& last = end.second;
            // The end also needs the link of its last read-out. It is looked up in the full list,
            // by origin and sequence together, because read-outs of different origins can share a
            // sequence number. If none matches, the link stays empty.
            const auto at = std::find_if(
                readOuts.begin(), readOuts.end(),
                [&](const ArchivedReadOut& r) { return r.origin == origin && r.sequence == last; });
            readOutEnds_.push_back(
                {serial, origin, last, at == readOuts.end() ? QByteArray() : at->link});
        }
        return {};
    }

    // Finds for each chain of this kind the last entry number that goes out. All three kinds are
    // reduced to a number with a first and a last day, so that EntriesEndToExport can apply the
    // same rule to each.
    ArchiveOutcome ChooseEntries(ExchangeKind kind) {
        std::vector<ExchangeEnd> ends;
        if (const ArchiveOutcome read = source_.Ends(kind, ends); !read.ok) {
            return read;
        }
        for (const ExchangeEnd& end : ends) {
            // A machine without a read-out in the export gets no entries either, even if some fall
            // within the period.
            const bool exported =
                std::any_of(readOutEnds_.begin(), readOutEnds_.end(),
                            [&](const ExchangeEnd& r) { return r.serial == end.serial; });
            if (!exported) {
                continue;
            }
            std::vector<DatedEntry> dated;
            if (kind == ExchangeKind::Notes) {
                std::vector<NoteEntry> notes;
                // Reading after 0 fetches the chain from its start, as the end can be found only
                // with the dates of all its entries.
                if (const ArchiveOutcome read =
                        source_.NotesAfter(end.serial, end.origin, 0, notes);
                    !read.ok) {
                    return read;
                }
                for (const NoteEntry& n : notes) {
                    // A note belongs to one day, which serves as both ends of its span; a handover
                    // below has a real span from its first to its last day.
                    dated.push_back({n.number, n.note.date, n.note.date});
                }
            } else if (kind == ExchangeKind::Complications) {
                std::vector<ComplicationEntry> entries;
                if (const ArchiveOutcome read =
                        source_.ComplicationsAfter(end.serial, end.origin, 0, entries);
                    !read.ok) {
                    return read;
                }
                for (const ComplicationEntry& c : entries) {
                    dated.push_back({c.number, c.complications.date, c.complications.date});
                }
            } else {
                std::vector<HandoverEntry> handovers;
                if (const ArchiveOutcome read =
                        source_.HandoversAfter(end.serial, end.origin, 0, handovers);
                    !read.ok) {
                    return read;
                }
                for (const HandoverEntry& h : handovers) {
                    dated.push_back({h.number, h.handover.from, h.handover.to});
                }
            }
            // Only an end above 0 is stored. A chain with nothing to export is therefore absent
            // from entryEnds_, which keeps it out of Ends and makes Cut drop its entries.
            if (const int64_t last = EntriesEndToExport(dated, request_); last > 0) {
                entryEnds_[kind][{end.serial, end.origin}] = last;
            }
        }
        return {};
    }

    // The farms the chosen machines were entered for go with them, with their medicines and
    // reviews, and the trained persons their days' entries name, with their certificates,
    // checks and courses; the whole history of each, as settings are.
    ArchiveOutcome ChooseFarmRecords() {
        source_.TakeReadFailure();
        for (const QString& serial : machines_) {
            // Goes through the whole farm history, not just the present farm: a machine entered
            // first for farm A and later for farm B brings the medicines and reviews of both.
            for (const FarmEntry& f : source_.FarmHistory(serial)) {
                farms_.insert(f.farm);
            }
            // Asks for all days and not for the period of the request, so a person named only on a
            // day outside it is included as well.
            const std::vector<DayComplications> days =
                source_.Complications(serial, EarliestDay, LatestDay);
            for (const DayComplications& day : days) {
                persons_.insert(day.person);
            }
        }
        // Checked once after all machines. Returning here keeps a partly read set of farms and
        // persons from passing as the full one.
        if (const QString failure = source_.TakeReadFailure(); !failure.isEmpty()) {
            return {false, failure, 0, 0, 0};
        }
        return {};
    }

    bool Exported(ExchangeKind kind, const QString& key) const {
        return kind == ExchangeKind::PersonEvents ? persons_.contains(key) : farms_.contains(key);
    }

    template <typename Entry>
    void Cut(std::vector<Entry>& entries, ExchangeKind kind, const QString& serial,
             const QString& origin) const {
        // Stays 0 when the chain has no stored end, which removes every entry numbered 1 or
        // higher. With an end of 5 and a read after 3 that returned 4, 5, 6 and 7, the entries 4
        // and 5 remain.
        int64_t last = 0;
        if (const auto at = entryEnds_.find(kind); at != entryEnds_.end()) {
            if (const auto end = at->second.find({serial, origin}); end != at->second.end()) {
                last = end->second;
            }
        }
        std::erase_if(entries, [last](const Entry& e) { return e.number > last; });
    }

    SqliteArchive& source_;
    QStringList machines_;
    ExportRequest request_;
    std::vector<ExchangeEnd> readOutEnds_;
    std::map<ExchangeKind, std::map<ChainKey, int64_t>> entryEnds_;
    QSet<QString> farms_;
    QSet<QString> persons_;
};

QString Native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// The request names nothing to write.
ArchiveFileOutcome Failed(const QString& message) {
    return {false, message, {}, true};
}

}  // namespace

ArchiveFileOutcome ExportArchive(SqliteArchive& source, const ExportRequest& request,
                                 const QString& target) {
    // Comes before the source is opened or a file is created, so a refused target costs nothing
    // and changes nothing.
    if (auto refused = RefuseArchiveAsTarget(target, source.Location())) {
        return *refused;
    }
    if (!source.IsOpen()) {
        // What decides is whether the archive is open afterwards, not the outcome's ok; the
        // outcome only supplies the message.
        if (const ArchiveOutcome opened = source.Open(); !source.IsOpen()) {
            return Failed(opened.message);
        }
    }
    source.TakeReadFailure();
    std::vector<MachineOfFarm> machines;
    for (const ArchivedMachine& m : source.Machines()) {
        machines.push_back({m.serial, source.Farm(m.serial)});
    }
    // Covers the machine list and each farm lookup in the loop. Without it a failed read would
    // look like an archive with fewer machines, and the messages below would blame the request.
    if (const QString failure = source.TakeReadFailure(); !failure.isEmpty()) {
        return Failed(failure);
    }
    const QString archive = Native(source.Location());
    // Asked before the selection is made, so a serial number the archive does not hold ends the
    // export with its name instead of being left out silently.
    if (const QStringList missing = MissingSerials(machines, request); !missing.isEmpty()) {
        return Failed(Text::tr("Das Gerät %1 ist nicht im Archiv %2.")
                          .arg(missing.join(QStringLiteral(", ")), archive));
    }
    const QStringList chosen = MachinesToExport(machines, request);
    if (chosen.isEmpty()) {
        return Failed(request.farm ? Text::tr("Im Archiv %1 ist kein Gerät des Betriebs „%2“.")
                                         .arg(archive, *request.farm)
                                   : Text::tr("Im Archiv %1 ist kein Gerät.").arg(archive));
    }
    // Keeps a reference to the source, which therefore has to stay open until TakeIn is done.
    ExportSource selection(source, chosen, request);
    if (const ArchiveOutcome prepared = selection.Prepare(); !prepared.ok) {
        return Failed(prepared.message);
    }
    if (selection.Empty()) {
        // An open side of the period appears as "…" in the message, so a request for the whole
        // time reads "von … bis …".
        return Failed(
            Text::tr("Die gewählten Geräte haben keine Aufzeichnung von %1 bis %2.")
                .arg(request.from ? request.from->toString(Qt::ISODate) : QStringLiteral("…"),
                     request.to ? request.to->toString(Qt::ISODate) : QStringLiteral("…")));
    }
    // From here on failures go through `pending`, which owns the unfinished file; the plain Failed
    // above is for the time before it exists.
    PendingArchiveFile pending(PendingArchiveFile::Kind::Export, target);
    if (pending.Failure()) {
        return *pending.Failure();
    }
    {
        // The block ends the life of `written` before the next one opens the same file through a
        // connection of its own.
        SqliteArchive written(pending.Path());
        if (const ArchiveOutcome opened = written.Open(); !opened.ok) {
            return pending.Failed(opened.message);
        }
        const SyncReport taken = TakeIn(written, selection);
        // A single refused item fails the whole export, even when the exchange itself reports ok,
        // so that no incomplete file is handed over. The first refusal becomes the message.
        if (!taken.ok || !taken.refused.isEmpty()) {
            return pending.Failed(taken.ok ? taken.refused.first() : taken.message);
        }
    }
    {
        SqliteFile file(pending.Path(), SqliteFile::Access::Write);
        if (!file.KeepJournalOnlyWhileWriting()) {
            return pending.WriteFailed(file);
        }
    }
    // The lambda only words the success message, with `holds` supplied by the check. It captures
    // by reference and is meant to be called before this function returns.
    return pending.CheckAndPlace([&](const QString& holds) {
        return Text::tr("Exportiert nach %1 (%2); die Datei ist geprüft.")
            .arg(Native(target), holds);
    });
}

}  // namespace kv4100
