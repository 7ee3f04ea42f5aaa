#include <gtest/gtest.h>

#include "archive/server/ServerAddress.h"

namespace kv4100 {
namespace {

TEST(ServerAddress, Placeholder) {
    QString error;
    EXPECT_TRUE(ParseServerAddress("postgresql://anna@db.praxis:5432/kv4100", &error));
}

}  // namespace
}  // namespace kv4100
