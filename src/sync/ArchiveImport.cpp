/*
 * Merges an archive file into this archive in two phases: checks that take nothing from the file,
 * then the exchange. The checks run in a fixed order: the file exists, its schema version fits, it
 * opens, its chains verify, and their ends fit what is held here. Each one that fails returns with
 * a result of its own, so TakeIn runs only for a file that passed them all. The figures in the
 * closing message come from the exchange's report and from counting the castrations before and
 * after it.
 */
#include "sync/ArchiveImport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <map>

#include "archive/ArchiveBackup.h"
#include "archive/ImportRules.h"
#include "archive/SqliteFile.h"
#include "sync/ArchiveFileExchange.h"

namespace kv4100 {
namespace {

// Gives the free functions in this namespace a tr() with the context ArchiveImport, under which
// translations of their sentences are looked up.
struct Text {
    Q_DECLARE_TR_FUNCTIONS(ArchiveImport)
};

using Result = ImportOutcome::Result;

QString Native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// Builds the outcomes that end an import early. The counts keep their default of 0 unless the
// caller fills them in afterwards, as the branch for a partly taken file does.
ImportOutcome Outcome(Result result, const QString& message, const QStringList& details = {}) {
    ImportOutcome outcome;
    outcome.result = result;
    outcome.message = message;
    outcome.details = details;
    return outcome;
}

// Adds up the count the store keeps for each machine, so the difference between two calls is what
// came in between them.
int64_t CastrationsHeld(ArchiveStore& store) {
    int64_t held = 0;
    for (const ArchivedMachine& m : store.Machines()) {
        held += m.castrations;
    }
    return held;
}

// The read-outs of a machine by chain and number.
std::map<ReadOutRef, ArchivedReadOut> ReadOutsByRef(ArchiveStore& store, const QString& serial) {
    std::map<ReadOutRef, ArchivedReadOut> byRef;
    for (const ArchivedReadOut& r : store.ReadOuts(serial)) {
        byRef.emplace(r.Ref(), r);
    }
    return byRef;
}

// How far the file and this archive hold each chain the file holds; of the numbered entries
// only this archive's own, the only ones that can clash.
ArchiveOutcome HeldChains(SqliteArchive& here, SqliteArchive& theirs,
                          std::vector<HeldChain>& chains) {
    for (const ExchangeKind kind :
         {ExchangeKind::ReadOuts, ExchangeKind::Notes, ExchangeKind::Complications,
          ExchangeKind::Handovers, ExchangeKind::Snapshots, ExchangeKind::Writes,
          ExchangeKind::Medicines, ExchangeKind::PersonEvents, ExchangeKind::Reviews}) {
        std::vector<ExchangeEnd> fileEnds;
        std::vector<ExchangeEnd> hereEnds;
        if (const ArchiveOutcome read = theirs.Ends(kind, fileEnds); !read.ok) {
            return read;
        }
        if (const ArchiveOutcome read = here.Ends(kind, hereEnds); !read.ok) {
            return read;
        }
        // A chain is known by machine and origin together; the serial number alone would mix the
        // chains of two laptops that read the same machine.
        std::map<std::pair<QString, QString>, int64_t> held;
        for (const ExchangeEnd& e : hereEnds) {
            held[{e.serial, e.origin}] = e.last;
        }
        // Filled once per machine, on its first chain, because several chains can belong to one
        // machine. For the other kinds both maps stay empty.
        std::map<QString, std::map<ReadOutRef, ArchivedReadOut>> fileReadOuts;
        std::map<QString, std::map<ReadOutRef, ArchivedReadOut>> hereReadOuts;
        for (const ExchangeEnd& e : fileEnds) {
            HeldChain chain;
            chain.kind = kind;
            chain.serial = e.serial;
            chain.origin = e.origin;
            chain.inFile = e.last;
            const auto at = held.find({e.serial, e.origin});
            // 0 stands for a chain this archive holds nothing of.
            chain.here = at == held.end() ? 0 : at->second;
            if (kind != ExchangeKind::ReadOuts) {
                if (e.origin == here.Origin()) {
                    chains.push_back(chain);
                }
                continue;
            }
            if (!fileReadOuts.contains(e.serial)) {
                fileReadOuts[e.serial] = ReadOutsByRef(theirs, e.serial);
                hereReadOuts[e.serial] = ReadOutsByRef(here, e.serial);
            }
            const auto& inFile = fileReadOuts[e.serial];
            const auto& inHere = hereReadOuts[e.serial];
            // The links are taken at the highest number both sides hold, the last place where they
            // can be compared. With 7 read-outs in the file and 5 here, both links come from
            // number 5. A link stays unset when that side has no read-out under the number.
            const int both = int(std::min(chain.inFile, chain.here));
            if (const auto r = inFile.find({e.origin, both}); r != inFile.end()) {
                chain.fileLink = r->second.link;
            }
            if (const auto r = inHere.find({e.origin, both}); r != inHere.end()) {
                chain.hereLink = r->second.link;
            }
            // The computer is that of the file's newest read-out in the chain, number 7 in the
            // example, not that of the shared one.
            if (const auto r = inFile.find({e.origin, int(chain.inFile)}); r != inFile.end()) {
                chain.computer = r->second.readOut.computer;
            }
            chains.push_back(chain);
        }
    }
    return {};
}

// German needs a form of its own for one; 0 takes the plural, "0 Auslesungen".
QString ReadOutCount(int count) {
    return count == 1 ? Text::tr("1 Auslesung") : Text::tr("%1 Auslesungen").arg(count);
}

QString EntryCount(int count) {
    return count == 1 ? Text::tr("1 Eintrag") : Text::tr("%1 Einträge").arg(count);
}

}  // namespace

ImportOutcome ImportArchive(SqliteArchive& here, const QString& file,
                            const ArchiveSync::Progress& progress) {
    if (!QFileInfo(file).isFile()) {
        return Outcome(Result::Unreadable,
                       Text::tr("Die Datei %1 gibt es nicht.").arg(Native(file)));
    }
    {
        // The version is read first through a plain file handle, so that a file of another schema
        // gets its own explanation before it is opened as an archive. The braces end the probe's
        // life before `theirs` is created.
        SqliteFile probe(file, SqliteFile::Access::Read);
        const std::optional<int> version = probe.SchemaVersion();
        // Has to precede FitOfSchema, which needs a value: a missing version has none, and 0 is
        // reported as no archive instead of an older one.
        if (!version || *version == 0) {
            return Outcome(Result::Unreadable,
                           Text::tr("%1 ist kein Archiv dieses Programms.").arg(Native(file)));
        }
        switch (FitOfSchema(*version, SqliteArchive::SchemaVersion)) {
            case SchemaFit::Newer:
                return Outcome(Result::SchemaDiffers,
                               Text::tr("%1 stammt von einer neueren Version des Programms; "
                                        "nur eine neuere Version übernimmt es.")
                                   .arg(Native(file)));
            case SchemaFit::Older:
                return Outcome(Result::SchemaDiffers,
                               Text::tr("%1 stammt von einer älteren Version des Programms und "
                                        "muss erst umgestellt werden: einmal mit diesem Programm "
                                        "als Archiv öffnen (KV4100_ARCHIVE=%1 kv4100-cli archive "
                                        "verify), dann übernehmen.")
                                   .arg(Native(file)));
            case SchemaFit::Same:
                break;
        }
    }
    SqliteArchive theirs(file, SqliteArchive::DefaultBusyTimeout, SqliteArchive::Use::LookOnly);
    if (const ArchiveOutcome opened = theirs.Open(); !opened.ok) {
        return Outcome(Result::Unreadable, opened.message);
    }
    if (!here.IsOpen()) {
        // IsOpen decides, not the outcome: an Open that reports a problem but leaves the archive
        // open lets the import go on.
        if (const ArchiveOutcome opened = here.Open(); !here.IsOpen()) {
            return Outcome(Result::NotTaken, opened.message);
        }
    }
    const QString refused =
        Text::tr("%1 wird nicht übernommen; nichts davon kam in dieses Archiv.").arg(Native(file));
    // Has to come before the exchange, because what the exchange stores stays: there is no undoing
    // an import halfway.
    if (const QStringList broken = BrokenChainLines(theirs); !broken.isEmpty()) {
        return Outcome(Result::Refused,
                       Text::tr("%1 wird nicht übernommen: eine Beweiskette darin ist nicht "
                                "intakt; nichts davon kam in dieses Archiv.")
                           .arg(Native(file)),
                       broken);
    }
    std::vector<HeldChain> chains;
    if (const ArchiveOutcome read = HeldChains(here, theirs, chains); !read.ok) {
        return Outcome(Result::NotTaken, read.message);
    }
    // All chains are judged together, so the details list each obstacle found and not just the
    // first.
    const std::vector<ImportObstacle> obstacles = ImportObstacles(here.Origin(), chains);
    if (!obstacles.empty()) {
        QStringList why;
        for (const ImportObstacle& o : obstacles) {
            why << ImportObstacleText(o, file);
        }
        return Outcome(Result::Refused, refused, why);
    }

    // Must be counted before TakeIn, or the records it brings would be missing from the
    // difference.
    const int64_t before = CastrationsHeld(here);
    const SyncReport taken = TakeIn(here, theirs, progress);
    // A run can end with ok and still have refused something; that too is not a complete import.
    // The sentence then quotes the first refusal, otherwise the message of the failure.
    if (!taken.ok || !taken.refused.isEmpty()) {
        ImportOutcome outcome = Outcome(
            Result::NotTaken,
            Text::tr("%1 ist nicht ganz übernommen; was kam, bleibt, und ein neuer Versuch holt "
                     "den Rest: %2")
                .arg(Native(file), taken.ok ? taken.refused.first() : taken.message),
            taken.refused);
        outcome.readOuts = taken.readOutsReceived;
        outcome.entries = taken.entriesReceived;
        return outcome;
    }
    ImportOutcome outcome;
    outcome.readOuts = taken.readOutsReceived;
    outcome.entries = taken.entriesReceived;
    // With 1200 castrations held before and 1350 after, 150 are reported as new.
    outcome.castrations = CastrationsHeld(here) - before;
    // The result stays Done, its default; a second import of the same file ends here.
    if (outcome.readOuts == 0 && outcome.entries == 0) {
        outcome.message =
            Text::tr("In %1 ist nichts, was dieses Archiv nicht schon hat.").arg(Native(file));
        return outcome;
    }
    const QString readOuts = Text::tr("%1 mit %2 neuen Kastrationen")
                                 .arg(ReadOutCount(outcome.readOuts),
                                      QLocale().toString(qlonglong(outcome.castrations)));
    // The texts are filled in by one arg call with several arguments. Chained calls would also
    // replace a place marker such as %2 that happens to stand in the file's path.
    outcome.message = outcome.entries == 0
                          ? Text::tr("Aus %1 übernommen: %2.").arg(Native(file), readOuts)
                          : Text::tr(
                                "Aus %1 übernommen: %2; dazu %3 (Bemerkungen, Übergaben, Betriebe, "
                                "Parameter).")
                                .arg(Native(file), readOuts, EntryCount(outcome.entries));
    return outcome;
}

}  // namespace kv4100
