/*
 * Remembers the last held castration and accepts a claim only when its time, number and kanal all
 * equal that record's.
 */
#include "archive/Claims.h"

namespace kv4100 {

bool ClaimCheck::Take(const StoredCastration& record, bool held) {
    if (held) {
        any_ = true;
        datumZeit_ = record.datumZeit;
        nummer_ = record.nummer;
        kanal_ = record.kanal;
        return true;
    }
    return any_ && record.datumZeit == datumZeit_ && record.nummer == nummer_ &&
           record.kanal == kanal_;
}

}  // namespace kv4100
