#pragma once

#include <cstdint>
#include <optional>

namespace kv4100 {

// Hears every write the parameter transfer sends to the device, the clock set's two included, at
// the moment it goes out.
class ParamWriteObserver {
  public:
    virtual ~ParamWriteObserver() = default;
    // `before`: the value last read from the device; nothing when none has arrived yet.
    virtual void ParamWriteSent(int index, std::optional<int32_t> before, int32_t written) = 0;
};

}  // namespace kv4100
