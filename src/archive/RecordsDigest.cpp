/*
 * Reduces a read-out's evidence to a count and a SHA-256 per log; the bodies are hashed in the
 * order the evidence lists them, so the same records in another order give another hash.
 */
#include "archive/RecordsDigest.h"

#include <QCryptographicHash>

namespace kv4100 {

RecordsDigest DigestOf(const ReadOutEvidence& evidence) {
    RecordsDigest digest;
    QCryptographicHash castrations(QCryptographicHash::Sha256);
    for (const StoredCastration& c : evidence.castrations) {
        castrations.addData(c.body);
    }
    QCryptographicHash daily(QCryptographicHash::Sha256);
    for (const StoredDaily& d : evidence.daily) {
        daily.addData(d.body);
    }
    digest.castrations = int64_t(evidence.castrations.size());
    // Without records this is the SHA-256 of no bytes, which differs from the empty array of a
    // default RecordsDigest.
    digest.castrationsSha256 = castrations.result();
    digest.daily = int64_t(evidence.daily.size());
    digest.dailySha256 = daily.result();
    return digest;
}

}  // namespace kv4100
