/*
 * Alternates between pause and gassing on a single countdown, left_, which is reloaded at each
 * change.
 */
#include "sim/MachineActivity.h"

namespace kv4100 {

using std::chrono::milliseconds;

// left_ is drawn from meanPause_ and random_, so it must stay declared after them.
MachineActivity::MachineActivity(milliseconds meanPause, uint64_t seed)
    : meanPause_(meanPause), random_(seed, 30), left_(NextPause()) {}

milliseconds MachineActivity::NextPause() {
    const auto mean = meanPause_.count();
    return milliseconds(mean / 2 + int64_t(random_.Uniform() * double(mean)));
}

std::optional<MachineActivity::Castration> MachineActivity::Step(milliseconds dt, bool ready) {
    if (meanPause_.count() == 0) {
        return std::nullopt;
    }
    if (!gassing_) {
        if (ready) {
            // Only the pause waits for readiness; a gassing once begun runs to its end.
            left_ -= dt;
        }
        if (left_.count() <= 0) {
            gassing_ = true;
            channel_ = uint8_t(random_.Between(1, 3));
            // Drawn in tenths of a second, 20.0 to 40.0 s, so the later division by 100 loses
            // nothing.
            gassingTotal_ = milliseconds(random_.Between(200, 400) * 100);
            left_ = gassingTotal_;
        }
        return std::nullopt;
    }
    left_ -= dt;
    if (left_.count() > 0) {
        return std::nullopt;
    }
    gassing_ = false;
    const auto gassingTenths = uint16_t(gassingTotal_.count() / 100);
    const Castration done{channel_, gassingTenths,
                          uint16_t(gassingTenths + random_.Between(30, 200))};
    left_ = NextPause();
    return done;
}

int MachineActivity::RemainingTenths() const {
    // Part tenths are cut off: 1250 ms left gives 12.
    return gassing_ ? int(left_.count() / 100) : 0;
}

}  // namespace kv4100
