/*
 * Judges whether an archive file may be taken in. ImportObstacles compares how far the file and
 * this archive hold each chain and returns the chains that stand in the way, an empty list meaning
 * none does; ImportObstacleText then words one of them for the user. Nothing here reads or changes
 * a file or an archive.
 */
#include "archive/ImportRules.h"

#include <QCoreApplication>
#include <QDir>
#include <algorithm>

namespace kv4100 {
namespace {

struct Text {
    Q_DECLARE_TR_FUNCTIONS(ImportRules)
};

}  // namespace

SchemaFit FitOfSchema(int fileVersion, int ourVersion) {
    return fileVersion > ourVersion   ? SchemaFit::Newer
           : fileVersion < ourVersion ? SchemaFit::Older
                                      : SchemaFit::Same;
}

std::vector<ImportObstacle> ImportObstacles(const QString& ownOrigin,
                                            const std::vector<HeldChain>& chains) {
    std::vector<ImportObstacle> obstacles;
    for (const HeldChain& c : chains) {
        // Tested first, so each chain gives at most one obstacle: an own chain that is longer in
        // the file is reported as continued, even if its links differ too. An own chain that is
        // not longer still goes on to the comparison of links.
        if (c.origin == ownOrigin && c.inFile > c.here) {
            // Links are compared only where both sides hold a read-out. With 7 in the file and 5
            // here, they are those of number 5; a chain one side lacks has no common read-out.
            obstacles.push_back({ImportObstacle::Why::ContinuesThisArchive, c});
        } else if (c.kind == ExchangeKind::ReadOuts && std::min(c.inFile, c.here) > 0 &&
                   c.fileLink != c.hereLink) {
            obstacles.push_back({ImportObstacle::Why::WentTwoWays, c});
        }
    }
    return obstacles;
}

QString ImportObstacleText(const ImportObstacle& obstacle, const QString& file) {
    const HeldChain& c = obstacle.chain;
    const QString where = QDir::toNativeSeparators(file);
    if (obstacle.why == ImportObstacle::Why::WentTwoWays) {
        return Text::tr(
                   "Gerät %1: Auslesung Nr. %2 (Rechner %3) ist in %4 eine andere als in "
                   "diesem Archiv; die Beweiskette ging zwei Wege (wurde ein Archiv "
                   "kopiert?).")
            .arg(c.serial, QString::number(std::min(c.inFile, c.here)), c.computer, where);
    }
    if (c.kind == ExchangeKind::ReadOuts) {
        // Names just the read-outs this archive lacks: with 4 here, 5 in the file gives "Nr. 5"
        // and 7 gives "Nr. 5 bis 7".
        const QString readOuts =
            c.inFile == c.here + 1
                ? Text::tr("Auslesung Nr. %1").arg(c.inFile)
                : Text::tr("Auslesungen Nr. %1 bis %2").arg(c.here + 1).arg(c.inFile);
        return Text::tr(
                   "Gerät %1: %2 setzt die Beweiskette dieses Archivs fort (%3); eine Kopie "
                   "dieses Archivs wurde anderswo weitergeführt.")
            .arg(c.serial, where, readOuts);
    }
    // Reached for numbered entries only, as read-outs have returned above.
    return Text::tr(
               "Gerät %1: %2 hält Einträge dieses Archivs (Bemerkungen, Übergaben oder "
               "Parameter), die es selbst nicht hat; eine Kopie dieses Archivs wurde "
               "anderswo weitergeführt.")
        .arg(c.serial, where);
}

}  // namespace kv4100
