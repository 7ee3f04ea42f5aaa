// The session's service records on the simulated Kestrivon4100: a snapshot per read-all that runs
// to its end, a write event per write with the value read back, and the history told from them.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include "FakeClock.h"
#include "SessionTestViews.h"

#include "archive/SqliteArchive.h"
#include "history/ParamHistory.h"
#include "session/DeviceSession.h"
#include "sim/SimAdapter.h"

namespace kv4100 {
namespace {

using namespace std::chrono_literals;

// Keeps what the session reports, in the order of the reports, so tests can index the entries and
// build the history from them.
struct Recorded final : ServiceRecordView {
    std::vector<ParamSnapshot> snapshots;
    std::vector<ParamWrite> writes;
    void SnapshotRecorded(const ParamSnapshot& s) override { snapshots.push_back(s); }
    void WriteRecorded(const ParamWrite& w) override { writes.push_back(w); }
};

// A session on the simulated machine in this process, its ticks run on a fake clock as a front
// end's timers run them.
class SimSession {
  public:
    // Returns once the main board is heard, so a test can send requests at once. The checks are
    // EXPECT because gtest's ASSERT macros return from the function, which a constructor does not
    // allow.
    explicit SimSession(const QString& options = QStringLiteral("seed=5,fullspeed,activity=0")) {
        QString error;
        auto adapter = CreateSimAdapter(clock, options, &error);
        EXPECT_TRUE(adapter) << error.toStdString();
        // Taken before the move below, which leaves adapter empty; tests reach the simulated
        // device through it.
        sim = static_cast<SimAdapter*>(adapter.get());
        session = std::make_unique<DeviceSession>(
            std::move(adapter), clock, SessionViews{views, views, views}, QLocale(QLocale::German));
        session->ShowServiceRecords(recorded);
        EXPECT_TRUE(archive.Open().ok);
        session->AttachArchive(archive, views);
        EXPECT_TRUE(RunUntil([this] { return session->Link().MainBoardAlive(); }, 5s));
    }

    // Moves the clock in steps of 10 ms, so a span of 15 ms runs 20. When both ticks fall due in
    // one step, the poll tick goes first. The counters outlive the call, so several short runs
    // tick like one long one.
    void Run(std::chrono::milliseconds span) {
        const MonoTime end = clock.Monotonic() + span;
        while (clock.Monotonic() < end) {
            clock.Advance(10ms);
            sinceMain_ += 10ms;
            sincePoll_ += 10ms;
            if (sincePoll_ >= milliseconds(DeviceSession::PollIntervalMs)) {
                sincePoll_ = {};
                session->PollTick();
            }
            // Asked anew at each step, so a tick interval that changes during the run takes effect
            // at once.
            if (sinceMain_ >= milliseconds(session->Link().TickIntervalMs())) {
                sinceMain_ = {};
                session->MainTick();
            }
        }
    }
    // Looks at the condition before any time passes and then every 100 ms, so one already met
    // costs no time. The last call of done() counts a condition met in the final step. It is
    // called repeatedly, so it must not change anything.
    bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
        const MonoTime end = clock.Monotonic() + limit;
        while (!done() && clock.Monotonic() < end) {
            Run(100ms);
        }
        return done();
    }
    // Waits twice: first for the transfer to end, then for its records to settle. A failed ASSERT
    // leaves only this helper, and the test goes on, so tests check the number of snapshots
    // themselves.
    void ReadAll() {
        session->StartReadAll();
        ASSERT_TRUE(RunUntil([this] { return !session->Params().ReadAllActive(); }, 20s));
        Settle();
    }
    void Settle() {
        ASSERT_TRUE(RunUntil([this] { return session->ServiceRecordsSettled(); }, 10s));
    }
    // Worked out anew from what the view received, not from the archive, so clearing
    // recorded.writes changes the result.
    std::vector<ParamChange> History() const {
        return ParamHistory(recorded.snapshots, recorded.writes);
    }

    // The order of the members matters. The archive's path needs dir to exist first, and as
    // destruction runs backwards, the session goes before the clock, views and archive it works
    // with, and the archive before its directory.
    FakeClock clock;
    QuietViews views;
    Recorded recorded;
    QTemporaryDir dir;
    SqliteArchive archive{dir.filePath(QStringLiteral("archive.sqlite"))};
    SimAdapter* sim = nullptr;  // owned by the session
    std::unique_ptr<DeviceSession> session;

  private:
    std::chrono::milliseconds sinceMain_{0};
    std::chrono::milliseconds sincePoll_{0};
};

TEST(ServiceCapture, ReadAllEditReadAllIsOneChangeByTheTool) {
    SimSession s;
    s.ReadAll();
    ASSERT_EQ(s.recorded.snapshots.size(), 1u);
    const ParamSnapshot& first = s.recorded.snapshots[0];
    EXPECT_EQ(first.serial, QStringLiteral("41007"));
    EXPECT_EQ(first.taken.pcTime, s.clock.LocalNow()) << "the end of the read-all";
    EXPECT_FALSE(first.taken.user.isEmpty());
    EXPECT_TRUE(std::all_of(first.valid.begin(), first.valid.end(), [](bool v) { return v; }));
    EXPECT_EQ(first.raw[Param::HeaterSetPoint], 400);

    // Time passes only in Run, so this sets the write's time apart from the snapshot's.
    s.Run(2s);
    // The text has the German decimal comma and the raw value counts tenths: 85,5 is sent as 855,
    // and the 400 read before stands for 40,0.
    ASSERT_EQ(s.session->WriteParamText(Param::HeaterSetPoint, QStringLiteral("85,5")),
              ParamTransfer::WriteResult::Sent);
    s.Settle();
    ASSERT_EQ(s.recorded.writes.size(), 1u);
    const ParamWrite& write = s.recorded.writes[0];
    EXPECT_EQ(write.serial, QStringLiteral("41007"));
    EXPECT_EQ(write.origin, WriteOrigin::Entry);
    EXPECT_EQ(write.before, 400);
    EXPECT_EQ(write.value, 855);
    EXPECT_EQ(write.readBack, 855);

    s.Run(2s);
    s.ReadAll();
    ASSERT_EQ(s.recorded.snapshots.size(), 2u);
    const auto history = s.History();
    // Both the write and the second snapshot show 855, yet they make one change: the write already
    // explains the value.
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].index, Param::HeaterSetPoint);
    EXPECT_EQ(history[0].old, 400);
    EXPECT_EQ(history[0].value, 855);
    EXPECT_EQ(history[0].by, ChangedBy::Tool);
    // Dated by the write, not by the later snapshot that confirms it.
    EXPECT_EQ(history[0].seen, write.written);

    // The archive holds the same, under the machine's serial number.
    EXPECT_EQ(s.archive.ParamSnapshots(QStringLiteral("41007")), s.recorded.snapshots);
    EXPECT_EQ(s.archive.ParamWrites(QStringLiteral("41007")), s.recorded.writes);
    // Service records are archived without a message, so any text here would tell of a failure.
    EXPECT_TRUE(s.views.archiveMessages.isEmpty())
        << s.views.archiveMessages.join(u'\n').toStdString();
}

TEST(ServiceCapture, ValueChangedOnTheMachineBetweenReadAllsIsTheMachines) {
    SimSession s;
    s.ReadAll();
    s.Run(3s);
    // Changes the value in the simulated device itself, past the session, so no write event
    // explains it.
    s.sim->Device().SetOnMachine(Param::HeaterSetPoint, 450);
    s.ReadAll();
    const auto history = s.History();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].old, 400);
    EXPECT_EQ(history[0].value, 450);
    EXPECT_EQ(history[0].by, ChangedBy::Machine);
    // The moment of the change is unknown, so it is dated by the snapshot that first showed it.
    EXPECT_EQ(history[0].seen, s.recorded.snapshots[1].taken);
    EXPECT_TRUE(s.recorded.writes.empty());
}

TEST(ServiceCapture, ClockSetAndImportAreRecordedWithTheirOrigin) {
    SimSession s;
    s.session->RequestClockSet();
    s.Settle();
    // One clock set makes two writes, the date first and then the time.
    ASSERT_EQ(s.recorded.writes.size(), 2u);
    for (const ParamWrite& w : s.recorded.writes) {
        EXPECT_EQ(w.origin, WriteOrigin::ClockSet);
        EXPECT_EQ(w.serial, QStringLiteral("41007")) << "asked for, as nothing was read before";
        // ASSERT, because the read-back is optional and is dereferenced below.
        ASSERT_TRUE(w.readBack) << "the device's clock broadcast after the set";
    }
    EXPECT_EQ(s.recorded.writes[0].index, Param::ClockDate);
    EXPECT_EQ(s.recorded.writes[0].readBack, s.recorded.writes[0].value);
    EXPECT_EQ(s.recorded.writes[1].index, Param::ClockTime);
    // The date must come back equal, but the clock runs on between the set and its broadcast, so
    // the time may be a little ahead.
    EXPECT_LE(*s.recorded.writes[1].readBack - s.recorded.writes[1].value, 2)
        << "a second or two later, in the same minute";

    // Lets the import's writes start at index 0 again. The snapshots are not cleared, so the count
    // at the end also shows that the clock set made none.
    s.recorded.writes.clear();
    ParamFileContent file;
    file.lines = {{3, 9, QStringLiteral("150")}, {4, 13, QStringLiteral("70")}};
    const ParamImport import = s.session->ImportParams(file, QStringLiteral("p.kv4100"));
    EXPECT_TRUE(import.notWritten.isEmpty());
    s.session->StartReadAll();  // the import's read-back, as both front ends do
    // Waits for both the read-all's snapshot and the read-backs of the two imported values, which
    // come in the file's order: 150, then 70.
    s.Settle();
    ASSERT_EQ(s.recorded.writes.size(), 2u);
    EXPECT_EQ(s.recorded.writes[0].origin, WriteOrigin::File);
    EXPECT_EQ(s.recorded.writes[0].readBack, 150);
    EXPECT_EQ(s.recorded.writes[1].readBack, 70);
    EXPECT_EQ(s.recorded.snapshots.size(), 1u);
}

TEST(ServiceCapture, ReadAllThatCannotEndLeavesNoSnapshot) {
    // The main board falls silent for good while the read-all waits for its replies.
    SimSession s(QStringLiteral("seed=5,activity=0,silent=main@1s"));
    s.Run(1s);
    s.session->StartReadAll();
    // A fixed span instead of the ReadAll helper, long enough for the board to count as gone and
    // the read-all to be given up.
    s.Run(6s);
    EXPECT_FALSE(s.session->Link().MainBoardAlive());
    // A read-all given up must leave nothing pending, or every later wait for settled records
    // would run to its limit.
    EXPECT_TRUE(s.session->ServiceRecordsSettled());
    EXPECT_TRUE(s.recorded.snapshots.empty());

    // One the board never answers an index of ends, and its snapshot says which.
    SimSession unanswered(QStringLiteral("seed=5,fullspeed,activity=0,unanswered=12"));
    unanswered.ReadAll();
    ASSERT_EQ(unanswered.recorded.snapshots.size(), 1u);
    // Only valid tells that index 12 was not read; the neighbouring index 8 was, and the snapshot
    // is archived with its gap.
    EXPECT_FALSE(unanswered.recorded.snapshots[0].valid[12]);
    EXPECT_TRUE(unanswered.recorded.snapshots[0].valid[8]);
    EXPECT_EQ(unanswered.archive.ParamSnapshots(QStringLiteral("41007")).size(), 1u);

    // Without the serial number it names no machine and is not archived, and says so.
    SimSession noSerial(QStringLiteral("seed=5,fullspeed,activity=0,unanswered=31"));
    noSerial.ReadAll();
    // The view still gets the snapshot; only the archive goes without it.
    EXPECT_EQ(noSerial.recorded.snapshots.size(), 1u);
    // Asks for the newest snapshots of all machines, as there is no serial number to ask by.
    EXPECT_TRUE(noSerial.archive.NewestParamSnapshots().empty());
    EXPECT_EQ(noSerial.views.archiveMessages,
              QStringList{"Archiv: Die Seriennummer (Parameter 31) ist nicht lesbar, die gelesenen "
                          "Parameter werden nicht archiviert."});
}

}  // namespace
}  // namespace kv4100
