#include <gtest/gtest.h>

#include "core/Bcd.h"

namespace kv4100 {
namespace {

TEST(Bcd, PackedBcd) {
    EXPECT_EQ(BcdByte(59), 0x59);
    EXPECT_EQ(BcdByte(0), 0x00);
    EXPECT_EQ(BcdByte(124), 0x24);  // only the last two digits
    EXPECT_EQ(BcdValue(0x59), 59);
    EXPECT_FALSE(BcdValue(0x5A).has_value());
    EXPECT_FALSE(BcdValue(0xA0).has_value());
}

}  // namespace
}  // namespace kv4100
