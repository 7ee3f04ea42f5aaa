#include <gtest/gtest.h>

#include "ArchiveTestSupport.h"
#include "PgTestServer.h"
#include "archive/server/PgArchive.h"

namespace kv4100 {
namespace {

using test::CastrationRun;
using test::PgTestServer;
using test::WorkshopReadOut;

const QDate FirstDay(2024, 3, 1);

TEST(PgArchive, Smoke) {
    PgTestServer& server = PgTestServer::Shared();
    ASSERT_TRUE(server.Running()) << server.Failure().toStdString();
    PgArchive archive(server.Address(server.NewDatabase()), "laptop-a");
    const ArchiveOutcome opened = archive.Open();
    ASSERT_TRUE(opened.ok) << opened.message.toStdString();
    const ArchiveOutcome merged =
        archive.MergeCastrations("4711", CastrationRun(1, 4000, FirstDay, 40), WorkshopReadOut());
    ASSERT_TRUE(merged.ok) << merged.message.toStdString();
    EXPECT_EQ(merged.added, 4000);
    EXPECT_EQ(
        archive.MergeCastrations("4711", CastrationRun(1, 4000, FirstDay, 40), WorkshopReadOut())
            .added,
        0);
    EXPECT_EQ(archive.Machines().size(), 1u);
}

}  // namespace
}  // namespace kv4100
