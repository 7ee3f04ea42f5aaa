#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

#include "archive/ArchiveReplica.h"

namespace kv4100 {

// How the schema of an archive file to take in stands to this program's. A newer one is read by
// a newer program only; an older one is brought up when the program opens it as its archive,
// never by taking it in, which must leave the file as it is.
enum class SchemaFit { Same, Older, Newer };
SchemaFit FitOfSchema(int fileVersion, int ourVersion);

// One chain of read-outs of a machine, or one archive's numbered entries of a machine (notes,
// handovers, parameter snapshots and writes), as the file to take in holds it and this archive.
struct HeldChain {
    ExchangeKind kind = ExchangeKind::ReadOuts;
    QString serial;
    QString origin;
    int64_t inFile = 0;  // the newest read-out's sequence or the newest entry's number
    int64_t here = 0;
    // Read-outs, where both hold any: the links of the read-out both should have alike, the
    // newer of the two ends' lower one. Equal while the chain is one.
    QByteArray fileLink;
    QByteArray hereLink;
    QString computer;  // where the file's newest read-out of the chain was made
};

// Why a file is not taken in, for one chain.
struct ImportObstacle {
    enum class Why {
        // The file carries this archive's own chain further than this archive holds it: a copy of
        // this archive recorded on elsewhere, and both would go on under one name.
        ContinuesThisArchive,
        // The file and this archive hold different read-outs under one number of a chain.
        WentTwoWays,
    };
    Why why = Why::ContinuesThisArchive;
    HeldChain chain;
};

// The chains that keep the file out: everything or nothing is taken in.
std::vector<ImportObstacle> ImportObstacles(const QString& ownOrigin,
                                            const std::vector<HeldChain>& chains);
// The obstacle as a line in the installed language; `file` as the file is named.
QString ImportObstacleText(const ImportObstacle& obstacle, const QString& file);

}  // namespace kv4100
