#pragma once

#include <array>
#include <cstdint>

#include "core/Colour.h"

namespace kv4100 {

// The eight gas-sensor lamps of a status byte. The live status and a stored castration record
// show the same byte the same way: bits 0, 6 and 7 are states (off is white), bit 1 is the
// sensor's health (off is a fault), bits 2 to 5 are faults (off is healthy).
inline std::array<Colour, 8> GasSensorLampColours(uint8_t statusBits) {
    struct Lamp {
        Colour set;
        Colour clear;
    };
    static constexpr Lamp lamps[8] = {
        {Colour::Lime, Colour::White}, {Colour::Lime, Colour::Red},   {Colour::Red, Colour::Lime},
        {Colour::Red, Colour::Lime},   {Colour::Red, Colour::Lime},   {Colour::Red, Colour::Lime},
        {Colour::Lime, Colour::White}, {Colour::Lime, Colour::White},
    };
    std::array<Colour, 8> colours{};
    for (int bit = 0; bit < 8; ++bit) {
        colours[bit] = (statusBits >> bit) & 1 ? lamps[bit].set : lamps[bit].clear;
    }
    return colours;
}

}  // namespace kv4100
