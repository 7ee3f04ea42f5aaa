/*
 * Passes one record's frames through the faults in a fixed order: bit flip, reordering, then
 * doubling and loss piece by piece.
 */
#include "sim/BurstFaults.h"

#include <algorithm>
#include <utility>

namespace kv4100 {

BurstFaults::BurstFaults(const SimOptions& options)
    : options_(options),
      crc_(options.seed, 1),
      reorder_(options.seed, 2),
      dup_(options.seed, 3),
      loss_(options.seed, 4),
      replyLoss_(options.seed, 5),
      statusLoss_(options.seed, 6) {}

std::vector<CanMessage> BurstFaults::Apply(std::vector<CanMessage> pieces) {
    if (pieces.empty()) {
        return pieces;
    }
    if (crc_.Chance(options_.crc)) {
        auto& piece = pieces[size_t(crc_.Between(0, int(pieces.size()) - 1))];
        // The right side is evaluated first, so the bit is drawn before the byte; swapping these
        // draws changes what a seed produces.
        piece.data[crc_.Between(0, 7)] ^= uint8_t(1u << crc_.Between(0, 7));
    }
    if (pieces.size() > 1 && reorder_.Chance(options_.reorder)) {
        // Any order but the usual one: rotate by at least one place, sometimes also swap.
        const int shift = reorder_.Between(1, int(pieces.size()) - 1);
        std::rotate(pieces.begin(), pieces.begin() + shift, pieces.end());
        // With two pieces the swap would undo the rotation. With A B C, shift 1 gives B C A and
        // the swap C B A.
        if (pieces.size() > 2 && reorder_.Chance(0.5)) {
            std::swap(pieces[0], pieces[1]);
        }
    }
    std::vector<CanMessage> sent;
    sent.reserve(pieces.size() + 2);
    for (const auto& piece : pieces) {
        const int copies = dup_.Chance(options_.dup) ? 2 : 1;
        for (int i = 0; i < copies; ++i) {
            // Drawn per copy, so a doubled piece can still arrive once or not at all.
            if (!loss_.Chance(options_.loss)) {
                sent.push_back(piece);
            }
        }
    }
    return sent;
}

}  // namespace kv4100
