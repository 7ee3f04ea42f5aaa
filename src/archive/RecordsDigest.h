#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <map>
#include <utility>

#include "archive/ArchiveReplica.h"

namespace kv4100 {

// What a store holds of one read-out's records, in a form two stores compare without sending
// the records: how many of each log and the SHA-256 of their bytes, one after the other in the
// order the read-out's link takes them.
struct RecordsDigest {
    int64_t castrations = 0;
    QByteArray castrationsSha256;
    int64_t daily = 0;
    QByteArray dailySha256;

    bool operator==(const RecordsDigest&) const = default;
};

// A chain's read-outs by their number.
using ChainDigests = std::map<int, RecordsDigest>;
// A chain: the machine's serial and the origin of its read-outs.
using ChainKey = std::pair<QString, QString>;

RecordsDigest DigestOf(const ReadOutEvidence& evidence);

}  // namespace kv4100
