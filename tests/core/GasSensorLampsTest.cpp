/*
 * Pins the lamp colours for a byte with all bits clear, all set, and mixed.
 */
#include <gtest/gtest.h>

#include "core/GasSensorLamps.h"

namespace kv4100 {
namespace {

TEST(GasLampTest, FaultLampsAreLimeWhenClearAndStateLampsWhite) {
    using enum Colour;
    EXPECT_EQ(GasSensorLampColours(0x00),
              (std::array<Colour, 8>{White, Red, Lime, Lime, Lime, Lime, White, White}));
    EXPECT_EQ(GasSensorLampColours(0xFF),
              (std::array<Colour, 8>{Lime, Lime, Red, Red, Red, Red, Lime, Lime}));
    // Bits 0, 1 and 6 are set; entry i follows bit i, so only entry 7 is white.
    EXPECT_EQ(GasSensorLampColours(0x43),
              (std::array<Colour, 8>{Lime, Lime, Lime, Lime, Lime, Lime, Lime, White}));
}

}  // namespace
}  // namespace kv4100
