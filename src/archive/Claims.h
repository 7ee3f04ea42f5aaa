#pragma once

#include <QString>
#include <cstdint>

#include "archive/EvidenceChain.h"

namespace kv4100 {

// A castration that read-outs of several chains added is held once; the other read-outs' claims
// to it keep their bytes beside it. A claim stands only for a record the archive holds: a held
// record moved among the claims (and out of every count) would leave every link intact and the
// record gone from every page. Fed the castrations in the chain's order, where a record's
// claims follow it, the check finds such a claim.
class ClaimCheck {
  public:
    // False for a claim to a record the archive does not hold.
    bool Take(const StoredCastration& record, bool held);

  private:
    bool any_ = false;
    QString datumZeit_;
    int64_t nummer_ = 0;
    int64_t kanal_ = 0;
};

}  // namespace kv4100
