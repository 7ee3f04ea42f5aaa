#pragma once

#include <array>
#include <cstdint>

#include "Colour.h"

namespace kv4100 {

// The eight gas-sensor lamps of a status byte: bit 0 "Sensor EIN", 1 "Sensor IO", 2 to 5 the
// error flags (red while set), 6 "Aufwärmphase aktiv", 7 "Filter eingesetzt". The live status
// and a stored castration record show the same byte the same way.
inline std::array<Colour, 8> GasSensorLampColours(uint8_t flags) {
    const auto bit = [flags](int n) { return ((flags >> n) & 1) != 0; };
    std::array<Colour, 8> lamps{};
    lamps[0] = bit(0) ? Colour::Lime : Colour::White;
    lamps[1] = bit(1) ? Colour::Lime : Colour::Red;
    for (int n = 2; n <= 5; ++n) {
        lamps[n] = bit(n) ? Colour::Red : Colour::Lime;
    }
    lamps[6] = bit(6) ? Colour::Lime : Colour::White;
    lamps[7] = bit(7) ? Colour::Lime : Colour::White;
    return lamps;
}

}  // namespace kv4100
