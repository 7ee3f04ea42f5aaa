/*
 * Turns counts and digests of both stores into German sentences, one for each read-out that
 * differs. The laptop's read-outs are grouped into chains by machine and origin, the server's
 * digests for those chains are fetched in a single call, and each read-out is then held against
 * the laptop's own digests. A differing read-out can be mended on the way, after which its chain
 * is asked for again. The first failing store call ends the run with its outcome, and sentences
 * already added to the list stay there.
 */
#include "sync/ServerComparison.h"

#include <QCoreApplication>
#include <map>
#include <utility>
#include <vector>

#include "archive/RecordsDigest.h"
#include "archive/SqliteArchive.h"
#include "server/PgArchive.h"

namespace kv4100 {
namespace {

// Gives the free functions here a tr() with its own translation context, since none of them
// belongs to a QObject.
struct ComparisonText {
    Q_DECLARE_TR_FUNCTIONS(ServerComparison)
};

// How the server's records of one log differ from the laptop's: "5 Kastrationen fehlen dort".
QString LogDifference(int64_t here, const QByteArray& hereDigest, int64_t there,
                      const QByteArray& thereDigest, bool castrations) {
    // Counts are compared before digests, so the text can say how many records are missing: 10
    // here and 5 there gives "5 Kastrationen fehlen dort". One missing record needs its own
    // sentence because noun and verb change.
    if (there < here) {
        const int64_t missing = here - there;
        if (missing == 1) {
            return castrations ? ComparisonText::tr("1 Kastration fehlt dort")
                               : ComparisonText::tr("1 Tagesaufzeichnung fehlt dort");
        }
        return castrations ? ComparisonText::tr("%1 Kastrationen fehlen dort").arg(missing)
                           : ComparisonText::tr("%1 Tagesaufzeichnungen fehlen dort").arg(missing);
    }
    if (there > here) {
        return castrations
                   ? ComparisonText::tr("dort %1 Kastrationen mehr als hier").arg(there - here)
                   : ComparisonText::tr("dort %1 Tagesaufzeichnungen mehr als hier")
                         .arg(there - here);
    }
    // Reached only with equal counts, so a differing digest means that the contents differ.
    if (hereDigest != thereDigest) {
        return castrations ? ComparisonText::tr("die Kastrationen weichen ab")
                           : ComparisonText::tr("die Tagesaufzeichnungen weichen ab");
    }
    return QString();
}

// An empty result means that both logs agree, and the caller relies on this. If both differ, the
// castrations come first, separated from the daily records by a comma.
QString Difference(const RecordsDigest& here, const RecordsDigest& there) {
    QStringList parts;
    for (const QString& part :
         {LogDifference(here.castrations, here.castrationsSha256, there.castrations,
                        there.castrationsSha256, true),
          LogDifference(here.daily, here.dailySha256, there.daily, there.dailySha256, false)}) {
        if (!part.isEmpty()) {
            parts << part;
        }
    }
    return parts.join(QStringLiteral(", "));
}

}  // namespace

ArchiveOutcome CompareWithServer(SqliteArchive& local, PgArchive& server, bool repair,
                                 QStringList& differences) {
    // Every chain of every machine, machine by machine; the server is asked once for all of them.
    std::vector<std::pair<ChainKey, std::vector<int>>> chains;
    for (const ArchivedMachine& machine : local.Machines()) {
        // Sequence numbers count within one origin, so the same number from two origins means two
        // read-outs and must not share a list.
        std::map<QString, std::vector<int>> byOrigin;
        for (const ArchivedReadOut& a : local.ReadOuts(machine.serial)) {
            byOrigin[a.origin].push_back(a.sequence);
        }
        for (auto& chain : byOrigin) {
            chains.emplace_back(ChainKey{machine.serial, chain.first}, std::move(chain.second));
        }
    }
    std::vector<ChainKey> keys;
    for (const auto& chain : chains) {
        keys.push_back(chain.first);
    }
    std::map<ChainKey, ChainDigests> heldAll;
    if (const ArchiveOutcome read = server.HeldDigests(keys, heldAll); !read.ok) {
        return read;
    }
    // The digest of no records, used for a read-out that has no entry among the laptop's digests,
    // so that it compares as zero records instead of being skipped.
    const RecordsDigest none = DigestOf({});
    for (const auto& chain : chains) {
        const QString& serial = chain.first.first;
        const QString& origin = chain.first.second;
        // A chain missing from the server's answer becomes an empty map here, which makes
        // serverEnd 0.
        const ChainDigests& held = heldAll[chain.first];
        ChainDigests own;
        if (const ArchiveOutcome read = local.RecordDigests(serial, origin, own); !read.ok) {
            return read;
        }
        // Read-outs the server has not taken yet wait for the next exchange.
        const int serverEnd = held.empty() ? 0 : held.rbegin()->first;
        for (const int sequence : chain.second) {
            // Only gaps below the server's last number count as missing. With 1 to 5 here and 1, 2
            // and 4 there, number 3 is reported and number 5 is passed over.
            if (sequence > serverEnd) {
                continue;
            }
            const QString where = ComparisonText::tr("Gerät %1, Auslesung Nr. %2")
                                      .arg(serial, QString::number(sequence));
            const auto at = held.find(sequence);
            if (at == held.end()) {
                differences << where + QStringLiteral(": ") +
                                   ComparisonText::tr("die Auslesung fehlt dort");
                continue;
            }
            const auto mine = own.find(sequence);
            const RecordsDigest& here = mine == own.end() ? none : mine->second;
            QString difference = Difference(here, at->second);
            // Read-outs missing altogether have already left the loop above, so only those present
            // on both sides reach the mending.
            if (!difference.isEmpty() && repair) {
                ReadOutEvidence evidence;
                if (const ArchiveOutcome read =
                        local.Evidence(serial, {origin, sequence}, evidence);
                    !read.ok) {
                    return read;
                }
                QStringList kept;
                if (const ArchiveOutcome mended = server.Mend(evidence, kept); !mended.ok) {
                    return mended;
                }
                // The digests fetched at the start are outdated once Mend has run, so this chain
                // is read afresh before judging what still differs.
                std::map<ChainKey, ChainDigests> after;
                if (const ArchiveOutcome read = server.HeldDigests({chain.first}, after);
                    !read.ok) {
                    return read;
                }
                difference = Difference(here, after[chain.first][sequence]);
                // What Mend put into kept replaces the recomputed difference and is named even if
                // the digests now agree.
                if (!kept.isEmpty()) {
                    difference = kept.join(QStringLiteral(", "));
                }
            }
            if (!difference.isEmpty()) {
                differences << where + QStringLiteral(": ") + difference;
            }
        }
    }
    return {};
}

}  // namespace kv4100
