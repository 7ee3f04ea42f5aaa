// The archive's service history: snapshots and writes come back as they were stored. (An
// archive of an earlier version gains their tables: ArchiveUpgradeTest.)
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "ArchiveTestSupport.h"
#include "archive/ChainCheck.h"
#include "archive/SqliteArchive.h"

namespace kv4100 {
namespace {

using test::CastrationRun;
using test::WorkshopReadOut;

const QDate FirstDay(2024, 3, 1);

// Milliseconds kept too: a write and the read-all before it may share a second.
Provenance At(int day, const char* user) {
    return {QDateTime(FirstDay.addDays(day), QTime(10, 15, 7, 40 + day), Qt::OffsetFromUTC, 3600),
            QStringLiteral("werkstatt"), QString::fromLatin1(user)};
}

ParamSnapshot Snapshot(const char* serial, int day, int32_t setPoint) {
    ParamSnapshot s;
    s.serial = QString::fromLatin1(serial);
    s.taken = At(day, "anna");
    for (int i = 0; i < ParamCount; ++i) {
        s.raw[size_t(i)] = i == 8 ? setPoint : -1000 * i;  // negatives and zero come back too
        s.valid[size_t(i)] = true;
    }
    return s;
}

TEST(ArchiveServiceHistory, SnapshotsAndWritesComeBackAsStored) {
    QTemporaryDir dir;
    SqliteArchive archive(dir.filePath("archive.sqlite"));
    ASSERT_TRUE(archive.Open().ok);

    ParamSnapshot unanswered = Snapshot("41007", 0, 400);
    unanswered.valid[12] = false;
    unanswered.raw[12] = 0;  // what the tool holds for an index without a reply
    const std::vector<ParamSnapshot> snapshots = {unanswered, Snapshot("41007", 5, 855),
                                                  Snapshot("41007", 9, 450)};
    for (const ParamSnapshot& s : {snapshots[0], Snapshot("9000", 1, 300), snapshots[1],
                                   snapshots[2], Snapshot("9000", 3, 310)}) {
        const ArchiveOutcome added = archive.AddParamSnapshot(s);
        ASSERT_TRUE(added.ok) << added.message.toStdString();
    }
    const std::vector<ParamWrite> writes = {
        {"41007", At(2, "ben"), WriteOrigin::Entry, 8, 400, 855, 855},
        {"41007", At(2, "ben"), WriteOrigin::File, 25, std::nullopt, 120000, std::nullopt},
        {"41007", At(3, "ben"), WriteOrigin::ClockSet, 59, 0x235959, 0x101507, 0x101508},
    };
    for (const ParamWrite& w : writes) {
        ASSERT_TRUE(archive.AddParamWrite(w).ok);
    }
    ASSERT_TRUE(archive.AddParamWrite({"9000", At(2, "ben"), WriteOrigin::Entry, 8, 1, 2, 2}).ok);

    SqliteArchive again(dir.filePath("archive.sqlite"));
    ASSERT_TRUE(again.Open().ok);
    EXPECT_EQ(again.ParamSnapshots("41007"), snapshots);
    EXPECT_EQ(again.ParamWrites("41007"), writes);
    EXPECT_TRUE(again.ParamSnapshots("4100").empty());
    const std::vector<ParamSnapshot> newest = again.NewestParamSnapshots();
    ASSERT_EQ(newest.size(), 2u);
    EXPECT_EQ(newest[0], snapshots[2]);
    EXPECT_EQ(newest[1], Snapshot("9000", 3, 310));
}

// Every row of every table the version before the service history had, in a fixed order.
}  // namespace
}  // namespace kv4100
